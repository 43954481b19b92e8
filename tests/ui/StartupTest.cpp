/*
 * Checks the main window and the Add NewThing window as they stand after construction: captions,
 * enabled state, positions, resizing and keyboard handling. Most tests read the controls directly,
 * while those about keys send them to whichever widget has the focus. Focus is only dependable in
 * an active window, so these tests wait for activation before they rely on it.
 */
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "platform/TApplication.h"
#include "tests/ui/MainWindowFixture.h"

using namespace Quillmere;

namespace {

TEST_F(MainWindow, StartsWithOnlyOpenFileUsable) {
    EXPECT_EQ(form1->Caption(), "Quillmere by Ozzerin");
    EXPECT_TRUE(form1->Button1->Enabled());
    EXPECT_FALSE(form1->Button2->Enabled());
    EXPECT_FALSE(form1->Button3->Enabled());
    EXPECT_FALSE(form1->Button4->Enabled());
    EXPECT_FALSE(form1->Deleteitem1->Enabled());
    EXPECT_TRUE(form1->Memo1->ReadOnly());
    EXPECT_EQ(form1->ListBox1->Hint(), "");
    EXPECT_EQ(form1->Edit.Modified, 0);
    const SearchState& search = form1->Search;
    EXPECT_EQ(search.SearchPos, 0);
    EXPECT_EQ(search.HitCount, 0);
    EXPECT_EQ(search.SearchActive, 0);
    EXPECT_EQ(search.FirstHitFound, 0);
    // Index 0 is a real entry, so -1 stands for no hit yet.
    EXPECT_EQ(search.FirstHitIndex, -1);
    EXPECT_EQ(search.LastFindText, "");
    EXPECT_FALSE(form2->Visible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1->Widget()));
    EXPECT_TRUE(form1->ListBox1->Focused());
}

TEST_F(MainWindow, ControlsSitWhereTheyBelong) {
    EXPECT_EQ(form1->Widget()->pos(), QPoint(220, 172));
    EXPECT_EQ(form1->Widget()->size(), QSize(529, 313));
    // Bounds are relative to the parent, which is why the parent is checked along with them.
    // Inside GroupBox1 the list leaves 8 pixels on the right (177 - 8 - 161) and 8 at the bottom
    // (273 - 16 - 249).
    const struct {
        TControl* control;
        TControl* parent;
        QRect bounds;
    } controls[] = {
        {form1->GroupBox1, form1.get(), {8, 8, 177, 273}},
        {form1->ListBox1, form1->GroupBox1, {8, 16, 161, 249}},
        {form1->GroupBox2, form1.get(), {192, 8, 329, 273}},
        {form1->Memo1, form1->GroupBox2, {8, 16, 313, 249}},
        {form1->Button1, form1.get(), {8, 288, 81, 17}},
        {form1->Button2, form1.get(), {104, 288, 81, 17}},
        {form1->Button3, form1.get(), {432, 288, 89, 17}},
        {form1->Button4, form1.get(), {336, 288, 89, 17}},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->Widget()->parentWidget(), c.parent->Widget());
        EXPECT_EQ(c.control->Widget()->geometry(), c.bounds);
    }
    EXPECT_EQ(form1->GroupBox1->Caption(), "NewThing/Section List");
    EXPECT_EQ(form1->GroupBox2->Caption(), "Content");
    EXPECT_EQ(form1->Button1->Caption(), "Open file");
    EXPECT_EQ(form1->Button2->Caption(), "Save file");
    EXPECT_EQ(form1->Button3->Caption(), "Search");
    EXPECT_EQ(form1->Button4->Caption(), "Add NewThing");
    EXPECT_EQ(form1->Deleteitem1->Caption(), "Delete item");
    EXPECT_EQ(form1->ListBox1->PopupMenu(), form1->PopupMenu1);
    TextPane* pane = form1->Memo1->Editor();
    // A line of 400 wide letters is far broader than the 313 pixel pane, so it must either wrap or
    // make the pane scroll.
    form1->Memo1->SetText(std::string(400, 'w'));
    EXPECT_EQ(pane->LineCount(), 1u) << "a long line does not wrap";
    EXPECT_GT(pane->horizontalScrollBar()->maximum(), 0) << "the pane scrolls sideways";
    // A text widget can take Tab as input; here the key has to move the focus and leave the text
    // as it was.
    form1->Memo1->SetFocus();
    QTest::keyClick(pane, Qt::Key_Tab);
    EXPECT_FALSE(form1->Memo1->Focused()) << "Tab moves the focus on";
    EXPECT_EQ(form1->Memo1->Text(), std::string(400, 'w'));
    EXPECT_EQ(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainWindow, TheListGrowsInHeightAndThePaneBothWays) {
    // The extra 100 by 50 pixels go to different controls: the list only gains height (249 + 50 =
    // 299), the pane gains both (313 + 100 = 413). All four buttons move down to 288 + 50 = 338,
    // and only Button3 and Button4 also move right, to 532 and 436.
    form1->SetClientSize(529 + 100, 313 + 50);
    EXPECT_EQ(form1->ListBox1->Widget()->size(), QSize(161, 299));
    EXPECT_EQ(form1->Memo1->Widget()->size(), QSize(413, 299));
    EXPECT_EQ(form1->Button1->Widget()->pos(), QPoint(8, 338));
    EXPECT_EQ(form1->Button2->Widget()->pos(), QPoint(104, 338));
    EXPECT_EQ(form1->Button3->Widget()->pos(), QPoint(532, 338));
    EXPECT_EQ(form1->Button4->Widget()->pos(), QPoint(436, 338));
}

TEST_F(MainWindow, TabMovesThroughTheControlsInOrder) {
    // Tab skips disabled controls, and three of the buttons are disabled until a file is open.
    Open(Fixture("north.tng"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1->Widget()));
    form1->ListBox1->SetFocus();
    // Starts after ListBox1, where the focus is put, and ends on it again, so the loop also proves
    // that the order is closed.
    const TControl* order[] = {form1->Memo1,   form1->Button1, form1->Button2,
                               form1->Button3, form1->Button4, form1->ListBox1};
    for (const TControl* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next->Widget());
    }
}

TEST_F(MainWindow, EnterAndReturnPressTheFocusedButton) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1->Widget()));
    // Return and the keypad's Enter are separate keys in Qt. Each must press the button once,
    // which gives the two "open" entries in the log.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        form1->Button1->SetFocus();
        ASSERT_TRUE(form1->Button1->Focused());
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    EXPECT_EQ(responder.log, (std::vector<std::string>{"open", "open"}));

    Open(Fixture("north.tng"));
    Press(form1->Button4);
    // Without the wait the focus could still be in the main window, and Return would go to the
    // wrong button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2->Widget()));
    form2->Button1->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form2->Visible()) << "Go was pressed";
    EXPECT_EQ(Captions()[1], "NewThing AICreature");
    // The file's own entry 1 already begins with NewThing AICreature, so it is the count that
    // shows an entry was added.
    EXPECT_EQ(Captions().size(), 5u);
}

TEST_F(MainWindow, TheAddNewThingWindowIsBuiltHidden) {
    EXPECT_EQ(form2->Caption(), "Add NewThing");
    EXPECT_EQ(form2->Widget()->size(), QSize(209, 153));
    // Equal minimum and maximum sizes leave the user nothing to resize.
    EXPECT_EQ(form2->Widget()->minimumSize(), form2->Widget()->maximumSize()) << "fixed border";
    EXPECT_FALSE(form2->Visible());
    std::vector<std::string> rows;
    // Collected in list order, so the comparison checks the order of the types as well as their
    // names.
    for (int i = 0; i < form2->ComboBox2->Count(); ++i) rows.push_back(form2->ComboBox2->Get(i));
    EXPECT_EQ(rows, TForm2::ThingTypes());
    EXPECT_EQ(form2->ComboBox2->ItemIndex(), 0);
    EXPECT_EQ(form2->GroupBox1->Caption(), "Section");
    EXPECT_EQ(form2->GroupBox2->Caption(), "NewThing type");
    EXPECT_EQ(form2->Button1->Caption(), "Go");
    EXPECT_EQ(form2->Button1->Widget()->geometry(), QRect(136, 128, 65, 17));
}

TEST_F(MainWindow, AddNewThingShowsTheSecondWindowWithoutWaiting) {
    Open(Fixture("north.tng"));
    Press(form1->Button4);
    // Press has returned while the second window is still up; a modal window would have held it
    // until closed.
    EXPECT_TRUE(form2->Visible());
    EXPECT_TRUE(form1->Button1->Enabled()) << "the main window stays usable";
    form2->Close();
}

}  // namespace
