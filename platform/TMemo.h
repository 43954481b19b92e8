// The multi-line edit. Its text is Windows-1252 bytes with CR LF line breaks; every byte,
// NUL included, survives being shown and read back.
//
// OnChange runs once after every edit by the user, and once, before SetText returns, when the
// program sets a text that differs from the one shown. Clear and SetReadOnly run nothing.
#pragma once

#include <QPlainTextEdit>
#include <string>

#include "platform/TControl.h"

class TMemo : public TControl {
  public:
    explicit TMemo(TControl* parent);

    std::string Text() const;
    void SetText(const std::string& text);
    void Clear();
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    QPlainTextEdit* Editor() const { return editor_; }

    TNotifyEvent OnChange;

  private:
    friend class ProgramChange;

    QPlainTextEdit* editor_;
    int programChanges_ = 0;
};
