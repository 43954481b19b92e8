// generate_tng SIZE_MB OUT: writes a realistic thing file of about SIZE_MB megabytes (MiB) to OUT.
// The output depends only on SIZE_MB.
// generate_tng --adversarial NAME OUT: writes one of the files made to find a reader's worst cases.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "bench/AdversarialFiles.h"
#include "bench/ThingFileGenerator.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: generate_tng SIZE_MB OUT\n       generate_tng --adversarial NAME OUT\n");
    for (const AdversarialFile& file : AdversarialFiles) {
        std::fprintf(stderr, "  NAME %-15s %s\n", std::string(file.name).c_str(),
                     std::string(file.what).c_str());
    }
    return 2;
}

int writeAdversarial(std::string_view name, const char* out) {
    for (const AdversarialFile& file : AdversarialFiles) {
        if (file.name == name) {
            WriteAdversarialFileAt(out, file.kind);
            return 0;
        }
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--adversarial") {
        try {
            return writeAdversarial(argv[2], argv[3]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "generate_tng: %s\n", error.what());
            return 1;
        }
    }
    if (argc != 3) return usage();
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
