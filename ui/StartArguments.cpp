#include "ui/StartArguments.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Quillmere {

// A macro rather than a constant, because the compiler joins only adjacent literals, and both
// StartUsage and StartHelp begin with this text.
#define QUILLMERE_USAGE                                                 \
    "usage: quillmere [FILE]\n"                                         \
    "       quillmere FILE:LINE | +LINE FILE\n"                         \
    "       quillmere -- FILE    (a FILE whose name starts with '-')\n" \
    "       quillmere --help | --version\n"

const char* const StartUsage = QUILLMERE_USAGE;

const char* const StartHelp = QUILLMERE_USAGE
    "\n"
    "Edits a thing file (.tng) in a window; with FILE, opens it as soon as the window is up.\n"
    "With LINE, also shows the entry that holds the file's line LINE, counted from 1 as\n"
    "tngtool check counts it, with the cursor at the start of that line; a file whose name\n"
    "is FILE:LINE itself is opened whole. For a finding of tngtool check:\n"
    "  quillmere north.tng:120    or    quillmere +120 north.tng\n"
    "\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "  --           end the options; a FILE whose name starts with '-' can follow\n"
    "\n"
    "Qt's own options, such as -platform NAME or -style NAME, are taken wherever they stand.\n"
    "Without a display: xvfb-run -a quillmere [FILE]\n"
    "See man quillmere.\n";

// QUILLMERE_VERSION has to be a string literal for this joining to work.
const char* const StartVersion = "quillmere " QUILLMERE_VERSION "\n";

const char* const NoDisplayMessage =
    "quillmere: no display found (DISPLAY and WAYLAND_DISPLAY are not set); to run it anyway: "
    "xvfb-run -a quillmere [FILE], or quillmere -platform offscreen [FILE]\n";

namespace {

constexpr char RunAnyway[] =
    "to run it anyway: xvfb-run -a quillmere [FILE], or quillmere -platform offscreen [FILE]\n";

// An environment variable's value on one line: other bytes than printable ASCII as \xHH.
std::string shownValue(const char* value) {
    std::string shown;
    for (const unsigned char byte : std::string_view(value)) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            constexpr char Digits[] = "0123456789abcdef";
            shown += {'\\', 'x', Digits[byte >> 4], Digits[byte & 15]};
        }
    }
    return shown;
}

// Ties a relative name to the current folder. The file need not exist; when the folder cannot be
// found out, the name is returned as it was given.
std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// Qt's options, as Qt 6 takes them out of the command line (QGuiApplication, QApplication and
// the xcb platform; the xcb ones are skipped on every platform). Each may also be written with
// two dashes. `display` marks those that say where the window goes.
struct QtOption {
    // Written with one dash, the form qtOption() reduces its argument to.
    std::string_view name;
    bool takesValue;
    bool display = false;
};
// Rows that leave out the third value have `display` false. A wrong `takesValue` would make the
// parser take an option's value for the FILE, or swallow the FILE as a value.
constexpr QtOption QtOptions[] = {
    {"-platform", true, true}, {"-display", true, true}, {"-platformpluginpath", true},
    {"-platformtheme", true},  {"-plugin", true},        {"-qwindowgeometry", true},
    {"-qwindowtitle", true},   {"-qwindowicon", true},   {"-geometry", true},
    {"-title", true},          {"-icon", true},          {"-name", true},
    {"-visual", true},         {"-session", true},       {"-style", true},
    {"-stylesheet", true},     {"-qmljsdebugger", true}, {"-reverse", false},
    {"-testability", false},   {"-widgetcount", false},  {"-nograb", false},
    {"-dograb", false},        {"-qdevel", false},       {"-qdebug", false},
};
// Options whose value may also follow an '=' in the same argument.
constexpr std::string_view QtJoinedOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// "--style" loses one dash and matches "-style". A bare "--" becomes "-", which matches nothing,
// so the caller still sees it as the end of the options. The pointer is into the constant table,
// or null.
const QtOption* qtOption(std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    const auto found = std::ranges::find(QtOptions, argument, &QtOption::name);
    return found == std::end(QtOptions) ? nullptr : found;
}

bool isJoinedQtOption(std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    return std::ranges::any_of(QtJoinedOptions, [argument](std::string_view prefix) {
        return argument.starts_with(prefix);
    });
}

// The editor's own options, before "--".
struct OwnOption {
    std::string_view name;
    StartArguments::Action action;
};
constexpr OwnOption OwnOptions[] = {
    {"--help", StartArguments::Action::Help},
    {"--version", StartArguments::Action::Version},
};

// LINE of FILE:LINE and +LINE: decimal digits; a number past any file's last line stays one.
std::optional<std::uint64_t> lineNumber(std::string_view text) {
    // Reached for a bare "+" and for a name that ends in a colon.
    if (text.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        const auto value = static_cast<std::uint64_t>(digit - '0');
        // The test comes before the multiplication, so nothing wraps. With 1844674407370955161 so
        // far, a next digit 5 still fits and gives UINT64_MAX exactly; a 6 lowers the limit to
        // 1844674407370955160 and the result becomes UINT64_MAX. From there every further digit
        // keeps it at UINT64_MAX.
        number = number > (UINT64_MAX - value) / 10 ? UINT64_MAX : number * 10 + value;
    }
    return number;
}

// The overload with an error code does not throw; a path that cannot be examined counts as not
// existing.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// A variable that is set but empty counts as not set.
bool nonEmpty(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

// The order of the tests matters: Qt's options first, then "--", +LINE, the editor's own options,
// and last the FILE. --help and --version return at once, so whatever follows them is not looked
// at, while a mistake before them still wins.
StartArguments ReadStartArguments(const std::vector<std::string>& arguments) {
    StartArguments start;
    // Builds a fresh value, so a wrong call carries no file or line gathered so far.
    const auto wrongCall = [] {
        return StartArguments{StartArguments::Action::WrongCall, {}, false, {}};
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Not tied to `optionsEnded`: Qt's options are recognised after "--" as well.
        if (const QtOption* option = qtOption(argument)) {
            // The increment steps over the value, whatever it looks like; an option that needs a
            // value but stands last is a wrong call.
            if (option->takesValue && ++i == arguments.size()) return wrongCall();
            start.displayGiven = start.displayGiven || option->display;
            continue;
        }
        if (isJoinedQtOption(argument)) continue;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.starts_with('+')) {
            // A second line number is refused, whether the first came from +LINE or from
            // FILE:LINE.
            if (start.line) return wrongCall();
            start.line = lineNumber(std::string_view(argument).substr(1));
            if (!start.line) return wrongCall();
            continue;
        }
        if (!optionsEnded && argument.starts_with('-')) {
            const auto own = std::ranges::find(OwnOptions, argument, &OwnOption::name);
            // Also the end of a lone "-", which is no file name here unless "--" came before it.
            if (own == std::end(OwnOptions)) return wrongCall();
            return StartArguments{own->action, {}, false, {}};
        }
        if (argument.empty() || start.file) return wrongCall();
        const std::size_t colon = argument.rfind(':');
        // An existing file wins over the split, and a name without a colon is taken even if no
        // such file exists.
        if (colon == std::string::npos || exists(argument)) {
            start.file = absolutePath(argument);
            continue;
        }
        // Splits at the last colon: "a:b.tng:120" gives "a:b.tng" and 120. A name that does not
        // exist and has no number after its last colon is a wrong call.
        const std::optional<std::uint64_t> line = lineNumber(argument.substr(colon + 1));
        // A colon at the start, as in ":120", leaves no file name.
        if (colon == 0 || !line || start.line) return wrongCall();
        start.file = absolutePath(argument.substr(0, colon));
        start.line = line;
    }
    // Checked only after the loop, because +LINE may stand before or after its FILE.
    if (start.line && !start.file) return wrongCall();
    return start;
}

std::string DeadDisplayMessage(const StartArguments& start) {
    std::string named;
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!start.displayGiven && nonEmpty(variable)) {
            named = std::string(" (") + variable + "=" + shownValue(std::getenv(variable)) + ")";
            break;
        }
    }
    return "quillmere: the display could not be opened" + named + "; " + RunAnyway;
}

// Only looks for a sign of a display and connects to none. A platform named by option or by
// QT_QPA_PLATFORM also counts, which lets "-platform offscreen" start without a screen.
bool DisplayFound(const StartArguments& start) {
    return start.displayGiven || nonEmpty("DISPLAY") || nonEmpty("WAYLAND_DISPLAY") ||
           nonEmpty("QT_QPA_PLATFORM");
}

}  // namespace Quillmere
