// Feeds the reader the same bytes split into pieces of random sizes, from one byte to several of
// the 64 KiB chunks a file is read in, and demands exactly what reading them in one piece gives,
// with and without gathering the entry texts.
//
// The input's first byte says how often the rest is repeated (so that a short input can make a
// file of several chunks, such as a long run of CRs), the next eight seed the piece sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/ThingReader.h"
#include "fuzz/PieceSizes.h"

namespace {

constexpr std::size_t MaxBytes = 5 * 65536;  // several chunks, small enough to fuzz quickly

struct Reading {
    std::vector<std::string> entries;
    std::vector<std::string> captions;
    bool operator==(const Reading&) const = default;
};

Reading readInPieces(std::string_view bytes, std::uint64_t seed, bool gatherTexts) {
    ThingReader reader(gatherTexts);
    if (seed & 2) reader.expectBytes(bytes.size());  // room made for the lists changes nothing
    PieceSizes sizes(seed);
    while (!bytes.empty()) {
        std::size_t size = std::min(sizes.next(), bytes.size());
        std::string piece(bytes.substr(0, size));  // the reader may not keep views of old pieces
        bytes.remove_prefix(size);
        if (!reader.feed(piece)) break;
    }
    reader.finish();
    return {std::move(reader.entries), std::move(reader.captions)};
}

Reading readWhole(std::string_view bytes, bool gatherTexts) {
    ThingReader reader(gatherTexts);
    reader.feed(bytes);
    reader.finish();
    return {std::move(reader.entries), std::move(reader.captions)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    const std::size_t repeats = 1 + (data[0] < 192 ? 0 : (data[0] - 191) * 256);
    std::uint64_t seed;
    std::memcpy(&seed, data + 1, 8);
    const std::string_view body(reinterpret_cast<const char*>(data) + 9, size - 9);
    std::string bytes;
    for (std::size_t i = 0; i < repeats && bytes.size() + body.size() <= MaxBytes; ++i)
        bytes += body;

    const Reading whole = readWhole(bytes, true);
    if (whole.entries.size() != whole.captions.size()) std::abort();
    if (readInPieces(bytes, seed, true) != whole) std::abort();
    if (readInPieces(bytes, seed ^ 1, false).captions != whole.captions) std::abort();
    return 0;
}
