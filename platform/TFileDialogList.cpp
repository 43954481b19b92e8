/*
 * Stands between Qt's file system model and a view, supplying its own display text for sizes,
 * dates and folder types and passing other requests through.
 */
#include "platform/TFileDialogList.h"

#include <QFileSystemModel>
#include <QLocale>

#include "platform/AnsiText.h"
#include "rtl/PlatformTexts.h"

namespace Quillmere {

namespace {

// The columns of Qt's file system model.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

}  // namespace

QVariant FileDialogList::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // The cast gives null for any other kind of source model, whose text then goes through
    // unchanged.
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    // The file system model understands only its own indexes, so the proxy's index is mapped
    // before isDir, size or lastModified.
    const QModelIndex file = mapToSource(index);
    // QLocale() is the program's locale, which the application makes French.
    switch (index.column()) {
        case SizeColumn:
            return files->isDir(file) ? QString() : QLocale().formattedDataSize(files->size(file));
        case TypeColumn:
            if (files->isDir(file)) return AnsiToQString(PlatformText::FolderType);
            break;
        case DateColumn:
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        default:
            break;
    }
    return QIdentityProxyModel::data(index, role);
}

}  // namespace Quillmere
