// `tngtool check`: reads thing files as the editor does and reports what would break the level or
// surprise its author, one finding per line of the file.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/LineScanner.h"
#include "rtl/Memory.h"
#include "syntax/ThingSyntax.h"

namespace Quillmere {

struct Finding {
    std::uint64_t line;  // 1-based, numbered as the reader numbers the file's lines
    bool error;          // an error, or else a warning
    std::string text;    // UTF-8; the file's Windows-1252 bytes it quotes are shown in UTF-8
};

// Text put together in place, in room made beforehand (not filled first, as a string's would be).
class TextBuffer {
  public:
    // Room for `most` more bytes, from the end of the text.
    char* room(std::size_t most) {
        if (most > capacity_ - size_) grow(size_ + most);
        return data_.get() + size_;
    }
    // The text now ends at `end`, within the room.
    void endAt(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    std::string_view view() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

  private:
    void grow(std::size_t needed);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The digits of the largest 64-bit number.
constexpr std::size_t DecimalRoom = 20;

// How many digits `value` has: from the number of its bits (1233 / 4096 is about log10(2)),
// and one compare.
inline std::size_t DecimalSize(std::uint64_t value) {
    // 0, then 10, 100, ... 10^19: the first is 0 so that 0 has a digit too.
    static constexpr auto Powers = [] {
        std::array<std::uint64_t, DecimalRoom> powers{};
        std::uint64_t power = 10;
        for (std::size_t i = 1; i < DecimalRoom; ++i, power *= 10) powers[i] = power;
        return powers;
    }();
    const auto below = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
    return below + (value >= Powers[below] ? 1 : 0);
}

// Writes `value` in decimal at `to`, two digits a step from its last; returns where it ends.
inline char* PutDecimal(char* to, std::uint64_t value) {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* const end = to + DecimalSize(value);
    char* last = end;
    // Line numbers mostly fit 32 bits, whose division by 100 is cheaper.
    auto write = [&last](auto rest) {
        while (rest >= 100) {
            const auto pair = static_cast<std::size_t>(rest % 100) * 2;
            rest /= 100;
            *--last = Pairs[pair + 1];
            *--last = Pairs[pair];
        }
        if (rest >= 10) {
            *--last = Pairs[rest * 2 + 1];
            *--last = Pairs[rest * 2];
        } else {
            *--last = static_cast<char>('0' + rest);
        }
    };
    if (value <= UINT32_MAX) {
        write(static_cast<std::uint32_t>(value));
    } else {
        write(value);
    }
    return end;
}

// A number written again and again, mostly one more than the time before (findings come in
// line order, and crossed groups close in the order they opened): its digits are kept and
// counted up in place, as `cat -n` counts its lines, rather than made anew.
class CountedNumber {
  public:
    CountedNumber() { std::fill(std::begin(digits_), std::end(digits_), '0'); }
    CountedNumber(const CountedNumber&) = delete;
    CountedNumber& operator=(const CountedNumber&) = delete;

    std::string_view digitsOf(std::uint64_t value) {
        if (value == value_ + 1 && value != 0) {
            std::size_t digit = Room - 1;
            while (digits_[digit] == '9') digits_[digit--] = '0';  // stops at a '0' before them
            ++digits_[digit];
            first_ = std::min(first_, digit);
        } else if (value != value_) {
            first_ = Room - DecimalSize(value);
            PutDecimal(digits_ + first_, value);
            std::fill(digits_, digits_ + first_, '0');
        }
        value_ = value;
        return {digits_ + first_, Room - first_};
    }

  private:
    static constexpr std::size_t Room = DecimalRoom + 1;  // and a '0' before the largest
    char digits_[Room];
    std::size_t first_ = Room - 1;  // where the digits start; 0 to begin with
    std::uint64_t value_ = 0;
};

class FindingSink {
  public:
    virtual ~FindingSink() = default;
    virtual void report(const Finding& finding) = 0;
    // A sink that prints may take a finding's text straight into its output: it writes what
    // goes before the text and returns where the text goes, and finishText then ends the
    // finding. Null: the finding goes to report().
    virtual TextBuffer* startText(std::uint64_t /*line*/, bool /*error*/) { return nullptr; }
    virtual void finishText() {}
    // Each thing once its block is read: the line that opens it, its caption, and its own UID
    // (the value of its first own `UID` line; null when it has none).
    virtual void thing(std::uint64_t /*line*/, const std::string& /*caption*/,
                       const std::string* /*uid*/) {}
};

// Where each UID was first seen, over all the files of one check: a level's files share one
// UID space.
class UidRegistry {
  public:
    struct Place {
        int file;
        std::uint64_t line;
    };
    // Records `uid` at `place`; returns the earlier place if it was already taken.
    const Place* claim(std::string_view uid, Place place);

  private:
    // UIDs are mostly numbers that fit 64 bits: they are keyed as such, much faster than text.
    std::unordered_map<std::uint64_t, Place> numbered_;
    std::unordered_map<std::string, Place> named_;
};

// Checks one file fed in chunks, as the editor's reader takes it: LF or CR LF end a line, a lone
// CR is dropped, empty lines are skipped, a Ctrl-Z at the start of a line ends the data, and
// markers are looked for before a line's first NUL. Findings are reported as they are made, in
// line order.

// Copies `size` bytes. Findings and group names are made of short pieces: copied by moves of a
// fixed size that may overlap, rather than by a call.
inline void CopyShort(char* to, const char* from, std::size_t size) {
    if (size >= 8 && size <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    } else if (size <= 64) {  // a file name mostly: sixteen bytes a step, the last overlapping
        for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(to + at, from + at, 16);
        std::memcpy(to + size - 16, from + size - 16, 16);
    } else {
        std::memcpy(to, from, size);
    }
}

// Whether two group names are the same. They are short: compared by loads of a fixed size that
// may overlap, not by a call.
inline bool SameGroupName(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    if (size >= 8 && size <= 16)
        return load(x, std::uint64_t{}) == load(y, std::uint64_t{}) &&
               load(x + size - 8, std::uint64_t{}) == load(y + size - 8, std::uint64_t{});
    if (size >= 4 && size < 8)
        return load(x, std::uint32_t{}) == load(y, std::uint32_t{}) &&
               load(x + size - 4, std::uint32_t{}) == load(y + size - 4, std::uint32_t{});
    if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            if (x[i] != y[i]) return false;
        }
        return true;
    }
    return std::memcmp(x, y, size) == 0;
}

class ThingChecker {
  public:
    // `fileNames` names the files of the check by index, as findings show them (UTF-8), for
    // findings that point at another file.
    ThingChecker(int file, const std::vector<std::string>& fileNames, UidRegistry& uids,
                 FindingSink& sink);

    // Returns false once nothing more needs to be read.
    bool feed(std::string_view bytes);
    void finish();

  private:
    // A `Start<Name>;` line of the current thing. The open ones are linked in the order they
    // were opened.
    // Groups are numbered in 32 bits: that many groups' records would not fit in memory.
    using GroupIndex = std::uint32_t;
    // 24 bytes: tens of thousands of open groups are touched once each, and the fewer pages
    // the better.
    struct Group {
        std::uint64_t line;
        std::uint32_t nameStart;  // in groupNames_, up to the next group's name or the end
        GroupIndex previous;      // NoGroup at the ends
        GroupIndex next;
        GroupIndex sameName;  // the open group of this name opened before it, when indexed;
                              // ClosedGroup or LeftInTable once it is closed
    };
    static_assert(sizeof(Group) == 24);
    static constexpr GroupIndex NoGroup = static_cast<GroupIndex>(-1);
    static constexpr GroupIndex ClosedGroup = NoGroup - 1;
    static constexpr GroupIndex Tombstone = NoGroup - 2;  // a name's slot once it is removed
    // sameName of a closed group its name's slot still holds: it was the only open group of
    // its name when it closed.
    static constexpr GroupIndex LeftInTable = NoGroup - 3;
    // In Group::line: a group opened after it and still open has its name (kept once indexed).
    static constexpr std::uint64_t Shadowed = std::uint64_t{1} << 63;

    void line(const ScannedLine& scanned);
    void noteEndOfData();
    void beforeFirstMarker(std::string_view text);
    void sectionMarker(std::string_view head);
    void thingMarker(std::string_view head);
    void thingLine(std::string_view text);
    void groupStart(std::string_view name);
    void groupEnd(std::string_view name);
    GroupIndex takeLastOpenGroup(std::string_view name);
    void indexGroup(GroupIndex index, std::uint32_t hash);
    void indexOpenGroups();
    void prefetchSlotOf(GroupIndex index) const;
    // The slot of `name`, or the empty one where it would go.
    std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
    void eraseSlot(std::size_t slot);
    void closeGroup(GroupIndex index);
    void reportOpenGroups(bool atEndThing);
    void closeThing();
    void uidLine(std::string_view uid);
    // `text` is Windows-1252, `shownPlace` (after it) UTF-8.
    void report(std::uint64_t line, bool error, std::string_view text,
                std::string_view shownPlace = {});
    // A finding put together in place, in the sink's output when it takes it: startFinding's
    // text, already UTF-8 (group names are ASCII), is what finishFinding reports.
    TextBuffer& startFinding(std::uint64_t line, bool error);
    void finishFinding();
    // Inline: a crossed or nested group line looks up one or two names.
    std::string_view groupName(GroupIndex index) const {
        const std::size_t start = groups_[index].nameStart;
        const std::size_t end =
            index + 1u < groups_.size() ? groups_[index + 1u].nameStart : groupNames_.size();
        return {groupNames_.data() + start, end - start};
    }

    int file_;
    const std::vector<std::string>& fileNames_;
    UidRegistry& uids_;
    FindingSink& sink_;
    Finding finding_{};             // reported, its text rebuilt for each finding
    TextBuffer scratch_;            // a finding's text for a sink that does not take it in place
    TextBuffer* direct_ = nullptr;  // the sink's output the finding is written into
    CountedNumber closedLines_;     // of the groups crossing findings name
    CountedNumber crossedLines_;

    LineScanner scanner_;
    std::uint64_t lineNumber_ = 0;    // of the line being read
    std::uint64_t lastDataLine_ = 0;  // the last non-empty line
    bool endReported_ = false;        // the Ctrl-Z that ended the data

    bool seenMarker_ = false;
    bool seenFirstLine_ = false;
    bool inSection_ = false;
    std::string sectionName_;
    std::uint64_t sectionLine_ = 0;

    bool inThing_ = false;
    std::uint64_t thingLine_ = 0;
    std::uint64_t thingLastLine_ = 0;
    bool thingEnded_ = false;  // its last line so far is `EndThing;`
    bool thingHasUid_ = false;
    std::string thingUid_;
    std::string thingCaption_;
    OwnLines ownLines_;

    // The groups of the current thing: a closed one stays in groups_ until every group after it
    // is closed too. The last open group of a name is found by walking back a few steps; when
    // that is not enough, the open groups are indexed by name for the rest of the thing:
    // nameSlots_ holds the latest open group of each name (an open-addressing table, linear
    // probing), whose sameName leads to the earlier ones.
    // In one run of memory that grows without moving: many open groups are not copied, and an
    // index is all it takes to find a group.
    class GroupStore {
      public:
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Group& operator[](std::size_t i) { return groups_[i]; }
        const Group& operator[](std::size_t i) const { return groups_[i]; }
        Group& back() { return groups_[size_ - 1]; }
        void push_back(const Group& group) {
            if ((size_ + 1) * sizeof(Group) > room_.mapped()) {
                room_.mapAtLeast((size_ + 1) * sizeof(Group));
                groups_ = static_cast<Group*>(room_.data());
            }
            groups_[size_++] = group;
        }
        void pop_back() { --size_; }
        void clear() { size_ = 0; }  // the room is kept for the next thing

      private:
        GrowingRoom room_;
        Group* groups_ = nullptr;
        std::size_t size_ = 0;
    };
    GroupStore groups_;
    // The names of the groups, one after the other, in room that grows without moving.
    class NameStore {
      public:
        const char* data() const { return data_; }
        std::size_t size() const { return size_; }
        void append(std::string_view name) {
            const std::size_t size = name.size();
            if (size_ + size > room_.mapped()) {
                room_.mapAtLeast(size_ + size);
                data_ = static_cast<char*>(room_.data());
            }
            CopyShort(data_ + size_, name.data(), size);
            size_ += size;
        }
        void shrinkTo(std::size_t size) { size_ = size; }
        void clear() { size_ = 0; }

      private:
        GrowingRoom room_;
        char* data_ = nullptr;
        std::size_t size_ = 0;
    };
    NameStore groupNames_;
    GroupIndex firstOpen_ = NoGroup;
    GroupIndex lastOpen_ = NoGroup;
    std::size_t openGroups_ = 0;
    struct NameSlot {
        GroupIndex group = NoGroup;
        std::uint32_t hash = 0;  // of its name, its low half
    };
    // The slots, a power of two of them, in room that grows without moving and is kept for the
    // next thing (a large table takes a huge page, not hundreds of small ones).
    class NameSlots {
      public:
        std::size_t size() const { return size_; }
        NameSlot& operator[](std::size_t i) { return slots_[i]; }
        const NameSlot& operator[](std::size_t i) const { return slots_[i]; }
        void assign(std::size_t size) {
            room_->mapAtLeast(size * sizeof(NameSlot));
            slots_ = static_cast<NameSlot*>(room_->data());
            std::fill_n(slots_, size, NameSlot{});
            size_ = size;
        }
        void clear() { size_ = 0; }
        void swap(NameSlots& other) noexcept {
            std::swap(room_, other.room_);
            std::swap(slots_, other.slots_);
            std::swap(size_, other.size_);
        }

      private:
        std::unique_ptr<GrowingRoom> room_ = std::make_unique<GrowingRoom>();
        NameSlot* slots_ = nullptr;
        std::size_t size_ = 0;
    };
    NameSlots nameSlots_;
    NameSlots oldSlots_;  // the room the table is rebuilt from when it grows
    std::size_t namesIndexed_ = 0;
    std::size_t tombstones_ = 0;
    bool indexed_ = false;
};

}  // namespace Quillmere
