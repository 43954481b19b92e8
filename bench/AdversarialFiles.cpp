/*
 * Builds a worst-case thing file in memory as one string, chosen by kind, and can put that string
 * on disk. The bytes come from constants alone. Writing builds the whole string first, then fills
 * a temporary file beside the target and renames it, so a failed write leaves the target path as
 * it was.
 */
#include "bench/AdversarialFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

constexpr std::size_t LongLineBytes = std::size_t{50} << 20;
constexpr int SectionStartLines = 1000000;
constexpr int GroupCount = 80000;

// A thing marker line that never ends: block text with its line breaks turned into blanks.
std::string oneThingLine() {
    constexpr std::string_view Head = "NewThing Object; ";
    constexpr std::string_view Filler =
        "Player 4; UID 18446741874686296064; DefinitionType \"OBJECT_TREE_OAK_01\"; "
        "ScriptName NULL; ScriptData \"\"; ThingGamePersistent FALSE; "
        "StartCTCPhysicsStandard; PositionX 1043.812500; PositionY 588.250000; "
        "PositionZ 12.031250; EndCTCPhysicsStandard; ";
    std::string bytes(Head);
    bytes.reserve(LongLineBytes);
    while (bytes.size() + Filler.size() + 2 <= LongLineBytes) bytes += Filler;
    // The loop keeps two bytes free for CR LF, so this count cannot drop below zero; the blanks
    // make the line exactly 50 MiB with its break.
    bytes.append(LongLineBytes - 2 - bytes.size(), ' ');
    bytes += "\r\n";
    return bytes;
}

// Section start lines as a level names them, each opening an entry of its own.
std::string sectionStarts() {
    std::string bytes;
    // Each line is 32 bytes with its CR LF, because 0 to 999999 all fit in six digits, so one
    // reservation holds the whole file.
    bytes.reserve(std::size_t{32} * SectionStartLines);
    char line[64];
    for (int i = 0; i < SectionStartLines; ++i) {
        int length = std::snprintf(line, sizeof line, "XXXSectionStart Region_%06d;\r\n", i);
        bytes.append(line, static_cast<std::size_t>(length));
    }
    return bytes;
}

// One thing in one section whose groups are all opened before any is closed.
std::string groups(bool crossed) {
    std::string bytes = "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing Object;\r\n";
    for (int i = 0; i < GroupCount; ++i) bytes += "StartG" + std::to_string(i) + ";\r\n";
    // Nested closes 79999 first and 0 last; crossed closes 0 first, while 1 to 79999 are still
    // open.
    for (int k = 0; k < GroupCount; ++k)
        bytes += "EndG" + std::to_string(crossed ? k : GroupCount - 1 - k) + ";\r\n";
    return bytes + "EndThing;\r\n\r\nXXXSectionEnd;\r\n\r\n";
}

}  // namespace

std::string AdversarialBytes(AdversarialKind kind) {
    switch (kind) {
        case AdversarialKind::CarriageReturns:
            return std::string(LongLineBytes, '\r');
        case AdversarialKind::OneThingLine:
            return oneThingLine();
        case AdversarialKind::Nuls:
            return std::string(LongLineBytes, '\0');
        case AdversarialKind::SectionStarts:
            return sectionStarts();
        case AdversarialKind::NestedGroups:
            return groups(false);
        case AdversarialKind::CrossedGroups:
            return groups(true);
    }
    throw std::logic_error("unknown adversarial file");
}

void WriteAdversarialFileAt(const std::string& path, AdversarialKind kind) {
    namespace fs = std::filesystem;
    const std::string bytes = AdversarialBytes(kind);
    // The random suffix keeps two processes making the same file from sharing a temporary.
    const fs::path temporary = path + ".part" + std::to_string(std::random_device{}());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("cannot create " + temporary.string() + ": " +
                                 std::strerror(errno));
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first in the test so that the file is closed after a short write too; it also
    // reports a failure to write out what stdio still buffered.
    if (std::fclose(out) != 0 || !written) {
        fs::remove(temporary);
        throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}
