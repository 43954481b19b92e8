// For targets that feed the same bytes in one piece and in pieces of random sizes: from one byte
// to several of the 64 KiB chunks a file is read in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// Inputs up to several chunks, small enough to fuzz quickly.
constexpr std::size_t MaxPiecedBytes = 5 * 65536;

struct PiecedInput {
    std::string bytes;
    std::uint64_t seed;  // of the piece sizes
};

// The input's first byte says how often the rest is repeated (so that a short input can make a
// file of several chunks, such as a long run of CRs), the next eight seed the piece sizes.
inline std::optional<PiecedInput> PiecedInputOf(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return std::nullopt;
    const std::size_t repeats = 1 + (data[0] < 192 ? 0 : (data[0] - 191) * 256);
    PiecedInput input;
    std::memcpy(&input.seed, data + 1, 8);
    const std::string_view body(reinterpret_cast<const char*>(data) + 9, size - 9);
    for (std::size_t i = 0; i < repeats && input.bytes.size() + body.size() <= MaxPiecedBytes; ++i)
        input.bytes += body;
    return input;
}

// splitmix64: a small generator whose draws depend only on the seed.
class PieceSizes {
  public:
    explicit PieceSizes(std::uint64_t seed) : state_(seed) {}
    std::size_t next() {
        std::uint64_t draw = nextDraw();
        static constexpr std::size_t Limits[] = {8, 512, 65536 + 8, 4 * 65536};
        return 1 + static_cast<std::size_t>((draw >> 8) % Limits[draw & 3]);
    }

  private:
    std::uint64_t nextDraw() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// Hands `bytes` to `feed` in pieces whose sizes `seed` draws, each in a string of its own so that
// a reader that keeps a view of an old piece is caught; until `feed` returns false.
template <class Feed>
void FeedInPieces(std::string_view bytes, std::uint64_t seed, Feed feed) {
    PieceSizes sizes(seed);
    while (!bytes.empty()) {
        const std::size_t size = std::min(sizes.next(), bytes.size());
        const std::string piece(bytes.substr(0, size));
        bytes.remove_prefix(size);
        if (!feed(std::string_view(piece))) break;
    }
}
