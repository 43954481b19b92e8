/*
 * Keeps its rows in the Qt box alone, converting text at each call and checking row numbers before
 * Qt sees them; sorting acts only while a row is added, so earlier rows stay put.
 */
#include "platform/TComboBox.h"

#include "platform/AnsiText.h"
#include "rtl/Errors.h"

namespace Quillmere {

TComboBox::TComboBox(TControl* parent) : TControl(parent, new QComboBox()) {
    box_ = static_cast<QComboBox*>(Widget());
    box_->setEditable(false);
}

int TComboBox::Count() const { return box_->count(); }

std::string TComboBox::Get(int index) const {
    if (index < 0 || index >= Count()) throw ListIndexError(index);
    return QStringToAnsi(box_->itemText(index));
}

void TComboBox::Add(const std::string& item) {
    const QString text = AnsiToQString(item);
    int row = Count();
    if (sorted_) {
        // Stops at the first row that sorts after the text, so equals keep their order of adding:
        // "b" goes to row 2 of "A", "B", "c".
        row = 0;
        while (row < Count() && box_->itemText(row).compare(text, Qt::CaseInsensitive) <= 0) ++row;
    }
    box_->insertItem(row, text);
}

void TComboBox::Clear() { box_->clear(); }

int TComboBox::ItemIndex() const { return box_->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
    if (index < -1 || index >= Count()) throw ListIndexError(index);
    box_->setCurrentIndex(index);
}

std::string TComboBox::Text() const { return QStringToAnsi(box_->currentText()); }

}  // namespace Quillmere
