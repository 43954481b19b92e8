#include "tools/CommandLine.h"

#include <algorithm>

namespace Quillmere {

const std::string* Call::option(std::string_view name) const {
    for (const auto& [option, value] : options) {
        if (option == name) return &value;
    }
    return nullptr;
}

namespace {

std::vector<std::string_view> operandNames(const CommandRow& row) {
    std::vector<std::string_view> names;
    std::string_view rest = row.operands;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        names.push_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return names;
}

bool takesOperandCount(const CommandRow& row, std::size_t count) {
    const std::vector<std::string_view> names = operandNames(row);
    if (!names.empty() && names.back().ends_with("...")) return count >= names.size();
    return count == names.size();
}

// Reads the option `word` (and perhaps the word after it) into `call`; false when it is wrong.
bool readOption(const CommandRow& row, const Arguments& arguments, std::size_t& i, Call& call) {
    const std::string& word = arguments[i];
    const std::size_t equals = word.find('=');
    const std::string_view name = std::string_view(word).substr(0, equals);
    const auto option = std::find_if(row.options.begin(), row.options.end(),
                                     [&](const OptionRow& known) { return known.name == name; });
    if (option == row.options.end() || call.option(option->name) != nullptr) return false;
    if (equals != std::string::npos) {
        call.options.emplace_back(option->name, word.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
        call.options.emplace_back(option->name, arguments[++i]);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<Call> ParseCall(const CommandRow& row, const Arguments& arguments) {
    Call call;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && row.dashWordsAreOptions && word.size() > 1 &&
                   word.front() == '-') {
            if (!readOption(row, arguments, i, call)) return std::nullopt;
        } else {
            call.operands.push_back(word);
        }
    }
    if (!takesOperandCount(row, call.operands.size())) return std::nullopt;
    return call;
}

const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : CommandTable()) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

std::string Usage() {
    std::string text;
    for (const CommandRow& row : CommandTable()) {
        text += text.empty() ? "usage: tngtool " : "       tngtool ";
        text.append(row.name);
        if (!row.operands.empty()) text.append(" ").append(row.operands);
        for (const OptionRow& option : row.options)
            text.append(" [").append(option.name).append(" ").append(option.value).append("]");
        text += '\n';
    }
    return text + "       tngtool --help\n       tngtool --version\n";
}

namespace {

constexpr std::string_view HelpStart =
    "tngtool reads and writes thing files (.tng) exactly as the Quillmere editor does.\n"
    "\n";

constexpr std::string_view HelpEnd =
    "\n"
    "IN, FILE and OUT are regular files (symbolic links to them too); a FIFO, a device or a\n"
    "socket is refused. Use - as IN or FILE to read standard input and - as OUT to write\n"
    "standard output, for pipes. -- ends the options of any command: a name after it that\n"
    "begins with - is a file's.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written (the message\n"
    "\"tngtool: PATH: reason\" goes to standard error) or check found an error, 2 on a wrong\n"
    "call.\n";

}  // namespace

std::string Help() {
    std::string text(HelpStart);
    for (const CommandRow& row : CommandTable()) text += row.help;
    return text.append(HelpEnd) + "\n" + Usage();
}

std::string ToolVersion() { return "tngtool " QUILLMERE_VERSION; }

}  // namespace Quillmere
