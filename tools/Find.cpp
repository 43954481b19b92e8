// `tngtool find IN TEXT`: the index, a tab and the caption of every entry of IN that holds TEXT.
#include "document/FindNext.h"
#include "document/ThingReader.h"
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

// Entry by entry as the reader completes them: memory stays that of one entry.
int RunFind(const Call& call) {
    TextMatcher matcher(call.operands[1]);
    std::size_t index = 0;
    bool written = true;
    ThingReader reader([&](std::string_view entry, const std::string& caption) {
        if (written && matcher.matches(entry))
            written = WriteLine(std::to_string(index) + "\t" + caption);
        ++index;
    });
    if (!ReadInputInChunks(call.operands[0],
                           [&](std::string_view chunk) { return reader.feed(chunk) && written; }))
        return Failed;
    if (written) reader.finish();
    return written ? Succeeded : Failed;
}

}  // namespace Quillmere
