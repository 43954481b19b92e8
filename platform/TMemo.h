// The multi-line edit. Its text is Windows-1252 bytes with CR LF line breaks; every byte,
// NUL included, survives being shown and read back.
//
// OnChange runs once after every edit by the user, and once, before SetText returns, when the
// program sets a text that differs from the one shown. Clear, ShowText and SetReadOnly run
// nothing.
//
// The pane shows and edits the bytes themselves: the program's texts are kept as given, and a
// typed or pasted character the code page cannot hold is kept, and shown at once, as '?'.
#pragma once

#include <string>
#include <string_view>

#include "platform/TControl.h"
#include "platform/TextPane.h"

namespace Quillmere {

class TMemo : public TControl {
  public:
    explicit TMemo(TControl* parent);

    std::string_view Text() const { return pane_->Bytes(); }
    std::size_t Length() const { return pane_->Text().Size(); }
    void SetText(std::string_view text);
    // Shows a text the program keeps, without copying it: the user's edits are made in it.
    // Runs nothing; OnChange then runs after each edit.
    void ShowText(LineText& text) { pane_->ShowText(text); }
    bool Shows(const LineText& text) const { return pane_->Shows(text); }
    void Clear() { pane_->Clear(); }
    bool ReadOnly() const { return pane_->IsReadOnly(); }
    void SetReadOnly(bool readOnly) { pane_->SetReadOnly(readOnly); }

    // Selects bytes [from, to) and scrolls them to the middle of the pane.
    void ShowSelection(std::size_t from, std::size_t to) { pane_->ShowSelection(from, to); }

    // The last change of the text, as a splice of the text before it.
    const TextPane::Change& LastChange() const { return pane_->LastChange(); }

    TextPane* Editor() const { return pane_; }

    TNotifyEvent OnChange;

  private:
    TextPane* pane_;
};

}  // namespace Quillmere
