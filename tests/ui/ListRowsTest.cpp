// The list's rows: what tells things apart beside the captions, and the splitter that widens the
// list's column.
#include <QImage>
#include <QTest>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/RowNotes.h"

using namespace Quillmere;

namespace {

const std::string Level =
    "Version 2;\r\n"
    "XXXSectionStart North;\r\n"
    "NewThing Object;\r\nUID 9;\r\nScriptName \"gate\";\r\nDefinitionType \"OBJECT_BARREL\";\r\n"
    "EndThing;\r\n"
    "NewThing Object;\r\nUID 10;\r\nStartOwner;\r\nScriptName \"not its own\";\r\nEndOwner;\r\n"
    "ScriptName \"well\";\r\nEndThing;\r\n"
    "NewThing Object;\r\nUID 11;\r\nEndThing;\r\n"
    "NewThing Object;\r\nEndThing;\r\n"
    "XXXSectionEnd;\r\n"
    "XXXSectionStart South;\r\n"
    "XXXSectionEnd;\r\n";

TEST(RowNote, TellsEachRowApart) {
    EntryList entries;
    VectorCaptionList captions;
    ReadThingBytes(Level, entries, captions);
    const std::vector<std::string> notes = {"North", "OBJECT_BARREL", "well", "11", "",
                                            "North", "South",         "South"};
    ASSERT_EQ(captions.count(), static_cast<int>(notes.size()));
    for (int k = 0; k < captions.count(); ++k) EXPECT_EQ(RowNote(entries, captions, k), notes[k]);
    EXPECT_EQ(RowNote(entries, captions, -1), "");
    EXPECT_EQ(RowNote(entries, captions, captions.count()), "");
}

// Whether row `row` of the list shows anything but its ground right of x.
bool DrawnRightOf(TListBox* list, int row, int x) {
    QListView* view = list->View();
    const QImage image = view->viewport()->grab().toImage();
    const QRect place = view->visualRect(view->model()->index(row, 0));
    const QColor ground = image.pixelColor(image.width() - 2, place.center().y());
    for (int across = x; across < image.width() - 1; ++across) {
        for (int down = place.top(); down <= place.bottom(); ++down)
            if (image.pixelColor(across, down) != ground) return true;
    }
    return false;
}

TEST_F(MainWindow, TheListShowsWhatTellsThingsApartBesideTheirCaptions) {
    const std::string path = TempPath("level.tng");
    WriteFile(path, Level);
    Open(path);
    QApplication::processEvents();
    const std::vector<std::string> captions = {
        "XXXSectionStart", "NewThing Object", "NewThing Object", "NewThing Object",
        "NewThing Object", "XXXSectionEnd",   "XXXSectionStart", "XXXSectionEnd"};
    EXPECT_EQ(Captions(), captions) << "the captions stay as they are";
    const int extent = form1->ListBox1->HorizontalExtent();
    EXPECT_EQ(extent, form1->ListBox1->WidestItemWidth("x")) << "the extent is the captions'";
    const QFontMetrics metrics(form1->ListBox1->View()->font());
    const int afterCaption = metrics.horizontalAdvance("NewThing Object") + 6;
    EXPECT_TRUE(DrawnRightOf(form1->ListBox1, 1, afterCaption));
    EXPECT_FALSE(DrawnRightOf(form1->ListBox1, 4, afterCaption)) << "nothing to tell";

    // Typed into the pane, a note is drawn anew.
    ClickCaption(4);
    Type("");
    QTest::keyClick(form1->Memo1->Editor(), Qt::Key_Return);
    Type("UID 12;");
    ClickCaption(1);  // the selection's colour out of the way
    QApplication::processEvents();
    EXPECT_TRUE(DrawnRightOf(form1->ListBox1, 4, afterCaption));
    EXPECT_EQ(form1->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(form1->ListBox1->HorizontalExtent(), extent);
}

TEST_F(MainWindow, TheSplitterWidensTheListAndNarrowsThePane) {
    QWidget* bar = form1->Splitter1->Widget();
    const auto drag = [bar](int by) {
        const QPoint from(3, 100);
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(by, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(by, 0));
    };
    drag(60);
    EXPECT_EQ(form1->GroupBox1->Width(), 177 + 60);
    EXPECT_EQ(form1->ListBox1->Width(), 161 + 60);
    EXPECT_EQ(form1->GroupBox2->Left(), 192 + 60);
    EXPECT_EQ(form1->GroupBox2->Width(), 329 - 60);
    EXPECT_EQ(form1->Memo1->Width(), 313 - 60);
    EXPECT_EQ(form1->Splitter1->Left(), 185 + 60);

    // The window grown, the list keeps its new width and the pane takes the room.
    form1->Widget()->resize(629, 413);
    QApplication::processEvents();
    EXPECT_EQ(form1->ListBox1->Width(), 161 + 60);
    EXPECT_EQ(form1->GroupBox2->Width(), 329 - 60 + 100);
    EXPECT_EQ(form1->ListBox1->Height(), 249 + 100);

    // Each keeps some room.
    drag(-1000);
    EXPECT_EQ(form1->ListBox1->Width(), 60);
    drag(2000);
    EXPECT_EQ(form1->GroupBox2->Width(), 120);
    EXPECT_EQ(form1->Splitter1->Left() + 7, form1->GroupBox2->Left());
}

}  // namespace
