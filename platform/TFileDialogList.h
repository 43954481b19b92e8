// The folder list of the open and save dialogs as the platform shows it: in French whatever the
// user's locale. Qt formats the list's sizes and dates in the system locale rather than the
// program's, and Debian's French Qt texts lack the folder's type.
#pragma once

#include <QIdentityProxyModel>

namespace Quillmere {

class FileDialogList : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace Quillmere
