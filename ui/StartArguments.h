// The editor's command line, read before Qt starts, so that a call that shows no window needs
// no display: nothing, or the one file to open at start, perhaps at a line; --help and --version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmere {

struct StartArguments {
    enum class Action {
        Edit,       // show the window, with `file` open if there is one
        Help,       // print StartHelp on standard output, exit 0
        Version,    // print StartVersion on standard output, exit 0
        WrongCall,  // print StartUsage on standard error, exit 2
    };
    Action action = Action::Edit;
    // The file to open, made absolute as the open dialog returns it.
    std::optional<std::string> file;
    // Qt was told on the command line where to show the window (-platform NAME, -display NAME).
    bool displayGiven = false;
    // The file's line to show, counted from 1: FILE:LINE or +LINE FILE. A line the file does not
    // have (0 among them) shows nothing.
    std::optional<std::uint64_t> line;

    bool valid() const { return action != Action::WrongCall; }
};

// `arguments` without the program's name. Qt's own options (-platform NAME, -style NAME, ...)
// are skipped wherever they stand, even after "--", as Qt takes them out of the command line
// itself; one whose value is missing is a wrong call. Any other argument starting with '-' is
// one of ours, or a wrong call: "--" ends them, so that a file name starting with '-' can
// follow. A second file, or an empty argument, is also a wrong call.
//
// FILE:LINE names FILE at line LINE, unless a file of that whole name exists; +LINE before "--"
// names the line of the one FILE. A LINE that is not a number, a second line, and a line without
// a file are wrong calls.
StartArguments ReadStartArguments(const std::vector<std::string>& arguments);

// Whether the window can be shown: a display in the environment (DISPLAY, WAYLAND_DISPLAY), a
// platform chosen by QT_QPA_PLATFORM, or one given on the command line.
bool DisplayFound(const StartArguments& start);

extern const char* const StartUsage;
extern const char* const StartHelp;
extern const char* const StartVersion;
// One line for standard error, before the program exits with 1.
extern const char* const NoDisplayMessage;
// The same when the display named could not be opened (a server that is gone, one that refuses
// this user): that display named when the environment gave it.
std::string DeadDisplayMessage(const StartArguments& start);

}  // namespace Quillmere
