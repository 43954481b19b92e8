/*
 * Passes each timeout of a QTimer to OnTimer through Dispatch; the interval is one second until
 * SetInterval changes it, and the timer begins stopped.
 */
#include "platform/TTimer.h"

#include "platform/Dispatch.h"

namespace Quillmere {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        Dispatch([this] {
            if (OnTimer) OnTimer(this);
        });
    });
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

}  // namespace Quillmere
