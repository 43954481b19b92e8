#include "ui/StartArguments.h"

#include <filesystem>
#include <system_error>

const char* const StartUsage =
    "usage: quillmere [FILE]\n"
    "       quillmere -- FILE    (a FILE whose name starts with '-')\n";

namespace {

std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

StartArguments ReadStartArguments(const std::vector<std::string>& arguments) {
    StartArguments start;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        const bool isOption = !optionsEnded && argument.starts_with('-');
        if (isOption || argument.empty() || start.file) return StartArguments{false, {}};
        start.file = absolutePath(argument);
    }
    return start;
}
