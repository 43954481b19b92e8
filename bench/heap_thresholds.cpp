// heap_thresholds: what one copy of a 20 MB string costs with glibc's thresholds as they start,
// after the pad the early read sets (which stops glibc from raising them itself), and after the
// thresholds are then set where glibc's raising would take them. Built and run on the spot:
//   c++ -O2 -o /tmp/heap_thresholds bench/heap_thresholds.cpp && for m in 0 1 2; do
//   /tmp/heap_thresholds $m; done
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int mode = argc > 1 ? std::atoi(argv[1]) : 0;
    if (mode >= 1) {
        mallopt(M_TOP_PAD, 64 << 20);
        mallopt(M_TOP_PAD, 128 << 10);
    }
    if (mode >= 2) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    }
    const std::string entry(20 << 20, 'a');
    double total = 0;
    constexpr int Rounds = 40;
    for (int i = 0; i < Rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string copy = entry;  // as a click copies a large entry
        copy[5] = 'b';
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    const char* names[] = {"as glibc starts", "after the pad", "thresholds set after the pad"};
    std::printf("%s: %.2f ms per 20 MB copy\n", names[mode < 0 || mode > 2 ? 0 : mode],
                total / Rounds);
}
