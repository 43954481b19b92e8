// Splitting a thing file's lines into entries and captions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/LineScanner.h"
#include "text/LineText.h"

namespace Quillmere {

// Where a line of the file landed: the entry that holds it, and the byte of that entry's text
// where the line starts (an empty line: where the next line of the entry starts, or its end).
struct LineInEntry {
    int entry = -1;
    std::size_t offset = 0;
};

// Gathers the entries and captions of data that may arrive in chunks, in one pass.
class ThingReader {
  public:
    // A reader that only lists the captions skips gathering the entry texts.
    explicit ThingReader(bool gatherTexts = true) : scanner_(true), gatherTexts_(gatherTexts) {}

    // Each entry and its caption, handed over as soon as the entry is complete (the text only
    // for the call), instead of being kept in the lists: memory stays that of one entry.
    using EntryHandler = std::function<void(std::string_view text, const std::string& caption)>;
    explicit ThingReader(EntryHandler handler) : scanner_(true), handler_(std::move(handler)) {}

    // The size of all the data, when known beforehand: after the first piece the lists get room
    // for as many entries as the data is likely to hold, instead of growing step by step.
    void expectBytes(std::size_t total) { expectedBytes_ = total; }

    // Before the first piece: notes where file line `line` lands, counted from 1 as the
    // scanner counts the file's lines (0 is no line).
    void locateLine(std::uint64_t line) { target_ = line; }
    // After finish(): where that line landed; nothing for a line before the first entry or
    // after the data's end.
    std::optional<LineInEntry> located() const;

    // Returns false once a Ctrl-Z has ended the data: the rest need not be read.
    bool feed(std::string_view bytes);
    void finish();

    std::vector<LineText> entries;
    std::vector<std::string> captions;

  private:
    void line(const ScannedLine& line);
    void locate(const ScannedLine& line);
    void gather(const ScannedLine& line);
    void openEntry(const ScannedLine& line, std::string caption);
    void appendLine(const ScannedLine& line);
    void flushRun();
    void closeEntry();
    void reserveLists();
    void trimLists();

    LineScanner scanner_;
    // The entry being gathered is entryText_ followed by run_: a stretch of the bytes being fed
    // whose lines are already joined by CR LF, as most are in a file, so it is copied only once.
    LineText entryText_{std::string_view()};
    std::string_view run_;
    std::size_t expectedBytes_ = 0;
    std::size_t bytesFed_ = 0;
    EntryHandler handler_;
    std::string caption_;  // of the entry being gathered, when it goes to handler_
    bool gatherTexts_ = true;
    bool inEntry_ = false;
    std::uint64_t target_ = 0;
    // Where the last line handed over at or before target_ went: its entry, where its text
    // starts, and how many lines on in its run target_ is.
    struct Candidate {
        int entry;
        std::size_t offset;
        std::uint64_t linesOn;
    };
    std::optional<Candidate> candidate_;
};

}  // namespace Quillmere
