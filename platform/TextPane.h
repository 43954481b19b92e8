// The multi-line text view and editor behind TMemo. It holds Windows-1252 bytes and shows them
// line by line (CR LF ends a line; a lone CR, a lone LF and NUL show as their stand-ins), lays
// out and draws only the lines and the part of each line in view, and edits the bytes in place:
// the cost of showing, scrolling and typing follows what is on screen and what changed, not the
// size of the text. Long lines do not wrap; the pane scrolls sideways.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/LineText.h"

class TextPane : public QAbstractScrollArea {
  public:
    explicit TextPane(QWidget* parent = nullptr);

    const std::string& Bytes() const { return text_.Bytes(); }
    // The program's text: the cursor goes to the start, the view to the top, and the undo
    // history is cleared. Runs no edit callback.
    void SetBytes(std::string bytes);
    void Clear() { SetBytes({}); }

    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // Runs after every edit by the user: typing, deleting, pasting, cutting, undoing, redoing.
    std::function<void()> OnEdited;

    // The cursor and selection, as byte positions.
    std::size_t CursorPosition() const { return cursor_; }
    std::size_t AnchorPosition() const { return anchor_; }
    void SetSelection(std::size_t anchor, std::size_t cursor);
    // Selects [from, to), the cursor at `to`, and scrolls the view so that the selection stands
    // near its middle: how the program shows a found text.
    void ShowSelection(std::size_t from, std::size_t to);
    void MoveToEnd() { SetSelection(Bytes().size(), Bytes().size()); }
    void SelectAll() { SetSelection(0, Bytes().size()); }
    QString SelectedText() const;

    // The user's commands, as the keys and the context menu give them.
    void Undo();
    void Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Cut();
    void Copy() const;
    void Paste();
    void DeleteSelection();
    // As if typed: characters the code page cannot hold are kept, and shown, as '?'.
    void Type(const QString& text);

    // What the pane shows of line `line`, as text.
    QString ShownLine(std::size_t line) const;
    std::size_t LineCount() const { return text_.LineCount(); }
    std::size_t FirstVisibleLine() const;
    // Where the cursor is drawn, in viewport coordinates.
    QRect CursorRect() const;
    QRect CaretRect(std::size_t position) const;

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
    // Text dragged from elsewhere is taken as a copy where it is dropped; files dropped on the
    // window never reach the pane.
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
    friend class TextPaneAccessible;

    struct Step {
        std::size_t at = 0;
        std::string removed;
        std::string inserted;
        std::size_t anchorBefore = 0;
        std::size_t cursorBefore = 0;
        bool typing = false;
    };

    // Replaces the selection with `bytes` as the user's edit, then runs OnEdited.
    void Edit(std::size_t from, std::size_t to, std::string bytes, bool typing);
    void Apply(std::size_t from, std::size_t to, const std::string& bytes);
    void Edited();
    void TellCursor();

    void MeasureFont();
    std::uint32_t MeasureLine(std::size_t line) const;
    void MeasureAllLines();
    // A position as assistive technology counts it: in characters, a line break being one.
    int CharacterOffset(std::size_t position) const;
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void CentreOn(std::size_t from, std::size_t to);
    void MoveCursor(std::size_t position, bool select, bool keepGoal = false);
    void RestartBlink();
    bool HandleMove(QKeyEvent* event);
    bool HandleEditKey(QKeyEvent* event);

    // Horizontal layout, in 64ths of a pixel from the line's start (font advances are whole
    // 64ths, so sums are exact): tabs stop every tabStop_, every other byte has its advance.
    std::int64_t Extent(std::size_t from, std::size_t to, std::int64_t x) const;
    // Walks from `from` (at `x`) over the bytes before `to` whose right edge is at most `limit`;
    // returns where it stopped, with `x` moved there.
    std::size_t Skip(std::size_t from, std::size_t to, std::int64_t& x, std::int64_t limit) const;
    std::int64_t Advance(unsigned char byte, std::int64_t x) const;
    double XOf(std::size_t position) const;
    std::size_t PositionAtX(std::size_t line, double x) const;
    std::size_t PositionAt(const QPoint& point) const;
    int VisibleLines() const;

    // Words, for Ctrl with the arrows, Ctrl+Backspace and double clicks.
    int Kind(std::size_t position) const;
    std::size_t WordStart(std::size_t position) const;
    std::size_t WordEnd(std::size_t position) const;
    std::size_t NextWord(std::size_t position) const;
    std::size_t PreviousWord(std::size_t position) const;

    void ShowContextMenu(const QPoint& globalPosition);
    // Selects up to `position` as the mouse drags there.
    void DragTo(std::size_t position);
    void SetPrimarySelection() const;

    LineText text_;
    std::vector<std::uint32_t> widths_;  // each line's width in pixels, capped
    std::uint32_t widest_ = 0;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;
    double goalX_ = -1;  // the x an up or down move keeps to
    bool readOnly_ = false;
    bool cursorShown_ = true;
    bool selectingWithMouse_ = false;
    bool mergeTyping_ = false;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    QBasicTimer blink_;
    QBasicTimer autoScroll_;
    QBasicTimer tripleClick_;  // running after a double click, when a third selects the line
    QPoint lastMouse_;
    std::size_t dropAt_ = std::string::npos;  // where dragged text would go
    QString preedit_;  // what an input method is composing, shown at the cursor
    // The word a double click selected, while a drag from it selects whole words.
    std::size_t wordStart_ = std::string::npos;
    std::size_t wordEnd_ = std::string::npos;

    std::array<std::int64_t, 256> advance_{};
    std::array<char16_t, 256> shown_{};
    std::array<std::uint8_t, 256> kind_{};
    std::int64_t tabStop_ = 80 * 64;
    int lineHeight_ = 1;
    int ascent_ = 0;
};
