/*
 * Checks a TListBox from both sides: input sent to its view and operations called by the program.
 * The fixture gives the list a fixed size and row height, records ItemIndex at each OnClick in
 * `clicks`, then shows the form and focuses the list. The rule behind most tests is that a
 * selection by the user runs OnClick, even if the same row stays selected, while program
 * operations run none. Rows are aimed at through the view's own geometry, so a row has to be in
 * view before it is clicked.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "platform/TListBox.h"
#include "platform/TMenuItem.h"
#include "platform/TPopupMenu.h"
#include "rtl/Errors.h"
#include "tests/platform/GuiTestHelpers.h"
#include "tests/platform/ScriptedResponder.h"

using namespace Quillmere;

namespace {

class ListBox : public testing::Test {
  protected:
    void SetUp() override {
        list = new TListBox(&form);
        // Room for ten rows of 13 pixels and 4 pixels more. rowsPerPage works from the viewport's
        // real height instead, so the tests don't depend on the frame's width.
        list->SetBounds(0, 0, 150, 13 * 10 + 4);
        list->SetItemHeight(13);
        list->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, list);
            // Reads the index inside the handler, which proves that the selection has already
            // changed when OnClick runs.
            clicks.push_back(list->ItemIndex());
        };
        form.Show();
        list->SetFocus();
    }
    void Fill(const std::vector<std::string>& captions) {
        list->Items->AddMany(std::vector<std::string>(captions));
    }
    void FillNumbered(int count) {
        std::vector<std::string> captions;
        for (int i = 0; i < count; ++i) captions.push_back("Item " + std::to_string(i));
        list->Items->AddMany(std::move(captions));
    }
    QWidget* viewport() { return list->View()->viewport(); }
    QPoint centreOf(int row) {
        return list->View()->visualRect(list->View()->model()->index(row, 0)).center();
    }
    bool shown(int row) {
        // The whole row rectangle must lie in the viewport; a row cut off at the edge does not
        // count as shown.
        return viewport()->rect().contains(
            list->View()->visualRect(list->View()->model()->index(row, 0)));
    }
    int rowsPerPage() { return viewport()->height() / 13; }

    ScriptedResponder responder;
    HostForm form;
    TListBox* list = nullptr;
    std::vector<int> clicks;  // ItemIndex at each OnClick
};

TEST_F(ListBox, MouseClicksOnCaptionsAreUserSelections) {
    FillNumbered(5);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(2));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(2));
    // A double click arrives as a click, then a double-click event: two selections.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(3));
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, centreOf(3),
                            viewport()->mapToGlobal(centreOf(3)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(viewport(), &doubleClick);
    EXPECT_EQ(clicks, (std::vector<int>{2, 2, 3, 3}));
    // Five rows of 13 pixels end at 65, well above this point near the bottom of the viewport.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(5, viewport()->height() - 2));
    EXPECT_EQ(clicks.size(), 4u) << "a click below the captions selects nothing";
    EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ListBox, NavigationKeysAreUserSelections) {
    FillNumbered(30);
    // A page moves by one row less than fits. With ten rows, PageDown from 0 lands on 9 and PageUp
    // from 29 lands on 20.
    const int page = rowsPerPage() - 1;
    // Keys at an edge still report a click on the row they stay on, such as Up at 0. With nothing
    // selected (-1), Up and Down both go to row 0. PageDown from 28 is clipped to the last row,
    // and Backspace selects the first.
    const struct {
        int start;
        Qt::Key key;
        int expected;
    } cases[] = {
        {2, Qt::Key_Down, 3},       {2, Qt::Key_Up, 1},          {0, Qt::Key_Up, 0},
        {29, Qt::Key_Down, 29},     {-1, Qt::Key_Down, 0},       {-1, Qt::Key_Up, 0},
        {2, Qt::Key_Right, 3},      {2, Qt::Key_Left, 1},        {5, Qt::Key_Home, 0},
        {5, Qt::Key_End, 29},       {0, Qt::Key_PageDown, page}, {29, Qt::Key_PageUp, 29 - page},
        {28, Qt::Key_PageDown, 29}, {7, Qt::Key_Backspace, 0}};
    for (const auto& c : cases) {
        list->SetItemIndex(c.start);
        // Cleared after the start row is set, so that what is left comes from the key alone.
        clicks.clear();
        QTest::keyClick(list->View(), c.key);
        EXPECT_EQ(clicks, std::vector<int>{c.expected}) << c.start << " key " << c.key;
        EXPECT_TRUE(shown(c.expected));
    }
}

TEST_F(ListBox, TypeAheadSelectsTheFirstCaptionWithTheTypedPrefix) {
    Fill({"Alpha", "beta", "Bravo", "Charlie", "bravado", "BRAVADO"});
    QTest::keyClick(list->View(), Qt::Key_B);
    QTest::keyClicks(list->View(), "RAVA");
    // The prefix grows with each key and case is ignored: "b" finds beta at 1, "br", "bra" and
    // "brav" find Bravo at 2, and "brava" finds bravado at 4. BRAVADO at 5 matches as well, but
    // the first match wins.
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 2, 2, 4}));

    clicks.clear();
    QTest::keyClick(list->View(), Qt::Key_Z);
    EXPECT_TRUE(clicks.empty()) << "no caption starts with \"bravaz\"";

    QTest::qWait(600);  // a pause starts a new prefix
    // Without the pause this would extend the prefix that already failed and select nothing.
    QTest::keyClicks(list->View(), "c");
    EXPECT_EQ(clicks, std::vector<int>{3});
}

// Movement keys and letters have no row to select in an empty list and run no OnClick; Backspace
// is the exception.
TEST_F(ListBox, KeysInAnEmptyList) {
    QTest::keyClick(list->View(), Qt::Key_Down);
    QTest::keyClick(list->View(), Qt::Key_End);
    QTest::keyClick(list->View(), Qt::Key_A);
    EXPECT_TRUE(clicks.empty());
    QTest::keyClick(list->View(), Qt::Key_Backspace);
    EXPECT_EQ(clicks, std::vector<int>{-1}) << "Backspace reports a click with nothing selected";
}

TEST_F(ListBox, ProgramOperationsNeverClickAndKeepTheSelectedCaption) {
    // The second argument of Move is the row's final index. Moving row 4 to 1 inserts a row before
    // the selected one, so 2 becomes 3; moving row 0 to 3 takes one away before it, so 2 becomes
    // 1. Deleting the selected row leaves nothing selected rather than passing the selection to a
    // neighbour.
    const struct {
        const char* name;
        int selectedBefore;
        std::function<void(TListItems&)> operation;
        int selectedAfter;
    } cases[] = {
        {"append", 2, [](TListItems& items) { items.Add("new"); }, 2},
        {"append many", 2,
         [](TListItems& items) {
             items.AddMany({"x", "y"});
         },
         2},
        {"delete the selected", 2, [](TListItems& items) { items.Delete(2); }, -1},
        {"delete before it", 2, [](TListItems& items) { items.Delete(0); }, 1},
        {"delete after it", 2, [](TListItems& items) { items.Delete(4); }, 2},
        {"move it down", 1, [](TListItems& items) { items.Move(1, 4); }, 4},
        {"move it up", 4, [](TListItems& items) { items.Move(4, 0); }, 0},
        {"move another from after to before", 2, [](TListItems& items) { items.Move(4, 1); }, 3},
        {"move another from before to after", 2, [](TListItems& items) { items.Move(0, 3); }, 1},
        {"move another on the same side", 2, [](TListItems& items) { items.Move(3, 4); }, 2},
        {"clear", 2, [](TListItems& items) { items.Clear(); }, -1},
    };
    for (const auto& c : cases) {
        list->Items->Clear();
        FillNumbered(5);
        list->SetItemIndex(c.selectedBefore);
        // Taken before the operation, to prove afterwards that the selection followed its caption
        // and not just its number.
        const std::string selectedCaption = list->Items->Get(c.selectedBefore);
        c.operation(*list->Items);
        EXPECT_EQ(list->ItemIndex(), c.selectedAfter) << c.name;
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(list->Items->Get(c.selectedAfter), selectedCaption) << c.name;
            // The view has a selection model of its own, which must agree with ItemIndex or the
            // wrong row would be highlighted.
            const QModelIndexList shownSelected = list->View()->selectionModel()->selectedRows();
            ASSERT_EQ(shownSelected.size(), 1) << c.name;
            EXPECT_EQ(shownSelected[0].row(), c.selectedAfter) << c.name;
        } else {
            EXPECT_FALSE(list->View()->selectionModel()->hasSelection()) << c.name;
        }
    }
    // Covers all the cases at once, along with the SetItemIndex and filling calls around them.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBox, SelectingFromTheProgramScrollsIntoView) {
    FillNumbered(200);
    list->SetItemIndex(150);
    EXPECT_TRUE(shown(150));
    list->SetItemIndex(-1);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBox, IndicesOutsideTheListRaiseTheListIndexError) {
    FillNumbered(3);
    list->SetItemIndex(1);
    // The index in the message is the one that was out of range: for Move(0, 3) the target, for
    // Move(5, 0) the source. SetItemIndex accepts -1 as "nothing selected", so its first bad
    // negative value is -2, while Get already refuses -1.
    const struct {
        std::function<void()> operation;
        int index;
    } cases[] = {{[this] { list->Items->Get(-1); }, -1},   {[this] { list->Items->Get(3); }, 3},
                 {[this] { list->SetItemIndex(3); }, 3},   {[this] { list->SetItemIndex(-2); }, -2},
                 {[this] { list->Items->Move(0, 3); }, 3}, {[this] { list->Items->Move(5, 0); }, 5},
                 {[this] { list->Items->Delete(3); }, 3}};
    for (const auto& c : cases) {
        try {
            c.operation();
            // Reached only if the operation threw nothing; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for index " << c.index;
        } catch (const ListIndexError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Indice de liste hors limites (" + std::to_string(c.index) + ")");
        }
    }
    // A refused operation must leave both the rows and the selection as they were.
    EXPECT_EQ(list->Items->Count(), 3);
    EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(ListBox, ARightClickOpensTheMenuWithoutSelecting) {
    FillNumbered(5);
    list->SetItemIndex(1);
    TPopupMenu menu(nullptr);
    new TMenuItem(&menu);
    // Starts as true, so the check below also fails if OnPopup never runs.
    bool openBeforePopup = true;
    menu.OnPopup = [&](TObject*) { openBeforePopup = menu.Menu()->isVisible(); };
    list->SetPopupMenu(&menu);

    QTest::mouseClick(viewport(), Qt::RightButton, {}, centreOf(3));
    // mouseClick sends only a press and a release. The context menu request that a window system
    // adds is sent by hand.
    QContextMenuEvent request(QContextMenuEvent::Mouse, centreOf(3),
                              viewport()->mapToGlobal(centreOf(3)));
    QApplication::sendEvent(viewport(), &request);

    EXPECT_FALSE(openBeforePopup);
    EXPECT_TRUE(menu.Menu()->isVisible());
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(clicks.empty());
    menu.Menu()->hide();
}

TEST_F(ListBox, AFailingOnPopupKeepsTheMenuClosed) {
    TPopupMenu menu(nullptr);
    menu.OnPopup = [](TObject*) { throw std::runtime_error("Refused"); };
    list->SetPopupMenu(&menu);
    // A keyboard request takes the other way to the menu, without any mouse button.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport(), &request);
    EXPECT_FALSE(menu.Menu()->isVisible());
    // The exception ends in one error box, with a full stop added to its text.
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Refused.");
}

TEST_F(ListBox, HorizontalExtentScrollsByWhatExceedsTheVisibleWidth) {
    FillNumbered(3);
    QScrollBar* bar = list->View()->horizontalScrollBar();
    const int visible = viewport()->width();
    list->SetHorizontalExtent(visible + 120);
    // Lets pending layout work finish before the scroll bar's range is read.
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 120);
    list->SetHorizontalExtent(visible - 10);
    QApplication::processEvents();
    // An extent 10 pixels narrower than the view gives a range of 0, not a negative one.
    EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(ListBox, TextWidthIsTheFontsAdvance) {
    const QFontMetrics metrics(list->View()->font());
    // The first text comes again at the end, when its width may already be kept; both answers must
    // agree.
    for (const char* text : {"NewThing AICreature", "x", "", "NewThing AICreature"}) {
        EXPECT_EQ(list->TextWidth(text), metrics.horizontalAdvance(QString::fromLatin1(text)));
    }
    // The two parts are measured as one joined text.
    EXPECT_EQ(list->TextWidth("NewThing", " AICreature"),
              metrics.horizontalAdvance(QString("NewThing AICreature")));
    // A caption far wider than any row: measured on its start, never past the widest row.
    const std::string endless(50'000'000, 'W');
    // Fifty million characters must come back as the fixed maximum, whatever the font's exact
    // advance.
    EXPECT_EQ(list->TextWidth(endless, "x"), TListBox::MaximumTextWidth);
    list->Items->Add(endless);
    // The model hands the view a shortened caption, so drawing the row never has to lay out the
    // full string.
    EXPECT_LE(list->View()->model()->index(0, 0).data().toString().size(),
              TListBox::MaximumTextWidth);

    QFont larger = list->View()->font();
    larger.setPixelSize(30);
    list->View()->setFont(larger);
    EXPECT_EQ(list->TextWidth("x"), QFontMetrics(larger).horizontalAdvance(u'x'))
        << "a font change forgets the widths kept";
}

// Ranked by the sum of their characters' advances, the items are measured only where that can
// decide; the result is still the widest measured width.
TEST_F(ListBox, WidestItemWidthIsTheWidestTextWidth) {
    std::vector<std::string> captions;
    // Every seventh caption is the same text, so the list mixes many duplicates with captions that
    // differ only in their number.
    for (int i = 0; i < 3000; ++i)
        captions.push_back(i % 7 == 0 ? "NewThing AICreature"
                                      : "NewThing Object " + std::to_string(i));
    captions.push_back("NewThing iiiiiiiiiiiiiiiiiiiiiiiiiiiiii");  // long but narrow
    captions.push_back("NewThing WWWWWWWW");                        // short but wide
    captions.push_back("NewThing WWWWWWWi");
    list->Items->AddMany(std::vector<std::string>(captions));
    int widest = 0;
    // The plain way, measuring every caption, serves as the reference for the faster search.
    for (const std::string& caption : captions)
        widest = std::max(widest, list->TextWidth(caption, "x"));
    EXPECT_EQ(list->WidestItemWidth("x"), widest);
    list->Items->Clear();
    // An empty list gives 0, not the width of the suffix alone.
    EXPECT_EQ(list->WidestItemWidth("x"), 0);
}

TEST_F(ListBox, TheHintIsTheTooltip) {
    FillNumbered(2);
    list->SetHint("2 elements in the list");
    EXPECT_EQ(list->View()->toolTip(), QString("2 elements in the list"));
    // Each row answers with the hint as well, since a view asks the row under the mouse for its
    // tooltip.
    EXPECT_EQ(list->View()->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
              QString("2 elements in the list"));
}

TEST_F(ListBox, HoldsAVeryLongList) {
    FillNumbered(200000);
    EXPECT_EQ(list->Items->Count(), 200000);
    EXPECT_EQ(list->Items->Get(199999), "Item 199999");
    // One key press must reach the last of 200,000 rows and bring it into view.
    QTest::keyClick(list->View(), Qt::Key_End);
    EXPECT_EQ(clicks, std::vector<int>{199999});
    EXPECT_TRUE(shown(199999));
}

}  // namespace
