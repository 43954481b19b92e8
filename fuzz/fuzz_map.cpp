// Draws maps of any input and demands well-formed XML whose coordinates are plain finite numbers,
// with one mark for each thing that has a finite position. A hang is libFuzzer's timeout.
//
// An input whose first byte is even is a thing file; its first line is then the section asked
// for when the byte's second bit is set. An odd first byte makes the rest records of 17 bytes:
// a type (its low bit: whether the thing has a position) and the raw doubles x and y, so that
// infinities, NaN and the extremes of the doubles come directly.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/ThingFile.h"
#include "document/ThingTypes.h"
#include "tools/Map.h"

using namespace Quillmere;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_map: %s\n", what);
    std::abort();
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '-' || c == '_';
}

bool isPlainNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const std::size_t point = text.find('.');
    auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return point == std::string_view::npos
               ? digits(text)
               : digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

// The attributes that hold coordinates or sizes: plain numbers, `points` pairs of them.
void checkNumbers(std::string_view name, std::string_view value) {
    static constexpr std::string_view Numeric[] = {"x",  "y", "x1",    "y1",    "x2",
                                                   "y2", "r", "width", "height"};
    if (name == "points") {
        while (!value.empty()) {
            const std::size_t space = value.find(' ');
            std::string_view pair = value.substr(0, space);
            const std::size_t comma = pair.find(',');
            if (comma == std::string_view::npos || !isPlainNumber(pair.substr(0, comma)) ||
                !isPlainNumber(pair.substr(comma + 1)))
                fail("points not plain numbers");
            value = space == std::string_view::npos ? std::string_view() : value.substr(space + 1);
        }
        return;
    }
    for (std::string_view numeric : Numeric) {
        if (name == numeric && value != "100%" && !isPlainNumber(value))
            fail("coordinate not a plain number");
    }
}

// Character data or an attribute value: no '<', and '&' only as a reference.
void checkText(std::string_view text) {
    if (text.find('<') != std::string_view::npos) fail("raw < in text");
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
         amp = text.find('&', amp + 1)) {
        std::string_view rest = text.substr(amp + 1);
        if (!(rest.starts_with("amp;") || rest.starts_with("lt;") || rest.starts_with("gt;") ||
              rest.starts_with("quot;") || rest.starts_with("apos;")))
            fail("raw & in text");
    }
}

// Well-formed for the XML a map writes: the declaration, one root element, balanced tags with
// quoted attributes, escaped text, and no character XML cannot hold. Returns the text outside
// <title> elements, where nothing of the input appears.
std::string checkXml(std::string_view xml) {
    for (char c : xml) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\n') fail("control byte");
    }
    constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!xml.starts_with(Declaration)) fail("no declaration");
    std::size_t at = Declaration.size();
    std::vector<std::string_view> open;
    std::string outsideTitles;
    bool rootClosed = false;
    int titleDepth = 0;
    while (at < xml.size()) {
        const std::size_t tag = xml.find('<', at);
        const std::string_view text = xml.substr(at, tag - at);
        checkText(text);
        if (titleDepth == 0) outsideTitles.append(text);
        if ((open.empty()) && text.find_first_not_of('\n') != std::string_view::npos)
            fail("text outside the root");
        if (tag == std::string_view::npos) break;
        if (rootClosed) fail("a second root");
        const std::size_t end = xml.find('>', tag);
        if (end == std::string_view::npos) fail("unclosed tag");
        std::string_view inside = xml.substr(tag + 1, end - tag - 1);
        at = end + 1;
        if (inside.starts_with('/')) {
            if (open.empty() || open.back() != inside.substr(1)) fail("unbalanced end tag");
            if (open.back() == "title") --titleDepth;
            open.pop_back();
            rootClosed = open.empty();
            continue;
        }
        const bool empty = inside.ends_with('/');
        if (empty) inside.remove_suffix(1);
        std::size_t nameEnd = 0;
        while (nameEnd < inside.size() && isNameCharacter(inside[nameEnd])) ++nameEnd;
        const std::string_view name = inside.substr(0, nameEnd);
        if (name.empty()) fail("tag without a name");
        if (titleDepth == 0) outsideTitles.append(inside);
        inside.remove_prefix(nameEnd);
        while (!inside.empty()) {
            if (inside.front() != ' ') fail("attribute not after a space");
            inside.remove_prefix(1);
            const std::size_t equals = inside.find("=\"");
            if (equals == 0 || equals == std::string_view::npos) fail("attribute without a value");
            const std::string_view attribute = inside.substr(0, equals);
            for (char c : attribute)
                if (!isNameCharacter(c)) fail("bad attribute name");
            const std::size_t close = inside.find('"', equals + 2);
            if (close == std::string_view::npos) fail("unquoted attribute");
            const std::string_view value = inside.substr(equals + 2, close - equals - 2);
            checkText(value);
            checkNumbers(attribute, value);
            inside.remove_prefix(close + 1);
        }
        if (empty) {
            rootClosed = open.empty();
        } else {
            open.push_back(name);
            if (name == "title") ++titleDepth;
        }
    }
    if (!open.empty() || !rootClosed) fail("root not closed");
    return outsideTitles;
}

std::vector<MapThing> thingsOfRecords(std::string_view records) {
    std::vector<MapThing> things;
    constexpr std::size_t RecordSize = 17;
    for (; records.size() >= RecordSize; records.remove_prefix(RecordSize)) {
        MapThing thing;
        const auto type = static_cast<unsigned char>(records[0]);
        thing.type = type / 2 < ThingTypeNames.size() ? std::string(ThingTypeNames[type / 2])
                                                      : std::string("Dragon");
        thing.caption = "NewThing " + thing.type;
        thing.positioned = type & 1;
        std::memcpy(&thing.x, records.data() + 1, 8);
        std::memcpy(&thing.y, records.data() + 9, 8);
        things.push_back(std::move(thing));
    }
    return things;
}

std::vector<MapThing> thingsOfFile(std::string_view bytes, bool askSection) {
    std::optional<std::string> section;
    if (askSection) {
        section = std::string(bytes.substr(0, bytes.find('\n')));
        bytes.remove_prefix(std::min(bytes.size(), section->size() + 1));
    }
    EntryList entries;
    VectorCaptionList captions;
    ReadThingBytes(bytes, entries, captions);
    bool found = false;
    return CollectThings(entries, captions, section, found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<MapThing> things =
        data[0] & 1 ? thingsOfRecords(rest) : thingsOfFile(rest, data[0] & 2);
    const std::string svg = MapSvg(things, "Things of a fuzzed level");
    std::string numbers = checkXml(svg);
    for (char& c : numbers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (numbers.find("nan") != std::string::npos || numbers.find("inf") != std::string::npos)
        fail("nan or inf written");
    std::size_t placed = 0;
    for (const MapThing& thing : things)
        placed += thing.positioned && std::isfinite(thing.x) && std::isfinite(thing.y);
    std::size_t marks = 0;
    for (std::size_t at = svg.find("<use xlink:href=\"#m"); at != std::string::npos;
         at = svg.find("<use xlink:href=\"#m", at + 1))
        ++marks;
    if (marks != placed) fail("marks and placed things differ");
    return 0;
}
