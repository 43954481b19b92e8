// A single-selection list of captions, backed by a model so that very long lists stay quick.
//
// OnClick runs only for the user's selections: a click on a caption (also the selected one),
// the arrow, page, Home and End keys, type-ahead, and Backspace (the first caption; in an empty
// list a click with nothing selected). The program's changes to the items or the selection
// never run it.
#pragma once

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QListView>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/TControl.h"
#include "platform/TListItems.h"

namespace Quillmere {

class CaptionModel;
class CaptionView;
class TPopupMenu;

class TListBox : public TControl {
  public:
    explicit TListBox(TControl* parent);
    ~TListBox() override;

    // -1 when nothing is selected.
    int ItemIndex() const { return selected_; }
    // Selects item `index` (-1: none) and scrolls it into view; throws ListIndexError outside.
    void SetItemIndex(int index);
    void SetItemHeight(int height);
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }

    // The width in pixels of `text` followed by `followedBy`, drawn in the list's font; widths
    // are kept per text. Only the first MaximumTextWidth characters are measured, and no width
    // exceeds MaximumTextWidth: nothing past it can be seen (window coordinates are 16-bit).
    int TextWidth(std::string_view text, std::string_view followedBy = {});
    static constexpr int MaximumTextWidth = 32767;
    // The largest TextWidth of the items, each followed by `followedBy`. Items are first ranked
    // by the sum of their bytes' advances, which is their width but for kerning and rounding;
    // only those that could be the widest are measured.
    int WidestItemWidth(std::string_view followedBy);
    // The list scrolls sideways when `width` exceeds its visible width.
    void SetHorizontalExtent(int width);
    int HorizontalExtent() const;

    QListView* View() const { return view_; }

    // A quieter text drawn after item k's caption, asked for the rows in view; empty for none.
    // Drawing only: the items, their widths and the horizontal extent are the captions' alone.
    std::function<std::string(int index)> OnItemNote;
    // Item k's note may have changed: its row is drawn again.
    void ItemNoteChanged(int index);

    TNotifyEvent OnClick;

  private:
    friend class TListItems;
    friend class CaptionView;

    void HintChanged() override;
    static constexpr qint64 TypeAheadMilliseconds = 500;

    void ItemMoved(int from, int to);
    void ItemDeleted(int index);
    void ItemsCleared();
    void ShowSelection(bool scrollIntoView);

    void UserSelects(int index);
    void UserPresses(const QPoint& position);
    bool UserTypesKey(int key);
    bool UserTypesText(const QString& text);
    void UserAsksForMenu(const QPoint& globalPosition);
    int FirstStartingWith(const QString& prefix) const;
    int RowsPerPage() const;
    void FontChanged();

    QListView* view_;
    CaptionModel* model_;
    std::unique_ptr<TListItems> items_;
    TPopupMenu* popupMenu_ = nullptr;
    int selected_ = -1;
    QString typedPrefix_;
    QElapsedTimer sinceLastTyped_;
    QFontMetrics metrics_;
    // Heterogeneous lookup: a caption is looked up without copying it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths_;
    std::string widthsFollowedBy_;              // what the kept widths were measured with
    std::array<std::int64_t, 256> advances_{};  // of each byte alone, in the list's font
    bool advancesKnown_ = false;
    std::int64_t advanceSum(std::string_view text);

  public:
    // The items; declared after items_, which it points into.
    TListItems* const Items;
};

}  // namespace Quillmere
