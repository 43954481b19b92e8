// generate_tng SIZE_MB OUT: writes a realistic thing file of about SIZE_MB megabytes (MiB) to OUT.
// The output depends only on SIZE_MB.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/ThingFileGenerator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate_tng SIZE_MB OUT\n");
        return 2;
    }
    char* end = nullptr;
    const double megabytes = std::strtod(argv[1], &end);
    if (end == argv[1] || *end != '\0' || !(megabytes > 0.0) || megabytes > 65536.0) {
        std::fprintf(stderr, "generate_tng: SIZE_MB must be a positive number, not \"%s\"\n",
                     argv[1]);
        return 2;
    }
    try {
        WriteThingFileAt(argv[2], static_cast<std::size_t>(megabytes * 1024.0 * 1024.0));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_tng: %s\n", error.what());
        return 1;
    }
    return 0;
}
