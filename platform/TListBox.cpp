#include "platform/TListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/AnsiText.h"
#include "platform/CaptionModel.h"
#include "platform/Dispatch.h"
#include "platform/SyntaxColours.h"
#include "platform/TPopupMenu.h"
#include "rtl/Errors.h"

namespace Quillmere {

// The list's view: the user's input goes to the list box, which decides what it selects, so
// Qt's own selection behaviour (drag-selecting, its type-ahead, selecting on right-click) is
// kept out.
class CaptionView : public QListView {
  public:
    // Runs before the list box's own members exist, so it only stores the pointer.
    explicit CaptionView(TListBox* box) : box_(box) {}
    // Set once the list box is built; font changes come earlier, while it is being placed.
    bool listBoxReady = false;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) box_->UserPresses(event->position().toPoint());
        event->accept();
    }
    // Qt sends this in place of the second press, so a double click selects twice and runs OnClick
    // twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

    void keyPressEvent(QKeyEvent* event) override {
        // Fixed keys are tried before text. A key that neither takes is ignored, which lets Qt
        // offer it to the parent widget.
        if (box_->UserTypesKey(event->key()) || box_->UserTypesText(event->text())) {
            event->accept();
        } else {
            event->ignore();
        }
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        box_->UserAsksForMenu(event->globalPos());
        event->accept();
    }

    // Qt would make the first row current on focus; the selection stays the program's.
    void focusInEvent(QFocusEvent* event) override {
        // Goes past QAbstractItemView, whose handler sets the current row; the repaint it also
        // does is therefore made here.
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }

    void changeEvent(QEvent* event) override {
        // Before listBoxReady is set, the members that FontChanged writes to may not be
        // constructed yet.
        if (event->type() == QEvent::FontChange && listBoxReady) box_->FontChanged();
        QListView::changeEvent(event);
    }

  private:
    TListBox* box_;
};

// Draws each caption as the list does, then the item's note after it, in a tint between the
// text colour and the ground that still reads well; it may run past the row to the view's edge.
class CaptionDelegate : public QStyledItemDelegate {
  public:
    CaptionDelegate(TListBox* box, QObject* parent) : QStyledItemDelegate(parent), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!box_->OnItemNote) return;
        std::string note;
        try {
            note = box_->OnItemNote(index.row());
        } catch (...) {
            return;  // drawing goes on without it
        }
        if (note.empty()) return;
        const QFontMetrics metrics(option.font);
        const int margin = option.widget != nullptr
                               ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                     nullptr, option.widget) + 1
                               : 3;
        const QString caption = index.data(Qt::DisplayRole).toString();
        const int left = option.rect.left() + margin + metrics.horizontalAdvance(caption) +
                         metrics.horizontalAdvance(QStringLiteral("   "));
        const int right = option.widget != nullptr ? option.widget->width() : option.rect.right();
        if (left >= right) return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QColor text =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor ground = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        painter->save();
        painter->setPen(quietTint(text, ground));
        painter->setFont(option.font);
        const QRect place(left, option.rect.top(), right - left, option.rect.height());
        painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(AnsiToQString(note), Qt::ElideRight, place.width()));
        painter->restore();
    }

  private:
    // Half way from the text colour to the ground, then back towards the text colour until it
    // reads well.
    static QColor quietTint(const QColor& text, const QColor& ground) {
        for (double share = 0.5; share > 0; share -= 0.1) {
            const QColor tint = QColor::fromRgbF(
                static_cast<float>(text.redF() + (ground.redF() - text.redF()) * share),
                static_cast<float>(text.greenF() + (ground.greenF() - text.greenF()) * share),
                static_cast<float>(text.blueF() + (ground.blueF() - text.blueF()) * share));
            if (ContrastRatio(tint, ground) >= 4.5) return tint;
        }
        return text;
    }

    TListBox* box_;
};

TListBox::TListBox(TControl* parent)
    : TControl(parent, new CaptionView(this)),
      view_(static_cast<QListView*>(Widget())),
      model_(new CaptionModel(view_)),
      items_(new TListItems(*this, *model_)),
      metrics_(view_->font()),
      Items(items_.get()) {
    view_->setModel(model_);
    view_->setItemDelegate(new CaptionDelegate(this, view_));
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setFocusPolicy(Qt::StrongFocus);
    sinceLastTyped_.invalidate();
    static_cast<CaptionView*>(view_)->listBoxReady = true;
}

TListBox::~TListBox() = default;

void TListBox::SetItemIndex(int index) {
    // On an empty list only -1 passes, which clears the selection.
    if (index < -1 || index >= Items->Count()) throw ListIndexError(index);
    selected_ = index;
    ShowSelection(true);
}

void TListBox::SetItemHeight(int height) {
    model_->setRowSize(model_->rowWidth(), height);
    view_->doItemsLayout();
}

int TListBox::TextWidth(std::string_view text, std::string_view followedBy) {
    // The cache holds widths for one followedBy at a time; a different one makes them all stale.
    if (followedBy != widthsFollowedBy_) {
        widths_.clear();
        widthsFollowedBy_ = followedBy;
    }
    // The limit caps both the bytes measured and the pixels returned, so captions that differ only
    // beyond it share one cache entry.
    const std::string_view measured = text.substr(0, MaximumTextWidth);
    auto known = widths_.find(measured);
    if (known != widths_.end()) return known->second;
    std::string shown;
    shown.reserve(measured.size() + followedBy.size());
    shown.append(measured).append(followedBy);
    const int width =
        std::clamp(metrics_.horizontalAdvance(AnsiToQString(shown)), 0, MaximumTextWidth);
    widths_.emplace(measured, width);
    return width;
}

// In 64ths of a pixel: integer sums, which add up faster than floating-point ones.
std::int64_t TListBox::advanceSum(std::string_view text) {
    // The table of 256 advances is filled at first use and again after a font change. An advance
    // of 7.5 pixels is stored as 480.
    if (!advancesKnown_) {
        const QFontMetricsF metrics(view_->font());
        for (int byte = 0; byte < 256; ++byte) {
            const QString shown = AnsiToQString(std::string(1, static_cast<char>(byte)));
            advances_[static_cast<std::size_t>(byte)] =
                std::llround(metrics.horizontalAdvance(shown) * 64);
        }
        advancesKnown_ = true;
    }
    std::int64_t sum = 0;
    for (char byte : text.substr(0, MaximumTextWidth))
        sum += advances_[static_cast<unsigned char>(byte)];
    return sum;
}

int TListBox::WidestItemWidth(std::string_view followedBy) {
    const int count = Items->Count();
    std::vector<std::int64_t> sums(static_cast<std::size_t>(count));
    std::int64_t largest = 0;
    std::size_t longest = 0;
    constexpr int Ahead = 16;  // captions lie all over the heap: their bytes are fetched early
    for (int i = 0; i < count; ++i) {
#if defined(__GNUC__)
        if (i + Ahead < count) __builtin_prefetch(Items->Get(i + Ahead).data());
#endif
        const std::string& item = Items->Get(i);
        // Neighbours often share a caption; comparing is cheaper than adding up again.
        sums[static_cast<std::size_t>(i)] = i > 0 && item == Items->Get(i - 1)
                                                ? sums[static_cast<std::size_t>(i) - 1]
                                                : advanceSum(item);
        largest = std::max(largest, sums[static_cast<std::size_t>(i)]);
        longest = std::max(longest, item.size());
    }
    // How far kerning and the final rounding may move a width from the sum, either way. The
    // texts that could be the widest are measured widest sum first, until no other can be.
    const double slack = 2 + 0.1 * static_cast<double>(std::min<std::size_t>(
                                       longest + followedBy.size(), MaximumTextWidth));
    std::vector<int> candidates;
    for (int i = 0; i < count; ++i) {
        if (sums[static_cast<std::size_t>(i)] + 2 * slack >= largest) candidates.push_back(i);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        return sums[static_cast<std::size_t>(a)] > sums[static_cast<std::size_t>(b)];
    });
    // The same for each row, so it has no part in the sort and is added only in the comparison
    // below.
    const std::int64_t followedBySum = advanceSum(followedBy);
    // Stays 0 when the list is empty.
    int widest = 0;
    for (int i : candidates) {
        if (sums[static_cast<std::size_t>(i)] + followedBySum + slack < std::int64_t{64} * widest)
            break;
        widest = std::max(widest, TextWidth(Items->Get(i), followedBy));
    }
    return widest;
}

void TListBox::FontChanged() {
    metrics_ = QFontMetrics(view_->font());
    widths_.clear();
    advancesKnown_ = false;
}

void TListBox::SetHorizontalExtent(int width) {
    model_->setRowSize(width, model_->rowHeight());
    view_->doItemsLayout();
}

void TListBox::ItemNoteChanged(int index) {
    if (index < 0 || index >= Items->Count()) return;
    const QRect row = view_->visualRect(model_->index(index));
    view_->viewport()->update(QRect(row.left(), row.top(), view_->viewport()->width(), row.height()));
}

// Called by SetHint once the widget has its tooltip; the model gets the hint too, because Qt asks
// a view's model for a row's tooltip.
void TListBox::HintChanged() { model_->setToolTip(AnsiToQString(Hint())); }

int TListBox::HorizontalExtent() const { return model_->rowWidth(); }

// Rows between the two places shift by one. With row 3 selected, moving row 1 to 5 makes it 2, and
// moving row 5 to 1 makes it 4.
void TListBox::ItemMoved(int from, int to) {
    if (selected_ == from) {
        selected_ = to;
    } else if (from < selected_ && selected_ <= to) {
        --selected_;
    } else if (to <= selected_ && selected_ < from) {
        ++selected_;
    }
    ShowSelection(false);
}

void TListBox::ItemDeleted(int index) {
    if (selected_ == index) {
        // Losing the selected row leaves nothing selected; no neighbour takes over and OnClick
        // does not run.
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
    ShowSelection(false);
}

void TListBox::ItemsCleared() {
    selected_ = -1;
    widths_.clear();  // the next document's captions are measured afresh
    ShowSelection(false);
}

void TListBox::ShowSelection(bool scrollIntoView) {
    QItemSelectionModel* selection = view_->selectionModel();
    if (selected_ < 0) {
        // Clears Qt's current row along with the selection.
        selection->clear();
        return;
    }
    const QModelIndex row = model_->index(selected_);
    selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    if (scrollIntoView) view_->scrollTo(row);
}

void TListBox::UserSelects(int index) {
    selected_ = index;
    ShowSelection(true);
    // The new row is stored and shown before OnClick runs; picking the same row again runs it too.
    Dispatch([this] {
        if (OnClick) OnClick(this);
    });
}

void TListBox::UserPresses(const QPoint& position) {
    view_->setFocus(Qt::MouseFocusReason);
    const QModelIndex row = view_->indexAt(position);
    if (row.isValid()) UserSelects(row.row());
}

bool TListBox::UserTypesKey(int key) {
    const int count = Items->Count();
    const int last = count - 1;
    // Paging with no selection counts from row 0. The arrows use selected_ itself, so Down from -1
    // lands on row 0.
    const int current = std::max(selected_, 0);
    int target;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            target = std::max(selected_ - 1, 0);
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            target = std::min(selected_ + 1, last);
            break;
        case Qt::Key_PageUp:
            // Moves one row less than fits, so one row stays in sight: with 12 rows to a page,
            // Page Down goes from row 0 to 11.
            target = std::max(current - (RowsPerPage() - 1), 0);
            break;
        case Qt::Key_PageDown:
            target = std::min(current + (RowsPerPage() - 1), last);
            break;
        case Qt::Key_Home:
        case Qt::Key_Backspace:
            target = 0;
            break;
        case Qt::Key_End:
            target = last;
            break;
        default:
            return false;
    }
    // On an empty list target can be -1, so these keys are taken without effect, except Backspace,
    // which runs OnClick with no row selected.
    if (count > 0) {
        UserSelects(target);
    } else if (key == Qt::Key_Backspace) {
        UserSelects(-1);
    }
    return true;
}

bool TListBox::UserTypesText(const QString& text) {
    // Control characters and spaces are left unused and never join the prefix.
    if (text.isEmpty() || !text[0].isPrint() || text[0].isSpace()) return false;
    const bool continuing =
        sinceLastTyped_.isValid() && sinceLastTyped_.elapsed() < TypeAheadMilliseconds;
    // "a" then "b" in quick succession looks for "ab"; after a pause, "b" stands alone. The timer
    // restarts with each character, so the limit applies between keys, not to the whole prefix.
    typedPrefix_ = continuing ? typedPrefix_ + text : text;
    sinceLastTyped_.start();
    const int found = FirstStartingWith(typedPrefix_);
    if (found >= 0) UserSelects(found);
    // Taken even when no caption matches; the selection then stays.
    return true;
}

int TListBox::FirstStartingWith(const QString& prefix) const {
    const std::vector<std::string>& captions = model_->captions();
    const std::size_t length = static_cast<std::size_t>(prefix.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Converts only as many bytes as the prefix has characters, so long captions cost no more
        // than short ones.
        if (AnsiToQString(captions[i].substr(0, length)).startsWith(prefix, Qt::CaseInsensitive)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TListBox::RowsPerPage() const {
    // The inner limit prevents a division by zero, the outer one keeps a page at one row or more:
    // a height of 200 with rows of 16 gives 12.
    return std::max(1, view_->viewport()->height() / std::max(1, model_->rowHeight()));
}

void TListBox::UserAsksForMenu(const QPoint& globalPosition) {
    // Without a menu the request ends here; in neither case does it change the selection.
    if (popupMenu_ == nullptr) return;
    Dispatch([this, globalPosition] { popupMenu_->Popup(globalPosition); });
}

}  // namespace Quillmere
