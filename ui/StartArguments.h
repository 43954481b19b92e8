// The editor's command line, read after Qt has taken out its own options (-platform NAME,
// -style NAME, ...): nothing, or the one file to open at start.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct StartArguments {
    bool valid = true;
    // The file to open, made absolute as the open dialog returns it.
    std::optional<std::string> file;
};

// `arguments` without the program's name. An argument starting with '-' is an option, and
// there are none: "--" ends the options, so that a file name starting with '-' can follow.
// A second file, or an empty argument, is also a wrong call.
StartArguments ReadStartArguments(const std::vector<std::string>& arguments);

// What a wrong call prints on standard error before the program exits with 2.
extern const char* const StartUsage;
