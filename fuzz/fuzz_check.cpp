// Checks the same bytes twice, as two files of one check (so that UIDs meet across files), once
// in one piece and once in pieces of random sizes, and demands the same findings, each at a line
// of the file.
//
// The input is read as PiecedInputOf (Pieces.h) tells.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "fuzz/Pieces.h"
#include "tools/Check.h"

using namespace Quillmere;

namespace {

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
    for (int file = 0; file < 2; ++file) {
        ThingChecker checker(file, names, uids, sink);
        auto feed = [&](std::string_view piece) { return checker.feed(piece); };
        if (seed == 0) {
            feed(bytes);
        } else {
            FeedInPieces(bytes, seed, feed);
        }
        checker.finish();
    }
    return std::move(sink.findings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<PiecedInput> input = PiecedInputOf(data, size);
    if (!input) return 0;
    const std::string& bytes = input->bytes;
    const std::vector<Finding> whole = checkTwice(bytes, 0);
    if (!same(checkTwice(bytes, input->seed | 1), whole)) std::abort();
    // LINE counts the file's line feeds from 1; a file without any has line 1.
    const std::uint64_t lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
    for (const Finding& finding : whole) {
        if (finding.line < 1 || finding.line > lines) std::abort();
    }
    return 0;
}
