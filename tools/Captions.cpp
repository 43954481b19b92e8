// `tngtool captions IN`: the caption of every entry of IN, one a line.
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

int RunCaptions(const Call& call) {
    static VectorCaptionList* captions = new VectorCaptionList;  // kept to the end, as documents
    if (!LoadCaptions(call.operands[0], *captions)) return Failed;
    for (const std::string& caption : captions->items()) {
        if (!WriteLine(caption)) return Failed;
    }
    return Succeeded;
}

}  // namespace Quillmere
