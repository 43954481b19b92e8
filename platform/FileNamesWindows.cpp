#include <QDir>

#include "platform/FileNames.h"

namespace Quillmere {

// QFile's encoding on Windows is the ANSI code page, which cannot hold every name.
QString FileNameToQt(const std::string& name) {
    return QDir::fromNativeSeparators(QString::fromStdString(name));
}

std::string FileNameFromQt(const QString& name) {
    return QDir::toNativeSeparators(name).toStdString();
}

}  // namespace Quillmere
