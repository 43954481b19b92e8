// `tngtool check`: reads thing files as the editor does and reports what would break the level or
// surprise its author, one finding per line of the file.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/LineScanner.h"
#include "syntax/ThingSyntax.h"

namespace Quillmere {

struct Finding {
    std::uint64_t line;  // 1-based, numbered as the reader numbers the file's lines
    bool error;          // an error, or else a warning
    std::string text;    // UTF-8; the file's Windows-1252 bytes it quotes are shown in UTF-8
};

class FindingSink {
  public:
    virtual ~FindingSink() = default;
    virtual void report(const Finding& finding) = 0;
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
    struct Group {
        std::size_t nameStart;  // in groupNames_
        std::size_t nameSize;
        std::uint64_t line;
        GroupIndex previous;  // NoGroup at the ends
        GroupIndex next;
        GroupIndex sameName;  // the open group of this name opened before it, when indexed
        bool open;
    };
    static constexpr GroupIndex NoGroup = static_cast<GroupIndex>(-1);

    void line(const ScannedLine& scanned);
    void noteEndOfData();
    void beforeFirstMarker(std::string_view text);
    void sectionMarker(std::string_view head);
    void thingMarker(std::string_view head);
    void thingLine(std::string_view text);
    void groupStart(std::string_view name);
    void groupEnd(std::string_view name);
    GroupIndex takeLastOpenGroup(std::string_view name);
    void indexGroup(GroupIndex index);
    std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
    void eraseSlot(std::size_t slot);
    void closeGroup(GroupIndex index);
    void reportOpenGroups(bool atEndThing);
    void closeThing();
    void uidLine(std::string_view uid);
    // `text` is Windows-1252, `shownPlace` (after it) UTF-8.
    void report(std::uint64_t line, bool error, std::string_view text,
                std::string_view shownPlace = {});
    // A finding put together in place: startFinding's text, already UTF-8 (group names are
    // ASCII), is what finishFinding reports.
    std::string& startFinding();
    void finishFinding(std::uint64_t line, bool error);
    std::string_view groupName(const Group& group) const;

    int file_;
    const std::vector<std::string>& fileNames_;
    UidRegistry& uids_;
    FindingSink& sink_;
    Finding finding_{};  // reported, its text rebuilt for each finding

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
    std::deque<Group> groups_;  // grows without moving: many open groups are not copied
    std::string groupNames_;
    GroupIndex firstOpen_ = NoGroup;
    GroupIndex lastOpen_ = NoGroup;
    struct NameSlot {
        GroupIndex group = NoGroup;
        std::uint32_t hash = 0;  // of its name, its low half
    };
    std::vector<NameSlot> nameSlots_;  // a power of two long
    std::size_t namesIndexed_ = 0;
    bool indexed_ = false;
};

// The files of `check FILE...`: at least one; names that begin with '-' (but "-" itself) only
// after "--", since check has no options. Nothing when the call is wrong.
std::optional<std::vector<std::string>> ParseCheckArguments(std::vector<std::string> arguments);

}  // namespace Quillmere
