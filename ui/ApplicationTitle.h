// The application's title: the taskbar's, the error box's caption, and the main window's caption
// before the file name.
#pragma once

namespace Quillmere {

inline constexpr char ApplicationTitle[] = "Quillmere by Ozzerin";

// The program's icon, the packaged quillmere.svg built in as a resource: both windows show it.
inline constexpr char ApplicationIcon[] = ":/quillmere/quillmere.svg";

}  // namespace Quillmere
