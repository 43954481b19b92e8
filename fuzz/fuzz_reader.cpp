// Reads arbitrary bytes as a thing file and checks what must hold for every input: the reader
// agrees with a plain byte-by-byte reading of the same rules, captions and entries stay
// parallel, and a saved file reads back into exactly the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/ThingFile.h"
#include "fuzz/EntryTexts.h"

using namespace Quillmere;

namespace {

struct Reading {
    std::vector<std::string> entries;
    std::vector<std::string> captions;
};

// The line rules in their simplest form, one byte at a time.
Reading readPlainly(std::string_view bytes) {
    Reading reading;
    std::vector<std::string> lines(1);
    for (char byte : bytes) {
        if (byte == '\n') {
            lines.emplace_back();
        } else if (byte != '\r') {
            lines.back().push_back(byte);
        }
    }
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (line[0] == '\x1A') break;
        std::string head = line.substr(0, line.find('\0'));
        if (head.find("XXXSection") != std::string::npos) {
            reading.captions.push_back(
                head.find("XXXSectionStart") != std::string::npos ? "XXXSectionStart"
                : head.find("XXXSectionEnd") != std::string::npos ? "XXXSectionEnd"
                                                                  : "XXXSection");
            reading.entries.push_back(line);
        } else if (head.find("NewThing") != std::string::npos) {
            std::string caption = line;
            if (caption.find(';') != std::string::npos) caption.erase(caption.find(';'), 1);
            reading.captions.push_back(caption);
            reading.entries.push_back(line);
        } else if (!reading.entries.empty()) {
            reading.entries.back() += "\r\n" + line;
        }
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    EntryList entries;
    VectorCaptionList captions;
    ReadThingBytes(bytes, entries, captions);
    if (static_cast<std::size_t>(captions.count()) != entries.size()) std::abort();

    Reading plain = readPlainly(bytes);
    if (plain.entries != EntryTextsOf(entries) || plain.captions != captions.items()) std::abort();

    std::string saved = ThingFileBytes(entries, captions);
    EntryList reread;
    VectorCaptionList rereadCaptions;
    ReadThingBytes(saved, reread, rereadCaptions);
    if (EntryTextsOf(reread) != EntryTextsOf(entries) || rereadCaptions.items() != captions.items())
        std::abort();
    if (ThingFileBytes(reread, rereadCaptions) != saved) std::abort();
    return 0;
}
