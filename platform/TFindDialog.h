// The modeless find dialog: a search text box (at most 255 characters, kept for the next
// opening), Find Next and Cancel. OnFind runs for Find Next (or Enter in the text box, or F3),
// and the dialog stays open; OnClose runs whenever it closes: Cancel, Esc, its close button, or
// the program ending while it is open.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "platform/TComponent.h"

namespace Quillmere {

class TFindDialog : public TComponent {
  public:
    static constexpr int MaxTextLength = 255;

    explicit TFindDialog(TComponent* owner);
    ~TFindDialog() override;

    // Shows the dialog, or brings it to the front when it is already shown.
    void Execute();
    // Closes the dialog as Cancel does; OnClose runs through the dispatch point.
    void CloseDialog();
    bool Visible() const;
    std::string FindText() const;
    void SetFindText(const std::string& text);

    QDialog* Dialog() const { return dialog_; }
    QLineEdit* TextBox() const { return textBox_; }
    QPushButton* FindNextButton() const { return findNext_; }
    QPushButton* CancelButton() const { return cancel_; }

    TNotifyEvent OnFind;
    TNotifyEvent OnClose;

  private:
    void Build();

    QPointer<QDialog> dialog_;
    QLineEdit* textBox_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace Quillmere
