// Windows only: the program's UTF-8 names in the system's wide form and back.
#pragma once

#include <string>

namespace Quillmere {

// Throws InOutError ("Nom de fichier incorrect") for bytes that are not UTF-8.
std::wstring WideOf(const std::string& utf8);
std::string Utf8Of(const std::wstring& wide);

}  // namespace Quillmere
