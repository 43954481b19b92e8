#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>

#include "platform/Abort.h"
#include "platform/TApplication.h"
#include "platform/TButton.h"
#include "platform/TComboBox.h"
#include "platform/TGroupBox.h"
#include "platform/TMemo.h"
#include "rtl/Errors.h"
#include "tests/platform/GuiTestHelpers.h"
#include "tests/platform/ScriptedResponder.h"

using namespace Quillmere;

namespace {

TEST(Anchors, ControlsKeepTheirDistanceToTheAnchoredSides) {
    // The form grows by 100 by 60. A control anchored on both sides stretches: width 100 + 100 =
    // 200, height 50 + 60 = 110. One anchored only right or bottom moves instead: x 10 + 100 =
    // 110, y 20 + 60 = 80.
    const struct {
        TAnchors anchors;
        QRect after;
    } cases[] = {
        {akLeft | akTop, {10, 20, 100, 50}},
        {akLeft | akTop | akRight, {10, 20, 200, 50}},
        {akLeft | akTop | akBottom, {10, 20, 100, 110}},
        {akLeft | akTop | akRight | akBottom, {10, 20, 200, 110}},
        {akLeft | akBottom, {10, 80, 100, 50}},
        {akRight | akBottom, {110, 80, 100, 50}},
    };
    for (const auto& c : cases) {
        HostForm form(300, 200);
        auto* control = new TButton(&form);
        control->SetBounds(10, 20, 100, 50);
        control->SetAnchors(c.anchors);
        form.Show();
        form.SetClientSize(400, 260);
        EXPECT_EQ(control->Widget()->geometry(), c.after) << c.anchors;
        // Going back must give the first bounds exactly, so a resize may leave no drift behind.
        form.SetClientSize(300, 200);
        EXPECT_EQ(control->Widget()->geometry(), QRect(10, 20, 100, 50)) << c.anchors;
    }
}

TEST(Anchors, ControlsInsideAGroupFollowTheGroup) {
    HostForm form(300, 200);
    auto* group = new TGroupBox(&form);
    group->SetBounds(10, 10, 280, 180);
    group->SetAnchors(akLeft | akTop | akRight | akBottom);
    auto* inside = new TButton(group);
    inside->SetBounds(8, 16, 264, 156);
    inside->SetAnchors(akLeft | akTop | akRight | akBottom);
    form.Show();
    // The form grows by 50 by 40 and the group with it, from 280 by 180 to 330 by 220. The button
    // grows by what the group grew, 264 + 50 = 314 and 156 + 40 = 196, and its position stays
    // relative to the group.
    form.SetClientSize(350, 240);
    EXPECT_EQ(group->Widget()->geometry(), QRect(10, 10, 330, 220));
    EXPECT_EQ(inside->Widget()->geometry(), QRect(8, 16, 314, 196));
}

TEST(Forms, OnShowRunsBeforeShowingAndOnlyWhenHidden) {
    HostForm form;
    std::vector<bool> visibleAtShow;
    form.OnShow = [&](TObject*) { visibleAtShow.push_back(form.Visible()); };
    form.Show();
    // The form is already visible, so this call must not add a second entry.
    form.Show();
    EXPECT_EQ(visibleAtShow, std::vector<bool>{false});
    EXPECT_TRUE(form.Visible());
}

TEST(Forms, OnCloseDecidesWhetherTheWindowCloses) {
    ScriptedResponder responder;
    HostForm form;
    // `staysOpen` is the visibility after the close request and `boxes` the number of error boxes.
    // Abort and an ordinary exception both keep the window open, but only the exception is
    // reported to the user.
    const struct {
        const char* name;
        std::function<void(TCloseAction&)> onClose;
        bool staysOpen;
        std::size_t boxes;
    } cases[] = {
        {"hides", [](TCloseAction&) {}, false, 0},
        {"refuses", [](TCloseAction& action) { action = caNone; }, true, 0},
        {"aborts", [](TCloseAction&) { Abort(); }, true, 0},
        {"fails", [](TCloseAction&) { throw std::runtime_error("Erreur E/S 5"); }, true, 1},
    };
    for (const auto& c : cases) {
        responder.messages.clear();
        // Captures the current case by reference, which holds because the handler is replaced in
        // each round before the next close.
        form.OnClose = [&](TObject*, TCloseAction& action) { c.onClose(action); };
        form.Show();
        form.Widget()->close();  // as the title bar's close button does
        EXPECT_EQ(form.Visible(), c.staysOpen) << c.name;
        EXPECT_EQ(responder.messages.size(), c.boxes) << c.name;
    }
}

TEST(Forms, TheTabKeyFollowsTheTabOrder) {
    HostForm form;
    auto* group = new TGroupBox(&form);
    group->SetBounds(0, 0, 100, 100);
    // The creation order, third then second, differs from the tab order set below, so passing
    // shows that SetTabOrder decides.
    auto* third = new TButton(&form);
    auto* inGroup = new TButton(group);
    auto* second = new TButton(&form);
    third->SetBounds(0, 110, 50, 20);
    inGroup->SetBounds(10, 20, 50, 20);
    second->SetBounds(60, 110, 50, 20);
    for (TButton* button : {third, inGroup, second}) {
        // Tab stops only at widgets whose focus policy admits it; setting it here keeps the test
        // independent of the buttons' default.
        button->Widget()->setFocusPolicy(Qt::StrongFocus);
    }
    group->SetTabOrder(0);
    second->SetTabOrder(1);
    third->SetTabOrder(2);
    form.Show();
    // Keyboard focus needs an active window, so nothing can be checked before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    // Starts inside the group, which has place 0. The next Tab must leave the group for place 1,
    // not stay among its children.
    inGroup->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(second->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(third->Focused());
}

TEST(Forms, FilesDroppedAnywhereOnTheWindowReachOnDropFiles) {
    ScriptedResponder responder;
    HostForm form;
    auto* memo = new TMemo(&form);
    memo->SetBounds(10, 10, 200, 100);
    form.Show();
    const QUrl local = QUrl::fromLocalFile(QString::fromUtf8("/maps/caf\u00e9.tng"));
    const struct {
        const char* name;
        QList<QUrl> urls;
        Qt::DropActions offered;
        bool allow, refuseInOnDragFiles, taken;
    } cases[] = {
        {"a local file", {local}, Qt::CopyAction | Qt::MoveAction, true, false, true},
        {"refused by OnDragFiles", {local}, Qt::CopyAction, true, true, false},
        {"only to be moved", {local}, Qt::MoveAction, true, false, false},
        {"not a local file", {QUrl("https://example.invalid/a.tng")}, Qt::CopyAction, true, false,
         false},
        {"drops not allowed", {local}, Qt::CopyAction, false, false, false},
    };
    for (const auto& c : cases) {
        for (QWidget* target : {form.Widget(), memo->Editor()->viewport()}) {
            std::vector<std::vector<std::string>> dropped;
            form.SetAllowDropFiles(c.allow);
            form.OnDragFiles = [&](TObject* sender, const std::vector<std::string>&, bool& accept) {
                EXPECT_EQ(sender, &form);
                if (c.refuseInOnDragFiles) accept = false;
            };
            form.OnDropFiles = [&](TObject*, const std::vector<std::string>& files) {
                dropped.push_back(files);
            };
            const DragResult result = DragFiles(target, c.urls, true, c.offered);
            // A refused file drag over the pane may still be taken there as text.
            if (c.taken || target == form.Widget()) {
                EXPECT_EQ(result.accepted, c.taken) << c.name;
            }
            if (c.taken) {
                EXPECT_EQ(result.action, Qt::CopyAction) << c.name << ": the source must stay";
                // The name as the system writes it: backslashes on Windows.
                std::string name = "/maps/caf\xC3\xA9.tng";
                std::replace(name.begin(), name.end(), '/',
                             static_cast<char>(std::filesystem::path::preferred_separator));
                EXPECT_EQ(dropped, (std::vector<std::vector<std::string>>{{name}})) << c.name;
            } else {
                EXPECT_TRUE(dropped.empty()) << c.name;
            }
            if (c.allow && c.urls.front().isLocalFile()) {
                EXPECT_EQ(memo->Text(), "") << c.name << ": the pane pastes no file name";
            }
            memo->Clear();
        }
    }
}

TEST(Forms, AnErrorInOnDropFilesGoesToTheErrorBox) {
    ScriptedResponder responder;
    HostForm form;
    form.Show();
    form.SetAllowDropFiles(true);
    form.OnDropFiles = [](TObject*, const std::vector<std::string>&) {
        throw std::runtime_error("Fichier introuvable");
    };
    // The drop counts as accepted although its handler throws. DragFiles lets queued events run
    // before it returns, so the box has been recorded by the next line.
    EXPECT_TRUE(DragFiles(form.Widget(), {QUrl::fromLocalFile("/a.tng")}, true).accepted);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Fichier introuvable.");
}

TEST(ComboBoxes, ASortedListTakesRowsInOrderAndNoTyping) {
    HostForm form;
    auto* combo = new TComboBox(&form);
    combo->SetSorted(true);
    for (const char* item : {"Switch", "AICreature", "building", "Marker"}) combo->Add(item);
    std::vector<std::string> rows;
    for (int i = 0; i < combo->Count(); ++i) rows.push_back(combo->Get(i));
    // Sorting ignores case: by byte value "building" would come last, after "Switch".
    EXPECT_EQ(rows, (std::vector<std::string>{"AICreature", "building", "Marker", "Switch"}));
    EXPECT_FALSE(combo->Box()->isEditable());
    // Row 2 in sorted order, although "Marker" was added last.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "Marker");
    // With four rows the last index is 3, so 4 is the first one out of range.
    EXPECT_THROW(combo->SetItemIndex(4), ListIndexError);
    EXPECT_THROW(combo->Get(-1), ListIndexError);
}

}  // namespace
