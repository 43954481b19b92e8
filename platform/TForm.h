// A window: a top-level control with a caption, shown and closed by the program or the user.
#pragma once

#include <QFont>
#include <string>

#include "platform/TControl.h"

enum TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

class TForm : public TControl {
  public:
    TForm();
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Window position (of its frame) and size of the area inside the frame.
    void SetPosition(int left, int top);
    void SetClientSize(int width, int height);
    // Single fixed border: not resizable, title bar with the system menu and minimize only.
    void SetFixedSingleBorder();
    // The form's font, used by every control on it; `families` in order of preference.
    void SetFont(const QStringList& families, int pixelHeight);
    // The colour of button faces as the background.
    void UseButtonFaceColour();
    void SetActiveControl(TControl* control) { activeControl_ = control; }

    bool Visible() const;
    // Runs OnShow and shows the window; an already shown one is only brought to the front.
    void Show();
    // Runs OnClose; unless it answers caNone, hides the window, and the main window's close
    // ends the program. Errors raised by OnClose reach the caller.
    void Close();

    TNotifyEvent OnShow;
    TCloseEvent OnClose;

  private:
    friend class FormWindow;
    void ApplyTabOrder();
    TControl* activeControl_ = nullptr;
};
