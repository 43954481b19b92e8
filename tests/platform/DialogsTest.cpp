#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/platform/GuiTestHelpers.h"
#include "platform/QtResponder.h"
#include "tests/platform/ScriptedResponder.h"
#include "platform/TOpenDialog.h"
#include "platform/TSaveDialog.h"

namespace {

const std::string TngFilter = "Fable TNG file (*.tng)|*.tng";

TEST(FileDialogs, EachReopensWithThePathItReturnedLast) {
    ScriptedResponder responder;
    TOpenDialog open(nullptr);
    open.SetFilter(TngFilter);
    responder.AnswerFile("/maps/north.tng");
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
    EXPECT_EQ(QtNameFilters("Texts|*.txt;*.log|All|*"),
              (QStringList{"Texts (*.txt *.log)", "All (*)"}));
}

// Drives the real Qt file dialog: `name` is typed into it and accepted.
std::optional<std::string> askRealDialog(FileDialogKind kind, const QString& directory,
                                         const QString& name, QStringList* filters,
                                         QString* overwriteQuestion) {
    SetResponder(nullptr);
    WhenModalShows([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        *filters = dialog->nameFilters();
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setDirectory(directory);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        WhenModalShows(
            [=](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                if (box == nullptr) return false;
                *overwriteQuestion = box->text();
                box->button(QMessageBox::Yes)->click();
                return true;
            },
            dialog);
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
    QTemporaryDir directory;
    QFile existing(directory.filePath("old.tng"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QStringList filters;
    QString overwriteQuestion;
    std::optional<std::string> chosen = askRealDialog(FileDialogKind::Save, directory.path(),
                                                      "fresh", &filters, &overwriteQuestion);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, directory.filePath("fresh.tng").toStdString());
    EXPECT_EQ(filters, QStringList{"Fable TNG file (*.tng)"});
    EXPECT_TRUE(overwriteQuestion.isEmpty());

    chosen =
        askRealDialog(FileDialogKind::Save, directory.path(), "old", &filters, &overwriteQuestion);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, directory.filePath("old.tng").toStdString());
    EXPECT_TRUE(overwriteQuestion.contains("old.tng")) << overwriteQuestion.toStdString();
}

TEST(RealFileDialog, OpenAcceptsAFileThatDoesNotExist) {
    QTemporaryDir directory;
    QStringList filters;
    QString overwriteQuestion;
    auto chosen = askRealDialog(FileDialogKind::Open, directory.path(), "missing.tng", &filters,
                                &overwriteQuestion);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, directory.filePath("missing.tng").toStdString());
}

}  // namespace
