#include "platform/TextPane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/AnsiText.h"
#include "platform/TextPaneAccessible.h"

namespace {

constexpr int Margin = 4;  // around the text, as a text document leaves it
constexpr int HorizontalStep = 20;
constexpr std::uint32_t WidestLine = INT_MAX / 2;  // scroll ranges are ints

enum Kind : std::uint8_t { Space, Word, Other };

// Typed and pasted text as bytes: every kind of line break becomes CR LF.
std::string enteredBytes(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return PaneTextToAnsi(text);
}

QString translated(const char* text) {
    return QCoreApplication::translate("QWidgetTextControl", text);
}

}  // namespace

TextPane::TextPane(QWidget* parent) : QAbstractScrollArea(parent) {
    TextPaneAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_KeyCompression, true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(HorizontalStep);
    MeasureFont();
    widths_.assign(1, 0);
}

// ---------------------------------------------------------------------------------------------
// Text and edits

void TextPane::SetBytes(std::string bytes) {
    text_.Reset(std::move(bytes));
    preedit_.clear();
    cursor_ = anchor_ = 0;
    goalX_ = -1;
    undo_.clear();
    redo_.clear();
    mergeTyping_ = false;
    widths_.resize(text_.LineCount());
    widths_.shrink_to_fit();
    MeasureAllLines();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TextPane::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    RestartBlink();
    viewport()->update();
}

void TextPane::Apply(std::size_t from, std::size_t to, const std::string& bytes) {
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(this, CharacterOffset(from),
                                          AnsiToPaneText(text_.Bytes().substr(from, to - from)),
                                          AnsiToPaneText(bytes));
        QAccessible::updateAccessibility(&update);
    }
    const LineText::Change change = text_.Replace(from, to, bytes);
    const auto first = widths_.begin() + static_cast<std::ptrdiff_t>(change.first);
    const std::uint32_t removedWidest =
        *std::max_element(first, first + static_cast<std::ptrdiff_t>(change.removed));
    if (change.added > change.removed) {
        widths_.insert(first, change.added - change.removed, 0);
    } else {
        widths_.erase(first, first + static_cast<std::ptrdiff_t>(change.removed - change.added));
    }
    std::uint32_t addedWidest = 0;
    for (std::size_t line = change.first; line < change.first + change.added; ++line) {
        widths_[line] = MeasureLine(line);
        addedWidest = std::max(addedWidest, widths_[line]);
    }
    if (addedWidest >= widest_) {
        widest_ = addedWidest;
    } else if (removedWidest == widest_) {
        widest_ = *std::max_element(widths_.begin(), widths_.end());
    }
    UpdateScrollBars();
}

void TextPane::Edit(std::size_t from, std::size_t to, std::string bytes, bool typing) {
    if (readOnly_ || (from == to && bytes.empty())) return;
    const bool breaks = bytes.find_first_of("\r\n") != std::string::npos;
    if (typing && mergeTyping_ && !breaks && from == to && !undo_.empty() && undo_.back().typing &&
        undo_.back().at + undo_.back().inserted.size() == from) {
        undo_.back().inserted += bytes;
    } else {
        undo_.push_back({from, text_.Bytes().substr(from, to - from), bytes, anchor_, cursor_,
                         typing && !breaks});
    }
    redo_.clear();
    Apply(from, to, bytes);
    cursor_ = anchor_ = text_.Valid(from + bytes.size());
    goalX_ = -1;
    Edited();
    mergeTyping_ = typing && !breaks;
}

void TextPane::Edited() {
    mergeTyping_ = false;
    TellCursor();
    EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
    if (OnEdited) OnEdited();
}

void TextPane::Undo() {
    if (readOnly_ || undo_.empty()) return;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    Apply(step.at, step.at + step.inserted.size(), step.removed);
    anchor_ = text_.Valid(step.anchorBefore);
    cursor_ = text_.Valid(step.cursorBefore);
    goalX_ = -1;
    redo_.push_back(std::move(step));
    Edited();
}

void TextPane::Redo() {
    if (readOnly_ || redo_.empty()) return;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    Apply(step.at, step.at + step.removed.size(), step.inserted);
    cursor_ = anchor_ = text_.Valid(step.at + step.inserted.size());
    goalX_ = -1;
    step.typing = false;
    undo_.push_back(std::move(step));
    Edited();
}

void TextPane::Type(const QString& text) {
    Edit(std::min(anchor_, cursor_), std::max(anchor_, cursor_), enteredBytes(text), true);
}

void TextPane::DeleteSelection() {
    Edit(std::min(anchor_, cursor_), std::max(anchor_, cursor_), {}, false);
}

QString TextPane::SelectedText() const {
    const std::size_t from = std::min(anchor_, cursor_);
    return AnsiToPaneText(text_.Bytes().substr(from, std::max(anchor_, cursor_) - from));
}

void TextPane::Copy() const {
    if (anchor_ != cursor_) QApplication::clipboard()->setText(SelectedText());
}

void TextPane::Cut() {
    if (readOnly_ || anchor_ == cursor_) return;
    Copy();
    DeleteSelection();
}

void TextPane::Paste() {
    const QString pasted = QApplication::clipboard()->text();
    if (readOnly_ || pasted.isEmpty()) return;
    Edit(std::min(anchor_, cursor_), std::max(anchor_, cursor_), enteredBytes(pasted), false);
}

void TextPane::SetPrimarySelection() const {
    QClipboard* clipboard = QApplication::clipboard();
    if (anchor_ != cursor_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TextPane::MeasureFont() {
    const QFontMetricsF metrics(font());
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.ascent() + metrics.descent())));
    ascent_ = static_cast<int>(std::round(metrics.ascent()));
    for (int byte = 0; byte < 256; ++byte) {
        const QString shown = AnsiToPaneText(std::string(1, static_cast<char>(byte)));
        shown_[byte] = shown[0].unicode();
        advance_[byte] = std::llround(metrics.horizontalAdvance(shown) * 64);
        const QChar character(shown_[byte]);
        kind_[byte] = character.isSpace()                             ? Space
                      : (character.isLetterOrNumber() || byte == '_') ? Word
                                                                      : Other;
    }
    kind_['\t'] = Space;
}

std::int64_t TextPane::Advance(unsigned char byte, std::int64_t x) const {
    if (byte == '\t') return (x / tabStop_ + 1) * tabStop_ - x;
    return advance_[byte];
}

namespace {

// The sum of the advances of bytes [from, to), none of them a tab; four sums at once, so that
// the additions do not wait on each other.
std::int64_t sumAdvances(const unsigned char* from, const unsigned char* to,
                         const std::array<std::int64_t, 256>& advance) {
    std::int64_t sums[4] = {0, 0, 0, 0};
    for (; to - from >= 4; from += 4) {
        sums[0] += advance[from[0]];
        sums[1] += advance[from[1]];
        sums[2] += advance[from[2]];
        sums[3] += advance[from[3]];
    }
    for (; from < to; ++from) sums[0] += advance[*from];
    return sums[0] + sums[1] + sums[2] + sums[3];
}

const unsigned char* findTab(const unsigned char* from, const unsigned char* to) {
    const void* tab = std::memchr(from, '\t', static_cast<std::size_t>(to - from));
    return tab != nullptr ? static_cast<const unsigned char*>(tab) : to;
}

}  // namespace

std::int64_t TextPane::Extent(std::size_t from, std::size_t to, std::int64_t x) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.Bytes().data());
    const unsigned char* at = bytes + from;
    const unsigned char* end = bytes + to;
    while (at < end) {
        const unsigned char* tab = findTab(at, end);
        x += sumAdvances(at, tab, advance_);
        for (at = tab; at < end && *at == '\t'; ++at) x += Advance('\t', x);
    }
    return x;
}

std::size_t TextPane::Skip(std::size_t from, std::size_t to, std::int64_t& x,
                           std::int64_t limit) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.Bytes().data());
    constexpr std::size_t Block = 256;
    std::size_t at = from;
    while (true) {
        // Whole blocks without a tab at once; a block with a tab, or the one that passes the
        // limit, byte by byte.
        while (to - at >= Block && findTab(bytes + at, bytes + at + Block) == bytes + at + Block) {
            const std::int64_t width = sumAdvances(bytes + at, bytes + at + Block, advance_);
            if (x + width > limit) break;
            x += width;
            at += Block;
        }
        for (const std::size_t stop = std::min(to, at + Block); at < stop; ++at) {
            const std::int64_t advance = Advance(bytes[at], x);
            if (x + advance > limit) return at;
            x += advance;
        }
        if (at == to) return at;
    }
}

std::uint32_t TextPane::MeasureLine(std::size_t line) const {
    const std::int64_t x = Extent(text_.LineStart(line), text_.LineEnd(line), 0);
    return static_cast<std::uint32_t>(std::min<std::int64_t>((x + 63) / 64, WidestLine));
}

void TextPane::MeasureAllLines() {
    widest_ = 0;
    for (std::size_t line = 0; line < text_.LineCount(); ++line) {
        widths_[line] = MeasureLine(line);
        widest_ = std::max(widest_, widths_[line]);
    }
    UpdateScrollBars();
}

int TextPane::CharacterOffset(std::size_t position) const {
    return static_cast<int>(std::min<std::size_t>(text_.CharacterOf(position), INT_MAX));
}

double TextPane::XOf(std::size_t position) const {
    return static_cast<double>(Extent(text_.LineStart(text_.LineOf(position)), position, 0)) / 64;
}

std::size_t TextPane::PositionAtX(std::size_t line, double x) const {
    const auto target = static_cast<std::int64_t>(std::floor(x * 64));
    const std::size_t end = text_.LineEnd(line);
    std::int64_t at_x = 0;
    const std::size_t at = Skip(text_.LineStart(line), end, at_x, target);
    if (at == end) return end;
    const std::int64_t advance = Advance(static_cast<unsigned char>(text_.Bytes()[at]), at_x);
    return 2 * (target - at_x) < advance ? at : at + 1;
}

std::size_t TextPane::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

int TextPane::VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * Margin) / lineHeight_);
}

std::size_t TextPane::PositionAt(const QPoint& point) const {
    const double row = std::floor(static_cast<double>(point.y() - Margin) / lineHeight_);
    const double line = std::clamp(static_cast<double>(FirstVisibleLine()) + row, 0.0,
                                   static_cast<double>(text_.LineCount() - 1));
    return PositionAtX(static_cast<std::size_t>(line),
                       point.x() - Margin + horizontalScrollBar()->value());
}

QRect TextPane::CursorRect() const { return CaretRect(cursor_); }

QRect TextPane::CaretRect(std::size_t position) const {
    const std::size_t line = text_.LineOf(position);
    const double row = static_cast<double>(line) - static_cast<double>(FirstVisibleLine());
    const double x = Margin + XOf(position) - horizontalScrollBar()->value();
    return QRect(static_cast<int>(std::clamp(x, -1e6, 1e6)),
                 static_cast<int>(std::clamp(Margin + row * lineHeight_, -1e6, 1e6)), 1,
                 lineHeight_);
}

QString TextPane::ShownLine(std::size_t line) const {
    const std::size_t start = text_.LineStart(line);
    return AnsiToPaneText(text_.Bytes().substr(start, text_.LineEnd(line) - start));
}

void TextPane::UpdateScrollBars() {
    const int visible = VisibleLines();
    const auto lines = static_cast<long long>(text_.LineCount());
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, static_cast<int>(std::clamp<long long>(lines - visible, 0, INT_MAX)));
    vertical->setPageStep(visible);
    QScrollBar* horizontal = horizontalScrollBar();
    const long long width = static_cast<long long>(widest_) + 2 * Margin + 1;
    horizontal->setRange(
        0, static_cast<int>(std::clamp<long long>(width - viewport()->width(), 0, INT_MAX)));
    horizontal->setPageStep(std::max(1, viewport()->width()));
}

void TextPane::EnsureCursorVisible() {
    const std::size_t line = text_.LineOf(cursor_);
    const std::size_t first = FirstVisibleLine();
    const auto visible = static_cast<std::size_t>(VisibleLines());
    if (line < first) {
        verticalScrollBar()->setValue(static_cast<int>(line));
    } else if (line >= first + visible) {
        verticalScrollBar()->setValue(static_cast<int>(line - visible + 1));
    }
    const double x = XOf(cursor_);
    const int left = horizontalScrollBar()->value();
    const int room = std::max(1, viewport()->width() - 2 * Margin - 1);
    if (x < left) {
        horizontalScrollBar()->setValue(static_cast<int>(std::min<double>(x, INT_MAX)));
    } else if (x > left + room) {
        horizontalScrollBar()->setValue(static_cast<int>(std::min<double>(x - room, INT_MAX)));
    }
}

void TextPane::CentreOn(std::size_t from, std::size_t to) {
    const std::size_t line = text_.LineOf(from);
    const auto visible = static_cast<std::size_t>(VisibleLines());
    verticalScrollBar()->setValue(
        static_cast<int>(std::min<std::size_t>(line - std::min(line, (visible - 1) / 2), INT_MAX)));
    // Sideways only when the selection is not in view already; as much of it as fits.
    const double left = XOf(from);
    const double right = text_.LineOf(to) == line ? XOf(to) : left;
    const double shown = horizontalScrollBar()->value();
    const double room = std::max(1, viewport()->width() - 2 * Margin - 1);
    if (left >= shown && right <= shown + room) return;
    const double target = right - left <= room ? (left + right - room) / 2 : left;
    horizontalScrollBar()->setValue(static_cast<int>(std::clamp<double>(target, 0, INT_MAX)));
}

void TextPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TextPane::scrollContentsBy(int, int) { viewport()->update(); }

void TextPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        MeasureAllLines();
    }
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Drawing: only the lines in view, and of each only the characters in view.

void TextPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::Text);
    const QColor selectedText = colours.color(QPalette::HighlightedText);
    const QColor selected = colours.color(QPalette::Highlight);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.Bytes().data());
    const std::size_t selectionStart = std::min(anchor_, cursor_);
    const std::size_t selectionEnd = std::max(anchor_, cursor_);
    // In 64ths of a pixel: the text's x at the view's left and right edges.
    const std::int64_t left =
        (static_cast<std::int64_t>(horizontalScrollBar()->value()) - Margin) * 64;
    const std::int64_t right = left + static_cast<std::int64_t>(viewport()->width()) * 64;
    const auto viewX = [left](std::int64_t x) { return static_cast<double>(x - left) / 64; };
    const int height = viewport()->height();
    QString run;
    for (std::size_t line = FirstVisibleLine(); line < text_.LineCount(); ++line) {
        const int top = Margin + static_cast<int>(line - FirstVisibleLine()) * lineHeight_;
        if (top >= height) break;
        const std::size_t end = text_.LineEnd(line);
        std::int64_t x = 0;
        std::size_t at = Skip(text_.LineStart(line), end, x, left);
        // Runs of characters that are all selected or all not, broken at tabs.
        while (at < end && x < right) {
            const bool inSelection = at >= selectionStart && at < selectionEnd;
            const std::int64_t runX = x;
            run.clear();
            while (at < end && x < right &&
                   (at >= selectionStart && at < selectionEnd) == inSelection) {
                const bool tab = bytes[at] == '\t';
                if (tab && !run.isEmpty()) break;
                x += Advance(bytes[at], x);
                if (!tab) run.append(QChar(shown_[bytes[at]]));
                ++at;
                if (tab) break;
            }
            const QRectF box(viewX(runX), top, static_cast<double>(x - runX) / 64, lineHeight_);
            if (inSelection) painter.fillRect(box, selected);
            if (!run.isEmpty()) {
                painter.setPen(inSelection ? selectedText : text);
                painter.drawText(QPointF(viewX(runX), top + ascent_), run);
            }
        }
        if (at == end && line + 1 < text_.LineCount() && end >= selectionStart &&
            end < selectionEnd && x < right) {
            // The selected line break, as a space's width.
            painter.fillRect(
                QRectF(viewX(x), top, static_cast<double>(advance_[' ']) / 64, lineHeight_),
                selected);
        }
    }
    if (!preedit_.isEmpty()) {
        // Over the text after the cursor, underlined, until the input method commits it.
        const QRect at = CursorRect();
        const QRectF box(at.x(), at.y(), painter.fontMetrics().horizontalAdvance(preedit_),
                         lineHeight_);
        painter.fillRect(box, colours.color(QPalette::Base));
        QFont underlined = font();
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.setPen(text);
        painter.drawText(QPointF(at.x(), at.y() + ascent_), preedit_);
        painter.setFont(font());
    }
    if (hasFocus() && !readOnly_ && cursorShown_) {
        painter.fillRect(CursorRect(), text);
    }
    if (dropAt_ != std::string::npos) painter.fillRect(CaretRect(dropAt_), text);
}

void TextPane::RestartBlink() {
    cursorShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && !readOnly_ && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
    viewport()->update();
}

void TextPane::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        cursorShown_ = !cursorShown_;
        viewport()->update(CursorRect());
    } else if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else if (event->timerId() == autoScroll_.timerId()) {
        const QRect area = viewport()->rect();
        if (lastMouse_.y() < area.top()) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        } else if (lastMouse_.y() >= area.bottom()) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
        if (lastMouse_.x() < area.left()) {
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        } else if (lastMouse_.x() >= area.right()) {
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
        DragTo(PositionAt(lastMouse_));
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TextPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    preedit_.clear();
    blink_.stop();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// The cursor, the keys and the mouse

// Assistive technology follows the cursor and the selection.
void TextPane::TellCursor() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent moved(this, CharacterOffset(cursor_));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this, CharacterOffset(std::min(anchor_, cursor_)),
                                           CharacterOffset(std::max(anchor_, cursor_)));
    QAccessible::updateAccessibility(&selected);
}

void TextPane::SetSelection(std::size_t anchor, std::size_t cursor) {
    anchor_ = text_.Valid(anchor);
    MoveCursor(text_.Valid(cursor), true);
}

void TextPane::ShowSelection(std::size_t from, std::size_t to) {
    anchor_ = text_.Valid(from);
    cursor_ = text_.Valid(to);
    goalX_ = -1;
    mergeTyping_ = false;
    TellCursor();
    CentreOn(anchor_, cursor_);
    RestartBlink();
}

void TextPane::MoveCursor(std::size_t position, bool select, bool keepGoal) {
    cursor_ = position;
    if (!select) anchor_ = position;
    if (!keepGoal) goalX_ = -1;
    mergeTyping_ = false;
    TellCursor();
    EnsureCursorVisible();
    RestartBlink();
    if (select) SetPrimarySelection();
}

int TextPane::Kind(std::size_t position) const {
    return kind_[static_cast<unsigned char>(text_.Bytes()[position])];
}

std::size_t TextPane::WordStart(std::size_t position) const {
    const std::size_t start = text_.LineStart(text_.LineOf(position));
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position == end && position > start) --position;
    if (position == end) return position;
    const int kind = Kind(position);
    while (position > start && Kind(position - 1) == kind) --position;
    return position;
}

std::size_t TextPane::WordEnd(std::size_t position) const {
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position == end) return position;
    const int kind = Kind(position);
    while (position < end && Kind(position) == kind) ++position;
    return position;
}

std::size_t TextPane::NextWord(std::size_t position) const {
    const std::size_t end = text_.LineEnd(text_.LineOf(position));
    if (position == end) return text_.Next(position);
    if (Kind(position) != Space) position = WordEnd(position);
    while (position < end && Kind(position) == Space) ++position;
    return position;
}

std::size_t TextPane::PreviousWord(std::size_t position) const {
    const std::size_t start = text_.LineStart(text_.LineOf(position));
    if (position == start) return text_.Previous(position);
    while (position > start && Kind(position - 1) == Space) --position;
    if (position == start) return position;
    return WordStart(position - 1);
}

bool TextPane::HandleEditKey(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::size_t from = std::min(anchor_, cursor_);
    const std::size_t to = std::max(anchor_, cursor_);
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (readOnly_) {
        return false;
    } else if (event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (event->matches(QKeySequence::Redo)) {
        Redo();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        Edit(from != to ? from : PreviousWord(cursor_), to, {}, false);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        Edit(from, from != to ? to : NextWord(cursor_), {}, false);
    } else if (event->key() == Qt::Key_Backspace && !control) {
        Edit(from != to ? from : text_.Previous(cursor_), to, {}, false);
    } else if (event->matches(QKeySequence::Delete)) {
        Edit(from, from != to ? to : text_.Next(cursor_), {}, false);
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !control) {
        Edit(from, to, "\r\n", true);
    } else {
        return false;
    }
    return true;
}

bool TextPane::HandleMove(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool control = modifiers & Qt::ControlModifier;
    const bool select = modifiers & Qt::ShiftModifier;
    const bool selection = anchor_ != cursor_;
    const std::size_t line = text_.LineOf(cursor_);
    const auto verticalMove = [&](long long lines) {
        if (goalX_ < 0) goalX_ = XOf(cursor_);
        const long long target = std::clamp<long long>(
            static_cast<long long>(line) + lines, 0, static_cast<long long>(text_.LineCount()) - 1);
        if (target == static_cast<long long>(line)) return;
        MoveCursor(PositionAtX(static_cast<std::size_t>(target), goalX_), select, true);
    };
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // Without Shift, a move from a selection goes to its start or end.
            const bool back = event->key() == Qt::Key_Left;
            if (control) {
                MoveCursor(back ? PreviousWord(cursor_) : NextWord(cursor_), select);
            } else if (selection && !select) {
                MoveCursor(back ? std::min(anchor_, cursor_) : std::max(anchor_, cursor_), false);
            } else {
                MoveCursor(back ? text_.Previous(cursor_) : text_.Next(cursor_), select);
            }
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int sign = event->key() == Qt::Key_Up ? -1 : 1;
            if (control) {
                verticalScrollBar()->setValue(verticalScrollBar()->value() + sign);
            } else {
                verticalMove(sign);
            }
            return true;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int lines = (event->key() == Qt::Key_PageUp ? -1 : 1) * VisibleLines();
            verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
            verticalMove(lines);
            return true;
        }
        case Qt::Key_Home:
            MoveCursor(control ? 0 : text_.LineStart(line), select);
            return true;
        case Qt::Key_End:
            MoveCursor(control ? text_.Size() : text_.LineEnd(line), select);
            return true;
        default:
            return false;
    }
}

void TextPane::keyPressEvent(QKeyEvent* event) {
    if (HandleEditKey(event) || HandleMove(event)) {
        event->accept();
        return;
    }
    // The Tab key moves the focus on; a tab that comes as text alone is typed.
    const QString text = event->text();
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool printable =
        !text.isEmpty() && (QChar::isPrint(text.toUcs4().value(0)) || (text == "\t" && !tabKey));
    if (printable && !(event->modifiers() & Qt::ControlModifier)) {
        if (!readOnly_) Type(text);
        event->accept();
        return;
    }
    event->ignore();
}

bool TextPane::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys are the pane's while it has the focus, before any shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence::StandardKey ours[] = {
            QKeySequence::Copy,           QKeySequence::Cut,
            QKeySequence::Paste,          QKeySequence::Undo,
            QKeySequence::Redo,           QKeySequence::SelectAll,
            QKeySequence::Delete,         QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord};
        bool taken = std::any_of(std::begin(ours), std::end(ours),
                                 [key](auto standard) { return key->matches(standard); });
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        taken = taken || (plain && !key->text().isEmpty() && key->text()[0].isPrint());
        if (taken) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextPane::inputMethodEvent(QInputMethodEvent* event) {
    preedit_ = readOnly_ ? QString() : event->preeditString();
    if (!readOnly_ && !event->commitString().isEmpty()) Type(event->commitString());
    viewport()->update();
    event->accept();
}

QVariant TextPane::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return !readOnly_;
        case Qt::ImCursorRectangle:
            return CursorRect();
        case Qt::ImFont:
            return font();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImCursorPosition:
            return 0;
        case Qt::ImSurroundingText:
        case Qt::ImCurrentSelection:
            return QString();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextPane::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    wordStart_ = wordEnd_ = std::string::npos;
    if (event->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (point - lastMouse_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        const std::size_t line = text_.LineOf(PositionAt(point));
        anchor_ = text_.LineStart(line);
        MoveCursor(text_.LineEnd(line), true);
    } else if (event->button() == Qt::LeftButton) {
        MoveCursor(PositionAt(point), event->modifiers() & Qt::ShiftModifier);
        selectingWithMouse_ = true;
        lastMouse_ = point;
    } else if (event->button() == Qt::MiddleButton && !readOnly_ &&
               QApplication::clipboard()->supportsSelection()) {
        MoveCursor(PositionAt(point), false);
        const QString pasted = QApplication::clipboard()->text(QClipboard::Selection);
        if (!pasted.isEmpty()) Edit(cursor_, cursor_, enteredBytes(pasted), false);
    }
    event->accept();
}

void TextPane::mouseMoveEvent(QMouseEvent* event) {
    if (!selectingWithMouse_ || !(event->buttons() & Qt::LeftButton)) return;
    lastMouse_ = event->position().toPoint();
    DragTo(PositionAt(lastMouse_));
    if (viewport()->rect().contains(lastMouse_)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(50, this);
    }
}

void TextPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selectingWithMouse_ = false;
        wordStart_ = wordEnd_ = std::string::npos;
        autoScroll_.stop();
        SetPrimarySelection();
    }
}

void TextPane::DragTo(std::size_t position) {
    if (wordStart_ == std::string::npos) {
        MoveCursor(position, true);
    } else if (position < wordStart_) {
        anchor_ = wordEnd_;
        MoveCursor(WordStart(position), true);
    } else {
        anchor_ = wordStart_;
        MoveCursor(std::max(wordEnd_, WordEnd(position)), true);
    }
}

void TextPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    lastMouse_ = event->position().toPoint();
    const std::size_t at = PositionAt(lastMouse_);
    wordStart_ = anchor_ = WordStart(at);
    wordEnd_ = WordEnd(at);
    MoveCursor(wordEnd_, true);
    selectingWithMouse_ = true;
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void TextPane::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->globalPos()); }

void TextPane::ShowContextMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    const bool selection = anchor_ != cursor_;
    const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled,
                         std::function<void()> command) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action =
            menu.addAction(translated(text) + (shortcut.isEmpty() ? QString() : "\t" + shortcut));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, this, std::move(command));
    };
    if (!readOnly_) {
        add("&Undo", QKeySequence::Undo, CanUndo(), [this] { Undo(); });
        add("&Redo", QKeySequence::Redo, CanRedo(), [this] { Redo(); });
        menu.addSeparator();
        add("Cu&t", QKeySequence::Cut, selection, [this] { Cut(); });
    }
    add("&Copy", QKeySequence::Copy, selection, [this] { Copy(); });
    if (!readOnly_) {
        add("&Paste", QKeySequence::Paste, !QApplication::clipboard()->text().isEmpty(),
            [this] { Paste(); });
        add("Delete", QKeySequence::UnknownKey, selection, [this] { DeleteSelection(); });
    }
    menu.addSeparator();
    add("Select All", QKeySequence::SelectAll, !text_.Bytes().empty(), [this] { SelectAll(); });
    menu.exec(globalPosition);
}

void TextPane::dragEnterEvent(QDragEnterEvent* event) {
    if (readOnly_ || !event->mimeData()->hasText() ||
        !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TextPane::dragMoveEvent(QDragMoveEvent* event) {
    dropAt_ = PositionAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    viewport()->update();
}

void TextPane::dragLeaveEvent(QDragLeaveEvent*) {
    dropAt_ = std::string::npos;
    viewport()->update();
}

void TextPane::dropEvent(QDropEvent* event) {
    dropAt_ = std::string::npos;
    const std::size_t at = PositionAt(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::OtherFocusReason);
    SetSelection(at, at);
    Edit(at, at, enteredBytes(event->mimeData()->text()), false);
}
