// Piece sizes for feeding the same bytes in random pieces: from one byte to several of the
// 64 KiB chunks a file is read in, each draw depending only on the seed.
#pragma once

#include <cstddef>
#include <cstdint>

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
