// Thing files made to find a reader's worst cases: one endless line of CRs, of text or of NULs,
// a million marker lines, and one thing of 80,000 groups opened and then closed in the reverse
// order (nested) or in the same order (crossed, every End crossing the next open group). Each
// is a fixed set of bytes, the same on every run.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

enum class AdversarialKind {
    CarriageReturns,
    OneThingLine,
    Nuls,
    SectionStarts,
    NestedGroups,
    CrossedGroups
};

struct AdversarialFile {
    AdversarialKind kind;
    std::string_view name;  // as generate_tng --adversarial and the benchmarks call it
    std::string_view what;
};

inline constexpr std::array<AdversarialFile, 6> AdversarialFiles = {{
    {AdversarialKind::CarriageReturns, "crs", "50 MiB of CR bytes"},
    {AdversarialKind::OneThingLine, "thing-line", "one NewThing line of 50 MiB"},
    {AdversarialKind::Nuls, "nuls", "50 MiB of NUL bytes"},
    {AdversarialKind::SectionStarts, "section-starts", "a million XXXSectionStart lines"},
    {AdversarialKind::NestedGroups, "nested-groups", "80,000 StartG<n>; then their End in reverse"},
    {AdversarialKind::CrossedGroups, "crossed-groups", "80,000 StartG<n>; then their End in order"},
}};

// The file's bytes.
std::string AdversarialBytes(AdversarialKind kind);

// Writes the file to `path` through a temporary file renamed into place. Throws
// std::runtime_error when writing fails.
void WriteAdversarialFileAt(const std::string& path, AdversarialKind kind);
