// tngtool's command line: one table of the commands, each row naming its operands and options,
// and one parser that reads any command's arguments by its row, so that the usage, the help and
// what is a wrong call all come from the table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmere {

using Arguments = std::vector<std::string>;

// An option that takes a value: `--name VALUE` or `--name=VALUE`, at most once.
struct OptionRow {
    std::string_view name;   // with its dashes: "--section"
    std::string_view value;  // as the usage names it: "NAME"
};

// A command's arguments as its row reads them.
struct Call {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string_view, std::string>> options;  // by OptionRow::name
    // The value given to option `name`, if any.
    const std::string* option(std::string_view name) const;
};

struct CommandRow {
    std::string_view name;
    // The operands in order, separated by blanks; a last one ending in "..." stands for one or
    // more ("IN OUT", "FILE...").
    std::string_view operands;
    std::span<const OptionRow> options;
    // Whether a word that begins with '-' (but "-", standard input or output) is taken for an
    // option, so that one the row lacks is a wrong call; otherwise it is an operand. Either way
    // "--" ends the options: every word after it is an operand.
    bool dashWordsAreOptions;
    std::string_view help;  // its lines in --help
    int (*run)(const Call& call);
};

// The commands of tngtool, in the order of the usage and the help.
std::span<const CommandRow> CommandTable();
const CommandRow* FindCommand(std::string_view name);

// Reads `arguments` (those after the command's name) by `row`; nothing when the call is wrong.
std::optional<Call> ParseCall(const CommandRow& row, const Arguments& arguments);

// "usage: tngtool ..." with a line for each command, --help and --version.
std::string Usage();
// The whole --help text.
std::string Help();
// "tngtool VERSION", the version of the editor it comes with.
std::string ToolVersion();

}  // namespace Quillmere
