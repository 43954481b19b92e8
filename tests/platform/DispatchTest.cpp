/*
 * Checks what happens to errors thrown in handlers and how message boxes ask and answer. Dispatch
 * runs a callable, returns true if it completes, and otherwise returns false, with an error box
 * for everything except the silent abort. Tests with a ScriptedResponder compare the recorded
 * questions, while the RealMessageBox tests clear the responder and work the QMessageBox from a
 * callback inside its event loop.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "platform/Abort.h"
#include "platform/Dispatch.h"
#include "tests/platform/GuiTestHelpers.h"
#include "platform/MessageDlg.h"
#include "tests/platform/ScriptedResponder.h"
#include "platform/TApplication.h"
#include "platform/TButton.h"

using namespace Quillmere;

namespace {

TEST(Dispatch, TheSilentAbortShowsNothing) {
    ScriptedResponder responder;
    bool ranToEnd = false;
    EXPECT_FALSE(Dispatch([&] {
        // Abort leaves by throwing, so the next line must not run. Dispatch returns false here
        // just as for a real error, and only the missing message tells the two apart.
        Abort();
        ranToEnd = true;
    }));
    EXPECT_FALSE(ranToEnd);
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_TRUE(Dispatch([] {}));
}

TEST(Dispatch, AnyOtherErrorShowsTheErrorBox) {
    ScriptedResponder responder;
    EXPECT_FALSE(Dispatch([] { throw std::runtime_error("Fichier introuvable"); }));
    // An int is no std::exception and carries no text, so the last check asks only that the box
    // says something.
    EXPECT_FALSE(Dispatch([] { throw 42; }));
    ASSERT_EQ(responder.messages.size(), 2u);
    const MessageQuestion& box = responder.messages[0];
    EXPECT_EQ(box.text, "Fichier introuvable.");
    EXPECT_EQ(box.caption, "Quillmere by Ozzerin");
    EXPECT_EQ(box.icon, MessageIcon::Stop);
    EXPECT_EQ(box.buttons, TMsgDlgButtons{mbOK});
    EXPECT_FALSE(responder.messages[1].text.empty());
}

// The last character's code is compared with that of '.', 0x2E. '!', ')' and '-' lie below it and
// get no stop, while '/', digits and letters lie above and get one. The byte 0xE9 must count as
// unsigned, since as a negative char it would fall below '.'. An empty text has no last character
// and stays empty.
TEST(Dispatch, AFullStopFollowsTextsEndingAfterTheFullStop) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {{"Fichier introuvable", "Fichier introuvable."},
                 {"Erreur E/S 32", "Erreur E/S 32."},
                 {"Indice de liste hors limites (5)", "Indice de liste hors limites (5)"},
                 {"Done.", "Done."},
                 {"Stop!", "Stop!"},
                 {"a-b-", "a-b-"},
                 {"path/", "path/."},
                 {"Acc\xE8s au fichier refus\xE9", "Acc\xE8s au fichier refus\xE9."},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Dispatch, NoErrorOfAClickedButtonEscapesIntoQt) {
    ScriptedResponder responder;
    HostForm form;
    auto* button = new TButton(&form);
    button->SetBounds(10, 10, 80, 20);
    int clicks = 0;
    button->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
        throw std::runtime_error("Erreur E/S 32");
    };
    form.Show();
    // mouseClick delivers its events before it returns, so the handler has run and the box has
    // been recorded by the next line. Qt does not support exceptions passing through its event
    // handling, so the error must be stopped before it gets there.
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Erreur E/S 32.");
}

TEST(MessageBoxes, EachKindHasThePlatformsCaptionIconAndButtons) {
    ScriptedResponder responder;
    // Three answers are queued for four questions. The last one finds none left and must come back
    // as mrCancel.
    responder.AnswerMessage(mbNo);
    responder.AnswerMessage(mbOK);
    responder.AnswerMessage(mbOK);
    EXPECT_EQ(MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrNo);
    EXPECT_EQ(MessageDlg("Found nothing", mtInformation, {mbOK}), mrOk);
    EXPECT_EQ(MessageDlg("Refused", mtError, {mbOK}), mrOk);
    EXPECT_EQ(MessageDlg("Unanswered", mtConfirmation, {mbYes, mbNo, mbCancel}), mrCancel)
        << "Esc and the close button answer Cancel";

    ASSERT_EQ(responder.messages.size(), 4u);
    const struct {
        const char* caption;
        MessageIcon icon;
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton;
    } expected[] = {{"Confirmation", MessageIcon::Question, {mbYes, mbNo, mbCancel}, mbYes},
                    {"Information", MessageIcon::Information, {mbOK}, mbOK},
                    {"Erreur", MessageIcon::Stop, {mbOK}, mbOK}};
    // Covers the first three boxes only; the fourth is there for its result.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(responder.messages[i].caption, expected[i].caption);
        EXPECT_EQ(responder.messages[i].icon, expected[i].icon);
        EXPECT_EQ(responder.messages[i].buttons, expected[i].buttons);
        EXPECT_EQ(responder.messages[i].defaultButton, expected[i].defaultButton);
    }
    EXPECT_EQ(responder.messages[0].escapeButton, mbCancel);
}

// What a real box showed, read from inside its event loop.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

ShownBox readBox(QWidget* modal) {
    ShownBox shown;
    auto* box = qobject_cast<QMessageBox*>(modal);
    // A modal of another kind gives the empty ShownBox, whose title and texts then fail the
    // caller's comparisons.
    if (box == nullptr) return shown;
    shown.title = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) shown.buttons << button->text();
    // The order of the buttons depends on the platform's style, so they are sorted to compare the
    // same everywhere. '&' sorts before letters, which puts "&Non" and "&Oui" ahead of "Annuler".
    shown.buttons.sort();
    if (box->defaultButton() != nullptr) shown.defaultButton = box->defaultButton()->text();
    return shown;
}

void clickButton(QWidget* modal, const QString& text) {
    for (QAbstractButton* button : static_cast<QMessageBox*>(modal)->buttons()) {
        // The text must match exactly, with its '&'. Without a match nothing is clicked and the
        // box stays open.
        if (button->text() == text) QTest::mouseClick(button, Qt::LeftButton);
    }
}

TEST(RealMessageBox, AConfirmationAsksInFrench) {
    SetResponder(nullptr);
    ShownBox shown;
    // Set up before MessageDlg, which blocks until the box is answered. The box is read before the
    // click, because the click closes it.
    WhenModalShows([&](QWidget* modal) {
        shown = readBox(modal);
        clickButton(modal, "&Non");
        return true;
    });
    // The CR LF in the message must reach the box as a single LF.
    EXPECT_EQ(MessageDlg("Line one\r\nLine two", mtConfirmation, {mbYes, mbNo, mbCancel}), mrNo);
    EXPECT_EQ(shown.title, "Confirmation");
    EXPECT_EQ(shown.text, "Line one\nLine two");
    EXPECT_EQ(shown.icon, QMessageBox::Question);
    EXPECT_EQ(shown.buttons, (QStringList{"&Non", "&Oui", "Annuler"}));
    EXPECT_EQ(shown.defaultButton, "&Oui");
}

TEST(RealMessageBox, EscapeAnswersCancel) {
    SetResponder(nullptr);
    WhenModalShows([](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(MessageDlg("Save?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrCancel);
}

TEST(RealMessageBox, TheErrorBox) {
    SetResponder(nullptr);
    ShownBox shown;
    WhenModalShows([&](QWidget* modal) {
        shown = readBox(modal);
        clickButton(modal, "OK");
        return true;
    });
    // The message is in ANSI bytes, so this covers the whole path: 0xE8 and 0xE9 become è and é,
    // the full stop is added, and the Stop icon appears as Qt's Critical.
    EXPECT_FALSE(Dispatch([] { throw std::runtime_error("Acc\xE8s au fichier refus\xE9"); }));
    EXPECT_EQ(shown.title, "Quillmere by Ozzerin");
    EXPECT_EQ(shown.text, QString::fromUtf8("Accès au fichier refusé."));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.buttons, QStringList{"OK"});
}

}  // namespace
