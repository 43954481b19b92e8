#include "document/Unit3.h"

namespace Quillmere {

EntryList Entries;

std::string CountText(std::size_t n) { return std::to_string(n) + " elements in the list"; }

}  // namespace Quillmere
