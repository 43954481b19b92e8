#include "text/ThingColouring.h"

#include <array>

#include "syntax/ThingSyntax.h"

namespace Quillmere {

namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }
bool isLetter(char byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool isWordByte(char byte) { return isLetter(byte) || isDigit(byte) || byte == '_'; }
bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

// Appends spans, joining one to the previous when both are of the same kind.
class SpanWriter {
  public:
    explicit SpanWriter(std::vector<ColourSpan>& spans) : spans_(spans) {}
    void add(std::size_t end, TextKind kind) {
        if (!spans_.empty() && spans_.back().kind == kind) {
            spans_.back().end = end;
        } else {
            spans_.push_back({end, kind});
        }
    }
    // Blanks show no colour: they go with the span before them, so that fewer runs are drawn.
    void addBlanks(std::size_t end) {
        if (spans_.empty()) {
            spans_.push_back({end, TextKind::Plain});
        } else {
            spans_.back().end = end;
        }
    }

  private:
    std::vector<ColourSpan>& spans_;
};

std::size_t digitsFrom(std::string_view line, std::size_t at) {
    std::size_t end = at;
    while (end < line.size() && isDigit(line[end])) ++end;
    return end;
}

// The end of a number that starts at `at`: a sign, digits, then perhaps a fraction and an
// exponent; `at` itself when there is none, or when a word goes on right after it (12ab).
std::size_t numberEnd(std::string_view line, std::size_t at) {
    std::size_t end = at;
    if (end < line.size() && (line[end] == '-' || line[end] == '+')) ++end;
    const std::size_t digits = end;
    end = digitsFrom(line, end);
    if (end == digits) return at;
    if (end + 1 < line.size() && line[end] == '.' && isDigit(line[end + 1]))
        end = digitsFrom(line, end + 1);
    if (end + 1 < line.size() && line[end] == '.' && isDigit(line[end + 1])) return at;
    if (end + 1 < line.size() && (line[end] == 'e' || line[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (line[exponent] == '-' || line[exponent] == '+') ++exponent;
        const std::size_t exponentEnd = digitsFrom(line, exponent);
        if (exponentEnd > exponent) end = exponentEnd;
    }
    if (end < line.size() && isWordByte(line[end])) return at;
    return end;
}

// A field line: blanks, the field's name, then its values: numbers, quoted strings, words.
void colourFieldLine(std::string_view line, SpanWriter& out) {
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at > 0) out.add(at, TextKind::Plain);
    if (at < line.size() && (isLetter(line[at]) || line[at] == '_')) {
        while (at < line.size() && isWordByte(line[at])) ++at;
        out.add(at, TextKind::FieldName);
    }
    while (at < line.size()) {
        if (line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            at = close == std::string_view::npos ? line.size() : close + 1;
            out.add(at, TextKind::String);
            continue;
        }
        // A number stands on its own: not inside a word or a name such as a-5, nor after a dot.
        const char before = at == 0 ? ' ' : line[at - 1];
        const bool free = !isWordByte(before) && before != '.' && before != '-' && before != '+';
        const std::size_t number = free ? numberEnd(line, at) : at;
        if (number > at) {
            out.add(number, TextKind::Number);
            at = number;
            // A list of numbers (a position: x,y,z) is one span, its commas in it.
            if (at + 1 < line.size() && line[at] == ',' && numberEnd(line, at + 1) > at + 1) {
                out.add(++at, TextKind::Number);
            }
            continue;
        }
        std::size_t end = at + 1;
        if (isBlank(line[at])) {
            while (end < line.size() && isBlank(line[end])) ++end;
            out.addBlanks(end);
            at = end;
            continue;
        }
        if (isWordByte(line[at])) {
            while (end < line.size() && isWordByte(line[end])) ++end;
        }
        out.add(end, TextKind::Plain);
        at = end;
    }
}

}  // namespace

void ColourThingLine(std::string_view line, std::vector<ColourSpan>& spans) {
    spans.clear();
    if (line.empty()) return;
    SpanWriter out(spans);
    if (line.size() > LongestColouredLine) {
        out.add(line.size(), TextKind::Plain);
        return;
    }
    // The marker words count before the first NUL, as when the file is read.
    const std::string_view head = textBeforeNul(line);
    if (head.find(MarkerWord) != std::string_view::npos) {
        out.add(line.size(), TextKind::MarkerLine);
    } else if (head.find(ThingWord) != std::string_view::npos) {
        out.add(line.size(), TextKind::ThingLine);
    } else if (ClassifyGroupLine(line).kind != GroupLineKind::None) {
        out.add(line.size(), TextKind::GroupLine);
    } else {
        colourFieldLine(line, out);
    }
}

}  // namespace Quillmere
