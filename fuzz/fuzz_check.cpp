// Checks the same bytes twice, as two files of one check (so that UIDs meet across files), once
// in one piece and once in pieces of random sizes, and demands the same findings, each at a line
// of the file.
//
// The input's first byte says how often the rest is repeated (so that a short input can make a
// file of several chunks), the next eight seed the piece sizes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz/PieceSizes.h"
#include "tools/Check.h"

namespace {

constexpr std::size_t MaxBytes = 5 * 65536;

class CollectingSink : public FindingSink {
  public:
    void report(const Finding& finding) override { findings.push_back(finding); }
    std::vector<Finding> findings;
};

bool same(const std::vector<Finding>& a, const std::vector<Finding>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const Finding& x, const Finding& y) {
            return std::tie(x.line, x.error, x.text) == std::tie(y.line, y.error, y.text);
        });
}

// Findings of the two files; a seed of 0 feeds each in one piece.
std::vector<Finding> checkTwice(std::string_view bytes, std::uint64_t seed) {
    static const std::vector<std::string> names = {"first", "second"};
    UidRegistry uids;
    CollectingSink sink;
    PieceSizes sizes(seed);
    for (int file = 0; file < 2; ++file) {
        ThingChecker checker(file, names, uids, sink);
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const std::size_t size = seed == 0 ? rest.size() : std::min(sizes.next(), rest.size());
            std::string piece(
                rest.substr(0, size));  // the checker may not keep views of old pieces
            rest.remove_prefix(size);
            if (!checker.feed(piece)) break;
        }
        checker.finish();
    }
    return std::move(sink.findings);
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

    const std::vector<Finding> whole = checkTwice(bytes, 0);
    if (!same(checkTwice(bytes, seed | 1), whole)) std::abort();
    // LINE counts the file's line feeds from 1; a file without any has line 1.
    const std::uint64_t lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
    for (const Finding& finding : whole) {
        if (finding.line < 1 || finding.line > lines) std::abort();
    }
    return 0;
}
