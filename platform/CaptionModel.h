// The list box's items as a Qt model: one row per caption, all rows of one size.
#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace Quillmere {

class CaptionModel : public QAbstractListModel {
  public:
    explicit CaptionModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<std::string>& captions() const { return captions_; }
    void append(std::vector<std::string>&& captions);
    void move(int from, int to);
    void remove(int index);
    void clear();

    // Every row is `width` wide and `height` high; the width is the list's horizontal extent.
    void setRowSize(int width, int height);
    int rowWidth() const { return rowWidth_; }
    int rowHeight() const { return rowHeight_; }
    void setToolTip(const QString& toolTip) { toolTip_ = toolTip; }

    // A caption shows at most this many characters, each at least a pixel wide: more than the
    // widest row holds.
    static constexpr std::size_t ShownCharacters = 32767;

  private:
    std::vector<std::string> captions_;
    int rowWidth_ = 0;
    int rowHeight_ = 13;
    QString toolTip_;
};

}  // namespace Quillmere
