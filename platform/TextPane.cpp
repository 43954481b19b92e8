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

namespace {

constexpr int Margin = 4;  // around the text, as a text document leaves it
constexpr int HorizontalStep = 20;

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
    layout_.SetFont(font());
}

// ---------------------------------------------------------------------------------------------
// The text

void TextPane::SetBytes(std::string bytes) {
    control_.SetBytes(std::move(bytes));
    layout_.MeasureAllLines();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TextPane::SetReadOnly(bool readOnly) {
    control_.SetReadOnly(readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    RestartBlink();
    viewport()->update();
}

void TextPane::SetSyntaxColouring(bool on) {
    syntaxColouring_ = on;
    viewport()->update();
}

QString TextPane::ShownLine(std::size_t line) const {
    const std::size_t start = text_.LineStart(line);
    return AnsiToPaneText(text_.Bytes().substr(start, text_.LineEnd(line) - start));
}

int TextPane::CharacterOffset(std::size_t position) const {
    return static_cast<int>(std::min<std::size_t>(text_.CharacterOf(position), INT_MAX));
}

void TextPane::WillReplace(std::size_t from, std::size_t to, const std::string& bytes) {
    if (!QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent update(this, CharacterOffset(from),
                                      AnsiToPaneText(text_.Bytes().substr(from, to - from)),
                                      AnsiToPaneText(bytes));
    QAccessible::updateAccessibility(&update);
}

void TextPane::Replaced(const LineText::Change& change) {
    layout_.Replaced(change);
    UpdateScrollBars();
}

void TextPane::Edited() {
    viewport()->update();
    if (OnEdited) OnEdited();
}

void TextPane::Repaint() { viewport()->update(); }

// ---------------------------------------------------------------------------------------------
// Where things are on screen

std::size_t TextPane::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

int TextPane::VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * Margin) / layout_.LineHeight());
}

bool TextPane::Shows(const QPoint& point) const { return viewport()->rect().contains(point); }

std::size_t TextPane::PositionAt(const QPoint& point) const {
    const double row = std::floor(static_cast<double>(point.y() - Margin) / layout_.LineHeight());
    const double line = std::clamp(static_cast<double>(FirstVisibleLine()) + row, 0.0,
                                   static_cast<double>(text_.LineCount() - 1));
    return layout_.PositionAtX(static_cast<std::size_t>(line),
                               point.x() - Margin + horizontalScrollBar()->value());
}

QRect TextPane::CaretRect(std::size_t position) const {
    const std::size_t line = text_.LineOf(position);
    const double row = static_cast<double>(line) - static_cast<double>(FirstVisibleLine());
    const double x = Margin + layout_.XOf(position) - horizontalScrollBar()->value();
    return QRect(static_cast<int>(std::clamp(x, -1e6, 1e6)),
                 static_cast<int>(std::clamp(Margin + row * layout_.LineHeight(), -1e6, 1e6)), 1,
                 layout_.LineHeight());
}

void TextPane::UpdateScrollBars() {
    const int visible = VisibleLines();
    const auto lines = static_cast<long long>(text_.LineCount());
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, static_cast<int>(std::clamp<long long>(lines - visible, 0, INT_MAX)));
    vertical->setPageStep(visible);
    QScrollBar* horizontal = horizontalScrollBar();
    const long long width = static_cast<long long>(layout_.Widest()) + 2 * Margin + 1;
    horizontal->setRange(
        0, static_cast<int>(std::clamp<long long>(width - viewport()->width(), 0, INT_MAX)));
    horizontal->setPageStep(std::max(1, viewport()->width()));
}

void TextPane::EnsureCursorVisible() {
    const std::size_t cursor = control_.CursorPosition();
    const std::size_t line = text_.LineOf(cursor);
    const std::size_t first = FirstVisibleLine();
    const auto visible = static_cast<std::size_t>(VisibleLines());
    if (line < first) {
        verticalScrollBar()->setValue(static_cast<int>(line));
    } else if (line >= first + visible) {
        verticalScrollBar()->setValue(static_cast<int>(line - visible + 1));
    }
    const double x = layout_.XOf(cursor);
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
    const double left = layout_.XOf(from);
    const double right = text_.LineOf(to) == line ? layout_.XOf(to) : left;
    const double shown = horizontalScrollBar()->value();
    const double room = std::max(1, viewport()->width() - 2 * Margin - 1);
    if (left >= shown && right <= shown + room) return;
    const double target = right - left <= room ? (left + right - room) / 2 : left;
    horizontalScrollBar()->setValue(static_cast<int>(std::clamp<double>(target, 0, INT_MAX)));
}

void TextPane::ScrollLines(int lines) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
}

// While a selection is dragged outside the view, the view follows it.
void TextPane::ScrollTowards(const QPoint& point) {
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
        layout_.MeasureAllLines();
        UpdateScrollBars();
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
    const SyntaxColours syntax(colours);
    const bool colouring = syntaxColouring_ && syntax.Colouring();
    const int lineHeight = layout_.LineHeight();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text_.Bytes().data());
    const std::size_t selectionStart = control_.SelectionStart();
    const std::size_t selectionEnd = control_.SelectionEnd();
    // In 64ths of a pixel: the text's x at the view's left and right edges.
    const std::int64_t left =
        (static_cast<std::int64_t>(horizontalScrollBar()->value()) - Margin) * 64;
    const std::int64_t right = left + static_cast<std::int64_t>(viewport()->width()) * 64;
    const auto viewX = [left](std::int64_t x) { return static_cast<double>(x - left) / 64; };
    const int height = viewport()->height();
    QString run;
    for (std::size_t line = FirstVisibleLine(); line < text_.LineCount(); ++line) {
        const int top = Margin + static_cast<int>(line - FirstVisibleLine()) * lineHeight;
        if (top >= height) break;
        const std::size_t start = text_.LineStart(line);
        const std::size_t end = text_.LineEnd(line);
        spans_.clear();
        if (colouring)
            ColourThingLine(std::string_view(text_.Bytes()).substr(start, end - start), spans_);
        std::size_t span = 0;  // the colour span `at` is in
        std::int64_t x = 0;
        std::size_t at = layout_.Skip(start, end, x, left);
        // Runs of characters that are all selected or all not and of one kind, broken at tabs.
        while (at < end && x < right) {
            while (span < spans_.size() && start + spans_[span].end <= at) ++span;
            const bool coloured = span < spans_.size();
            const std::size_t kindEnd = coloured ? start + spans_[span].end : end;
            const TextKind kind = coloured ? spans_[span].kind : TextKind::Plain;
            const bool inSelection = at >= selectionStart && at < selectionEnd;
            const std::int64_t runX = x;
            run.clear();
            while (at < kindEnd && x < right &&
                   (at >= selectionStart && at < selectionEnd) == inSelection) {
                const bool tab = bytes[at] == '\t';
                if (tab && !run.isEmpty()) break;
                x += layout_.Advance(bytes[at], x);
                if (!tab) run.append(QChar(layout_.Shown(bytes[at])));
                ++at;
                if (tab) break;
            }
            const QRectF box(viewX(runX), top, static_cast<double>(x - runX) / 64, lineHeight);
            if (inSelection) painter.fillRect(box, selected);
            if (!run.isEmpty()) {
                painter.setPen(inSelection ? selectedText : syntax.Of(kind));
                painter.drawText(QPointF(viewX(runX), top + layout_.Ascent()), run);
            }
        }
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
    if (control_.DropPosition() != std::string::npos) {
        painter.fillRect(CaretRect(control_.DropPosition()), text);
    }
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TextPane::ShowSelection(std::size_t from, std::size_t to) {
    control_.PlaceSelection(from, to);
    TellCursor();
    CentreOn(control_.AnchorPosition(), control_.CursorPosition());
    RestartBlink();
}

void TextPane::CursorMoved() {
    TellCursor();
    EnsureCursorVisible();
    RestartBlink();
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
    cursorShown_ = true;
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
    } else if (!control_.Timer(event->timerId())) {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
}

void TextPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    control_.FocusLost();
    blink_.stop();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Events, handed to the control

bool TextPane::event(QEvent* event) {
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
    control_.MousePress(event);
    event->accept();
}

void TextPane::mouseMoveEvent(QMouseEvent* event) { control_.MouseMove(event); }
void TextPane::mouseReleaseEvent(QMouseEvent* event) { control_.MouseRelease(event); }
void TextPane::mouseDoubleClickEvent(QMouseEvent* event) { control_.MouseDoubleClick(event); }

void TextPane::contextMenuEvent(QContextMenuEvent* event) {
    control_.ShowContextMenu(event->globalPos());
}

void TextPane::dragEnterEvent(QDragEnterEvent* event) { control_.DragEnter(event); }
void TextPane::dragMoveEvent(QDragMoveEvent* event) { control_.DragMove(event); }
void TextPane::dragLeaveEvent(QDragLeaveEvent*) { control_.DragLeave(); }
void TextPane::dropEvent(QDropEvent* event) { control_.Drop(event); }
