// The content pane's control: the text, its history, the cursor and the selection, and what the
// user does to them with the keys, an input method, the mouse, the clipboard, drag and drop and
// the context menu. It draws nothing: the view (TextPane) hands it the events and paints what it
// holds, and it asks the view, through View, for what concerns the screen.
#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "text/EditHistory.h"
#include "text/LineText.h"
#include "text/WordMotion.h"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace Quillmere {

class TextLayout;

class TextPaneControl {
  public:
    // What the control needs of the view.
    class View {
      public:
        virtual QWidget* Widget() = 0;
        // The position under a point of the view, in its coordinates.
        virtual std::size_t PositionAt(const QPoint& point) const = 0;
        virtual bool Shows(const QPoint& point) const = 0;
        // Where a point of the view falls across its line, as the layout counts.
        virtual double XInLine(const QPoint& point) const = 0;
        virtual int VisibleLines() const = 0;
        // The line at the top of the view, and a line's top in the view; the view's height.
        virtual std::size_t FirstVisibleLine() const = 0;
        virtual int LineTop(std::size_t line) const = 0;
        virtual int Height() const = 0;
        virtual int Width() const = 0;
        // The margin around the text: above the first line, below the last, at the sides.
        virtual int TextMargin() const = 0;
        // Scrolls `line` to the top, as far as the text goes, and a line (or a step sideways)
        // towards a point outside.
        virtual void ScrollToLine(std::size_t line) = 0;
        virtual void ScrollTowards(const QPoint& point) = 0;
        // Around every change of the text: before it, with what goes and what comes, and after
        // it, with the lines it replaced.
        virtual void WillReplace(std::size_t from, std::size_t to, const std::string& bytes) = 0;
        virtual void Replaced(const LineText::Change& change) = 0;
        // The cursor or the selection moved: the view shows the cursor, and brings it into
        // sight when asked.
        virtual void CursorMoved(bool keepInSight = true) = 0;
        // A change by the user is done.
        virtual void Edited() = 0;
        virtual void Repaint() = 0;

      protected:
        ~View() = default;
    };

    // The text is the view's; the control makes every change to it.
    TextPaneControl(View& view, LineText& text, const TextLayout& layout);

    const LineText& Text() const { return text_; }
    void SetBytes(std::string_view bytes);
    // The view shows another text now: the cursor to its start, no history, nothing selected.
    void TextReplaced();

    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    std::size_t CursorPosition() const { return cursor_; }
    std::size_t AnchorPosition() const { return anchor_; }
    std::size_t SelectionStart() const { return std::min(anchor_, cursor_); }
    std::size_t SelectionEnd() const { return std::max(anchor_, cursor_); }
    void SetSelection(std::size_t anchor, std::size_t cursor);
    // The same for the program, telling the view nothing: the view shows it its own way.
    void PlaceSelection(std::size_t anchor, std::size_t cursor);
    QString SelectedText() const;
    // What an input method is composing, and where dragged text would go (npos: nowhere).
    const QString& Preedit() const { return preedit_; }
    std::size_t DropPosition() const { return dropAt_; }

    // The user's commands.
    void Undo();
    void Redo();
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    void Cut();
    void Copy() const;
    // From the clipboard, or from the primary selection where the system has one.
    void Paste(bool primary = false);
    void DeleteSelection();
    void Type(const QString& text);
    // Selects the whole text, the view staying where it is.
    void SelectAll();

    // Keys and input methods (TextPaneKeys.cpp). Each returns whether it took the event.
    bool KeyPress(QKeyEvent* event);
    bool ShortcutOverride(QKeyEvent* event) const;
    void InputMethod(QInputMethodEvent* event);
    void FocusLost() { preedit_.clear(); }

    // The mouse, drag and drop (TextPaneMouse.cpp), the context menu (TextPaneMenu.cpp).
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    void DragEnter(QDragEnterEvent* event);
    void DragMove(QDragMoveEvent* event);
    void DragLeave();
    void Drop(QDropEvent* event);
    void ShowContextMenu(const QPoint& globalPosition);
    // Returns false for a timer that is not the control's.
    bool Timer(int id);

  private:
    // Replaces bytes [from, to) as the user's edit; the cursor goes after the new bytes.
    // `removedAhead`: the bytes go from where the cursor stands onwards (by default, when the
    // selection was made backwards).
    void Edit(std::size_t from, std::size_t to, std::string bytes, EditKind kind,
              std::optional<bool> removedAhead = std::nullopt);
    // `pushes`: what stands where the bytes come in goes after them.
    void Apply(std::size_t from, std::size_t to, const std::string& bytes, bool pushes = true);
    void MoveCursor(std::size_t position, bool select, bool keepGoal = false);
    // After an edit, its undo or redo: the text stands unselected, the cursor at `cursor`.
    void EditDone(std::size_t cursor);
    bool HandleMove(QKeyEvent* event);
    bool HandleEditKey(QKeyEvent* event);
    // Page Up and Down: the view moves on by the lines it showed whole, the cursor as far, to
    // the same height in the view.
    void MovePage(bool down, bool select);
    // The mouse puts the cursor at `position`, forgetting the word or line last selected by a
    // double or triple click.
    void PlaceCursor(std::size_t position, bool keepInSight);
    // A Shift+click or a drag from a double or triple click selects whole words or lines.
    void ExtendByWords(std::size_t position, const QPoint& point);
    void ExtendByLines(std::size_t position);
    void StartDrag();
    QPoint InText(const QPoint& point) const;
    Qt::DropAction DropAction(const QDropEvent* event) const;
    void ScrollForDrag();
    void SetPrimarySelection() const;

    View& view_;
    const TextLayout& layout_;
    LineText& text_;
    EditHistory history_;
    WordMotion words_;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;
    double goalX_ = -1;  // the x an up or down move keeps to
    bool readOnly_ = false;
    QString preedit_;

    // The height in the view that Page Up and Down keep the cursor at, while they go on.
    int pageTop_ = 0;
    bool paging_ = false;

    bool mousePressed_ = false;
    bool mightStartDrag_ = false;  // pressed on the selection, which a move then drags
    QPoint pressPoint_;            // where the press fell on the text (InText)
    QBasicTimer autoScroll_;
    QBasicTimer tripleClick_;  // running after a double click, when a third selects the line
    QPoint tripleClickPoint_;  // where the double click fell on the text
    QPoint lastMouse_;
    // The word a double click selected and the line a triple click did, [first, second), while
    // Shift+clicks and drags from them go by words or lines; they follow edits of the text.
    static constexpr std::pair<std::size_t, std::size_t> None{0, 0};
    std::pair<std::size_t, std::size_t> clickedWord_ = None;
    std::pair<std::size_t, std::size_t> clickedLine_ = None;
    double clickedWordX_ = 0;  // the x each selection ended at when it was made
    double clickedLineX_ = 0;
    std::size_t dropAt_ = std::string::npos;
    QBasicTimer dragScroll_;  // running while text dragged over the pane nears an edge
    QPoint dragPoint_;
    bool ownDrag_ = false;  // the pane's own drag is running
    bool droppedHere_ = false;
};

}  // namespace Quillmere
