// Reads arbitrary bytes as a thing file and checks what must hold for every input: captions and
// entries stay parallel, and a saved file reads back into exactly the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ThingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EntryList entries;
    VectorCaptionList captions;
    ReadThingBytes(std::string_view(reinterpret_cast<const char*>(data), size), entries, captions);
    if (static_cast<std::size_t>(captions.count()) != entries.size()) std::abort();

    std::string saved = ThingFileBytes(entries, captions);
    EntryList reread;
    VectorCaptionList rereadCaptions;
    ReadThingBytes(saved, reread, rereadCaptions);
    if (reread != entries || rereadCaptions.items() != captions.items()) std::abort();
    if (ThingFileBytes(reread, rereadCaptions) != saved) std::abort();
    return 0;
}
