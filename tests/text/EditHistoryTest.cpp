#include <gtest/gtest.h>

#include "text/EditHistory.h"

namespace {

// Types `text` at `at`, one character a step, as keys do.
void typeAt(EditHistory& history, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        history.Record(at + i, {}, text.substr(i, 1), at + i, at + i, true);
    }
}

TEST(EditHistory, TypingInARowIsOneStep) {
    EditHistory history;
    typeAt(history, 0, "abc");
    const EditStep& step = history.Undo();
    EXPECT_EQ(step.at, 0u);
    EXPECT_EQ(step.inserted, "abc");
    EXPECT_EQ(step.cursorBefore, 0u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.CanRedo());
}

TEST(EditHistory, WhatBreaksTheTyping) {
    const struct {
        const char* name;
        std::function<void(EditHistory&)> between;
        std::size_t secondAt;
        std::string second;
    } cases[] = {
        {"a cursor move", [](EditHistory& h) { h.BreakTyping(); }, 2, "c"},
        {"typing elsewhere", [](EditHistory&) {}, 0, "c"},
        {"a line break", [](EditHistory&) {}, 2, "\r\n"},
        {"a save", [](EditHistory& h) { h.MarkSavePoint(); }, 2, "c"},
    };
    for (const auto& c : cases) {
        EditHistory history;
        typeAt(history, 0, "ab");
        c.between(history);
        history.Record(c.secondAt, {}, c.second, c.secondAt, c.secondAt, true);
        EXPECT_EQ(history.Undo().inserted, c.second) << c.name;
        EXPECT_EQ(history.Undo().inserted, "ab") << c.name;
    }
}

TEST(EditHistory, AnEditOverASelectionOrAPasteIsAStepOfItsOwn) {
    EditHistory history;
    typeAt(history, 0, "ab");
    history.Record(2, {}, "c", 2, 2, false);  // pasted
    history.Record(3, {}, "d", 3, 3, true);
    history.Record(3, "d", "e", 3, 4, true);  // typed over the selected d
    EXPECT_EQ(history.Undo().removed, "d");
    EXPECT_EQ(history.Undo().inserted, "d");
    EXPECT_EQ(history.Undo().inserted, "c");
}

TEST(EditHistory, RedoComesBackAndANewEditDropsIt) {
    EditHistory history;
    typeAt(history, 0, "ab");
    history.Undo();
    const EditStep& redone = history.Redo();
    EXPECT_EQ(redone.inserted, "ab");
    EXPECT_FALSE(history.CanRedo());
    typeAt(history, 2, "c");
    EXPECT_EQ(history.Undo().inserted, "c") << "a redone step takes no more typing";
    history.Record(0, "a", {}, 0, 1, false);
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
    typeAt(history, 0, "x");
    EXPECT_FALSE(history.AtSavePoint());
    history.Undo();
    EXPECT_FALSE(history.AtSavePoint()) << "the saved text is no longer reachable";
}

}  // namespace
