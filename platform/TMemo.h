// The multi-line edit. Its text is Windows-1252 bytes with CR LF line breaks; every byte,
// NUL included, survives being shown and read back.
//
// OnChange runs once after every edit by the user, and once, before SetText returns, when the
// program sets a text that differs from the one shown. Clear and SetReadOnly run nothing.
//
// The edit keeps its text as bytes beside the pane: the program's texts are kept as given, and
// each edit by the user changes only the bytes of what it changed. A typed or pasted character
// the code page cannot hold is shown at once as the '?' it is kept as.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "platform/TControl.h"

class TMemo : public TControl {
  public:
    explicit TMemo(TControl* parent);

    const std::string& Text() const { return bytes_; }
    void SetText(const std::string& text);
    void Clear();
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    QPlainTextEdit* Editor() const { return editor_; }

    TNotifyEvent OnChange;

  private:
    friend class ProgramChange;

    // The document changed at `position`: `removed` characters of the old text gave way to
    // `added` characters of the new one.
    void PaneChanged(int position, int removed, int added);
    void PaneTextChanged();
    // The byte offset in bytes_ of character `position` of the document.
    std::size_t ByteOffset(int position) const;
    // Replaces the characters the last edit brought that the code page cannot hold.
    void ShowKeptForm();

    QPlainTextEdit* editor_;
    std::string bytes_;
    int programChanges_ = 0;
    bool replacingAll_ = false;  // SetText and Clear keep bytes_ themselves
    bool newTextHasLongLine_ = false;
    int unkeptStart_ = -1;  // the last edit's characters to show as kept, if any
    int unkeptEnd_ = -1;
    int editEnd_ = -1;  // where the edit's own characters end
};
