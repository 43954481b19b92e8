#include "rtl/ShownName.h"

#include "rtl/Windows1252.h"

namespace Quillmere {

Utf8Character FirstUtf8Character(std::string_view text) {
    if (text.empty()) return {0, 0};
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || length > text.size()) return {0, 0};
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool invalid =
        (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF;
    return overlong || invalid ? Utf8Character{0, 0} : Utf8Character{length, code};
}

namespace {

// Characters a name never shows as they are: they would break the line or turn the text.
bool escaped(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The length of the character at `name` that is shown as it is; 0 for bytes to escape.
std::size_t keptLength(std::string_view name, bool codePage) {
    const Utf8Character sequence = FirstUtf8Character(name);
    if (sequence.length == 0 || escaped(sequence.character)) return 0;
    if (codePage && Windows1252ByteOf(sequence.character) < 0) return 0;
    return sequence.length;
}

void appendEscape(std::string& out, unsigned char byte) {
    static constexpr std::string_view Letters = "abtnvfr";  // for the bytes 7 to 13
    static constexpr std::string_view Digits = "0123456789abcdef";
    out.push_back('\\');
    if (byte >= 7 && byte <= 13) {
        out.push_back(Letters[byte - 7]);
    } else {
        out.push_back('x');
        out.push_back(Digits[byte >> 4]);
        out.push_back(Digits[byte & 0xF]);
    }
}

void appendKept(std::string& out, std::string_view character, bool codePage) {
    if (character == "\\") {
        out += "\\\\";
    } else if (codePage) {
        out.push_back(
            static_cast<char>(Windows1252ByteOf(FirstUtf8Character(character).character)));
    } else {
        out.append(character);
    }
}

std::string shown(std::string_view name, bool codePage) {
    std::size_t i = 0;
    bool plain = true;  // every character kept, and as its own bytes
    while (i < name.size()) {
        const std::size_t length = keptLength(name.substr(i), codePage);
        if (length == 0) break;
        plain = plain && (!codePage || length == 1);
        i += length;
    }
    if (i == name.size() && plain) return std::string(name);
    const bool anyEscape = i < name.size();
    std::string out;
    for (i = 0; i < name.size();) {
        const std::size_t length = keptLength(name.substr(i), codePage);
        if (length == 0) {
            appendEscape(out, static_cast<unsigned char>(name[i++]));
        } else if (name[i] == '\\' && !anyEscape) {
            out.push_back('\\');
            ++i;
        } else {
            appendKept(out, name.substr(i, length), codePage);
            i += length;
        }
    }
    return out;
}

}  // namespace

std::string ShownName(std::string_view name) { return shown(name, false); }

std::string ShownNameInCodePage(std::string_view name) { return shown(name, true); }

}  // namespace Quillmere
