// How names are shown in messages, the window title and tngtool alike.
#include <gtest/gtest.h>

#include <string>

#include "rtl/ShownName.h"

using namespace Quillmere;

using namespace std::string_literals;

namespace {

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
        // The controls that turn the direction of the text around it.
        {"bidi \xE2\x80\xAEgnt.exe", "bidi \\xe2\\x80\\xaegnt.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA9",
         "\\xe2\\x80\\xaa\\xe2\\x80\\xad\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
        {"marks \xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
         "marks \\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        {"neighbours \xE2\x80\xA9\xE2\x81\xAA", "neighbours \\xe2\\x80\\xa9\xE2\x81\xAA"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(ShownName(name), shown) << shown;
}

// In program text (Windows-1252) a name reads the same: a letter the code page has is its byte
// there, and one it lacks is escaped as its UTF-8 bytes rather than lost.
TEST(ShownName, InTheCodePage) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"/home/Jos\xC3\xA9/level.tng", "/home/Jos\xE9/level.tng"},
        {"\xE2\x82\xAC \xC5\x93 \xC2\xA0", "\x80 \x9C \xA0"},
        {"back\\slash", "back\\slash"},
        {"\xD0\x9F.tng", "\\xd0\\x9f.tng"},
        {"\xD0\x9F \\ \xC3\xA9", "\\xd0\\x9f \\\\ \xE9"},
        {"caf\xE9.tng", "caf\\xe9.tng"},
        {"new\nline", "new\\nline"},
        {"bidi \xE2\x80\xAE", "bidi \\xe2\\x80\\xae"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(ShownNameInCodePage(name), shown) << shown;
}

}  // namespace
