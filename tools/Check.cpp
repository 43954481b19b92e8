#include "tools/Check.h"

#include <algorithm>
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

constexpr std::string_view VersionLine = "Version 2;";
constexpr std::size_t NamesRoom = std::size_t{1} << 20;  // bytes of group names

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

// Appends to a string through a pointer, in room made for at most `most` bytes: a finding is
// put together from many short pieces.
class Appender {
  public:
    Appender(std::string& out, std::size_t most) : out_(out), used_(out.size()) {
        out_.resize(used_ + most);
        next_ = out_.data() + used_;
    }
    ~Appender() { out_.resize(static_cast<std::size_t>(next_ - out_.data())); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void put(char c) { *next_++ = c; }
    void put(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }
    template <std::size_t N>
    void put(const char (&text)[N]) {
        std::memcpy(next_, text, N - 1);
        next_ += N - 1;
    }
    void number(std::uint64_t value) {
        char digits[NumberSize];
        char* first = digits + NumberSize;
        do {
            *--first = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        put(std::string_view(first, static_cast<std::size_t>(digits + NumberSize - first)));
    }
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

    static constexpr std::size_t NumberSize = 20;
    // Room for groupLine, but for its name.
    static constexpr std::size_t GroupLineSize = 24 + NumberSize;

  private:
    std::string& out_;
    std::size_t used_;
    char* next_;
};

// "007" and "7" are the same number to the game.
std::string_view withoutLeadingZeros(std::string_view uid) {
    if (!std::all_of(uid.begin(), uid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return uid;
    while (uid.size() > 1 && uid.front() == '0') uid.remove_prefix(1);
    return uid;
}

}  // namespace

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
    const OwnLines::Seen seen = ownLines_.next(text);
    switch (seen.group.kind) {
        case GroupLineKind::EndThing:
            reportOpenGroups(true);
            break;
        case GroupLineKind::Start:
            groupStart(seen.group.name);
            break;
        case GroupLineKind::End:
            groupEnd(seen.group.name);
            break;
        case GroupLineKind::None:
            if (seen.own && !thingHasUid_) {
                if (std::optional<std::string_view> uid = KeyValue(text, "UID")) uidLine(*uid);
            }
            break;
    }
    thingEnded_ = seen.group.kind == GroupLineKind::EndThing;
}

void ThingChecker::groupStart(std::string_view name) {
    const auto index = static_cast<GroupIndex>(groups_.size());
    if (groups_.size() >= NoGroup) throw std::length_error("too many groups in one thing");
    groups_.push_back(
        Group{groupNames_.size(), name.size(), lineNumber_, lastOpen_, NoGroup, NoGroup, true});
    // Room for many names at once: the string is not copied as it grows from small, and only
    // the pages written are ever touched.
    if (groupNames_.capacity() < NamesRoom) groupNames_.reserve(NamesRoom);
    groupNames_.append(name);
    (lastOpen_ == NoGroup ? firstOpen_ : groups_[lastOpen_].next) = index;
    lastOpen_ = index;
    if (indexed_) indexGroup(index);
}

namespace {

std::uint32_t nameHash(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
}

}  // namespace

std::size_t ThingChecker::slotOf(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = nameSlots_.size() - 1;
    std::size_t slot = hash & mask;
    while (nameSlots_[slot].group != NoGroup &&
           (nameSlots_[slot].hash != hash || groupName(groups_[nameSlots_[slot].group]) != name))
        slot = (slot + 1) & mask;
    return slot;
}

// Makes the open group `index` the latest of its name; the table stays at most three quarters
// full, as small as that allows: its look-ups are mostly cache misses.
void ThingChecker::indexGroup(GroupIndex index) {
    if (4 * (namesIndexed_ + 1) > 3 * nameSlots_.size()) {
        std::vector<NameSlot> slots(std::max<std::size_t>(64, 2 * nameSlots_.size()));
        slots.swap(nameSlots_);
        const std::size_t mask = nameSlots_.size() - 1;
        for (const NameSlot& old : slots) {
            if (old.group == NoGroup) continue;
            std::size_t slot = old.hash & mask;
            while (nameSlots_[slot].group != NoGroup) slot = (slot + 1) & mask;
            nameSlots_[slot] = old;
        }
    }
    const std::string_view name = groupName(groups_[index]);
    const std::uint32_t hash = nameHash(name);
    NameSlot& slot = nameSlots_[slotOf(name, hash)];
    if (slot.group == NoGroup) {
        ++namesIndexed_;
        slot.hash = hash;
    }
    groups_[index].sameName = slot.group;
    slot.group = index;
}

// Linear probing's deletion: later entries of the probe run move up into the gap.
void ThingChecker::eraseSlot(std::size_t slot) {
    const std::size_t mask = nameSlots_.size() - 1;
    for (std::size_t next = (slot + 1) & mask; nameSlots_[next].group != NoGroup;
         next = (next + 1) & mask) {
        const std::size_t home = nameSlots_[next].hash & mask;
        // The entry may fill the gap when its home does not lie after the gap in its run.
        if (((next - home) & mask) >= ((next - slot) & mask)) {
            nameSlots_[slot] = nameSlots_[next];
            slot = next;
        }
    }
    nameSlots_[slot].group = NoGroup;
    --namesIndexed_;
}

// The group of that name opened last and still open, or NoGroup; no longer listed by name.
ThingChecker::GroupIndex ThingChecker::takeLastOpenGroup(std::string_view name) {
    if (!indexed_) {
        // Mostly the group closed is among the last opened; once one is not, the open groups
        // are indexed by name from then on.
        constexpr int FewSteps = 16;
        GroupIndex index = lastOpen_;
        for (int steps = 0; index != NoGroup && steps < FewSteps; ++steps) {
            if (groupName(groups_[index]) == name) return index;
            index = groups_[index].previous;
        }
        if (index == NoGroup) return NoGroup;
        indexed_ = true;
        for (GroupIndex open = firstOpen_; open != NoGroup; open = groups_[open].next)
            indexGroup(open);
    }
    const std::size_t slot = slotOf(name, nameHash(name));
    const GroupIndex index = nameSlots_[slot].group;
    if (index == NoGroup) return NoGroup;
    if (groups_[index].sameName != NoGroup) {
        nameSlots_[slot].group = groups_[index].sameName;
    } else {
        eraseSlot(slot);
    }
    return index;
}

void ThingChecker::groupEnd(std::string_view name) {
    const GroupIndex index = takeLastOpenGroup(name);
    if (index == NoGroup) {
        {
            Appender text(startFinding(), 2 * (name.size() + Appender::GroupLineSize) + 16);
            text.groupLine(GroupEndWord, name);
            text.put(" without ");
            text.groupLine(GroupStartWord, name);
        }
        finishFinding(lineNumber_, true);
        return;
    }
    const Group& closed = groups_[index];
    if (closed.next != NoGroup) {
        const Group& crossed = groups_[closed.next];
        const std::string_view crossedName = groupName(crossed);
        {
            Appender text(startFinding(),
                          2 * name.size() + crossedName.size() + 3 * Appender::GroupLineSize + 32);
            text.groupLine(GroupEndWord, name);
            text.put(" closes ");
            text.groupLine(GroupStartWord, name, closed.line);
            text.put(" while ");
            text.groupLine(GroupStartWord, crossedName, crossed.line);
            text.put(" is still open");
        }
        finishFinding(lineNumber_, true);
    }
    closeGroup(index);
}

// Unlinks the group; groups at the end of the list that are all closed give their room back.
void ThingChecker::closeGroup(GroupIndex index) {
    Group& group = groups_[index];
    group.open = false;
    (group.previous == NoGroup ? firstOpen_ : groups_[group.previous].next) = group.next;
    (group.next == NoGroup ? lastOpen_ : groups_[group.next].previous) = group.previous;
    while (!groups_.empty() && !groups_.back().open) {
        groupNames_.resize(groups_.back().nameStart);
        groups_.pop_back();
    }
}

// Reported where the group should have been closed, at `EndThing;` or at the block's last line.
void ThingChecker::reportOpenGroups(bool atEndThing) {
    for (GroupIndex open = firstOpen_; open != NoGroup; open = groups_[open].next) {
        const Group& group = groups_[open];
        const std::string_view name = groupName(group);
        {
            Appender text(startFinding(), name.size() + Appender::GroupLineSize + 40);
            text.groupLine(GroupStartWord, name, group.line);
            if (atEndThing) {
                text.put(" is not closed before 'EndThing;'");
            } else {
                text.put(" is never closed");
            }
        }
        finishFinding(atEndThing ? lineNumber_ : thingLastLine_, true);
    }
    groups_.clear();
    groupNames_.clear();
    firstOpen_ = lastOpen_ = NoGroup;
    nameSlots_.clear();
    namesIndexed_ = 0;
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
    AppendDisplayText(startFinding(), text);
    finding_.text.append(shownPlace);
    finishFinding(line, error);
}

std::string& ThingChecker::startFinding() {
    finding_.text.clear();
    return finding_.text;
}

void ThingChecker::finishFinding(std::uint64_t line, bool error) {
    finding_.line = line;
    finding_.error = error;
    sink_.report(finding_);
}

std::string_view ThingChecker::groupName(const Group& group) const {
    return std::string_view(groupNames_).substr(group.nameStart, group.nameSize);
}

namespace {

// Prints each finding as "FILE:LINE: error: TEXT", gathered in a buffer that `flush` writes out;
// once standard output fails, `failed` stops the check.
class PrintingSink : public FindingSink {
  public:
    void report(const Finding& finding) override {
        if (failed) return;
        {
            Appender out(pending_, path->size() + finding.text.size() + Appender::NumberSize + 16);
            out.put(*path);
            out.put(':');
            out.number(finding.line);
            if (finding.error) {
                out.put(": error: ");
            } else {
                out.put(": warning: ");
            }
            out.put(finding.text);
            out.put('\n');
        }
        ++(finding.error ? errors : warnings);
        if (pending_.size() >= PendingLimit) flush();
    }
    void flush() {
        if (!failed && !pending_.empty()) failed = !WriteText(pending_);
        pending_.clear();
    }
    const std::string* path = nullptr;
    bool failed = false;
    std::size_t errors = 0;
    std::size_t warnings = 0;

  private:
    static constexpr std::size_t PendingLimit = 1 << 16;
    std::string pending_;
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

int RunCheck(const Arguments& arguments) {
    std::optional<std::vector<std::string>> paths = ParseCheckArguments(arguments);
    if (!paths) return WrongCall;
    PrintingSink sink;
    std::size_t checked = 0;
    const bool readable = checkFiles(*paths, sink, checked);
    if (sink.failed || !FlushStandardOutput()) return Failed;
    std::fprintf(stderr, "%s, %s in %s\n", counted(sink.errors, "error", "errors").c_str(),
                 counted(sink.warnings, "warning", "warnings").c_str(),
                 counted(checked, "file", "files").c_str());
    return readable && sink.errors == 0 ? Succeeded : Failed;
}

std::optional<std::vector<std::string>> ParseCheckArguments(std::vector<std::string> arguments) {
    bool endOfOptions = !arguments.empty() && arguments.front() == "--";
    if (endOfOptions) arguments.erase(arguments.begin());
    bool option = std::any_of(arguments.begin(), arguments.end(), [](const std::string& file) {
        return file.size() > 1 && file.front() == '-';
    });
    if (arguments.empty() || (option && !endOfOptions)) return std::nullopt;
    return arguments;
}

}  // namespace Quillmere
