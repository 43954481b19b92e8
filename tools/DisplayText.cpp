/*
 * Turns bytes of uncertain encoding into text a terminal or an XML document can show. File
 * contents go byte by byte through a Windows-1252 table, with printable ASCII copied in runs.
 * Arguments and names are first tested as UTF-8 by a shared validator, and part ways on failure:
 * an argument is reread whole as Windows-1252, while a name has just the offending bytes escaped.
 * The functions keep no state between calls.
 */
#include "tools/DisplayText.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Quillmere {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr std::array<std::uint16_t, 32> HighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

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

// A newline, 0x0A, gives 0x240A. Bytes from 0xA0 up are returned unchanged, since Latin-1 bytes
// equal their code points.
std::uint32_t codePointOf(unsigned char byte) {
    if (byte < 0x20) return 0x2400 + byte;  // the Control Pictures block
    if (byte == 0x7F) return 0x2421;
    if (byte >= 0x80 && byte < 0xA0) return HighControls[byte - 0x80];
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

namespace {

// The length of the UTF-8 sequence at `text`, 0 when it is not a valid one.
std::size_t utf8SequenceLength(std::string_view text) {
    // Needs a non-empty `text`; the callers stop at the end of theirs first.
    const auto lead = static_cast<unsigned char>(text[0]);
    // The leads 0xC0 and 0xC1 could begin just overlong forms, and those from 0xF5 up would pass
    // 0x10FFFF, so both count as invalid.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || length > text.size()) return 0;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Two-byte forms need no test here, as a lead of at least 0xC2 already gives 0x80 or more.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool invalid = (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF || code == 0xFFFE ||
                         code == 0xFFFF || (code >= 0x80 && code < 0xA0);
    return overlong || invalid ? 0 : length;
}

}  // namespace

std::string DisplayArgument(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8SequenceLength(text.substr(i));
        // One invalid sequence discards what was built so far: the whole text is then taken as
        // Windows-1252, never a mix of both encodings.
        if (length == 0) return DisplayText(text);
        if (length == 1) {
            appendUtf8(out, codePointOf(static_cast<unsigned char>(text[i])));
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

namespace {

// The length of the character at `name` that a name shows as it is; 0 for a byte to escape.
std::size_t keptLength(std::string_view name) {
    const auto lead = static_cast<unsigned char>(name[0]);
    if (lead < 0x20 || lead == 0x7F) return 0;
    const std::size_t length = utf8SequenceLength(name);  // 0 for C1 controls too
    // These three bytes encode U+2028 and U+2029, which would break a message's single line
    // although they are valid UTF-8.
    const bool separator =
        length == 3 && name.substr(0, 2) == "\xE2\x80" && (name[2] == '\xA8' || name[2] == '\xA9');
    return separator ? 0 : length;
}

void appendEscape(std::string& out, unsigned char byte) {
    static constexpr std::string_view Letters = "abtnvfr";  // for the bytes 7 to 13
    static constexpr std::string_view Digits = "0123456789abcdef";
    out.push_back('\\');
    if (byte >= 7 && byte <= 13) {
        // Byte 10 picks index 3, the letter n; a byte such as 0xE9 takes the other branch and
        // gives \xe9.
        out.push_back(Letters[byte - 7]);
    } else {
        out.push_back('x');
        out.push_back(Digits[byte >> 4]);
        out.push_back(Digits[byte & 0xF]);
    }
}

}  // namespace

std::string ShownName(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size()) {
        const std::size_t length = keptLength(name.substr(i));
        if (length == 0) break;
        i += length;
    }
    // Backslashes are doubled only past this point, so a\b stays as it is, but followed by a
    // newline it becomes a\\b\n.
    if (i == name.size()) return std::string(name);
    std::string out;
    for (i = 0; i < name.size();) {
        const std::size_t length = keptLength(name.substr(i));
        if (length == 0) {
            // Advances by one byte even inside a broken sequence, so that the bytes after it are
            // judged afresh.
            appendEscape(out, static_cast<unsigned char>(name[i++]));
        } else if (name[i] == '\\') {
            out += "\\\\";
            ++i;
        } else {
            out.append(name.substr(i, length));
            i += length;
        }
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
