// How tngtool shows names in its messages.
#include <gtest/gtest.h>

#include <string>

#include "tools/DisplayText.h"

using namespace Quillmere;

using namespace std::string_literals;

namespace {

// Well-formed UTF-8 stays as it is, unless the character is a control or a line separator: C2 85
// is valid but is written as \xc2\x85. Bytes that form no valid character are escaped one by one,
// such as a lone E9, a C3 cut off at the end, the overlong C0 AF and an encoded surrogate. In the
// last case a valid é stays while the stray E9 beside it is escaped.
TEST(ShownName, EscapesWhatWouldBreakOrSteerALine) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"level.tng", "level.tng"},
        {"", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x97\xBA.tng",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x97\xBA.tng"},
        {"back\\slash", "back\\slash"},  // nothing else escaped: the name as it is
        {"new\nline", "new\\nline"},
        {"a\tb\rc\ad\be\vf\fg", "a\\tb\\rc\\ad\\be\\vf\\fg"},
        {"esc\x1B[31m", "esc\\x1b[31m"},
        {"nul\0!"s, "nul\\x00!"},
        {"del\x7F", "del\\x7f"},
        {"c1 \xC2\x85 \xC2\x9B", "c1 \\xc2\\x85 \\xc2\\x9b"},
        {"caf\xE9.tng", "caf\\xe9.tng"},
        {"cut \xC3", "cut \\xc3"},
        {"overlong \xC0\xAF", "overlong \\xc0\\xaf"},
        {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
        {"separators \xE2\x80\xA8\xE2\x80\xA9", "separators \\xe2\\x80\\xa8\\xe2\\x80\\xa9"},
        {"both \\ and \n", "both \\\\ and \\n"},  // once escaped, a backslash is too
        {"\xC3\xA9\xE9", "\xC3\xA9\\xe9"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(ShownName(name), shown) << shown;
}

}  // namespace
