#include <gtest/gtest.h>

#include <cctype>

#include "text/WordMotion.h"

namespace {

CharacterKinds asciiKinds() {
    CharacterKinds kinds{};
    for (int byte = 0; byte < 256; ++byte) {
        kinds[byte] = std::isspace(byte) ? Space : std::isalnum(byte) || byte == '_' ? Word : Other;
    }
    return kinds;
}

TEST(WordMotion, MovesAndSelectsByRunsWithinALine) {
    LineText text;
    text.Reset("ab  c_d;;\r\nef");  // positions: a0 b1 _2 _3 c4 _5 d6 ;7 ;8 CR9 LF10 e11
    const CharacterKinds kinds = asciiKinds();
    const WordMotion words(text, kinds);
    const struct {
        std::size_t at, start, end, next, previous;
    } cases[] = {
        {0, 0, 2, 4, 0}, {1, 0, 2, 4, 0},  {2, 2, 4, 4, 0},     {4, 4, 7, 7, 0},
        {7, 7, 9, 9, 4}, {9, 7, 9, 11, 7}, {11, 11, 13, 13, 9}, {13, 11, 13, 13, 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words.WordStart(c.at), c.start) << c.at;
        EXPECT_EQ(words.WordEnd(c.at), c.end) << c.at;
        EXPECT_EQ(words.NextWord(c.at), c.next) << c.at;
        EXPECT_EQ(words.PreviousWord(c.at), c.previous) << c.at;
    }
}

}  // namespace
