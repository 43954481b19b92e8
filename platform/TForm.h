// A window: a top-level control with a caption, shown and closed by the program or the user.
#pragma once

#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "platform/TControl.h"

namespace Quillmere {

enum TCloseAction { caNone, caHide };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// Files dragged from a file manager, as full paths (file-system bytes).
using TDragFilesEvent =
    std::function<void(TObject* Sender, const std::vector<std::string>& FileNames, bool& Accept)>;
using TDropFilesEvent =
    std::function<void(TObject* Sender, const std::vector<std::string>& FileNames)>;

class FileDropFilter;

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
    // The window's icon, drawn from an SVG file (a resource path such as ":/icon.svg") at the
    // sizes desktops show; a file that cannot be drawn leaves the icon as it was.
    void SetIcon(const std::string& svgFile);
    void SetActiveControl(TControl* control) { activeControl_ = control; }

    bool Visible() const;
    // Runs OnShow and shows the window; an already shown one is only brought to the front.
    void Show();
    // Runs OnClose; unless it answers caNone, hides the window, and the main window's close
    // ends the program. Errors raised by OnClose reach the caller.
    void Close();

    // Lets local files be dropped anywhere on the window, also over its controls: OnDragFiles
    // decides while they hover (they are taken when it is unset), OnDropFiles runs through
    // the dispatch point once the drop has finished. A drop copies: the source stays.
    void SetAllowDropFiles(bool allow);
    bool AllowDropFiles() const { return dropFilter_ != nullptr; }

    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TDragFilesEvent OnDragFiles;
    TDropFilesEvent OnDropFiles;

  private:
    friend class FormWindow;
    friend class FileDropFilter;
    void ApplyTabOrder();
    TControl* activeControl_ = nullptr;
    std::unique_ptr<FileDropFilter> dropFilter_;
};

}  // namespace Quillmere
