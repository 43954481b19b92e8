/*
 * Feeds EditHistory with records of edits and checks which of them join into one step, what each
 * undo and redo hands back, and when the save point is met. The history is given positions and
 * bytes but no text, so the tests keep the text in mind and "x" can be whatever was erased.
 * Undoing until nothing is left shows how many steps there were.
 */
#include <gtest/gtest.h>

#include <functional>

#include "text/EditHistory.h"

using namespace Quillmere;

namespace {

// Types `text` at `at`, one character a step, as keys do.
void typeAt(EditHistory& history, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        history.Record(at + i, {}, text.substr(i, 1), EditKind::Typing);
    }
}

const Splice& only(const EditStep& step) {
    EXPECT_EQ(step.splices.size(), 1u);
    return step.splices.front();
}

TEST(EditHistory, TypingInARowIsOneStep) {
    EditHistory history;
    typeAt(history, 0, "abc");
    const EditStep& step = history.Undo();
    EXPECT_EQ(only(step).at, 0u);
    EXPECT_EQ(only(step).inserted, "abc");
    EXPECT_EQ(step.cursorAfterUndo, 0u);
    EXPECT_EQ(step.cursorAfterRedo, 3u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.CanRedo());
}

TEST(EditHistory, WhatBreaksTheTyping) {
    const struct {
        const char* name;
        std::function<void(EditHistory&)> between;
        // Where the second piece is written; 2 is right behind the "ab" typed first.
        std::size_t secondAt;
        std::string second;
        std::vector<std::string> undone;  // what each undo takes out, latest first
    } cases[] = {
        {"nothing: the cursor went away and came back", [](EditHistory&) {}, 2, "c", {"abc"}},
        {"typing elsewhere", [](EditHistory&) {}, 0, "c", {"c", "ab"}},
        {"a line break", [](EditHistory&) {}, 2, "\r\n", {"\r\n", "ab"}},
        {"a save", [](EditHistory& h) { h.MarkSavePoint(); }, 2, "c", {"c", "ab"}},
        {"something written elsewhere in between",
         [](EditHistory& h) {
             // The undo takes the x out again, yet the "c" typed at 2 must not join "ab": what
             // counts is that something was written in between.
             h.Record(5, {}, "x", EditKind::Typing);
             h.Undo();
         },
         2,
         "c",
         {"c", "ab"}},
    };
    for (const auto& c : cases) {
        EditHistory history;
        // Starts from a text of five characters, so that with "ab" typed there is still a place 5
        // to write at.
        history.Clear(5);
        typeAt(history, 0, "ab");
        c.between(history);
        history.Record(c.secondAt, {}, c.second, EditKind::Typing);
        for (const std::string& undone : c.undone) {
            ASSERT_TRUE(history.CanUndo()) << c.name;
            EXPECT_EQ(only(history.Undo()).inserted, undone) << c.name;
        }
        EXPECT_FALSE(history.CanUndo()) << c.name;
    }
}

TEST(EditHistory, TypingGoesOnInAPasteOrAnEditOverASelection) {
    EditHistory history;
    // The text grows from "ab" to "abc" by the paste, to "abcd", to "abce" over the selection and
    // to "abcef". The "d" joins the paste and the "f" the replacement, which leaves three steps.
    typeAt(history, 0, "ab");
    history.Record(2, {}, "c", EditKind::Other);  // pasted
    typeAt(history, 3, "d");
    history.Record(3, "d", "e", EditKind::Other);  // typed over the selected d
    typeAt(history, 4, "f");
    const EditStep& over = history.Undo();
    EXPECT_EQ(only(over).removed, "d");
    EXPECT_EQ(only(over).inserted, "ef");
    EXPECT_EQ(over.cursorAfterUndo, 4u) << "after the text that came back";
    EXPECT_EQ(only(history.Undo()).inserted, "cd");
    EXPECT_EQ(only(history.Undo()).inserted, "ab");
}

TEST(EditHistory, ErasedCharactersJoinWhileTheyLayTogether) {
    EditHistory history;
    history.Clear(10);  // "0123456789"
    // Three Backspaces take out 4, 3 and 2, leaving "0156789" with the 5 now at 2.
    for (const std::size_t at : {4u, 3u, 2u}) history.Record(at, "x", {}, EditKind::Erasing);
    history.Record(2, "x", {}, EditKind::Erasing);  // Delete: the 5 after them
    const EditStep& erased = history.Undo();
    EXPECT_EQ(only(erased).at, 2u);
    EXPECT_EQ(only(erased).removed, "xxxx");
    // The four characters come back at 2, so the cursor stands behind them at 2 + 4.
    EXPECT_EQ(erased.cursorAfterUndo, 6u);
    EXPECT_EQ(erased.cursorAfterRedo, 2u);
    EXPECT_FALSE(history.CanUndo());

    history.Clear(10);
    typeAt(history, 5, "ab");  // "01234ab56789"
    // Erases b, a and then the 4 before them. The first two join, the 4 becomes a step of its own.
    for (const std::size_t at : {6u, 5u, 4u}) history.Record(at, "x", {}, EditKind::Erasing);
    EXPECT_EQ(only(history.Undo()).at, 4u) << "the 4 was written apart from the a";
    EXPECT_EQ(only(history.Undo()).removed, "xx");
    EXPECT_EQ(only(history.Undo()).inserted, "ab");

    history.Clear(10);
    history.Record(3, "x", {}, EditKind::Erasing);
    history.Record(2, "x", {}, EditKind::Erasing);
    // Lies right before the two just erased, but its kind is Other, so it does not join them.
    history.Record(0, "xx", {}, EditKind::Other);  // the selection before them
    history.Record(1, "\r\n", {}, EditKind::Erasing);
    history.Record(0, "x", {}, EditKind::Erasing);
    EXPECT_EQ(only(history.Undo()).removed, "x");
    EXPECT_EQ(only(history.Undo()).removed, "\r\n") << "a line break is a step of its own";
    EXPECT_EQ(only(history.Undo()).removed, "xx");
    EXPECT_EQ(only(history.Undo()).removed, "xx");
}

TEST(EditHistory, AMoveIsOneStep) {
    EditHistory history;
    history.Clear(10);
    // The 8 is a place in the text before the move. With the two bytes at 2 gone it becomes 6, the
    // position of the second splice.
    history.RecordMove(2, "23", 8, "23");  // "0145672389"
    const EditStep& moved = history.Undo();
    ASSERT_EQ(moved.splices.size(), 2u);
    EXPECT_EQ(moved.splices[1].at, 6u);
    EXPECT_EQ(moved.cursorAfterUndo, 8u) << "where the bytes were dropped";
    EXPECT_EQ(moved.cursorAfterRedo, 8u);
    EXPECT_FALSE(history.CanUndo());
    history.Redo();
    // After the redo the moved "23" lies at 6 and 7, so typing at 8 is right behind it.
    typeAt(history, 8, "z");
    EXPECT_EQ(history.Undo().splices[1].inserted, "23z") << "typing goes on in the moved text";
}

TEST(EditHistory, RedoComesBackAndANewEditDropsIt) {
    EditHistory history;
    typeAt(history, 0, "ab");
    history.Undo();
    const EditStep& redone = history.Redo();
    EXPECT_EQ(only(redone).inserted, "ab");
    EXPECT_FALSE(history.CanRedo());
    typeAt(history, 2, "c");
    EXPECT_EQ(only(history.Undo()).inserted, "abc")
        << "nothing was written in between, so typing goes on in the redone step";
    // The undone "abc" could still be redone up to here.
    history.Record(0, "a", {}, EditKind::Other);
    EXPECT_FALSE(history.CanRedo());
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
}

TEST(EditHistory, TheSavePointIsFoundAgainByUndoAndRedo) {
    EditHistory history;
    EXPECT_TRUE(history.AtSavePoint());
    typeAt(history, 0, "ab");
    EXPECT_FALSE(history.AtSavePoint());
    history.MarkSavePoint();
    EXPECT_TRUE(history.AtSavePoint());
    history.Undo();
    EXPECT_FALSE(history.AtSavePoint());
    history.Redo();
    EXPECT_TRUE(history.AtSavePoint());
    history.Undo();
    // This edit drops the redo that led back to the saved "ab". The undo after it returns to the
    // text before any typing, which is not what was saved.
    typeAt(history, 0, "x");
    EXPECT_FALSE(history.AtSavePoint());
    history.Undo();
    EXPECT_FALSE(history.AtSavePoint()) << "the saved text is no longer reachable";
}

}  // namespace
