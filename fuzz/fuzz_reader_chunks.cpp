// Feeds the reader the same bytes split into pieces of random sizes, from one byte to several of
// the 64 KiB chunks a file is read in, and demands exactly what reading them in one piece gives,
// with and without gathering the entry texts.
//
// The input is read as PiecedInputOf (Pieces.h) tells.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/ThingReader.h"
#include "fuzz/EntryTexts.h"
#include "fuzz/Pieces.h"

using namespace Quillmere;

namespace {

struct Reading {
    std::vector<std::string> entries;
    std::vector<std::string> captions;
    bool operator==(const Reading&) const = default;
};

Reading readInPieces(std::string_view bytes, std::uint64_t seed, bool gatherTexts) {
    ThingReader reader(gatherTexts);
    if (seed & 2) reader.expectBytes(bytes.size());  // room made for the lists changes nothing
    FeedInPieces(bytes, seed, [&](std::string_view piece) { return reader.feed(piece); });
    reader.finish();
    return {EntryTextsOf(reader.entries), std::move(reader.captions)};
}

Reading readWhole(std::string_view bytes, bool gatherTexts) {
    ThingReader reader(gatherTexts);
    reader.feed(bytes);
    reader.finish();
    return {EntryTextsOf(reader.entries), std::move(reader.captions)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<PiecedInput> input = PiecedInputOf(data, size);
    if (!input) return 0;
    const std::string& bytes = input->bytes;
    const std::uint64_t seed = input->seed;

    const Reading whole = readWhole(bytes, true);
    if (whole.entries.size() != whole.captions.size()) std::abort();
    if (readInPieces(bytes, seed, true) != whole) std::abort();
    if (readInPieces(bytes, seed ^ 1, false).captions != whole.captions) std::abort();
    return 0;
}
