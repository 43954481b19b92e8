// Both windows created as at start-up, questions answered by a scripted responder, and the
// user's actions on the real widgets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/ScriptedResponder.h"
#include "tests/support/TempDir.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using namespace Quillmere;

class MainWindow : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A copy, in this test's own folder, of a file under tests/fixtures/ui; saving over it
    // leaves the original alone.
    std::string Fixture(const std::string& name) const;
    // A path in this test's own folder, and reading and writing whole files.
    std::string TempPath(const std::string& name) const { return folder.file(name); }
    static std::string ReadFile(const std::string& path) { return TempDir::Read(path); }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        TempDir::Write(path, bytes);
    }

    void Press(TButton* button);
    // Open file, choosing `path` in the open dialog.
    void Open(const std::string& path);
    void ClickCaption(int k);
    void PressKeyInList(Qt::Key key);
    // Types at the end of the content pane.
    void Type(const QString& text);
    // Opens the list's context menu and chooses Delete item.
    void ChooseDeleteItem();
    // The title bar's close button of the main window.
    void CloseWindow();

    std::vector<std::string> Captions() const;
    // The thing file a recovery copy would restore.
    static std::string RestoredBytes(const RecoveryCopy& copy);
    static std::vector<std::string> NorthEntries();

    ScriptedResponder responder;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    TempDir folder;
    TempDir state;  // the recovery folder's home
};

inline const std::vector<std::string> NorthCaptions = {"XXXSectionStart", "NewThing AICreature",
                                                       "NewThing Object", "XXXSectionEnd"};
