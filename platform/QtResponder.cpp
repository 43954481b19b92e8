#include "platform/QtResponder.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/TApplication.h"
#include "platform/TFileDialogList.h"
#include "platform/TForm.h"
#include "rtl/PlatformTexts.h"

namespace Quillmere {

namespace {

// Qt's icon for each MessageIcon, in its order.
constexpr QMessageBox::Icon Icons[] = {QMessageBox::Question, QMessageBox::Information,
                                       QMessageBox::Critical};

// Each button's label and role, in the order of TMsgDlgBtn.
struct ButtonLook {
    const char* text;
    QMessageBox::ButtonRole role;
};
constexpr ButtonLook Buttons[] = {{PlatformText::Yes, QMessageBox::YesRole},
                                  {PlatformText::No, QMessageBox::NoRole},
                                  {PlatformText::Ok, QMessageBox::AcceptRole},
                                  {PlatformText::Cancel, QMessageBox::RejectRole}};

// A label shows '\n' as a line break; CR LF would show a stray CR.
QString messageText(const std::string& text) {
    QString shown = AnsiToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// The window a box belongs to: the active one, else the main window (a file dropped from a
// file manager, or the file named at start, may be opened while no window of ours is active).
QWidget* boxParent() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (Application != nullptr && Application->MainForm() != nullptr &&
        Application->MainForm()->Visible()) {
        return Application->MainForm()->Widget();
    }
    return nullptr;
}

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = AnsiToQString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        filters << (parts[i].endsWith(suffix) ? parts[i] : parts[i] + u' ' + suffix);
    }
    return filters;
}

TMsgDlgBtn QtResponder::AskMessage(const MessageQuestion& question) {
    QMessageBox box(boxParent());
    box.setWindowTitle(AnsiToQString(question.caption));
    box.setTextFormat(Qt::PlainText);  // texts that hold a user's search text are never markup
    box.setText(messageText(question.text));
    box.setIcon(Icons[static_cast<int>(question.icon)]);
    std::map<QAbstractButton*, TMsgDlgBtn> answers;
    for (TMsgDlgBtn button : question.buttons) {
        QPushButton* shown =
            box.addButton(AnsiToQString(Buttons[button].text), Buttons[button].role);
        answers[shown] = button;
        if (button == question.defaultButton) box.setDefaultButton(shown);
        if (button == question.escapeButton) box.setEscapeButton(shown);
    }
    box.exec();
    auto answer = answers.find(box.clickedButton());
    return answer != answers.end() ? answer->second : question.escapeButton;
}

std::optional<std::string> QtResponder::AskFileName(const FileQuestion& question) {
    const bool saving = question.kind == FileDialogKind::Save;
    QFileDialog dialog(boxParent(),
                       AnsiToQString(saving ? PlatformText::SaveTitle : PlatformText::OpenTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the open dialog accept the name of a file that does not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QtNameFilters(question.filter));
    dialog.setDefaultSuffix(AnsiToQString(question.defaultExt));
    dialog.setSizeGripEnabled(true);
    dialog.setProxyModel(new FileDialogList(&dialog));
    if (!question.initialPath.empty()) {
        dialog.selectFile(FileNameToQt(question.initialPath));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FileNameFromQt(dialog.selectedFiles().constFirst());
}

}  // namespace Quillmere
