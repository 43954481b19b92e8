// On Windows the program file carries the icon (the resource IDI_ICON1, drawn from the SVG file
// when the program is built), and Qt gives it to every window it opens: nothing to draw here,
// and no Qt SVG to ship.
#include "platform/TForm.h"

namespace Quillmere {

void TForm::SetIcon(const std::string& /*svgFile*/) {}

}  // namespace Quillmere
