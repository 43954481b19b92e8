#include "platform/TMemo.h"

#include <QTextDocument>

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"

TMemo::TMemo(TControl* parent) : TControl(parent, new QPlainTextEdit()) {
    editor_ = static_cast<QPlainTextEdit*>(Widget());
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setTabChangesFocus(true);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QObject::connect(editor_, &QPlainTextEdit::textChanged, editor_, [this] {
        if (programChanges_ > 0) return;
        Dispatch([this] {
            if (OnChange) OnChange(this);
        });
    });
}

// toRawText keeps U+00A0 (toPlainText would turn it into a space).
std::string TMemo::Text() const { return PaneTextToAnsi(editor_->document()->toRawText()); }

// While it lives, the editor's changes are the program's, not the user's edits.
class ProgramChange {
  public:
    explicit ProgramChange(TMemo& memo) : memo_(memo) { ++memo_.programChanges_; }
    ~ProgramChange() { --memo_.programChanges_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

  private:
    TMemo& memo_;
};

void TMemo::SetText(const std::string& text) {
    if (text == Text()) return;
    {
        ProgramChange quietly(*this);
        editor_->setPlainText(AnsiToPaneText(text));
    }
    if (OnChange) OnChange(this);
}

void TMemo::Clear() {
    ProgramChange quietly(*this);
    editor_->clear();
}

bool TMemo::ReadOnly() const { return editor_->isReadOnly(); }
void TMemo::SetReadOnly(bool readOnly) { editor_->setReadOnly(readOnly); }
