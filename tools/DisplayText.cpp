#include "tools/DisplayText.h"

#include <cstdint>
#include <cstring>

#include "rtl/Windows1252.h"

namespace Quillmere {

namespace {

// Covers code points up to 0xFFFF, with no four-byte form, which is enough for what codePointOf
// returns. For example 0x20AC takes the last branch and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::uint32_t codePointOf(unsigned char byte) {
    if (byte < 0x20) return 0x2400 + byte;  // the Control Pictures block
    if (byte == 0x7F) return 0x2421;
    if (byte >= 0x80 && byte < 0xA0)
        return Undefined1252(byte) ? 0xFFFD : Windows1252High[byte - 0x80];
    return byte;
}

}  // namespace

void AppendDisplayText(std::string& out, std::string_view windows1252) {
    // Printable ASCII, most of any text, is copied in runs, found eight bytes at a time.
    const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
    // Multiplying Ones by a byte value repeats that value in all eight bytes of a word; Highs
    // picks out the top bit of each.
    constexpr std::uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
    std::size_t i = 0;
    while (i < windows1252.size()) {
        std::size_t run = i;
        for (std::uint64_t word; run + 8 <= windows1252.size(); run += 8) {
            // A break here means that a special byte lies somewhere in these eight. The byte loop
            // below then finds exactly where, so this test need not tell the position. It also
            // handles a tail shorter than eight bytes.
            std::memcpy(&word, windows1252.data() + run, 8);
            // A high bit where a byte is below 0x20, is 0x7F or has its own high bit set.
            if ((((word - 0x20 * Ones) & ~word) | (word + Ones) | word) & Highs) break;
        }
        while (run < windows1252.size() && plain(windows1252[run])) ++run;
        out.append(windows1252.substr(i, run - i));
        if (run == windows1252.size()) break;
        // The run stopped at a byte that is not plain, so it is converted alone and the next run
        // starts after it.
        appendUtf8(out, codePointOf(static_cast<unsigned char>(windows1252[run])));
        i = run + 1;
    }
}

std::string DisplayText(std::string_view windows1252) {
    std::string out;
    out.reserve(windows1252.size());
    AppendDisplayText(out, windows1252);
    return out;
}

std::string DisplayArgument(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character first = FirstUtf8Character(text.substr(i));
        const std::size_t length = first.length;
        if (length == 0 || (first.character >= 0x80 && first.character < 0xA0))
            return DisplayText(text);
        if (length == 1) {
            appendUtf8(out, codePointOf(static_cast<unsigned char>(text[i])));
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string XmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Working bytewise is sound for UTF-8, whose multibyte sequences contain no ASCII bytes.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace Quillmere
