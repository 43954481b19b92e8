/*
 * Turns the outcome of a handler into a bool, so that exceptions stop here. An abort gives false
 * without a message; other errors are reported first, and one that is no std::exception is wrapped
 * in a runtime_error with a general text.
 */
#include "platform/Dispatch.h"

#include <QtGlobal>
#include <exception>
#include <stdexcept>

#include "platform/Abort.h"
#include "platform/TApplication.h"
#include "rtl/PlatformTexts.h"

namespace Quillmere {

namespace {

// Showing the error must not throw either: a failure there is only logged.
void reportError(const std::exception& error) noexcept {
    try {
        if (Application != nullptr) {
            Application->ShowException(error);
        } else {
            qCritical("%s", error.what());
        }
    } catch (...) {
        qCritical("The error box could not be shown: %s", error.what());
    }
}

}  // namespace

bool Dispatch(const std::function<void()>& handler) noexcept {
    try {
        // An empty handler counts as one that ran to its end.
        if (handler) handler();
        return true;
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        reportError(error);
    } catch (...) {
        reportError(std::runtime_error(PlatformText::UnknownError));
    }
    return false;
}

}  // namespace Quillmere
