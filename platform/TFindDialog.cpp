#include "platform/TFindDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QShortcut>

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"
#include "platform/TApplication.h"
#include "platform/TControl.h"
#include "rtl/PlatformTexts.h"

namespace Quillmere {

namespace {

// The dialog stays above the window that owns it.
QWidget* ownerWindow(TComponent* owner) {
    // Null for a missing owner or one that is not a control; the dialog then has no parent window.
    auto* control = dynamic_cast<TControl*>(owner);
    return control != nullptr ? control->Widget()->window() : nullptr;
}

}  // namespace

TFindDialog::TFindDialog(TComponent* owner)
    : TComponent(owner), dialog_(new QDialog(ownerWindow(owner))) {
    Build();
    // Registered under this object's address, by which the destructor removes it; otherwise
    // Terminate would call into a destroyed dialog.
    if (Application != nullptr) Application->AddTerminateHook(this, [this] { CloseDialog(); });
}

TFindDialog::~TFindDialog() {
    if (Application != nullptr) Application->RemoveTerminateHook(this);
    // Qt deletes the dialog with its parent window; the pointer then reads null, which prevents a
    // second delete.
    if (dialog_ != nullptr) {
        dialog_->blockSignals(true);
        delete dialog_;
    }
}

void TFindDialog::Build() {
    dialog_->setWindowTitle(AnsiToQString(PlatformText::FindTitle));
    dialog_->setModal(false);
    textBox_ = new QLineEdit(dialog_);
    textBox_->setMaxLength(MaxTextLength);
    auto* label = new QLabel(AnsiToQString(PlatformText::FindLabel), dialog_);
    label->setBuddy(textBox_);
    findNext_ = new QPushButton(AnsiToQString(PlatformText::FindNextButton), dialog_);
    findNext_->setDefault(true);
    findNext_->setEnabled(false);
    cancel_ = new QPushButton(AnsiToQString(PlatformText::Cancel), dialog_);

    auto* layout = new QGridLayout(dialog_);
    layout->addWidget(label, 0, 0);
    layout->addWidget(textBox_, 0, 1);
    layout->addWidget(findNext_, 0, 2);
    layout->addWidget(cancel_, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Find Next is usable only with a text to find.
    QObject::connect(textBox_, &QLineEdit::textChanged, findNext_,
                     [this](const QString& text) { findNext_->setEnabled(!text.isEmpty()); });
    QObject::connect(findNext_, &QPushButton::clicked, dialog_, [this] {
        Dispatch([this] {
            if (OnFind) OnFind(this);
        });
    });
    QObject::connect(cancel_, &QPushButton::clicked, dialog_, &QDialog::reject);
    // F3 is Find Next here too, as in the main window.
    auto* findAgain = new QShortcut(QKeySequence(Qt::Key_F3), dialog_);
    QObject::connect(findAgain, &QShortcut::activated, findNext_, &QPushButton::click);
    // Cancel, Esc and the close button all end in finished().
    QObject::connect(dialog_, &QDialog::finished, dialog_, [this] {
        Dispatch([this] {
            if (OnClose) OnClose(this);
        });
    });
}

void TFindDialog::Execute() {
    if (!dialog_->isVisible()) dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    textBox_->setFocus();
    // With the old text selected, typing replaces it.
    textBox_->selectAll();
    // A button that had the focus when the dialog closed would stay the one Enter presses.
    cancel_->setDefault(false);
    findNext_->setDefault(true);
}

void TFindDialog::CloseDialog() {
    // A hidden dialog is left alone, so OnClose does not run for one that is not open.
    if (dialog_ != nullptr && dialog_->isVisible()) dialog_->reject();
}

bool TFindDialog::Visible() const { return dialog_->isVisible(); }

std::string TFindDialog::FindText() const { return QStringToAnsi(textBox_->text()); }
void TFindDialog::SetFindText(const std::string& text) { textBox_->setText(AnsiToQString(text)); }

}  // namespace Quillmere
