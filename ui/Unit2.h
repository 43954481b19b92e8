// The Add NewThing window: a section chooser, a thing type chooser and Go. It works on the main
// window's list, content pane and Modified flag.
#pragma once

#include <string>
#include <vector>

#include "platform/TButton.h"
#include "platform/TComboBox.h"
#include "platform/TForm.h"
#include "platform/TGroupBox.h"
#include "platform/TShortCut.h"

namespace Quillmere {

class TForm2 : public TForm {
  public:
    TForm2();

    TGroupBox* GroupBox1;
    TComboBox* ComboBox1;
    TGroupBox* GroupBox2;
    TComboBox* ComboBox2;
    TButton* Button1;
    // Enter (either key) presses Go, Escape closes the window.
    TShortCut* GoKey;
    TShortCut* GoKeypadKey;
    TShortCut* CloseKey;

    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The rows of ComboBox2, in this order.
    static const std::vector<std::string>& ThingTypes();

  private:
    void CreateComponents();
    void PlaceComponents();
    void ConnectHandlers();
    // Fills ComboBox1 with `rows` and selects row `selected` (-1: none).
    void ShowSections(const std::vector<std::string>& rows, int selected);

    // For each row of ComboBox1, the entry index of the section start it stands for.
    std::vector<int> SectionEntryIndex;
    // Kept because the window is described with it: the insertion moves the entries in place, so
    // this scratch list stays empty.
    std::vector<std::string> Backup;
};

extern TForm2* Form2;

}  // namespace Quillmere
