// `tngtool normalize IN OUT`: reads IN as the editor's Open does and writes OUT as its Save does.
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

int RunNormalize(const Arguments& arguments) {
    if (arguments.size() != 2) return WrongCall;
    const Document* document = LoadDocument(arguments[0]);
    return document != nullptr && SaveDocument(arguments[1], *document) ? Succeeded : Failed;
}

}  // namespace Quillmere
