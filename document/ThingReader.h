// Splitting a thing file's bytes into lines, and lines into entries and captions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a line of the file landed: the entry that holds it, and the byte of that entry's text
// where the line starts (an empty line: where the next line of the entry starts, or its end).
struct LineInEntry {
    int entry = -1;
    std::size_t offset = 0;
};

// Splits bytes into lines and lines into entries, in one pass over data that may arrive in chunks.
class ThingReader {
  public:
    // A reader that only lists the captions skips gathering the entry texts.
    explicit ThingReader(bool gatherTexts = true) : gatherTexts_(gatherTexts) {}

    // The size of all the data, when known beforehand: after the first piece the lists get room
    // for as many entries as the data is likely to hold, instead of growing step by step.
    void expectBytes(std::size_t total) { expectedBytes_ = total; }

    // Before the first piece: notes where file line `line` lands, counted from 1 as the file's
    // LFs count them (0 is no line).
    void locateLine(std::uint64_t line) { target_ = line; }
    // After finish(): where that line landed; nothing for a line before the first entry or
    // after the data's end.
    std::optional<LineInEntry> located() const;

    // Returns false once a Ctrl-Z has ended the data: the rest need not be read.
    bool feed(std::string_view bytes);
    void finish();

    std::vector<std::string> entries;
    std::vector<std::string> captions;

  private:
    // `inChunk`: the text lies in the bytes being fed, not in a buffer of the reader's own.
    void rawLine(std::string_view raw, bool inChunk);
    void line(std::string_view text, unsigned flags, bool inChunk);
    void gather(std::string_view text, unsigned flags, bool inChunk);
    std::string takeThingCaption(std::string_view text);
    void openEntry(std::string_view text, std::string caption, bool inChunk);
    void appendLine(std::string_view text, bool inChunk);
    void flushRun();
    void closeEntry();
    void reserveLists();
    void trimLists();

    std::string pendingLine_;  // a line whose LF has not arrived yet, without its CRs
    // The entry being gathered is entryText_ followed by run_: a stretch of the bytes being fed
    // whose lines are already joined by CR LF, as most are in a file, so it is copied only once.
    std::string entryText_;
    std::string_view run_;
    std::string withoutCr_;
    std::size_t expectedBytes_ = 0;
    std::size_t bytesFed_ = 0;
    bool gatherTexts_;
    bool inEntry_ = false;
    bool ended_ = false;
    bool lineOpen_ = false;  // bytes follow the last LF
    std::uint64_t lineNumber_ = 0;
    std::uint64_t target_ = 0;
    std::optional<LineInEntry> located_;
};
