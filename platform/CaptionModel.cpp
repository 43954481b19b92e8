/*
 * Keeps the captions as bytes and decodes one to a QString when a view asks for its row's text.
 * Changes to the list run between Qt's begin and end calls, so that attached views follow the
 * rows. The indexes given to move and remove go straight to the vector, so they must name existing
 * rows.
 */
#include "platform/CaptionModel.h"

#include <QSize>
#include <iterator>

#include "platform/AnsiText.h"

namespace Quillmere {

int CaptionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant CaptionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole: {
            // Nothing past the widest row the list can have is ever seen.
            const std::string& caption = captions_[static_cast<std::size_t>(index.row())];
            return AnsiToQString(caption.substr(0, ShownCharacters));
        }
        case Qt::SizeHintRole:
            return QSize(rowWidth_, rowHeight_);
        case Qt::ToolTipRole:
            return toolTip_.isEmpty() ? QVariant() : QVariant(toolTip_);
        default:
            return {};
    }
}

void CaptionModel::append(std::vector<std::string>&& captions) {
    // Qt's last row is inclusive: 2 captions added to 3 are announced as rows 3 to 4, and an empty
    // batch would end before it starts.
    if (captions.empty()) return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(captions.size()) - 1);
    if (captions_.empty()) {
        captions_ = std::move(captions);
    } else {
        captions_.insert(captions_.end(), std::make_move_iterator(captions.begin()),
                         std::make_move_iterator(captions.end()));
    }
    endInsertRows();
    captions.clear();
}

void CaptionModel::move(int from, int to) {
    // Qt refuses a move onto the same row, and endMoveRows must not follow a refused begin.
    if (from == to) return;
    // Qt names the row before which the moved row lands, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    std::string caption = std::move(captions_[static_cast<std::size_t>(from)]);
    // For a move from 1 to 3 Qt is told 4, but the insert uses 3, as the erase has shifted the
    // later rows.
    captions_.erase(captions_.begin() + from);
    captions_.insert(captions_.begin() + to, std::move(caption));
    endMoveRows();
}

void CaptionModel::remove(int index) {
    beginRemoveRows(QModelIndex(), index, index);
    captions_.erase(captions_.begin() + index);
    endRemoveRows();
}

void CaptionModel::clear() {
    beginResetModel();
    captions_.clear();
    endResetModel();
}

void CaptionModel::setRowSize(int width, int height) {
    rowWidth_ = width;
    rowHeight_ = height;
}

}  // namespace Quillmere
