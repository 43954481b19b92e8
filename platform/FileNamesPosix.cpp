#include <QFile>

#include "platform/FileNames.h"

namespace Quillmere {

QString FileNameToQt(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string FileNameFromQt(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace Quillmere
