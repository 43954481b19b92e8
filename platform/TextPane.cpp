#include "platform/TextPane.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/AnsiText.h"
#include "platform/SyntaxColours.h"
#include "platform/TextPaneAccessible.h"

namespace Quillmere {

namespace {

constexpr int Margin = 4;  // around the text, as a text document leaves it
constexpr int HorizontalStep = 20;
// The lines' widths are measured a part at a time: the first before the text shows, the rest
// while the program waits for events, a fraction of a millisecond each, so that showing a large
// text costs what is on screen. A line the view is to scroll to is measured at once (Reach).
constexpr std::size_t MeasuredFirst = 32 << 10;
constexpr std::size_t MeasuredAtOnce = 64 << 10;

}  // namespace

TextPane::TextPane(QWidget* parent) : QAbstractScrollArea(parent) {
    TextPaneAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_KeyCompression, true);
    // Qt fills the viewport with the Base colour before each paint, so paintEvent draws only
    // selection, characters and cursors and never clears the old ones.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(HorizontalStep);
    layout_.SetFont(font());
}

// ---------------------------------------------------------------------------------------------
// The text

void TextPane::SetBytes(std::string_view bytes) {
    LeaveText();
    control_.SetBytes(bytes);
    TextReplaced();
}

void TextPane::ShowText(LineText& text) {
    if (text_.SharesWith(text)) return;
    LeaveText();
    text.IndexLines();
    text_.ShareWith(text);
    sharing_ = true;
    control_.TextReplaced();
    TextReplaced();
}

// The text keeps its line index, so that it shows again at no cost.
void TextPane::LeaveText() {
    if (!sharing_) return;
    text_ = LineText();
    sharing_ = false;
}

void TextPane::TextReplaced() {
    lastChange_ = {lastChange_.revision + 1, true, 0, 0, 0};
    changing_ = false;
    MeasureLines();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TextPane::ReachLine(std::size_t line) {
    if (layout_.Reach(line)) UpdateScrollBars();
}

void TextPane::MeasureLines() {
    layout_.StartMeasuring();
    if (layout_.MeasureSome(MeasuredFirst)) {
        measure_.start(0, this);
    } else {
        measure_.stop();
    }
}

void TextPane::SetReadOnly(bool readOnly) {
    // The control has to know the new state first: RestartBlink and PrepareEdit both ask it
    // through IsReadOnly.
    control_.SetReadOnly(readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    RestartBlink();
    PrepareEdit();
    viewport()->update();
}

void TextPane::SetSyntaxColouring(bool on) {
    syntaxColouring_ = on;
    viewport()->update();
}

// The line's kinds into spans_, its bytes read where they lie: in one piece unless the gap of
// the last edit falls inside the line.
void TextPane::ColourLine(std::size_t start, std::size_t end) {
    const LineText::Pieces pieces = text_.Range(start, end);
    std::string_view line = pieces.first;
    if (!pieces.second.empty()) {
        // The two pieces are joined in a member, so its storage serves again for the next split
        // line. The spans count from the line's start, not the text's; paintEvent adds `start` to
        // them.
        lineBytes_.assign(pieces.first).append(pieces.second);
        line = lineBytes_;
    }
    ColourThingLine(line, spans_);
}

QString TextPane::ShownLine(std::size_t line) const {
    const std::size_t start = text_.LineStart(line);
    return AnsiToPaneText(text_.Copy(start, text_.LineEnd(line)));
}

int TextPane::CharacterOffset(std::size_t position) const {
    // Qt's accessibility and input method interfaces take ints, so positions beyond INT_MAX are
    // reported as INT_MAX.
    return static_cast<int>(std::min<std::size_t>(text_.CharacterOf(position), INT_MAX));
}

void TextPane::WillReplace(std::size_t from, std::size_t to, const std::string& bytes) {
    // Runs before the bytes change, while Copy can still give the text about to go. Without
    // assistive technology it leaves at once and converts nothing.
    if (!QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent update(this, CharacterOffset(from),
                                      AnsiToPaneText(text_.Copy(from, to)), AnsiToPaneText(bytes));
    QAccessible::updateAccessibility(&update);
}

// One edit of the user's may change the text in several places (a move, its undo): they come
// together as one change, from the first place to the last.
void TextPane::Replaced(const LineText::Change& change) {
    if (!changing_) {
        changing_ = true;
        lastChange_.revision += 1;
        lastChange_.whole = false;
        lastChange_.from = change.from;
        lastChange_.removed = change.removedBytes;
        lastChange_.added = change.addedBytes;
    } else if (!lastChange_.whole) {
        const std::size_t before = lastChange_.from + lastChange_.added;
        const std::size_t from = std::min(lastChange_.from, change.from);
        const std::size_t end = std::max(before, change.from + change.removedBytes);
        lastChange_.removed = end - before + lastChange_.from + lastChange_.removed - from;
        lastChange_.from = from;
        lastChange_.added = end - change.removedBytes + change.addedBytes - from;
    }
    layout_.Replaced(change);
    UpdateScrollBars();
}

// The edit shows at once, before the program's handler stores it: what the handler takes
// does not delay the key on screen.
void TextPane::Edited() {
    // Closed before the callback runs, so that a change made from there counts as a new revision
    // and is not merged into this one.
    changing_ = false;
    if (isVisible()) {
        viewport()->repaint();
    } else {
        viewport()->update();
    }
    if (OnEdited) OnEdited();
}

// Only queues a paint; several calls before the event loop runs give one. Edited is the place that
// paints at once.
void TextPane::Repaint() { viewport()->update(); }

// ---------------------------------------------------------------------------------------------
// Where things are on screen

std::size_t TextPane::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

// Counted from the end: the last line, the margin below it and those above that fit whole.
int TextPane::VisibleLines() const {
    // With lines of 16 pixels, a height of 208 gives 199 / 16 = 12 lines; a height of 200 gives
    // 191 / 16 = 11, the last pixel being held back. Never less than 1, however low the pane:
    // CentreOn subtracts 1 from it as an unsigned number.
    return std::max(1, (viewport()->height() - 2 * Margin - 1) / layout_.LineHeight());
}

// The text's margin stands above the first line only: a view scrolled down starts with a line.
int TextPane::TopMargin() const { return FirstVisibleLine() == 0 ? Margin : 0; }

int TextPane::LineTop(std::size_t line) const {
    const long long row = static_cast<long long>(line) - static_cast<long long>(FirstVisibleLine());
    // Clamped before the cast, so that a line millions of rows away stays far outside the view and
    // does not overflow the int.
    return static_cast<int>(
        std::clamp<long long>(TopMargin() + row * layout_.LineHeight(), -1'000'000, 1'000'000));
}

int TextPane::Height() const { return viewport()->height(); }

int TextPane::Width() const { return viewport()->width(); }

int TextPane::TextMargin() const { return Margin; }

double TextPane::XInLine(const QPoint& point) const {
    // The reverse of CaretRect's sum; negative for a point left of the text.
    return point.x() - Margin + horizontalScrollBar()->value();
}

bool TextPane::Shows(const QPoint& point) const { return viewport()->rect().contains(point); }

// Above the first line is the text's start, below the last its end.
std::size_t TextPane::PositionAt(const QPoint& point) const {
    // Rounded down, not towards zero: 3 pixels above a scrolled view is row -1, the line before
    // the first visible one, where an integer division would give row 0. On the first line the top
    // margin also gives row -1, and so the text's start.
    const double row =
        std::floor(static_cast<double>(point.y() - TopMargin()) / layout_.LineHeight());
    const double line = static_cast<double>(FirstVisibleLine()) + row;
    if (line < 0) return 0;
    // Counts on LineCount being at least 1, also for an empty text; at 0 the subtraction would
    // wrap round.
    if (line > static_cast<double>(text_.LineCount() - 1)) return text_.Size();
    return layout_.PositionAtX(static_cast<std::size_t>(line), XInLine(point));
}

QRect TextPane::CaretRect(std::size_t position) const {
    const double x = Margin + layout_.XOf(position) - horizontalScrollBar()->value();
    // A place far along a long line can exceed an int in pixels; the clamp keeps it out of view on
    // its own side.
    return QRect(static_cast<int>(std::clamp(x, -1e6, 1e6)), LineTop(text_.LineOf(position)), 1,
                 layout_.LineHeight());
}

void TextPane::UpdateScrollBars() {
    const int visible = VisibleLines();
    const auto lines = static_cast<long long>(text_.LineCount());
    QScrollBar* vertical = verticalScrollBar();
    // The highest value puts the last line at the bottom: 100 lines with 12 visible scroll from 0
    // to 88. Qt pulls the present value into a range that has shrunk.
    vertical->setRange(0, static_cast<int>(std::clamp<long long>(lines - visible, 0, INT_MAX)));
    vertical->setPageStep(visible);
    QScrollBar* horizontal = horizontalScrollBar();
    const long long width = static_cast<long long>(layout_.Widest()) + 2 * Margin;
    // A widest line of 500 pixels in a viewport of 300 gives 500 + 8 - 300 = 208. When this makes
    // a bar appear or go, the viewport changes size and resizeEvent runs this method again with
    // the new measures.
    horizontal->setRange(
        0, static_cast<int>(std::clamp<long long>(width - viewport()->width(), 0, INT_MAX)));
    horizontal->setPageStep(std::max(1, viewport()->width()));
}

// A cursor above the view brings its line to the top; one below, to the bottom, as many lines
// above it as fit whole. A cursor beside the view comes to its middle.
void TextPane::EnsureCursorVisible() {
    const QRect cursor = CursorRect();
    const int height = viewport()->height();
    const std::size_t line = text_.LineOf(control_.CursorPosition());
    if (cursor.top() < 0) {
        ScrollToLine(line);
    } else if (cursor.bottom() > height - 1) {
        const int lineHeight = layout_.LineHeight();
        std::size_t top = line;
        int shown = lineHeight;
        while (shown < height && top > 0) {
            --top;
            shown += lineHeight;
        }
        if (shown + (top == 0 ? Margin : 0) > height) ++top;
        ScrollToLine(std::min(top, line));
    }
    ReachLine(line);
    const long long left = horizontalScrollBar()->value();
    const long long x = std::llround(Margin + layout_.XOf(control_.CursorPosition())) - left;
    const int width = viewport()->width();
    if (x < 0 || x > width - 1) {
        horizontalScrollBar()->setValue(
            static_cast<int>(std::clamp<long long>(x + left - width / 2, 0, INT_MAX)));
    }
}

void TextPane::CentreOn(std::size_t from, std::size_t to) {
    const std::size_t line = text_.LineOf(from);
    ReachLine(line);
    ReachLine(text_.LineOf(to));
    const auto visible = static_cast<std::size_t>(VisibleLines());
    verticalScrollBar()->setValue(
        static_cast<int>(std::min<std::size_t>(line - std::min(line, (visible - 1) / 2), INT_MAX)));
    // Sideways only when the selection is not in view already; as much of it as fits.
    const double left = layout_.XOf(from);
    const double right = text_.LineOf(to) == line ? layout_.XOf(to) : left;
    const double shown = horizontalScrollBar()->value();
    const double room = std::max(1, viewport()->width() - 2 * Margin - 1);
    if (left >= shown && right <= shown + room) return;
    const double target = right - left <= room ? (left + right - room) / 2 : left;
    horizontalScrollBar()->setValue(static_cast<int>(std::clamp<double>(target, 0, INT_MAX)));
}

void TextPane::ScrollToLine(std::size_t line) {
    // A line too near the end to stand at the top leaves the view at its lowest place, as the bar
    // limits the value.
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(line, INT_MAX)));
}

// While a selection is dragged outside the view, the view follows it.
void TextPane::ScrollTowards(const QPoint& point) {
    // One step for each call, so the caller has to call again for as long as the drag stays
    // outside. QRect's bottom and right are the last pixels inside: the lowest row and the
    // rightmost column already scroll, the top row and the left column do not.
    const QRect area = viewport()->rect();
    if (point.y() < area.top()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() >= area.bottom()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    if (point.x() < area.left()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.x() >= area.right()) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
}

void TextPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TextPane::scrollContentsBy(int, int) { viewport()->update(); }

void TextPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layout_.SetFont(font());
        MeasureLines();
        UpdateScrollBars();
    } else if (event->type() == QEvent::PaletteChange) {
        syntax_ = SyntaxColours(palette());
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
    const bool colouring = syntaxColouring_ && syntax_.Colouring();
    const int lineHeight = layout_.LineHeight();
    const std::size_t selectionStart = control_.SelectionStart();
    const std::size_t selectionEnd = control_.SelectionEnd();
    // In 64ths of a pixel: the text's x at the view's left and right edges.
    const std::int64_t left =
        (static_cast<std::int64_t>(horizontalScrollBar()->value()) - Margin) * 64;
    const std::int64_t right = left + static_cast<std::int64_t>(viewport()->width()) * 64;
    // Unscrolled, `left` is -4 * 64 = -256, so a line's x of 0 lands on pixel 4, just inside the
    // margin.
    const auto viewX = [left](std::int64_t x) { return static_cast<double>(x - left) / 64; };
    const int height = viewport()->height();
    QString run;
    for (std::size_t line = FirstVisibleLine(); line < text_.LineCount(); ++line) {
        const int top = LineTop(line);
        // Tested on the line's top, so a last line that fits only in part is still drawn.
        if (top >= height) break;
        const std::size_t start = text_.LineStart(line);
        const std::size_t end = text_.LineEnd(line);
        spans_.clear();
        // A line too long to colour keeps spans_ empty and is drawn as Plain throughout.
        if (colouring && end - start <= LongestColouredLine) ColourLine(start, end);
        std::size_t span = 0;  // the colour span `at` is in
        std::int64_t x = 0;
        // Stops at the first character whose right edge lies past the view's left edge. That
        // character may begin left of the view, and is then drawn cut off.
        std::size_t at = layout_.SkipInLine(line, x, left);
        // Runs of characters that are all selected or all not and of one kind, broken at tabs.
        while (at < end && x < right) {
            while (span < spans_.size() && start + spans_[span].end <= at) ++span;
            // Only the ends of the spans are used: each is taken to start where the one before it
            // ended, and what follows the last is Plain.
            const bool coloured = span < spans_.size();
            const std::size_t kindEnd = coloured ? start + spans_[span].end : end;
            const TextKind kind = coloured ? spans_[span].kind : TextKind::Plain;
            const bool inSelection = at >= selectionStart && at < selectionEnd;
            const std::int64_t runX = x;
            run.clear();
            // The first character always passes: the span was moved on past `at`, x is in view,
            // and inSelection was taken from this very position. Each turn of the outer loop
            // therefore advances.
            while (at < kindEnd && x < right &&
                   (at >= selectionStart && at < selectionEnd) == inSelection) {
                const auto byte = static_cast<unsigned char>(text_.At(at));
                const bool tab = byte == '\t';
                // A tab closes the run before it and then makes one by itself, which fills its box
                // if selected but draws no character.
                if (tab && !run.isEmpty()) break;
                // A tab's width depends on where it starts: with tab stops 5120 units apart, one
                // at 5000 is 120 wide. So x has to be exact here, not a sum left until the run is
                // complete.
                x += layout_.Advance(byte, x);
                if (!tab) run.append(QChar(layout_.Shown(byte)));
                ++at;
                if (tab) break;
            }
            const QRectF box(viewX(runX), top, static_cast<double>(x - runX) / 64, lineHeight);
            // Filled before the text is drawn, or it would cover it. Selected characters give up
            // their syntax colour for the palette's highlighted text.
            if (inSelection) painter.fillRect(box, selected);
            if (!run.isEmpty()) {
                painter.setPen(inSelection ? selectedText : syntax_.Of(kind));
                painter.drawText(QPointF(viewX(runX), top + layout_.Ascent()), run);
            }
        }
        // The last line has no break to show. On an empty line within the selection this is the
        // only sign that it is selected.
        if (at == end && line + 1 < text_.LineCount() && end >= selectionStart &&
            end < selectionEnd && x < right) {
            // The selected line break, as a space's width.
            painter.fillRect(QRectF(viewX(x), top,
                                    static_cast<double>(layout_.Advance(' ', x)) / 64, lineHeight),
                             selected);
        }
    }
    const QString& preedit = control_.Preedit();
    if (!preedit.isEmpty()) {
        // Over the text after the cursor, underlined, until the input method commits it.
        const QRect at = CursorRect();
        const QRectF box(at.x(), at.y(), painter.fontMetrics().horizontalAdvance(preedit),
                         lineHeight);
        painter.fillRect(box, colours.color(QPalette::Base));
        QFont underlined = font();
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.setPen(text);
        painter.drawText(QPointF(at.x(), at.y() + layout_.Ascent()), preedit);
        painter.setFont(font());
    }
    if (hasFocus() && !IsReadOnly() && cursorShown_) painter.fillRect(CursorRect(), text);
    // Drawn whether or not the pane has the focus and whatever the blink's phase, unlike the
    // cursor; npos stands for no drop place.
    if (control_.DropPosition() != std::string::npos) {
        painter.fillRect(CaretRect(control_.DropPosition()), text);
    }
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TextPane::ShowSelection(std::size_t from, std::size_t to) {
    // Placed first, since TellCursor and CentreOn read the selection back from the control.
    // CentreOn stands here where CursorMoved would use EnsureCursorVisible.
    control_.PlaceSelection(from, to);
    TellCursor();
    CentreOn(control_.AnchorPosition(), control_.CursorPosition());
    RestartBlink();
}

void TextPane::CursorMoved(bool keepInSight) {
    TellCursor();
    // Scrolls before updateMicroFocus, which makes Qt ask for the cursor's rectangle: that depends
    // on the scroll bars.
    if (keepInSight) EnsureCursorVisible();
    RestartBlink();
    updateMicroFocus();  // an input method follows the cursor
    PrepareEdit();
}

void TextPane::PrepareEdit() {
    // A timer of 0 fires once the waiting events are handled. Starting it again replaces the one
    // still running, so a row of cursor moves prepares the text once, at the last place.
    if (!IsReadOnly()) prepareEdit_.start(0, this);
}

void TextPane::TellCursor() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent moved(this, CharacterOffset(control_.CursorPosition()));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this, CharacterOffset(control_.SelectionStart()),
                                           CharacterOffset(control_.SelectionEnd()));
    QAccessible::updateAccessibility(&selected);
}

void TextPane::RestartBlink() {
    // Shown at once and for a full phase, so that the cursor does not vanish while it moves.
    cursorShown_ = true;
    // The time of a whole cycle, on and off: at 1000 ms the cursor changes every 500. A time of 0
    // or less means a steady cursor, so no timer runs.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && !IsReadOnly() && flash > 0) {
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
    } else if (event->timerId() == measure_.timerId()) {
        if (!layout_.MeasureSome(MeasuredAtOnce)) measure_.stop();
        UpdateScrollBars();
    } else if (event->timerId() == prepareEdit_.timerId()) {
        prepareEdit_.stop();
        text_.PrepareEditAt(control_.SelectionStart());
    } else if (!control_.Timer(event->timerId())) {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    PrepareEdit();
}

void TextPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // paintEvent hides the cursor without the focus whatever cursorShown_ says, so stopping the
    // blink in either phase will do.
    control_.FocusLost();
    blink_.stop();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Events, handed to the control

bool TextPane::event(QEvent* event) {
    // Qt asks this before it looks for a shortcut. Accepting makes the key arrive at keyPressEvent
    // as an ordinary press, instead of setting off a menu or window shortcut with the same keys.
    if (event->type() == QEvent::ShortcutOverride &&
        control_.ShortcutOverride(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void TextPane::keyPressEvent(QKeyEvent* event) {
    if (control_.KeyPress(event)) {
        event->accept();
    } else {
        // An ignored key goes on to the parent widget.
        event->ignore();
    }
}

void TextPane::inputMethodEvent(QInputMethodEvent* event) {
    control_.InputMethod(event);
    event->accept();
}

QVariant TextPane::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return !IsReadOnly();
        case Qt::ImCursorRectangle:
            return CursorRect();
        case Qt::ImFont:
            return font();
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImSurroundingText:
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
        case Qt::ImTextBeforeCursor:
        case Qt::ImTextAfterCursor:
            return AroundCursor(query);
        case Qt::ImCurrentSelection:
            return SelectedText();
        case Qt::ImAbsolutePosition:
            // Counted from the start of the whole text in characters, unlike ImCursorPosition,
            // which counts from the start of the piece AroundCursor gives.
            return CharacterOffset(CursorPosition());
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// What an input method sees of the text: the cursor's line, or on a very long line the part of
// it around the cursor, with positions counted from where that part starts.
QVariant TextPane::AroundCursor(Qt::InputMethodQuery query) const {
    constexpr std::size_t Reach = 1024;
    const std::size_t cursor = CursorPosition();
    const std::size_t line = text_.LineOf(cursor);
    // The inner min keeps the unsigned subtraction from wrapping near the text's start. On a line
    // starting at 5000 with the cursor at 9000 the piece starts at 7976, and the cursor's position
    // in it is 1024.
    const std::size_t start = std::max(text_.LineStart(line), cursor - std::min(cursor, Reach));
    const std::size_t end = std::min(text_.LineEnd(line), cursor + Reach);
    const auto shown = [this](std::size_t from, std::size_t to) {
        return AnsiToPaneText(text_.Copy(from, to));
    };
    switch (query) {
        case Qt::ImCursorPosition:
            // A difference in bytes serves as one in characters, because the piece lies within one
            // line and each byte shows as one character.
            return static_cast<int>(cursor - start);
        case Qt::ImAnchorPosition:
            // The anchor may lie outside the piece, as in a selection over several lines: an
            // anchor at 4900 with a piece from 5000 gives -100. Hence the signed arithmetic.
            return static_cast<int>(std::clamp<long long>(
                static_cast<long long>(AnchorPosition()) - static_cast<long long>(start), INT_MIN,
                INT_MAX));
        case Qt::ImTextBeforeCursor:
            return shown(start, cursor);
        case Qt::ImTextAfterCursor:
            return shown(cursor, end);
        default:
            return shown(start, end);
    }
}

void TextPane::mousePressEvent(QMouseEvent* event) {
    // Mouse and drag events come to these handlers from the viewport, so their points are in the
    // viewport coordinates that PositionAt and XInLine expect.
    control_.MousePress(event);
    event->accept();
}

void TextPane::mouseMoveEvent(QMouseEvent* event) { control_.MouseMove(event); }
void TextPane::mouseReleaseEvent(QMouseEvent* event) { control_.MouseRelease(event); }
void TextPane::mouseDoubleClickEvent(QMouseEvent* event) { control_.MouseDoubleClick(event); }

void TextPane::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is placed on the screen, so it takes the global point, not the viewport's.
    control_.ShowContextMenu(event->globalPos());
}

void TextPane::dragEnterEvent(QDragEnterEvent* event) { control_.DragEnter(event); }
void TextPane::dragMoveEvent(QDragMoveEvent* event) { control_.DragMove(event); }
void TextPane::dragLeaveEvent(QDragLeaveEvent*) { control_.DragLeave(); }
void TextPane::dropEvent(QDropEvent* event) { control_.Drop(event); }

}  // namespace Quillmere
