// tngtool's arguments, read by each command's row of the command table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/CommandLine.h"

using namespace Quillmere;

namespace {

struct CallCase {
    const char* command;
    Arguments arguments;
    std::optional<std::vector<std::string>> operands;  // nothing: a wrong call
    std::optional<std::string> section = std::nullopt;
};

TEST(CommandLine, EachCommandReadsItsArgumentsByItsRow) {
    const CallCase cases[] = {
        {"map", {"a.tng", "--section", "N", "b.svg"}, {{"a.tng", "b.svg"}}, "N"},
        {"map", {"-", "-", "--section=S"}, {{"-", "-"}}, "S"},
        {"map", {"--section=", "a", "b"}, {{"a", "b"}}, ""},
        {"map", {}, std::nullopt},
        {"map", {"a"}, std::nullopt},
        {"map", {"a", "b", "c"}, std::nullopt},
        {"map", {"a", "b", "--section"}, std::nullopt},
        {"map", {"a", "b", "--size", "3"}, std::nullopt},
        {"map", {"a", "b", "--section", "N", "--section", "M"}, std::nullopt},
        {"map", {"a", "--", "-x.svg"}, {{"a", "-x.svg"}}},
        {"map", {"--", "a", "--section"}, {{"a", "--section"}}, std::nullopt},
        {"check", {"a", "-", "b"}, {{"a", "-", "b"}}},
        {"check", {}, std::nullopt},
        {"check", {"--"}, std::nullopt},
        {"check", {"--strict", "a"}, std::nullopt},
        {"check", {"--", "-x.tng", "--"}, {{"-x.tng", "--"}}},
        {"check", {"a", "--", "-x.tng"}, {{"a", "-x.tng"}}},
        {"normalize", {"a", "b"}, {{"a", "b"}}},
        {"normalize", {"-x.tng", "b"}, {{"-x.tng", "b"}}},  // no options: a name as it stands
        {"normalize", {"--", "-x.tng", "b"}, {{"-x.tng", "b"}}},
        {"normalize", {"a"}, std::nullopt},
        {"captions", {"--", "-x.tng"}, {{"-x.tng"}}},
        {"captions", {"a", "b"}, std::nullopt},
        {"find", {"a", "-x"}, {{"a", "-x"}}},
        {"find", {"--", "-x.tng", "--"}, {{"-x.tng", "--"}}},
        {"find", {"a"}, std::nullopt},
    };
    for (const CallCase& c : cases) {
        const std::string shown =
            std::string(c.command) + " " + testing::PrintToString(c.arguments);
        const CommandRow* row = FindCommand(c.command);
        ASSERT_NE(row, nullptr) << shown;
        const std::optional<Call> call = ParseCall(*row, c.arguments);
        ASSERT_EQ(call.has_value(), c.operands.has_value()) << shown;
        if (!call) continue;
        EXPECT_EQ(call->operands, *c.operands) << shown;
        const std::string* section = call->option("--section");
        EXPECT_EQ(section ? std::optional<std::string>(*section) : std::nullopt, c.section)
            << shown;
    }
    EXPECT_EQ(FindCommand("frobnicate"), nullptr);
}

// The usage is the table's: one line per command, its operands and options as the row names them.
TEST(CommandLine, UsageAndHelpComeFromTheTable) {
    EXPECT_EQ(Usage(),
              "usage: tngtool normalize IN OUT\n"
              "       tngtool captions IN\n"
              "       tngtool find IN TEXT\n"
              "       tngtool check FILE...\n"
              "       tngtool map IN OUT.svg [--section NAME]\n"
              "       tngtool --help\n"
              "       tngtool --version\n");
    const std::string help = Help();
    for (const CommandRow& row : CommandTable())
        EXPECT_NE(help.find(row.help), std::string::npos) << row.name;
    EXPECT_NE(help.find(Usage()), std::string::npos);
}

}  // namespace
