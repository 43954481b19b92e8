// `tngtool normalize IN OUT`: reads IN as the editor's Open does and writes OUT as its Save does.
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

int RunNormalize(const Call& call) {
    const Document* document = LoadDocument(call.operands[0]);
    return document != nullptr && SaveDocument(call.operands[1], *document) ? Succeeded : Failed;
}

}  // namespace Quillmere
