#include "tools/Check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "document/CaptionList.h"
#include "document/ThingTypes.h"
#include "document/Unit3.h"
#include "syntax/ThingSyntax.h"
#include "tools/Commands.h"
#include "tools/DisplayText.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

namespace {

std::string quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('\'');
    quoted.append(text);
    quoted.push_back('\'');
    return quoted;
}

std::string atLine(std::uint64_t line) { return "line " + std::to_string(line); }

// Whether `type` is one of the thirteen types of the Add NewThing window.
bool isKnownThingType(std::string_view type) {
    return std::find(ThingTypeNames.begin(), ThingTypeNames.end(), type) != ThingTypeNames.end();
}

// Appends to a text through a pointer, in room made for at most `most` bytes: a finding is put
// together from many short pieces.
class Appender {
  public:
    Appender(TextBuffer& out, std::size_t most) : out_(out), next_(out.room(most)) {}
    ~Appender() { out_.endAt(next_); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void put(char c) { *next_++ = c; }
    void put(std::string_view text) {
        CopyShort(next_, text.data(), text.size());
        next_ += text.size();
    }
    template <std::size_t N>
    void put(const char (&text)[N]) {
        std::memcpy(next_, text, N - 1);
        next_ += N - 1;
    }
    template <std::size_t N>
    void put(const std::array<char, N>& text) {
        std::memcpy(next_, text.data(), N);
        next_ += N;
    }
    void number(std::uint64_t value) { next_ = PutDecimal(next_, value); }
    // 'WORDNAME;' with " of line LINE" after it when `line` is given.
    void groupLine(std::string_view word, std::string_view name, std::uint64_t line = 0) {
        put('\'');
        put(word);
        put(name);
        put(";'");
        if (line == 0) return;
        put(" of line ");
        number(line);
    }

    static constexpr std::size_t NumberSize = DecimalRoom;
    // Room for groupLine, but for its name.
    static constexpr std::size_t GroupLineSize = 24 + NumberSize;

  private:
    TextBuffer& out_;
    char* next_;
};

// A text joined from constant pieces when the program is built, copied by moves of a fixed size.
template <const std::string_view&... Pieces>
struct Joined {
    static constexpr std::size_t Size = (Pieces.size() + ...);
    static constexpr std::array<char, Size> Text = [] {
        std::array<char, Size> text{};
        std::size_t at = 0;
        for (const std::string_view piece : {Pieces...}) {
            for (const char c : piece) text[at++] = c;
        }
        return text;
    }();
};

constexpr std::string_view Quote = "'";
constexpr std::string_view EndQuote = ";'";
constexpr std::string_view Closes = " closes ";
constexpr std::string_view OfLine = " of line ";
constexpr std::string_view While = " while ";

// Room for a crossing End's finding, and its words.
constexpr std::size_t CrossingSize(std::size_t name, std::size_t crossedName) {
    return 2 * name + crossedName + 3 * Appender::GroupLineSize + 32;
}

void PutCrossing(Appender& text, std::string_view name, std::string_view closedLine,
                 std::string_view crossedName, std::string_view crossedLine) {
    // 'End<name>;' closes 'Start<name>;' of line N while 'Start<crossed>;' of line M
    text.put(Joined<Quote, GroupEndWord>::Text);
    text.put(name);
    text.put(Joined<EndQuote, Closes, Quote, GroupStartWord>::Text);
    text.put(name);
    text.put(Joined<EndQuote, OfLine>::Text);
    text.put(closedLine);
    text.put(Joined<While, Quote, GroupStartWord>::Text);
    text.put(crossedName);
    text.put(Joined<EndQuote, OfLine>::Text);
    text.put(crossedLine);
    text.put(" is still open");
}

// "007" and "7" are the same number to the game.
std::string_view withoutLeadingZeros(std::string_view uid) {
    if (!std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return uid;
    while (uid.size() > 1 && uid.front() == '0') uid.remove_prefix(1);
    return uid;
}

}  // namespace

void TextBuffer::grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, 2 * capacity_, std::size_t{4096}});
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

const UidRegistry::Place* UidRegistry::claim(std::string_view uid, Place place) {
    uid = withoutLeadingZeros(uid);
    std::uint64_t number = 0;
    auto [end, failure] = std::from_chars(uid.data(), uid.data() + uid.size(), number);
    if (failure == std::errc() && end == uid.data() + uid.size()) {
        auto [where, added] = numbered_.try_emplace(number, place);
        return added ? nullptr : &where->second;
    }
    auto [where, added] = named_.try_emplace(std::string(uid), place);
    return added ? nullptr : &where->second;
}

ThingChecker::ThingChecker(int file, const std::vector<std::string>& fileNames, UidRegistry& uids,
                           FindingSink& sink)
    : file_(file), fileNames_(fileNames), uids_(uids), sink_(sink) {}

bool ThingChecker::feed(std::string_view bytes) {
    scanner_.feed(bytes, [this](const ScannedLine& scanned) { line(scanned); });
    noteEndOfData();
    // A Ctrl-Z is worth a finding only when something follows it: one more byte tells.
    return !scanner_.ended() || !scanner_.bytesAfterEnd();
}

void ThingChecker::finish() {
    scanner_.finish([this](const ScannedLine& scanned) { line(scanned); });
    closeThing();
    if (inSection_) {
        report(std::max<std::uint64_t>(lastDataLine_, 1), true,
               "section " + quoted(sectionName_) + " of " + atLine(sectionLine_) +
                   " is still open at the end of the file");
    }
    if (!seenFirstLine_) report(1, false, "no " + quoted(VersionLine) + " line");
}

void ThingChecker::noteEndOfData() {
    if (endReported_ || !scanner_.ended() || !scanner_.bytesAfterEnd()) return;
    endReported_ = true;
    report(scanner_.endLine(), false,
           "Ctrl-Z at the start of a line ends the data: the rest of the file is ignored");
}

void ThingChecker::line(const ScannedLine& scanned) {
    lineNumber_ = scanned.number;
    const std::string_view text = scanned.text;
    const unsigned flags = scanned.flags;
    if (flags & DroppedCr)
        report(lineNumber_, false, "lone CR (carriage return without line feed) is dropped");
    if (text.empty()) return;
    lastDataLine_ = lineNumber_;
    std::string_view head = text;
    if (flags & HasNul) {
        head = textBeforeNul(text);
        report(lineNumber_, false, "NUL byte: markers after it on this line are not seen");
    }
    const EntryKind opens = EntryOpenedBy(head, flags & HasXX, flags & HasNe);
    if (opens == EntryKind::Section) {
        sectionMarker(head);
    } else if (opens == EntryKind::Thing) {
        thingMarker(head);
    } else if (!seenMarker_) {
        beforeFirstMarker(text);
    } else {
        // Every marker holds it, so a block line that holds it is most likely a misspelt marker.
        if ((flags & HasXX) && head.find(MarkerWord) != std::string_view::npos)
            report(lineNumber_, false, "line holds " + quoted(MarkerWord) + " but is no marker");
        if (inThing_) thingLine(text);
    }
}

void ThingChecker::beforeFirstMarker(std::string_view text) {
    if (TrimBlanks(text).empty()) return;  // nothing to lose
    if (!seenFirstLine_) {
        seenFirstLine_ = true;
        if (text == VersionLine) return;
        if (text.starts_with("Version")) {
            report(lineNumber_, false,
                   "version line " + quoted(text) + " is not " + quoted(VersionLine));
            return;
        }
        report(lineNumber_, false, "no " + quoted(VersionLine) + " line before this one");
    }
    report(lineNumber_, false, "line before the first marker is dropped");
}

void ThingChecker::sectionMarker(std::string_view head) {
    closeThing();
    if (!seenFirstLine_) report(lineNumber_, false, "no " + quoted(VersionLine) + " line");
    seenMarker_ = seenFirstLine_ = true;
    const SectionKind kind = SectionKindOf(head);
    if (kind == SectionKind::Start) {
        if (inSection_) {
            report(lineNumber_, true,
                   "section start inside section " + quoted(sectionName_) + " of " +
                       atLine(sectionLine_));
        }
        inSection_ = true;
        sectionName_.assign(TrimBlanks(SectionName(head)));
        sectionLine_ = lineNumber_;
    } else if (kind == SectionKind::End) {
        if (!inSection_) report(lineNumber_, true, "section end without a section start");
        inSection_ = false;
    }
}

void ThingChecker::thingMarker(std::string_view head) {
    closeThing();
    if (!seenFirstLine_) report(lineNumber_, false, "no " + quoted(VersionLine) + " line");
    seenMarker_ = seenFirstLine_ = true;
    thingCaption_ = ThingCaption(head);
    if (!inSection_)
        report(lineNumber_, true, "thing " + quoted(thingCaption_) + " outside any section");
    std::string_view type = ThingTypeOf(head);
    if (type.empty()) {
        report(lineNumber_, false, "thing without a type");
    } else if (!isKnownThingType(type)) {
        report(lineNumber_, false,
               "thing type " + quoted(type) +
                   " is not one of the thirteen types of the Add NewThing window");
    }
    inThing_ = true;
    thingLine_ = thingLastLine_ = lineNumber_;
    thingEnded_ = false;
    thingHasUid_ = false;
    thingUid_.clear();
    ownLines_.reset();
}

void ThingChecker::thingLine(std::string_view text) {
    thingLastLine_ = lineNumber_;
    // Classified, then tracked: the kind and name stay in registers, not copied into a pair.
    const GroupLine group = ClassifyGroupLine(text);
    const bool own = ownLines_.track(group);
    switch (group.kind) {
        case GroupLineKind::EndThing:
            reportOpenGroups(true);
            break;
        case GroupLineKind::Start:
            groupStart(group.name);
            break;
        case GroupLineKind::End:
            groupEnd(group.name);
            break;
        case GroupLineKind::None:
            if (own && !thingHasUid_) {
                if (std::optional<std::string_view> uid = KeyValue(text, "UID")) uidLine(*uid);
            }
            break;
    }
    thingEnded_ = group.kind == GroupLineKind::EndThing;
}

namespace {

// Group names are short, and hashed where they are looked up: eight bytes a step, and a name of
// fewer than eight as one number made of its first and last bytes and its size.
std::uint32_t nameHash(std::string_view name) {
    constexpr std::uint64_t Odd = 0x9e3779b97f4a7c15u;
    const char* bytes = name.data();
    const std::size_t size = name.size();
    auto load = [](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return static_cast<std::uint64_t>(word);
    };
    std::uint64_t hash = size * Odd;
    if (size >= 8) {
        std::size_t at = 0;
        for (; at + 8 < size; at += 8) hash = (hash ^ load(bytes + at, std::uint64_t{})) * Odd;
        hash = (hash ^ load(bytes + size - 8, std::uint64_t{})) * Odd;  // the last eight
    } else if (size >= 4) {
        hash = (hash ^
                (load(bytes, std::uint32_t{}) << 32 | load(bytes + size - 4, std::uint32_t{}))) *
               Odd;
    } else if (size > 0) {
        hash =
            (hash ^ (static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[0])) << 16 |
                     static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[size / 2])) << 8 |
                     static_cast<unsigned char>(bytes[size - 1]))) *
            Odd;
    }
    // The high half of a product depends on every bit of the number multiplied.
    return static_cast<std::uint32_t>(((hash ^ (hash >> 32)) * Odd) >> 32);
}

}  // namespace

void ThingChecker::groupStart(std::string_view name) {
    const auto index = static_cast<GroupIndex>(groups_.size());
    if (groups_.size() >= LeftInTable) throw std::length_error("too many groups in one thing");
    if (groupNames_.size() + name.size() > UINT32_MAX)
        throw std::length_error("the group names of one thing take more than 4 GiB");
    groups_.push_back(Group{lineNumber_, static_cast<std::uint32_t>(groupNames_.size()), lastOpen_,
                            NoGroup, NoGroup});
    groupNames_.append(name);
    (lastOpen_ == NoGroup ? firstOpen_ : groups_[lastOpen_].next) = index;
    lastOpen_ = index;
    ++openGroups_;
    if (indexed_) indexGroup(index, nameHash(name));
}

std::size_t ThingChecker::slotOf(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = nameSlots_.size() - 1;
    std::size_t slot = hash & mask;
    while (nameSlots_[slot].group != NoGroup &&
           (nameSlots_[slot].hash != hash || nameSlots_[slot].group == Tombstone ||
            !SameGroupName(groupName(nameSlots_[slot].group), name)))
        slot = (slot + 1) & mask;
    return slot;
}

// Makes the open group `index` the latest of its name; the table stays at most three quarters
// full, as small as that allows: its look-ups are mostly cache misses.
void ThingChecker::indexGroup(GroupIndex index, std::uint32_t hash) {
    if (4 * (namesIndexed_ + tombstones_ + 1) > 3 * nameSlots_.size()) {
        std::size_t size = std::max<std::size_t>(64, nameSlots_.size());
        while (4 * (namesIndexed_ + 1) > 3 * size / 2) size *= 2;
        oldSlots_.swap(nameSlots_);
        nameSlots_.assign(size);
        tombstones_ = 0;
        namesIndexed_ = 0;
        const std::size_t mask = nameSlots_.size() - 1;
        for (std::size_t i = 0; i < oldSlots_.size(); ++i) {
            const NameSlot& old = oldSlots_[i];
            if (old.group == NoGroup || old.group == Tombstone) continue;
            if (groups_[old.group].sameName == LeftInTable) {  // a name with no open group
                groups_[old.group].sameName = ClosedGroup;
                continue;
            }
            ++namesIndexed_;
            std::size_t slot = old.hash & mask;
            while (nameSlots_[slot].group != NoGroup) slot = (slot + 1) & mask;
            nameSlots_[slot] = old;
        }
    }
    const std::string_view name = groupName(index);
    NameSlot& slot = nameSlots_[slotOf(name, hash)];
    if (slot.group == NoGroup) {
        ++namesIndexed_;
        slot.hash = hash;
        groups_[index].sameName = NoGroup;
    } else if (groups_[slot.group].sameName == LeftInTable) {
        groups_[slot.group].sameName = ClosedGroup;
        groups_[index].sameName = NoGroup;
    } else {
        groups_[index].sameName = slot.group;
        groups_[slot.group].line |= Shadowed;
    }
    slot.group = index;
}

// Indexes every open group into the empty table at once, in the order they were opened: no
// group is closed and no name is there yet, so a slot is either empty or holds an earlier group
// of the same name.
void ThingChecker::indexOpenGroups() {
    const std::size_t mask = nameSlots_.size() - 1;
    // The table's slots lie far apart: each group's is fetched some groups ahead.
    // The hashes of the groups fetched ahead wait in a ring.
    constexpr unsigned Ahead = 8;
    std::array<std::uint32_t, Ahead> hashes{};
    unsigned fetched = 0;
    GroupIndex ahead = firstOpen_;
    auto fetchAhead = [&] {
        const std::uint32_t hash = nameHash(groupName(ahead));
        __builtin_prefetch(&nameSlots_[hash & mask]);
        hashes[fetched++ % Ahead] = hash;
        ahead = groups_[ahead].next;
    };
    for (unsigned steps = 0; ahead != NoGroup && steps < Ahead; ++steps) fetchAhead();
    for (GroupIndex index = firstOpen_, taken = 0; index != NoGroup;
         index = groups_[index].next, ++taken) {
        const std::uint32_t hash = hashes[taken % Ahead];
        if (ahead != NoGroup) fetchAhead();
        Group& group = groups_[index];
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            NameSlot& entry = nameSlots_[slot];
            if (entry.group == NoGroup) {
                entry = NameSlot{index, hash};
                group.sameName = NoGroup;
                ++namesIndexed_;
                break;
            }
            if (entry.hash == hash && SameGroupName(groupName(entry.group), groupName(index))) {
                group.sameName = entry.group;
                groups_[entry.group].line |= Shadowed;
                entry.group = index;
                break;
            }
        }
    }
}

// A removed name leaves a mark that look-ups step over, so that no later entry has to move;
// the marks go when the table is next rebuilt.
void ThingChecker::eraseSlot(std::size_t slot) {
    nameSlots_[slot].group = Tombstone;
    --namesIndexed_;
    ++tombstones_;
}

// The group of that name opened last and still open, or NoGroup; no longer listed by name.
ThingChecker::GroupIndex ThingChecker::takeLastOpenGroup(std::string_view name) {
    if (!indexed_) {
        // Mostly the group closed is among the last opened; once one is not, the open groups
        // are indexed by name from then on.
        constexpr int FewSteps = 16;
        GroupIndex index = lastOpen_;
        for (int steps = 0; index != NoGroup && steps < FewSteps; ++steps) {
            if (SameGroupName(groupName(index), name)) return index;
            index = groups_[index].previous;
        }
        if (index == NoGroup) return NoGroup;
        indexed_ = true;
        // Room for every open group at once: the table is not grown step by step meanwhile.
        const std::size_t open = openGroups_;
        std::size_t slots = 64;
        while (3 * slots < 4 * (open + 1)) slots *= 2;
        nameSlots_.assign(slots);
        namesIndexed_ = tombstones_ = 0;
        indexOpenGroups();
    }
    // Crossed groups close the oldest open one first. When no later open group has its name,
    // it is the one, and its name's slot is left as it is: a look-up that finds the slot still
    // holding it knows that the name has no open group.
    if (firstOpen_ != NoGroup && (groups_[firstOpen_].line & Shadowed) == 0 &&
        SameGroupName(groupName(firstOpen_), name)) {
        groups_[firstOpen_].sameName = LeftInTable;
        return firstOpen_;
    }
    const std::size_t slot = slotOf(name, nameHash(name));
    const GroupIndex index = nameSlots_[slot].group;
    if (index == NoGroup) return NoGroup;
    Group& group = groups_[index];
    if (group.sameName == LeftInTable) {
        group.sameName = ClosedGroup;
        eraseSlot(slot);
        return NoGroup;
    }
    if (group.sameName != NoGroup) {
        nameSlots_[slot].group = group.sameName;
        groups_[group.sameName].line &= ~Shadowed;
    } else {
        eraseSlot(slot);
    }
    // The next End most likely closes a neighbour of this group, the one opened after it when
    // the groups cross, before it when they nest: their slots are fetched meanwhile.
    if (group.next != NoGroup) prefetchSlotOf(group.next);
    if (group.previous != NoGroup) prefetchSlotOf(group.previous);
    return index;
}

void ThingChecker::prefetchSlotOf(GroupIndex index) const {
    __builtin_prefetch(&nameSlots_[nameHash(groupName(index)) & (nameSlots_.size() - 1)]);
}

void ThingChecker::groupEnd(std::string_view name) {
    const GroupIndex index = takeLastOpenGroup(name);
    if (index == NoGroup) {
        {
            Appender text(startFinding(lineNumber_, true),
                          2 * (name.size() + Appender::GroupLineSize) + 16);
            text.groupLine(GroupEndWord, name);
            text.put(" without ");
            text.groupLine(GroupStartWord, name);
        }
        finishFinding();
        return;
    }
    const Group& closed = groups_[index];
    if (closed.next != NoGroup) {
        const Group& crossed = groups_[closed.next];
        const std::string_view crossedName = groupName(closed.next);
        const std::uint64_t closedLine = closed.line & ~Shadowed;
        const std::uint64_t crossedLine = crossed.line & ~Shadowed;
        {
            Appender text(startFinding(lineNumber_, true),
                          CrossingSize(name.size(), crossedName.size()));
            PutCrossing(text, name, closedLines_.digitsOf(closedLine), crossedName,
                        crossedLines_.digitsOf(crossedLine));
        }
        finishFinding();
    }
    closeGroup(index);
}

// Unlinks the group; groups at the end of the list that are all closed give their room back.
void ThingChecker::closeGroup(GroupIndex index) {
    Group& group = groups_[index];
    if (group.sameName != LeftInTable) group.sameName = ClosedGroup;
    (group.previous == NoGroup ? firstOpen_ : groups_[group.previous].next) = group.next;
    (group.next == NoGroup ? lastOpen_ : groups_[group.next].previous) = group.previous;
    --openGroups_;
    if (firstOpen_ == NoGroup) {  // none open: the room and the index start again
        groups_.clear();
        groupNames_.clear();
        nameSlots_.clear();
        namesIndexed_ = tombstones_ = 0;
        indexed_ = false;
        return;
    }
    // Only the oldest open group is ever left in the table, so while a group is open none of
    // those is at the end.
    while (!groups_.empty() && groups_.back().sameName == ClosedGroup) {
        groupNames_.shrinkTo(groups_.back().nameStart);
        groups_.pop_back();
    }
}

// Reported where the group should have been closed, at `EndThing;` or at the block's last line.
void ThingChecker::reportOpenGroups(bool atEndThing) {
    for (GroupIndex open = firstOpen_; open != NoGroup; open = groups_[open].next) {
        const Group& group = groups_[open];
        const std::string_view name = groupName(open);
        {
            Appender text(startFinding(atEndThing ? lineNumber_ : thingLastLine_, true),
                          name.size() + Appender::GroupLineSize + 40);
            text.groupLine(GroupStartWord, name, group.line & ~Shadowed);
            if (atEndThing) {
                text.put(" is not closed before 'EndThing;'");
            } else {
                text.put(" is never closed");
            }
        }
        finishFinding();
    }
    groups_.clear();
    groupNames_.clear();
    firstOpen_ = lastOpen_ = NoGroup;
    openGroups_ = 0;
    nameSlots_.clear();
    namesIndexed_ = 0;
    tombstones_ = 0;
    indexed_ = false;
}

void ThingChecker::closeThing() {
    if (!inThing_) return;
    sink_.thing(thingLine_, thingCaption_, thingHasUid_ ? &thingUid_ : nullptr);
    if (!thingEnded_) {
        std::string where = thingLastLine_ == thingLine_ ? "" : " of " + atLine(thingLine_);
        report(thingLastLine_, true,
               "thing " + quoted(thingCaption_) + where + " does not end with 'EndThing;'");
        reportOpenGroups(false);
    }
    inThing_ = false;
}

void ThingChecker::uidLine(std::string_view uid) {
    thingHasUid_ = true;
    thingUid_.assign(uid);
    if (uid.empty()) return;
    const UidRegistry::Place* earlier = uids_.claim(uid, {file_, lineNumber_});
    if (earlier == nullptr) return;
    std::string text = "UID " + std::string(uid) + " is also the UID of the thing at ";
    if (earlier->file == file_) {
        report(lineNumber_, false, text + atLine(earlier->line));
    } else {
        report(lineNumber_, false, text,
               fileNames_[static_cast<std::size_t>(earlier->file)] + ":" +
                   std::to_string(earlier->line));
    }
}

void ThingChecker::report(std::uint64_t line, bool error, std::string_view text,
                          std::string_view shownPlace) {
    finding_.text.clear();
    AppendDisplayText(finding_.text, text);
    finding_.text.append(shownPlace);
    Appender(startFinding(line, error), finding_.text.size()).put(finding_.text);
    finishFinding();
}

TextBuffer& ThingChecker::startFinding(std::uint64_t line, bool error) {
    finding_.line = line;
    finding_.error = error;
    direct_ = sink_.startText(line, error);
    if (direct_ != nullptr) return *direct_;
    scratch_.clear();
    return scratch_;
}

void ThingChecker::finishFinding() {
    if (direct_ != nullptr) {
        sink_.finishText();
        return;
    }
    finding_.text.assign(scratch_.view());
    sink_.report(finding_);
}

namespace {

// "FILE:LINE: error: " or "FILE:LINE: warning: ".
void PutPlace(Appender& out, const std::string& path, std::string_view line, bool error) {
    out.put(path);
    out.put(':');
    out.put(line);
    if (error) {
        out.put(": error: ");
    } else {
        out.put(": warning: ");
    }
}

std::size_t PlaceSize(const std::string& path) { return path.size() + Appender::NumberSize + 16; }

// Prints each finding as "FILE:LINE: error: TEXT", gathered in a buffer that `flush` writes out;
// once standard output fails, `failed` stops the check.
class PrintingSink : public FindingSink {
  public:
    void report(const Finding& finding) override {
        TextBuffer* out = startText(finding.line, finding.error);
        if (out == nullptr) return;
        Appender(*out, finding.text.size()).put(finding.text);
        finishText();
    }
    TextBuffer* startText(std::uint64_t line, bool error) override {
        if (failed) return nullptr;
        Appender out(pending_, PlaceSize(*path));
        PutPlace(out, *path, lines_.digitsOf(line), error);
        ++(error ? errors : warnings);
        return &pending_;
    }
    void finishText() override {
        Appender(pending_, 1).put('\n');
        if (pending_.size() >= PendingLimit) flush();
    }
    void flush() {
        if (!failed && pending_.size() > 0) failed = !WriteText(pending_.view());
        pending_.clear();
    }
    const std::string* path = nullptr;
    bool failed = false;
    std::size_t errors = 0;
    std::size_t warnings = 0;

  private:
    static constexpr std::size_t PendingLimit = 1 << 16;
    TextBuffer pending_;
    CountedNumber lines_;  // of the findings
};

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks every file; returns whether all could be read. A reader of the findings that went away
// ends the check at once.
bool checkFiles(const std::vector<std::string>& paths, PrintingSink& sink, std::size_t& checked) {
    UidRegistry uids;
    bool readable = true;
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(ShownName(path));
    for (std::size_t i = 0; i < paths.size() && !sink.failed; ++i) {
        sink.path = &names[i];
        ThingChecker checker(static_cast<int>(i), names, uids, sink);
        // Findings go out after each chunk, so that they come before any error reading further.
        if (!ReadInputInChunks(paths[i], [&](std::string_view chunk) {
                const bool more = checker.feed(chunk);
                sink.flush();
                return more && !sink.failed;
            })) {
            readable = false;
            continue;
        }
        if (sink.failed) break;
        checker.finish();
        sink.flush();
        if (sink.failed) break;
        ++checked;
    }
    return readable;
}

}  // namespace

int RunCheck(const Call& call) {
    PrintingSink sink;
    std::size_t checked = 0;
    const bool readable = checkFiles(call.operands, sink, checked);
    if (sink.failed || !FlushStandardOutput()) return Failed;
    std::fprintf(stderr, "%s, %s in %s\n", counted(sink.errors, "error", "errors").c_str(),
                 counted(sink.warnings, "warning", "warnings").c_str(),
                 counted(checked, "file", "files").c_str());
    return readable && sink.errors == 0 ? Succeeded : Failed;
}

}  // namespace Quillmere
