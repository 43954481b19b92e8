/*
 * Sends a drag to the replacement loop if one is set, otherwise to Qt's own exec.
 */
#include "platform/DragLoop.h"

#include <utility>

namespace Quillmere {

namespace {

DragLoop& replacement() {
    static DragLoop loop;
    return loop;
}

}  // namespace

Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions supported, Qt::DropAction preferred) {
    if (replacement()) {
        const Qt::DropAction done = replacement()(drag, supported, preferred);
        // The drag may still be in use up the call stack, so deletion waits for the event loop.
        drag.deleteLater();
        return done;
    }
    return drag.exec(supported, preferred);
}

void SetDragLoop(DragLoop loop) { replacement() = std::move(loop); }

}  // namespace Quillmere
