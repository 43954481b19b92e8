#include "tests/ui/MainWindowFixture.h"

#include <stdlib.h>

#include <QContextMenuEvent>
#include <QTest>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "platform/TApplication.h"

using namespace Quillmere;

// The state folder is put in the environment before the forms exist, so recovery copies go to this
// test's own folder.
void MainWindow::SetUp() {
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    Entries.clear();
    form1 = std::make_unique<TForm1>();
    form2 = std::make_unique<TForm2>();
    Form1 = form1.get();
    Form2 = form2.get();
    Application->SetMainForm(form1.get());
    form1->Show();
}

void MainWindow::TearDown() {
    form2.reset();
    form1.reset();
    Form1 = nullptr;
    Form2 = nullptr;
    Entries.clear();
}

std::string MainWindow::Fixture(const std::string& name) const {
    const std::string copy = TempPath(name);
    WriteFile(copy, ReadFile(std::string(QUILLMERE_FIXTURES) + "/ui/" + name));
    return copy;
}

std::string MainWindow::RestoredBytes(const RecoveryCopy& copy) {
    RestoredWork work = ReadRestoredWork(copy);
    VectorCaptionList captions;
    captions.appendMany(std::move(work.captions));
    return ThingFileBytes(work.entries, captions);
}

void MainWindow::Press(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

void MainWindow::Open(const std::string& path) {
    // Queued before the click, because the dialog asks for its file while the click is handled.
    responder.AnswerFile(path);
    Press(form1->Button1);
}

void MainWindow::ClickCaption(int k) {
    QListView* view = form1->ListBox1->View();
    // The row has to be scrolled into view, or its centre lies outside the viewport and the click
    // misses it.
    const QRect row = view->visualRect(view->model()->index(k, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
}

void MainWindow::PressKeyInList(Qt::Key key) { QTest::keyClick(form1->ListBox1->View(), key); }

void MainWindow::Type(const QString& text) {
    TextPane* editor = form1->Memo1->Editor();
    editor->MoveToEnd();
    QTest::keyClicks(editor, text);
}

void MainWindow::ChooseDeleteItem() {
    QWidget* viewport = form1->ListBox1->View()->viewport();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &request);
    // The request above runs the menu's popup handler, which sets whether the item is enabled.
    // Triggering the action does not close the menu, so it is hidden afterwards.
    form1->Deleteitem1->Action()->trigger();
    form1->PopupMenu1->Menu()->hide();
}

void MainWindow::CloseWindow() { form1->Widget()->close(); }

std::vector<std::string> MainWindow::Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < form1->ListBox1->Items->Count(); ++i) {
        captions.push_back(form1->ListBox1->Items->Get(i));
    }
    return captions;
}

// Lines inside an entry are joined by CR LF, and the last one has no line break.
std::vector<std::string> MainWindow::NorthEntries() {
    return {"XXXSectionStart North;", "NewThing AICreature;\r\nAlpha 4;\r\nBeta;",
            "NewThing Object;\r\nBeta;", "XXXSectionEnd;"};
}
