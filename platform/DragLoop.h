// A drag the program starts runs through one replaceable loop: the platform's drag and drop in
// the program, a script of drag events in tests (an offscreen platform drops nothing).
#pragma once

#include <QDrag>
#include <functional>

namespace Quillmere {

using DragLoop =
    std::function<Qt::DropAction(QDrag& drag, Qt::DropActions supported, Qt::DropAction preferred)>;

// Runs `drag` (made with new; it deletes itself) until it is dropped or given up; returns what
// the target did with it.
Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions supported, Qt::DropAction preferred);
// Replaces the loop; an empty one goes back to the platform's.
void SetDragLoop(DragLoop loop);

}  // namespace Quillmere
