/*
 * Builds exceptions whose messages come from PlatformText. fromErrno asks windowsCodeFor first:
 * ENOENT becomes code 2 with that code's text, while an unmapped errno stays the code and gets a
 * numbered text.
 */
#include "rtl/Errors.h"

#include <cerrno>
#include <optional>

#include "rtl/PlatformTexts.h"

namespace Quillmere {

namespace {

std::optional<int> windowsCodeFor(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
            return 5;
        case EROFS:
            return 19;
        case ENOSPC:
            return 112;
        case EPIPE:
            return 232;  // the pipe is being closed: its reader has gone
        default:
            return std::nullopt;
    }
}

}  // namespace

// textFor can run here, before the base is built, because it is static.
InOutError::InOutError(int code) : InOutError(code, textFor(code)) {}

InOutError::InOutError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}

std::string InOutError::textFor(int code) { return PlatformText::InOutErrorText(code); }

InOutError InOutError::fromErrno(int errnoValue) {
    std::optional<int> code = windowsCodeFor(errnoValue);
    if (code) return InOutError(*code);
    // Bypasses textFor, which would read the errno as a Windows code.
    return InOutError(errnoValue, PlatformText::NumberedInOutErrorText(errnoValue));
}

// Returns a new error with the same code; repeated calls chain their notes, as in "TEXT; A; B".
InOutError InOutError::WithNote(const std::string& note) const {
    return InOutError(code_, std::string(what()) + "; " + note);
}

ListIndexError::ListIndexError(int index)
    : std::out_of_range(PlatformText::ListIndexErrorText(index)) {}

}  // namespace Quillmere
