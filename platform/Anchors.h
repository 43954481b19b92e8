// Which sides of its parent a control keeps its distance to when the parent is resized.
#pragma once

namespace Quillmere {

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

}  // namespace Quillmere
