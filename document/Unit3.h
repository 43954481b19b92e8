// The open document: the one entry list shared by both windows, the marker words that classify
// lines and entries, the caption-list interface and the count text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Entry texts in document order. Texts are Windows-1252 bytes; line breaks inside are CR LF.
using EntryList = std::vector<std::string>;

// The process-wide entry list, from start-up to the end of the program.
extern EntryList Entries;

// Marker words: byte-exact, case-sensitive, found anywhere in a text before its first NUL.
inline constexpr std::string_view SectionWord = "XXXSection";
inline constexpr std::string_view SectionStartWord = "XXXSectionStart";
inline constexpr std::string_view SectionEndWord = "XXXSectionEnd";
inline constexpr std::string_view ThingWord = "NewThing";
inline constexpr std::string_view MarkerWord = "XXX";

// The part of a text that marker tests and searches look at: everything before the first NUL.
std::string_view textBeforeNul(std::string_view text);

// True when `word` occurs in `text` before its first NUL byte.
bool lineHasWord(std::string_view text, std::string_view word);

// "<n> elements in the list", the list's tooltip.
std::string CountText(std::size_t n);

// The captions shown beside the entries, kept parallel to them: caption k names entry k.
// The main window implements it over its list box; VectorCaptionList serves tests and tools.
// Reading, moving or deleting at an index outside the list throws the list-index error.
class CaptionList {
  public:
    virtual ~CaptionList() = default;
    virtual int count() const = 0;
    virtual std::string get(int index) const = 0;
    virtual void append(const std::string& caption) = 0;
    // Appends many captions at once; lists backed by a view override it to update once.
    virtual void appendMany(std::vector<std::string>&& captions);
    virtual void move(int from, int to) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
};

class VectorCaptionList : public CaptionList {
  public:
    int count() const override;
    std::string get(int index) const override;
    void append(const std::string& caption) override;
    void appendMany(std::vector<std::string>&& captions) override;
    void move(int from, int to) override;
    void remove(int index) override;
    void clear() override;

    const std::vector<std::string>& items() const { return items_; }

  private:
    void checkIndex(int index) const;
    std::vector<std::string> items_;
};
