/*
 * Checks the file dialogs at two levels. The FileDialogs tests put a ScriptedResponder in place of
 * the user and look at the questions that TOpenDialog and TSaveDialog ask and the paths they keep.
 * The RealFileDialog tests call QtResponder directly and work the Qt dialog from a callback, since
 * the call returns only when the dialog has closed. What the callback sees is copied into a
 * ShownDialog or a map and compared afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <map>

#include "platform/QtResponder.h"
#include "platform/TOpenDialog.h"
#include "platform/TSaveDialog.h"
#include "tests/platform/GuiTestHelpers.h"
#include "tests/platform/ScriptedResponder.h"
#include "tests/support/TempDir.h"

using namespace Quillmere;

namespace {

const std::string TngFilter = "Fable TNG file (*.tng)|*.tng";

TEST(FileDialogs, EachReopensWithThePathItReturnedLast) {
    ScriptedResponder responder;
    TOpenDialog open(nullptr);
    open.SetFilter(TngFilter);
    responder.AnswerFile("/maps/north.tng");
    // An answer of nullopt stands for a cancel. The answers are used in the order they are queued,
    // one for each Execute.
    responder.AnswerFile(std::nullopt);
    EXPECT_TRUE(open.Execute());
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName(), "/maps/north.tng") << "a cancel keeps the last path";

    ASSERT_EQ(responder.files.size(), 2u);
    EXPECT_EQ(responder.files[0].kind, FileDialogKind::Open);
    EXPECT_EQ(responder.files[0].filter, TngFilter);
    EXPECT_EQ(responder.files[0].initialPath, "");
    EXPECT_EQ(responder.files[1].initialPath, "/maps/north.tng");
}

TEST(FileDialogs, TheDefaultExtensionGoesOnANameWithoutOne) {
    ScriptedResponder responder;
    TSaveDialog save(nullptr);
    save.SetDefaultExt("tng");
    // Only a name without an extension gets the default one: "south.txt" keeps its own, and the
    // dot in the folder "/out.d" does not count as one.
    const struct {
        const char* chosen;
        const char* fileName;
    } cases[] = {{"/out/south", "/out/south.tng"},
                 {"/out/south.tng", "/out/south.tng"},
                 {"/out/south.txt", "/out/south.txt"},
                 {"/out.d/south", "/out.d/south.tng"},
                 {"south", "south.tng"}};
    for (const auto& c : cases) {
        responder.AnswerFile(c.chosen);
        ASSERT_TRUE(save.Execute());
        EXPECT_EQ(save.FileName(), c.fileName);
        EXPECT_EQ(responder.files.back().kind, FileDialogKind::Save);
        EXPECT_EQ(responder.files.back().defaultExt, "tng");
    }
}

TEST(FileDialogs, FiltersAreShownAsQtShowsThem) {
    EXPECT_EQ(QtNameFilters(TngFilter), QStringList{"Fable TNG file (*.tng)"});
    // The filter string alternates labels and patterns, split by '|'. Qt wants the patterns in
    // brackets after the label, with blanks instead of semicolons. The label in TngFilter already
    // ends with its pattern, which must not appear twice.
    EXPECT_EQ(QtNameFilters("Texts|*.txt;*.log|All|*"),
              (QStringList{"Texts (*.txt *.log)", "All (*)"}));
}

// What the real Qt file dialog showed, and the question it asked before replacing a file.
struct ShownDialog {
    QStringList filters;
    QStringList texts;  // of its labels and buttons
    QString overwriteQuestion;
    QStringList questionButtons;
};

// findChildren searches nested widgets too, so this also reaches labels and buttons deep inside
// the dialog.
QStringList textsOf(QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

// Drives the real Qt file dialog: `name` is typed into it and accepted.
std::optional<std::string> askRealDialog(FileDialogKind kind, const QString& directory,
                                         const QString& name, ShownDialog* shown) {
    SetResponder(nullptr);
    *shown = ShownDialog{};
    // Must be set up before AskFileName, which blocks until the dialog closes. The captures are
    // copies, but `shown` is a pointer, so the results still reach the caller's struct.
    WhenModalShows([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        shown->filters = dialog->nameFilters();
        shown->texts = textsOf(dialog);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setDirectory(directory);
        // "fileNameEdit" is the object name inside Qt's own dialog. A native dialog has no such
        // child, hence the check of the option above.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        // Has to be in place before the accept below, because the question about replacing a file
        // opens its own modal loop from within accept. If no question comes, overwriteQuestion
        // stays empty, and the caller can test for that.
        WhenModalShows(
            [=](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                if (box == nullptr) return false;
                shown->overwriteQuestion = box->text();
                for (const QAbstractButton* button : box->buttons())
                    shown->questionButtons << button->text();
                // Yes lets the accept go on, so the dialog returns the path of the existing file.
                box->button(QMessageBox::Yes)->click();
                return true;
            },
            dialog);
        // Queued, so that accept runs from the event loop after this callback has returned; a
        // direct call would nest the question's loop inside the callback. It goes by name because
        // accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    FileQuestion question;
    question.kind = kind;
    question.filter = TngFilter;
    question.defaultExt = kind == FileDialogKind::Save ? "tng" : "";
    return QtResponder().AskFileName(question);
}

TEST(RealFileDialog, SaveAddsTheExtensionAndAsksBeforeReplacing) {
    TempDir directory;
    TempDir::Write(directory.file("old.tng"), "");
    const QString folder = QString::fromStdString(directory.path());

    ShownDialog shown;
    std::optional<std::string> chosen =
        askRealDialog(FileDialogKind::Save, folder, "fresh", &shown);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, directory.file("fresh.tng"));
    EXPECT_EQ(shown.filters, QStringList{"Fable TNG file (*.tng)"});
    EXPECT_TRUE(shown.overwriteQuestion.isEmpty());

    // The name typed is "old" while the file is "old.tng", so the question appears only if the
    // extension is added before the dialog looks for an existing file.
    chosen = askRealDialog(FileDialogKind::Save, folder, "old", &shown);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, directory.file("old.tng"));
    EXPECT_TRUE(shown.overwriteQuestion.contains("old.tng"))
        << shown.overwriteQuestion.toStdString();
}

// In its mode for existing files, Qt's dialog would warn about such a name and stay open, so
// getting the path back shows that this restriction is not in force.
TEST(RealFileDialog, OpenAcceptsAFileThatDoesNotExist) {
    TempDir directory;
    ShownDialog shown;
    auto chosen = askRealDialog(FileDialogKind::Open, QString::fromStdString(directory.path()),
                                "missing.tng", &shown);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, directory.file("missing.tng"));
}

TEST(RealFileDialog, QtsOwnTextsAreFrench) {
    TempDir directory;
    TempDir::Write(directory.file("old.tng"), "");
    ShownDialog shown;
    ASSERT_TRUE(askRealDialog(FileDialogKind::Save, QString::fromStdString(directory.path()), "old",
                              &shown));
    // Joined into one string so that each word can be sought anywhere in the labels and buttons.
    // The French words must be there and the English ones absent, so a half-translated dialog
    // fails as well.
    const QString texts = shown.texts.join(u'|');
    for (const char* french : {"Nom de fichier", "Annuler", "Enregistrer"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(french)))
            << french << " in " << texts.toStdString();
    for (const char* english : {"Look in", "File name", "Cancel", "Save"})
        EXPECT_FALSE(texts.contains(english)) << english << " in " << texts.toStdString();
    EXPECT_TRUE(shown.overwriteQuestion.contains(QString::fromUtf8("existe déjà")))
        << shown.overwriteQuestion.toStdString();
    // The '&' marks a button's shortcut letter and is removed before the comparison.
    EXPECT_EQ(shown.questionButtons.join(u'|').remove(u'&'), "Oui|Non");
}

// The real dialog's folder list in its detail view, whatever the user's locale: each row's
// size, type and date as shown, by name.
TEST(RealFileDialog, TheFolderListIsFrenchToo) {
    TempDir directory;
    std::filesystem::create_directory(directory.file("maps"));
    // 2048 bytes are 2 x 1024, which the size column must show as "2,00 Kio", with a decimal
    // comma.
    TempDir::Write(directory.file("notes.txt"), std::string(2048, 'x'));
    const QString folder = QString::fromStdString(directory.path());
    std::map<QString, QStringList> rows;
    SetResponder(nullptr);
    WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setDirectory(folder);
        const auto* view = dialog->findChild<QTreeView*>("treeView");
        const QAbstractItemModel* model = view->model();
        // Qt's file system model reads the folder in the background, so the rows arrive later.
        // qWaitFor keeps events running until both entries are there, for at most 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 2; }, 5000));
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            QStringList shown;
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                shown << model->index(row, column, view->rootIndex()).data().toString();
            // takeFirst removes the name before the list is copied into the map, so in the stored
            // rows index 0 is the size, 1 the type and 2 the date.
            rows[shown.takeFirst()] = shown;
        }
        dialog->reject();
        return true;
    });
    FileQuestion question;
    question.kind = FileDialogKind::Open;
    // The pattern * lets notes.txt be listed; with a filter for *.tng the wait for two rows would
    // run out.
    question.filter = "Tout|*";
    EXPECT_FALSE(QtResponder().AskFileName(question));

    // Checked before the lookups because operator[] would add an empty row for a missing name, and
    // value() gives an empty string for a missing column.
    ASSERT_EQ(rows.size(), 2u);
    // Only the shape is compared, for example 05/03/2024 14:07, since the files get their times
    // when the test runs.
    const QRegularExpression frenchDate(R"(^\d\d/\d\d/\d{4} \d\d:\d\d$)");
    EXPECT_EQ(rows["maps"].value(1).toStdString(), "Dossier");
    EXPECT_EQ(rows["notes.txt"].value(0).toStdString(), "2,00 Kio");
    EXPECT_EQ(rows["notes.txt"].value(1).toStdString(), "document texte brut");
    for (const QString name : {"maps", "notes.txt"}) {
        EXPECT_TRUE(frenchDate.match(rows[name].value(2)).hasMatch())
            << name.toStdString() << ": " << rows[name].value(2).toStdString();
    }
}

}  // namespace
