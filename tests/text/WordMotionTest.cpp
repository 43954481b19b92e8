/*
 * Checks how WordMotion moves and selects by words over a LineText, with a table of character
 * kinds that tells blanks, separators and word characters apart. One short text holds each kind of
 * run and a line break, and each row asks all five questions at one position.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "text/WordMotion.h"

using namespace Quillmere;

namespace {

CharacterKinds asciiKinds() {
    CharacterKinds kinds{};
    for (int byte = 0; byte < 256; ++byte) {
        // Blanks are tested first, so one that also counts as a separator becomes Space.
        kinds[byte] = std::isspace(byte) ? Space : IsWordSeparator(byte) ? Other : Word;
    }
    return kinds;
}

TEST(WordMotion, MovesAndSelectsByRunsWithinALine) {
    LineText text;
    text.Reset("ab  c_d;;\r\nef");  // positions: a0 b1 _2 _3 c4 _5 d6 ;7 ;8 CR9 LF10 e11
    const CharacterKinds kinds = asciiKinds();
    const WordMotion words(text, kinds);
    constexpr std::size_t None = WordMotion::Nowhere;
    // Moves cross the line break, as from 9 to 11, but the start and end of a word do not: at 9,
    // before the CR, both are Nowhere and the selection is empty.
    const struct {
        std::size_t at, next, previous, start, end, aroundStart, aroundEnd;
    } cases[] = {
        {0, 4, 0, None, 2, 0, 2},      {1, 4, 0, 0, 2, 0, 2},          {2, 4, 0, 0, 2, 0, 2},
        {4, 7, 0, 4, 7, 4, 7},         {7, 9, 4, 7, 9, 7, 9},          {9, 11, 7, None, None, 9, 9},
        {11, 13, 9, None, 13, 11, 13}, {13, 13, 11, 11, None, 11, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words.NextWord(c.at), c.next) << c.at;
        EXPECT_EQ(words.PreviousWord(c.at), c.previous) << c.at;
        EXPECT_EQ(words.StartOfWord(c.at), c.start) << c.at;
        EXPECT_EQ(words.EndOfWord(c.at), c.end) << c.at;
        EXPECT_EQ(words.WordAround(c.at), std::pair(c.aroundStart, c.aroundEnd)) << c.at;
    }
}

}  // namespace
