// The multi-line text view and editor behind TMemo. It holds Windows-1252 bytes and shows them
// line by line (CR LF ends a line; a lone CR, a lone LF and NUL show as their stand-ins), lays
// out and draws only the lines and the part of each line in view, and edits the bytes in place:
// the cost of showing, scrolling and typing follows what is on screen and what changed, not the
// size of the text. Long lines do not wrap; the pane scrolls sideways.
//
// The pane is the view: it routes the events and paints. The text is a LineText, the
// layout across a line a TextLayout, and what the user does to the text the TextPaneControl's.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SyntaxColours.h"
#include "platform/TextLayout.h"
#include "platform/TextPaneControl.h"
#include "text/LineText.h"
#include "text/ThingColouring.h"

namespace Quillmere {

class TextPane : public QAbstractScrollArea, private TextPaneControl::View {
  public:
    explicit TextPane(QWidget* parent = nullptr);

    // All the bytes in one piece; see LineText::Bytes for its cost.
    std::string_view Bytes() const { return text_.Bytes(); }
    const LineText& Text() const { return text_; }
    const TextLayout& Layout() const { return layout_; }
    // The program's text, held by the pane: the cursor goes to the start, the view to the top,
    // and the undo history is cleared. Runs no edit callback.
    void SetBytes(std::string_view bytes);
    void Clear() { SetBytes({}); }
    // The same for a text the program keeps: the pane shares it, not a copy, and the user's
    // edits are made in it, where it lives (its line index made if it has none). Showing the
    // text already shown changes nothing.
    void ShowText(LineText& text);
    bool Shows(const LineText& text) const { return text_.SharesWith(text); }
    bool ShowsKeptText() const { return sharing_; }

    bool IsReadOnly() const { return control_.IsReadOnly(); }

    // The lines in view are drawn in the colours of their thing syntax (on unless turned off);
    // a view only: the bytes, the cursor and the layout stay as they are.
    bool SyntaxColouring() const { return syntaxColouring_; }
    void SetSyntaxColouring(bool on);
    void SetReadOnly(bool readOnly);

    // Runs after every edit by the user: typing, deleting, pasting, cutting, undoing, redoing.
    std::function<void()> OnEdited;

    // The last change of the text: bytes [from, from + removed) of the text before it gave way
    // to the `added` bytes now at [from, from + added), or the whole text when the program set
    // it. Changes count up in `revision`.
    struct Change {
        std::uint64_t revision = 0;
        bool whole = true;
        std::size_t from = 0;
        std::size_t removed = 0;
        std::size_t added = 0;
    };
    const Change& LastChange() const { return lastChange_; }

    // The cursor and selection, as byte positions.
    std::size_t CursorPosition() const { return control_.CursorPosition(); }
    std::size_t AnchorPosition() const { return control_.AnchorPosition(); }
    void SetSelection(std::size_t anchor, std::size_t cursor) {
        control_.SetSelection(anchor, cursor);
    }
    // Selects [from, to), the cursor at `to`, and scrolls the view so that the selection stands
    // near its middle: how the program shows a found text.
    void ShowSelection(std::size_t from, std::size_t to);
    void MoveToEnd() { SetSelection(text_.Size(), text_.Size()); }
    void SelectAll() { control_.SelectAll(); }
    QString SelectedText() const { return control_.SelectedText(); }

    // The user's commands, as the keys and the context menu give them.
    void Undo() { control_.Undo(); }
    void Redo() { control_.Redo(); }
    bool CanUndo() const { return control_.CanUndo(); }
    bool CanRedo() const { return control_.CanRedo(); }
    void Cut() { control_.Cut(); }
    void Copy() const { control_.Copy(); }
    void Paste() { control_.Paste(); }
    void DeleteSelection() { control_.DeleteSelection(); }
    // As if typed: characters the code page cannot hold are kept, and shown, as '?'.
    void Type(const QString& text) { control_.Type(text); }

    // What the pane shows of line `line`, as text.
    QString ShownLine(std::size_t line) const;
    std::size_t LineCount() const { return text_.LineCount(); }
    std::size_t FirstVisibleLine() const override;
    // How many lines the view shows whole when scrolled to the end.
    int VisibleLines() const override;
    // Where the cursor is drawn, in viewport coordinates.
    QRect CursorRect() const { return CaretRect(control_.CursorPosition()); }
    QRect CaretRect(std::size_t position) const;
    // The position under a point of the viewport.
    std::size_t PositionAt(const QPoint& point) const override;
    // A position as assistive technology counts it: in characters, a line break being one.
    int CharacterOffset(std::size_t position) const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    // What the control asks of the view.
    QWidget* Widget() override { return this; }
    bool Shows(const QPoint& point) const override;
    void ScrollToLine(std::size_t line) override;
    int LineTop(std::size_t line) const override;
    int Height() const override;
    int Width() const override;
    int TextMargin() const override;
    double XInLine(const QPoint& point) const override;
    void ScrollTowards(const QPoint& point) override;
    void WillReplace(std::size_t from, std::size_t to, const std::string& bytes) override;
    void Replaced(const LineText::Change& change) override;
    void CursorMoved(bool keepInSight) override;
    void Edited() override;
    void Repaint() override;

    // Assistive technology follows the cursor and the selection.
    void TellCursor();
    QVariant AroundCursor(Qt::InputMethodQuery query) const;
    int TopMargin() const;
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void CentreOn(std::size_t from, std::size_t to);
    void RestartBlink();
    // Once the cursor is placed or the focus comes, when nothing else waits, the text makes
    // ready for an edit there, so that the first key moves no byte.
    void PrepareEdit();
    void ColourLine(std::size_t start, std::size_t end);
    // A text the program keeps is left for the pane's own.
    void LeaveText();
    // The text was replaced: the view starts afresh on it.
    void TextReplaced();
    // The lines' widths, for the sideways scroll range: some now, the rest on measure_.
    void MeasureLines();
    // The sideways scroll range reaches as far as `line` does, measured or not yet.
    void ReachLine(std::size_t line);

    LineText text_;
    bool sharing_ = false;  // text_ is a text the program keeps
    TextLayout layout_{text_};
    TextPaneControl control_{*this, text_, layout_};
    Change lastChange_;
    bool changing_ = false;  // within one edit, between its first change and its end
    bool cursorShown_ = true;
    bool syntaxColouring_ = true;
    SyntaxColours syntax_{palette()};  // made again when the palette changes
    std::vector<ColourSpan> spans_;    // of the line being drawn
    std::string lineBytes_;            // that line, when the gap splits it
    QBasicTimer blink_;
    QBasicTimer prepareEdit_;
    QBasicTimer measure_;
};

}  // namespace Quillmere
