// File names between Qt and the program: the program's own form (the bytes Linux names files by;
// UTF-8 with the system's separators on Windows) and Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace Quillmere {

QString FileNameToQt(const std::string& name);
std::string FileNameFromQt(const QString& name);

}  // namespace Quillmere
