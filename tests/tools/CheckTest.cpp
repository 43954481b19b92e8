// tngtool check: one small file per finding, clean files, and line numbers that agree with the
// reader's however the bytes arrive.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/ThingFileGenerator.h"
#include "document/ThingFile.h"
#include "document/ThingReader.h"
#include "tools/Check.h"

using namespace Quillmere;

using namespace std::string_literals;

namespace {

// Keeps the findings in the order they are reported, which the tests compare as well as their
// content.
class CollectingSink : public FindingSink {
  public:
    // Stores a copy, so the finding can be read after the checker has gone on.
    void report(const Finding& finding) override { findings.push_back(finding); }
    std::vector<Finding> findings;
};

// Checks `files` (their bytes), each fed in chunks of `chunkSize` bytes (0: whole).
std::vector<std::vector<Finding>> checkAll(const std::vector<std::string>& files,
                                           std::size_t chunkSize = 0) {
    std::vector<std::string> names;
    // Appended, not "f" + to_string: GCC 12 warns falsely (-Wrestrict) on that at -O3.
    for (std::size_t i = 0; i < files.size(); ++i)
        names.push_back(std::string("f").append(std::to_string(i)));
    // One registry serves all the files of a call, so a UID seen in an earlier file is known when
    // a later one is checked. The order of `files` therefore decides which of them gets the
    // warning.
    UidRegistry uids;
    std::vector<std::vector<Finding>> result;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file has its own sink, so its findings stay apart from those of the others though
        // the UIDs are shared.
        CollectingSink sink;
        ThingChecker checker(static_cast<int>(i), names, uids, sink);
        std::string_view bytes = files[i];
        // A chunk size of 0 makes the step the whole file. An empty file is never fed at all and
        // goes straight to finish.
        std::size_t step = chunkSize == 0 ? std::max<std::size_t>(bytes.size(), 1) : chunkSize;
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            // When feed returns false the checker wants no more bytes, and the rest of the file is
            // left unread.
            if (!checker.feed(bytes.substr(at, step))) break;
        }
        // Needed after an early stop too: a section still open, for one, can only be reported once
        // the data has ended.
        checker.finish();
        result.push_back(std::move(sink.findings));
    }
    return result;
}

// Each call makes a new registry through checkAll, so no UID carries over from one case to the
// next.
std::vector<Finding> check(const std::string& bytes, std::size_t chunkSize = 0) {
    return checkAll({bytes}, chunkSize).front();
}

// Writes one finding a line, such as "5: warning: lone CR". Comparing two of these texts compares
// line, severity, wording and order at once, and a failed test shows them in readable form.
std::string describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& finding : findings)
        text += std::to_string(finding.line) + (finding.error ? ": error: " : ": warning: ") +
                finding.text + "\n";
    return text;
}

// What a case expects of one finding. Line and severity must match exactly, the text only has to
// contain `words`.
struct Expected {
    std::uint64_t line;
    bool error;
    std::string words;  // a part of the finding's text
};

// One row of the table below. The name becomes part of the test's name, so it has to be unique and
// made of letters and digits.
struct CheckCase {
    const char* name;
    std::string bytes;
    std::vector<Expected> findings;
};

// Names for the `error` flag, so that the rows of the table read as severities.
constexpr bool Error = true;
constexpr bool Warning = false;

// A section holding `body`, after the version line: the body starts on line 4.
std::string inSection(const std::string& body) {
    return "Version 2;\r\n\r\nXXXSectionStart North;\r\n" + body + "XXXSectionEnd;\r\n";
}
const std::string Thing = "NewThing Object;\r\nUID 1;\r\nEndThing;\r\n";

// Holds no state of its own; it only carries the case to the test.
class CheckFindings : public testing::TestWithParam<CheckCase> {};

// The findings must be the expected ones and no others, in the same order.
TEST_P(CheckFindings, ReportsExactlyThePlantedFault) {
    const CheckCase& c = GetParam();
    std::vector<Finding> found = check(c.bytes);
    // Stops here on a different count, since the loop uses one index for both lists.
    ASSERT_EQ(found.size(), c.findings.size()) << describe(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].line, c.findings[i].line) << describe(found);
        EXPECT_EQ(found[i].error, c.findings[i].error) << describe(found);
        EXPECT_NE(found[i].text.find(c.findings[i].words), std::string::npos) << describe(found);
    }
    // Single bytes put a chunk boundary inside each marker and between each CR and LF, so the
    // checker has to carry its state across them.
    EXPECT_EQ(describe(check(c.bytes, 1)), describe(found)) << "fed a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckFindings,
    testing::Values(
        CheckCase{
            "Clean", inSection(Thing + "\r\n" + "NewThing Marker;\r\nUID 2;\r\nEndThing;\r\n"), {}},
        CheckCase{"ThingOutsideAnySection",
                  "Version 2;\r\n" + Thing,
                  {{2, Error, "'NewThing Object' outside any section"}}},
        CheckCase{"SectionStartInsideASection",
                  "Version 2;\r\nXXXSectionStart A;\r\nXXXSectionStart B;\r\nXXXSectionEnd;\r\n",
                  {{3, Error, "inside section 'A' of line 2"}}},
        CheckCase{"SectionEndWithNoneOpen",
                  "Version 2;\r\nXXXSectionEnd;\r\n",
                  {{2, Error, "section end without a section start"}}},
        CheckCase{"SectionOpenAtTheEnd",
                  "Version 2;\r\nXXXSectionStart A;\r\n" + Thing + "\r\n\r\n",
                  {{5, Error, "section 'A' of line 2 is still open at the end"}}},
        CheckCase{"ThingWithoutEndThing",
                  inSection("NewThing Object;\r\nUID 1;\r\n\r\n"),
                  {{5, Error, "'NewThing Object' of line 4 does not end with 'EndThing;'"}}},
        CheckCase{"LineAfterEndThing",
                  inSection(Thing + "Stray 1;\r\n"),
                  {{7, Error, "does not end with 'EndThing;'"}}},
        CheckCase{"EndWithoutStart",
                  inSection("NewThing Object;\r\nEndCTCEditor;\r\nEndThing;\r\n"),
                  {{5, Error, "'EndCTCEditor;' without 'StartCTCEditor;'"}}},
        CheckCase{"StartClosedByEndThing",
                  inSection("NewThing Object;\r\nStartCTCEditor;\r\nEndThing;\r\n"),
                  {{6, Error, "'StartCTCEditor;' of line 5 is not closed before 'EndThing;'"}}},
        CheckCase{"StartNeverClosed",
                  inSection("NewThing Object;\r\nStartCTCEditor;\r\n"),
                  {{5, Error, "does not end with 'EndThing;'"},
                   {5, Error, "'StartCTCEditor;' of line 5 is never closed"}}},
        CheckCase{"CrossedPairs",
                  inSection("NewThing Object;\r\nStartA;\r\nStartB;\r\nEndA;\r\nEndB;\r\n"
                            "EndThing;\r\n"),
                  {{7, Error, "'EndA;' closes 'StartA;' of line 5 while 'StartB;' of line 6"}}},
        CheckCase{"NestedPairsAndBlanks",
                  inSection("NewThing Object;\r\n StartA;\r\n\tStartB;\r\nEndB; \r\nEndA;\r\n"
                            "EndThing;\r\n"),
                  {}},
        CheckCase{"SameUidTwice",
                  inSection(Thing + "NewThing Marker;\r\nUID 001;\r\nEndThing;\r\n"),
                  {{8, Warning, "UID 001 is also the UID of the thing at line 5"}}},
        CheckCase{"UidInsideAGroupIsAnotherThings",
                  inSection(Thing + "NewThing Marker;\r\nUID 2;\r\nStartOwner;\r\nUID 1;\r\n"
                                    "EndOwner;\r\nEndThing;\r\n"),
                  {}},
        // An End closes the innermost open group whatever its name: the UID after it is the
        // thing's own, as the map takes it.
        CheckCase{"UidAfterAnEndOfAnotherName",
                  inSection(Thing + "NewThing Marker;\r\nStartX;\r\nEndY;\r\nUID 1;\r\n"
                                    "EndThing;\r\n"),
                  {{9, Error, "'EndY;' without 'StartY;'"},
                   {10, Warning, "UID 1 is also the UID of the thing at line 5"},
                   {11, Error, "'StartX;' of line 8 is not closed before 'EndThing;'"}}},
        CheckCase{"UnknownThingType",
                  inSection("NewThing Dragon;\r\nEndThing;\r\n"),
                  {{4, Warning, "thing type 'Dragon' is not one of the thirteen"}}},
        CheckCase{"TypeWithABlank", inSection("NewThing Dead Creature;\r\nEndThing;\r\n"), {}},
        CheckCase{"NulByte",
                  inSection("NewThing Object;\r\nName \"a\0b\";\r\nEndThing;\r\n"s),
                  {{5, Warning, "NUL byte"}}},
        CheckCase{"NulHidesAMarker",
                  inSection("NewThing Object;\r\nEndThing;\r\nx\0NewThing Marker;\r\n"s),
                  {{6, Warning, "NUL byte"}, {6, Error, "does not end with 'EndThing;'"}}},
        CheckCase{"LoneCr",
                  inSection("NewThing Object;\r\nName \"a\rb\";\r\nEndThing;\r\n"),
                  {{5, Warning, "lone CR"}}},
        CheckCase{"CtrlZBeforeTheEnd",
                  inSection(Thing) + "\x1A" + "NewThing Object;\r\n",
                  {{8, Warning, "Ctrl-Z"}}},
        CheckCase{"CtrlZEndsTheDataInsideASection",
                  "Version 2;\r\nXXXSectionStart A;\r\n" + Thing + "\r\x1A\r\nXXXSectionEnd;\r\n",
                  {{6, Warning, "Ctrl-Z"}, {5, Error, "still open at the end"}}},
        CheckCase{"CtrlZAsTheLastByte", inSection(Thing) + "\x1A", {}},
        CheckCase{"CtrlZInsideALineIsOrdinary",
                  inSection("NewThing Object;\r\nName x\x1Ay;\r\nEndThing;\r\n"),
                  {}},
        CheckCase{"LineBeforeTheFirstMarker",
                  "Version 2;\r\nstray\r\n  \r\nXXXSectionStart A;\r\nXXXSectionEnd;\r\n",
                  {{2, Warning, "line before the first marker is dropped"}}},
        CheckCase{"OtherVersion",
                  "Version 3;\r\nXXXSectionStart A;\r\nXXXSectionEnd;\r\n",
                  {{1, Warning, "version line 'Version 3;' is not 'Version 2;'"}}},
        CheckCase{"NoVersionLine",
                  "\r\nXXXSectionStart A;\r\nXXXSectionEnd;\r\n",
                  {{2, Warning, "no 'Version 2;' line"}}},
        CheckCase{"EmptyFile", "", {{1, Warning, "no 'Version 2;' line"}}},
        CheckCase{"LineHoldingXXX",
                  inSection("NewThing Object;\r\nGamma XXX;\r\nEndThing;\r\n"),
                  {{5, Warning, "holds 'XXX' but is no marker"}}},
        // LF and CR LF end lines; a lone CR does not; empty lines count.
        CheckCase{"LinesNumberedAsOnDisk",
                  "Version 2;\n\r\n\nXXXSectionStart A;\rx\nNewThing Object;\n\nEndThing\n"
                  "XXXSectionEnd;",
                  {{4, Warning, "lone CR"}, {7, Error, "does not end with 'EndThing;'"}}}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Many groups open at once, names repeated, closed out of order: each End closes the latest
// open Start of its name, and the group opened next after it is the one crossed.
TEST(Check, ManyOpenGroupsPairUpAsFewDo) {
    std::string body = "NewThing Object;\r\n";                                    // line 4
    for (int i = 0; i < 20; ++i) body += "StartG" + std::to_string(i) + ";\r\n";  // lines 5-24
    body += "EndG0;\r\nStartG3;\r\nEndG3;\r\nEndG3;\r\nEndX;\r\n";                // lines 25-29
    for (int i = 19; i > 4; --i) body += "EndG" + std::to_string(i) + ";\r\n";    // lines 30-44
    body += "EndThing;\r\n";                                                      // line 45
    std::string expected =
        "25: error: 'EndG0;' closes 'StartG0;' of line 5 while 'StartG1;' of line 6 is still open\n"
        "28: error: 'EndG3;' closes 'StartG3;' of line 8 while 'StartG4;' of line 9 is still open\n"
        "29: error: 'EndX;' without 'StartX;'\n";
    // G1, G2 and G4 are left when the thing ends. They are reported in the order they were opened,
    // all at the line of EndThing.
    for (int line : {6, 7, 9})
        expected += "45: error: 'StartG" + std::to_string(line - 5) + ";' of line " +
                    std::to_string(line) + " is not closed before 'EndThing;'\n";
    EXPECT_EQ(describe(check(inSection(body))), expected);
    // Chunks of five bytes cut the group names and line ends at changing places.
    EXPECT_EQ(describe(check(inSection(body), 5)), expected);
}

// Random group lines against a plain model of the pairing: an End closes the latest open Start
// of its name, and the first group opened after that one and still open is the one it crosses.
// Many groups stay open, names repeat, and many Ends close the oldest open group, so that the
// open groups are looked up by name too.
TEST(Check, GroupPairingAgreesWithAPlainModel) {
    struct Open {
        std::string name;
        std::uint64_t line;
    };
    std::mt19937 random(11);
    const int nameCounts[] = {2, 5, 40, 400};
    for (int round = 0; round < 80; ++round) {
        const auto names = static_cast<unsigned>(nameCounts[round % 4]);
        const unsigned startsInHundred = round % 3 == 0 ? 75 : 52;
        std::string body;
        std::string expected;
        std::uint64_t line = 4;
        auto at = [&](std::uint64_t number) { return std::to_string(number) + ": error: "; };
        for (unsigned thing = 0, things = 1 + random() % 3; thing < things; ++thing) {
            body += "NewThing Object;\r\n";
            ++line;
            std::vector<Open> open;
            for (unsigned i = 0, lines = random() % 700; i < lines; ++i, ++line) {
                std::string name = "G" + std::to_string(random() % names);
                const bool start = random() % 100 < startsInHundred;
                // Half the Ends name the oldest open group, as crossed groups close.
                if (!start && !open.empty() && random() % 2 == 0) name = open.front().name;
                if (start) {
                    body += "Start" + name + ";\r\n";
                    open.push_back({name, line});
                    continue;
                }
                body += "End" + name + ";\r\n";
                auto latest = std::find_if(open.rbegin(), open.rend(),
                                           [&](const Open& group) { return group.name == name; });
                if (latest == open.rend()) {
                    expected += at(line) + "'End" + name + ";' without 'Start" + name + ";'\n";
                    continue;
                }
                auto closed = std::prev(latest.base());
                if (std::next(closed) != open.end()) {
                    expected += at(line) + "'End" + name + ";' closes 'Start" + name +
                                ";' of line " + std::to_string(closed->line) + " while 'Start" +
                                std::next(closed)->name + ";' of line " +
                                std::to_string(std::next(closed)->line) + " is still open\n";
                }
                open.erase(closed);
            }
            body += "EndThing;\r\n";
            for (const Open& group : open)
                expected += at(line) + "'Start" + group.name + ";' of line " +
                            std::to_string(group.line) + " is not closed before 'EndThing;'\n";
            ++line;
        }
        ASSERT_EQ(describe(check(inSection(body))), expected) << "round " << round;
        ASSERT_EQ(describe(check(inSection(body), 5)), expected) << "round " << round;
    }
}

// A number counted up in place shows what std::to_string shows, carries and jumps included.
TEST(Check, CountedNumberShowsItsValue) {
    std::vector<std::uint64_t> values = {0, 1, 2, 9, 10, 11, 99, 100, 101, 5, 6, 999, 1000};
    values.insert(values.end(), {1000, 99999, 100000, 7, 99999999, 100000000, 12345678});
    values.insert(values.end(), {UINT64_MAX - 1, UINT64_MAX, 0, 1});
    CountedNumber number;
    for (std::uint64_t value : values)
        EXPECT_EQ(number.digitsOf(value), std::to_string(value)) << value;
    for (std::uint64_t value = 1; value < 20000; ++value)
        ASSERT_EQ(number.digitsOf(value), std::to_string(value));
}

// With little address space (ulimit -v), the rooms of a thing's groups take what they are given
// and move when they need more, rather than one taking it all: 100,000 crossed groups are still
// paired, each End but the last crossing the group opened after its own.
TEST(Check, CrossedGroupsPairWithLittleAddressSpace) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs fork and an address-space limit of its own";
#else
    constexpr int Groups = 100000;
    std::string body = "NewThing Object;\r\n";
    for (int i = 0; i < Groups; ++i)
        body.append("StartG").append(std::to_string(i)).append(";\r\n");
    for (int i = 0; i < Groups; ++i) body.append("EndG").append(std::to_string(i)).append(";\r\n");
    body += "EndThing;\r\n";
    const std::string bytes = inSection(body);
    std::size_t pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process has now and 48 MiB more.
        const rlim_t most =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
            (rlim_t{48} << 20);
        const struct rlimit limit = {most, most};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        struct CountingSink : FindingSink {
            void report(const Finding&) override { ++findings; }
            int findings = 0;
        } sink;
        try {
            static const std::vector<std::string> names = {"f"};
            UidRegistry uids;
            ThingChecker checker(0, names, uids, sink);
            checker.feed(bytes);
            checker.finish();
        } catch (const std::bad_alloc&) {
            _exit(2);
        }
        _exit(sink.findings == Groups - 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong findings, 2: out of memory";
#endif
}

TEST(Check, UidsAreSharedByTheFilesOfOneCheck) {
    std::string first = inSection(Thing);
    std::string second = inSection("NewThing Marker;\r\nUID 2;\r\nEndThing;\r\n" + Thing);
    std::vector<std::vector<Finding>> found = checkAll({first, second});
    EXPECT_TRUE(found[0].empty()) << describe(found[0]);
    ASSERT_EQ(found[1].size(), 1u) << describe(found[1]);
    EXPECT_EQ(found[1][0].line, 8u);
    EXPECT_EQ(found[1][0].text, "UID 1 is also the UID of the thing at f0:5");
}

TEST(Check, GeneratedLevelIsClean) {
    // A temporary file is opened in binary mode, so the CR LF pairs reach the disk and come back
    // unchanged. It is removed when closed.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteThingFile(file, 1 << 20);
    // The position after writing is the number of bytes written, so it has to be taken before the
    // rewind.
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    // Fills the whole buffer or stops: NUL bytes left over from a short read would give findings
    // of their own.
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    EXPECT_EQ(describe(check(bytes, 65536)), "");
}

// Every line holding `NewThing Q;` gets the unknown-type warning at its line: they must be the
// lines where the reader opens thing entries, whatever the bytes and however they are chunked.
TEST(Check, LineNumbersAgreeWithTheReader) {
    // Whole markers mixed with the single bytes that can end, join or cut a line. Thrown together
    // they give markers in the middle of lines, after a NUL or behind a Ctrl-Z.
    const std::vector<std::string> pieces = {"NewThing Q;",
                                             "XXXSectionStart A;",
                                             "XXXSectionEnd;",
                                             "EndThing;",
                                             "x",
                                             "\r",
                                             "\n",
                                             "\r\n",
                                             "\0"s,
                                             "\x1A",
                                             " ",
                                             "UID 1;"};
    // A fixed seed, so each run checks the same 400 files.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        // From 0 to 39 pieces, so an empty file can come up too.
        int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];

        // The thing lines as the file's lines are numbered: LF ends a line, a Ctrl-Z opening a
        // line (once lone CRs are dropped) ends the data, markers before the first NUL.
        std::vector<std::uint64_t> thingLines;
        std::uint64_t number = 0;
        for (std::size_t start = 0; start < bytes.size();) {
            std::size_t lf = bytes.find('\n', start);
            // Without another LF the length is npos, and substr takes all that is left as the last
            // line.
            std::string raw = bytes.substr(start, lf == std::string::npos ? lf : lf - start);
            start = lf == std::string::npos ? bytes.size() : lf + 1;
            // Counts the line before anything is known of it, so empty lines and lines without a
            // marker keep the numbers right.
            ++number;
            std::string text;
            for (char c : raw) {
                if (c != '\r') text += c;
            }
            // The CRs are gone by now, so "\r\x1A" at the start of a line ends the data as well,
            // while "x\x1A" does not.
            if (!text.empty() && text[0] == '\x1A') break;
            // Takes the whole line when there is no NUL, since find then gives npos.
            std::string head = text.substr(0, text.find('\0'));
            // A section marker wins over a thing marker on the same line, wherever the two stand:
            // "NewThing Q;XXXSectionEnd;" opens no thing.
            if (head.find("XXXSection") == std::string::npos &&
                head.find("NewThing Q") != std::string::npos)
                thingLines.push_back(number);
        }

        // Picks out the warnings about type Q. The random bytes cause many other findings, which
        // do not matter here.
        std::vector<std::uint64_t> warned;
        std::vector<Finding> whole = check(bytes);
        for (const Finding& finding : whole) {
            if (finding.text.find("thing type 'Q'") != std::string::npos)
                warned.push_back(finding.line);
        }
        std::string shown = testing::PrintToString(bytes);
        EXPECT_EQ(warned, thingLines) << shown;

        // The reader is a second reference, so the reading above is not trusted alone. Captions
        // carry no line numbers, so only the number of things is compared.
        EntryList entries;
        VectorCaptionList captions;
        ReadThingBytes(bytes, entries, captions);
        std::size_t things = 0;
        // Adds one for each caption that holds the marker, as a true comparison counts as 1.
        for (const std::string& caption : captions.items())
            things += caption.find("NewThing") != std::string::npos;
        EXPECT_EQ(warned.size(), things) << shown;
        // The line a finding names is the line the editor opens at: the thing's first.
        for (const std::uint64_t line : warned) {
            // A new reader for each line. The line to look for is set before the bytes go in, and
            // the answer is asked for after finish.
            ThingReader reader;
            reader.locateLine(line);
            reader.feed(bytes);
            reader.finish();
            const std::optional<LineInEntry> at = reader.located();
            // Must hold before `at` is used below.
            ASSERT_TRUE(at.has_value()) << shown << " at " << line;
            // Offset 0 means the warned line is the first of its entry, not merely somewhere
            // inside it.
            EXPECT_EQ(at->offset, 0u) << shown << " at " << line;
            EXPECT_NE(reader.captions[static_cast<std::size_t>(at->entry)].find("NewThing Q"),
                      std::string::npos)
                << shown << " at " << line;
        }

        // Small chunks of uneven sizes cut markers and CR LF pairs at different bytes. All
        // findings must stay the same here, not just those about Q.
        for (std::size_t chunk : {1, 3, 7})
            EXPECT_EQ(describe(check(bytes, chunk)), describe(whole)) << shown << " in " << chunk;
    }
}

}  // namespace
