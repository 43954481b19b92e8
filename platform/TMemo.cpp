#include "platform/TMemo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "platform/AnsiText.h"
#include "platform/Dispatch.h"

TMemo::TMemo(TControl* parent) : TControl(parent, new QPlainTextEdit()) {
    editor_ = static_cast<QPlainTextEdit*>(Widget());
    // The pane lays a line out whole each time it changes; a very long line is laid out twice
    // as fast without the shaping step, which Windows-1252 text does not need (no ligatures,
    // no joining scripts; kerning still applies). Only this one attribute is set: the rest of
    // the font still comes from the window.
    QFont unshaped = editor_->font();
    unshaped.setStyleStrategy(
        QFont::StyleStrategy(unshaped.styleStrategy() | QFont::PreferNoShaping));
    editor_->setFont(unshaped);
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setTabChangesFocus(true);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QObject::connect(
        editor_->document(), &QTextDocument::contentsChange, editor_,
        [this](int position, int removed, int added) { PaneChanged(position, removed, added); });
    QObject::connect(editor_, &QPlainTextEdit::textChanged, editor_, [this] { PaneTextChanged(); });
}

namespace {

// A line is laid out whole, and without a cache every later use of its layout (the cursor's
// place, each paint) lays it out again: for lines this long the layout is kept.
constexpr int LongLine = 4096;

void keepLayoutsOfLongLines(QTextBlock block, const QTextBlock& last) {
    for (; block.isValid(); block = block.next()) {
        if (block.length() > LongLine) block.layout()->setCacheEnabled(true);
        if (block == last) break;
    }
}

// Whether `text` has a line (up to a CR LF) longer than LongLine characters.
bool hasLongLine(const std::string& text) {
    std::size_t lineStart = 0;
    std::size_t at = 0;
    while ((at = text.find('\n', at)) != std::string::npos) {
        if (at > 0 && text[at - 1] == '\r') {
            if (at - lineStart > LongLine) return true;
            lineStart = at + 1;
        }
        ++at;
    }
    return text.size() - lineStart > LongLine;
}

}  // namespace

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

// Every character of the document but a paragraph separator is one byte (ShowKeptForm sees to
// that); a separator is CR LF. So a position's offset is the position plus the number of
// separators before it, which is its block's number.
std::size_t TMemo::ByteOffset(int position) const {
    const QTextBlock block = editor_->document()->findBlock(position);
    return static_cast<std::size_t>(position) + static_cast<std::size_t>(block.blockNumber());
}

// The text before `position` is unchanged, and so is the text after the added characters: both
// are measured in the new document, whatever the old text's lengths were.
void TMemo::PaneChanged(int position, int /*removed*/, int added) {
    QTextDocument* document = editor_->document();
    if (replacingAll_) {
        // Before the pane lays anything out.
        if (newTextHasLongLine_)
            keepLayoutsOfLongLines(document->firstBlock(), document->lastBlock());
        return;
    }
    const int length = document->characterCount() - 1;  // without the closing separator
    const int start = std::clamp(position, 0, length);
    const int end = std::clamp(position + added, start, length);
    const std::size_t prefix = ByteOffset(start);
    const std::size_t total =
        static_cast<std::size_t>(length) + static_cast<std::size_t>(document->blockCount() - 1);
    const std::size_t suffix = total - ByteOffset(end);
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString addedText = cursor.selectedText();
    keepLayoutsOfLongLines(document->findBlock(start), document->findBlock(end));
    if (prefix + suffix > bytes_.size()) {
        // Cannot happen while the pane holds only kept characters; read it whole.
        bytes_ = PaneTextToAnsi(document->toRawText());
    } else {
        bytes_.replace(prefix, bytes_.size() - suffix - prefix, PaneTextToAnsi(addedText));
    }
    // A lone CR just before a lone LF is a line break once kept: look one character beyond.
    const int before = std::max(0, start - 1);
    const int after = std::min(length, end + 1);
    cursor.setPosition(before);
    cursor.setPosition(after, QTextCursor::KeepAnchor);
    if (!IsPaneForm(cursor.selectedText())) {
        unkeptStart_ = before;
        unkeptEnd_ = after;
        editEnd_ = end;
    }
}

void TMemo::PaneTextChanged() {
    if (programChanges_ > 0) return;
    ShowKeptForm();
    Dispatch([this] {
        if (OnChange) OnChange(this);
    });
}

// Part of the user's edit for undo and redo; the user's cursor and selection stay where they
// were in the text around the replaced characters.
void TMemo::ShowKeptForm() {
    if (unkeptStart_ < 0) return;
    const int start = unkeptStart_;
    const int end = unkeptEnd_;
    unkeptStart_ = unkeptEnd_ = -1;
    ProgramChange quietly(*this);
    QTextCursor cursor(editor_->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString kept = AnsiToPaneText(PaneTextToAnsi(cursor.selectedText()));
    // Positions from the end of the edit on keep their distance to the end of the text.
    const int shift = static_cast<int>(kept.size()) - (end - start);
    const int editEnd = editEnd_;
    const auto moved = [&](int position) {
        if (position >= editEnd) return position + shift;
        return std::min(position, start + static_cast<int>(kept.size()));
    };
    QTextCursor user = editor_->textCursor();
    const int anchor = moved(user.anchor());
    const int at = moved(user.position());
    cursor.joinPreviousEditBlock();
    cursor.insertText(kept);
    cursor.endEditBlock();
    user.setPosition(anchor);
    user.setPosition(at, QTextCursor::KeepAnchor);
    editor_->setTextCursor(user);
}

void TMemo::SetText(const std::string& text) {
    if (text == bytes_) return;
    {
        ProgramChange quietly(*this);
        replacingAll_ = true;
        newTextHasLongLine_ = hasLongLine(text);
        editor_->setPlainText(AnsiToPaneText(text));
        replacingAll_ = false;
        bytes_ = text;
        unkeptStart_ = unkeptEnd_ = -1;
    }
    if (OnChange) OnChange(this);
}

void TMemo::Clear() {
    ProgramChange quietly(*this);
    replacingAll_ = true;
    newTextHasLongLine_ = false;
    editor_->clear();
    replacingAll_ = false;
    bytes_.clear();
    unkeptStart_ = unkeptEnd_ = -1;
}

bool TMemo::ReadOnly() const { return editor_->isReadOnly(); }
void TMemo::SetReadOnly(bool readOnly) { editor_->setReadOnly(readOnly); }
