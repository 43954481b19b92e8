#include "syntax/ThingSyntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Quillmere {

std::string_view textBeforeNul(std::string_view text) {
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    if (nul == nullptr) return text;
    return text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
}

bool lineHasWord(std::string_view text, std::string_view word) {
    return textBeforeNul(text).find(word) != std::string_view::npos;
}

// Either longer word can only begin where XXXSection first does or later.
SectionKind SectionKindOf(std::string_view head) {
    const std::string_view rest = head.substr(std::min(head.find(SectionWord), head.size()));
    if (rest.find(SectionStartWord) != std::string_view::npos) return SectionKind::Start;
    if (rest.find(SectionEndWord) != std::string_view::npos) return SectionKind::End;
    return SectionKind::Other;
}

std::string SectionName(std::string_view text) {
    std::string name(text);
    std::size_t word = name.find(SectionStartWord);
    if (word != std::string::npos) name.erase(word, SectionStartWord.size());
    std::size_t semicolon = name.find(';');
    if (semicolon != std::string::npos) name.erase(semicolon, 1);
    std::size_t blank = name.find(' ');
    if (blank != std::string::npos) name.erase(blank, 1);
    return name;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view ThingTypeOf(std::string_view markerLine) {
    std::size_t word = markerLine.find(ThingWord);
    if (word == std::string_view::npos) return {};
    std::string_view rest = markerLine.substr(word + ThingWord.size());
    return TrimBlanks(rest.substr(0, rest.find(';')));
}

std::optional<std::string_view> KeyValue(std::string_view line, std::string_view key) {
    line = TrimBlanks(line);
    if (line.size() <= key.size() || !line.starts_with(key) || !isBlank(line[key.size()]))
        return std::nullopt;
    std::string_view rest = line.substr(key.size());
    std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) return std::nullopt;
    return TrimBlanks(rest.substr(0, semicolon));
}

std::optional<double> PositionValue(std::optional<std::string_view> text) {
    if (!text || text->empty()) return std::nullopt;
    // from_chars takes a '-' but not a '+'.
    if (text->front() == '+') {
        text->remove_prefix(1);
        if (text->empty() || text->front() == '-') return std::nullopt;
    }
    double value = 0;
    auto [end, failure] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (failure != std::errc() || end != text->data() + text->size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ThingFields ThingFieldsOf(std::string_view entryText) {
    ThingFields fields;
    OwnLines own;
    std::string withoutCr;
    auto take = [](std::optional<std::string>& field, std::string_view line, std::string_view key) {
        if (field) return;
        if (std::optional<std::string_view> value = KeyValue(line, key)) field.emplace(*value);
    };
    bool first = true;
    for (std::size_t start = 0; start < entryText.size();) {
        std::size_t end = entryText.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? entryText.size() : end + 1;
        if (end == std::string_view::npos) end = entryText.size();
        if (end > start && entryText[end - 1] == '\r' && end < entryText.size()) --end;
        std::string_view line = entryText.substr(start, end - start);
        start = next;
        if (line.find('\r') != std::string_view::npos) {
            withoutCr.assign(line);
            std::erase(withoutCr, '\r');
            line = withoutCr;
        }
        if (first) {
            fields.type = ThingTypeOf(textBeforeNul(line));
            first = false;
            continue;
        }
        if (own.next(line).own) {
            take(fields.uid, line, "UID");
            take(fields.definitionType, line, "DefinitionType");
            take(fields.scriptName, line, "ScriptName");
        }
        if (!fields.x) fields.x = PositionValue(KeyValue(line, "PositionX"));
        if (!fields.y) fields.y = PositionValue(KeyValue(line, "PositionY"));
    }
    return fields;
}

std::string ThingDistinction(const ThingFields& fields) {
    for (const std::optional<std::string>* field :
         {&fields.definitionType, &fields.scriptName, &fields.uid}) {
        if (!*field || (*field)->empty()) continue;
        std::string_view value = **field;
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!value.empty()) return std::string(value);
    }
    return {};
}

}  // namespace Quillmere
