/*
 * Turns bytes into a document's two parallel lists, entries and captions, and checks them against
 * the rules for reading and saving. Reading from memory is pinned by exact expectations; loading
 * from disk is then compared with it on data large enough to cross chunk borders. What is saved
 * must read back to the same bytes. The last tests fix the I/O errors that bad paths raise and the
 * codes and French texts that errno values turn into.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ThingFile.h"
#include "rtl/Errors.h"
#include "tests/support/TempDir.h"

using namespace Quillmere;

namespace {

using Lines = std::vector<std::string>;

struct Document {
    EntryList entries;
    VectorCaptionList captions;
};

Document read(const std::string& bytes) {
    Document document;
    ReadThingBytes(bytes, document.entries, document.captions);
    return document;
}

// Version 2; stands before the first marker line and so belongs to no entry. The empty line in the
// middle is dropped on reading, and saving puts one after each entry instead.
const std::string WorkedExample =
    "Version 2;\r\n\r\nXXXSectionStart North;\r\nNewThing AICreature;\r\nAlpha 4;\r\nBeta;\r\n"
    "\r\nNewThing Object;\r\nBeta;\r\nXXXSectionEnd;\r\n";

TEST(ThingFile, WorkedExampleReadsSavesTo126BytesAndReadsBackTheSame) {
    Document document = read(WorkedExample);
    EXPECT_EQ(document.captions.items(), (Lines{"XXXSectionStart", "NewThing AICreature",
                                                "NewThing Object", "XXXSectionEnd"}));
    EXPECT_EQ(document.entries,
              (Lines{"XXXSectionStart North;", "NewThing AICreature;\r\nAlpha 4;\r\nBeta;",
                     "NewThing Object;\r\nBeta;", "XXXSectionEnd;"}));

    std::string saved = ThingFileBytes(document.entries, document.captions);
    EXPECT_EQ(saved,
              "Version 2;\r\n\r\nXXXSectionStart North;\r\n\r\nNewThing AICreature;\r\nAlpha 4;\r\n"
              "Beta;\r\n\r\nNewThing Object;\r\nBeta;\r\n\r\nXXXSectionEnd;\r\n\r\n");
    // The header takes 14 bytes and the four entries, with two line breaks after each, take 26,
    // 41, 27 and 18.
    EXPECT_EQ(saved.size(), 126u);

    Document again = read(saved);
    EXPECT_EQ(again.entries, document.entries);
    EXPECT_EQ(again.captions.items(), document.captions.items());
}

// Entries hold their lines joined by CR LF whatever break the input used, with empty lines left
// out and no break at the end.
struct ReadCase {
    const char* name;
    std::string bytes;
    Lines captions;
    Lines entries;
};

class ReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, GiveTheseEntries) {
    const ReadCase& c = GetParam();
    Document document = read(c.bytes);
    EXPECT_EQ(document.captions.items(), c.captions);
    EXPECT_EQ(document.entries, c.entries);
}

using namespace std::string_literals;

// A line starts an entry when it contains NewThing or XXXSection anywhere, in exactly this case. A
// NewThing caption is the line without its first semicolon, so NewThing A;B; gives NewThing AB;. A
// section caption is one of three fixed words: XXXSectionStart wins over XXXSectionEnd even when
// it comes later in the line, and with neither it is XXXSection. The search for these words stops
// at a NUL, yet the NUL and what follows stay in the entry and in a NewThing caption.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadRules,
    ::testing::Values(
        ReadCase{"EmptyFile", "", {}, {}},
        ReadCase{"NoMarkerLines", "Version 2;\r\nfoo\r\n", {}, {}},
        ReadCase{"LfLineEnds", "NewThing A;\nx\n", {"NewThing A"}, {"NewThing A;\r\nx"}},
        ReadCase{"LoneCrIsDropped", "NewThing A;\na\rb\n", {"NewThing A"}, {"NewThing A;\r\nab"}},
        ReadCase{"LfCrLfGivesAnEmptyLine",
                 "NewThing A;\na\n\r\nb",
                 {"NewThing A"},
                 {"NewThing A;\r\na\r\nb"}},
        ReadCase{
            "LastLineWithoutBreak", "NewThing A;\r\ntail", {"NewThing A"}, {"NewThing A;\r\ntail"}},
        ReadCase{
            "BlankLineIsNotEmpty", "NewThing A;\r\n  \r\n", {"NewThing A"}, {"NewThing A;\r\n  "}},
        ReadCase{"LinesAfterTheLastMarkerStayWithIt",
                 "XXXSectionEnd;\r\nafter\r\n",
                 {"XXXSectionEnd"},
                 {"XXXSectionEnd;\r\nafter"}},
        ReadCase{"WordsAnywhereInTheLine",
                 "XXXSectionStartFoo\r\nabcNewThingxyz\r\n",
                 {"XXXSectionStart", "abcNewThingxyz"},
                 {"XXXSectionStartFoo", "abcNewThingxyz"}},
        ReadCase{"WordsAreCaseSensitive",
                 "NewThing A;\r\nnewthing Object;\r\nxxxsection\r\n",
                 {"NewThing A"},
                 {"NewThing A;\r\nnewthing Object;\r\nxxxsection"}},
        ReadCase{"OnlyTheFirstSemicolonLeavesTheCaption",
                 "NewThing A;B;\r\n",
                 {"NewThing AB;"},
                 {"NewThing A;B;"}},
        ReadCase{
            "LaterSectionWordsStillNameTheMarker",
            "XXXSectionXXXSectionEnd a\r\nXXXSectionEnd XXXSectionStart b\r\nXXXSection\0XXXSectionStart\r\n"s,
            {"XXXSectionEnd", "XXXSectionStart", "XXXSection"},
            {"XXXSectionXXXSectionEnd a", "XXXSectionEnd XXXSectionStart b",
             "XXXSection\0XXXSectionStart"s}},
        ReadCase{"BareSectionMarkerKeepsListsParallel",
                 "XXXSection odd;\r\nNewThing A;\r\n",
                 {"XXXSection", "NewThing A"},
                 {"XXXSection odd;", "NewThing A;"}},
        ReadCase{"LineWithXXXIsAnOrdinaryBlockLine",
                 "NewThing Object;\r\nAlpha;\r\nGamma XXX;\r\nBeta;\r\n",
                 {"NewThing Object"},
                 {"NewThing Object;\r\nAlpha;\r\nGamma XXX;\r\nBeta;"}},
        ReadCase{"CtrlZAtLineStartEndsTheData",
                 "NewThing A;\r\nx\r\n\x1Ay\r\nNewThing B;\r\n",
                 {"NewThing A"},
                 {"NewThing A;\r\nx"}},
        ReadCase{"CtrlZAfterALoneCrEndsTheData",
                 "NewThing A;\r\n\r\x1A\r\nNewThing B;\r\n",
                 {"NewThing A"},
                 {"NewThing A;"}},
        ReadCase{"CtrlZLineWithoutABreak",
                 "NewThing A;\r\n\r\x1A tail",
                 {"NewThing A"},
                 {"NewThing A;"}},
        ReadCase{"CtrlZInsideALineIsOrdinary",
                 "NewThing A;\r\nx\x1Ay\r\n",
                 {"NewThing A"},
                 {"NewThing A;\r\nx\x1Ay"}},
        ReadCase{"NulHidesTheMarkerAfterIt",
                 "NewThing A;\r\nx\0NewThing B;\r\n"s,
                 {"NewThing A"},
                 {"NewThing A;\r\nx\0NewThing B;"s}},
        ReadCase{
            "NulKeptInAThingLine", "NewThing A;\0z\r\n"s, {"NewThing A\0z"s}, {"NewThing A;\0z"s}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ThingFile, MarkersAndControlBytesCountAtEveryPositionOfALine) {
    // The reader looks at lines several bytes at a time; a byte at any offset must be seen.
    for (std::size_t length = 0; length <= 24; ++length) {
        // The marker, the CR and the NUL each move through all positions of a filler of up to 24
        // letters. XXXSection stands right behind the NUL, so that line must not begin an entry
        // and the count stays at two captions.
        for (std::size_t at = 0; at <= length; ++at) {
            std::string filler(length, 'a');
            std::string thing = filler.substr(0, at) + "NewThing" + filler.substr(at);
            std::string loneCr = filler.substr(0, at) + "\r" + filler.substr(at);
            std::string nul = filler.substr(0, at) + "\0XXXSection"s + filler.substr(at);
            Document document =
                read("XXXSectionStart;\r\n" + thing + "\r\n" + loneCr + "\r\n" + nul + "\r\n");
            ASSERT_EQ(document.captions.count(), 2) << length << " " << at;
            // With length 0 the CR line becomes empty and is dropped together with its break, so
            // it is expected only when there is filler.
            EXPECT_EQ(document.entries[1], thing + (length ? "\r\n" + filler : "") + "\r\n" + nul)
                << length << " " << at;
        }
    }
}

TEST(ThingFile, LoadingAFileMatchesReadingItsBytesAcrossChunkBoundaries) {
    // Lines of every length, so that LFs and CR LF pairs fall on the reader's chunk borders.
    std::string bytes = "Version 2;\r\n";
    // The lengths run from 0 to 96 through i % 97, with a marker line at each multiple of 7.
    // Length 0 and the extra break at each multiple of 11 add empty lines, which must vanish from
    // the entries wherever a chunk border falls.
    for (int i = 0; bytes.size() < (3u << 20); ++i) {
        bytes += (i % 7 == 0) ? "NewThing Object;\r\n" : std::string(i % 97, 'a' + i % 26) + "\r\n";
        if (i % 11 == 0) bytes += "\r\n";
    }
    // There is no break at the end, so the last line has to be delivered when the file runs out.
    bytes += "NewThing Last;\r\ntail";
    TempDir folder;
    std::string path = folder.file("chunks.tng");
    TempDir::Write(path, bytes);

    Document loaded;
    LoadThingFile(path, loaded.entries, loaded.captions);
    Document expected = read(bytes);
    EXPECT_EQ(loaded.entries, expected.entries);
    EXPECT_EQ(loaded.captions.items(), expected.captions.items());
    EXPECT_EQ(loaded.entries.back(), "NewThing Last;\r\ntail");

    // The loader for captions alone has to find the same markers as the full one.
    VectorCaptionList captionsOnly;
    LoadThingCaptions(path, captionsOnly);
    EXPECT_EQ(captionsOnly.items(), expected.captions.items());
}

TEST(ThingFile, ACtrlZLineEndsTheDataBeforeItsLineEnds) {
    TempDir folder;
    std::string path = folder.file("ctrl-z.tng");
    // The CR is dropped, so the Ctrl-Z counts as the first byte of its line. The 300000 bytes
    // behind it put the line's end far away, and NewThing B after them must not be found.
    TempDir::Write(path, "NewThing A;\r\n\r\x1A" + std::string(300000, 'z') + "\nNewThing B;\r\n");
    Document loaded;
    LoadThingFile(path, loaded.entries, loaded.captions);
    EXPECT_EQ(loaded.entries, Lines{"NewThing A;"});
}

TEST(ThingFile, CrLfSplitByAChunkBorderIsOneLineBreak) {
    // 1 MiB is a multiple of any chunk size the reader uses.
    std::string bytes = "NewThing A;\r\n" + std::string((1u << 20) - 14, 'a') + "\r\nb\r\n";
    // The first line takes 13 bytes and the letters 1048562, so the CR has offset 1048575, the
    // last of the first MiB, and the LF is the first byte of the next one.
    ASSERT_EQ(bytes[(1u << 20) - 1], '\r');
    TempDir folder;
    std::string path = folder.file("crlf-border.tng");
    TempDir::Write(path, bytes);
    Document loaded;
    LoadThingFile(path, loaded.entries, loaded.captions);
    ASSERT_EQ(loaded.entries.size(), 1u);
    EXPECT_EQ(loaded.entries[0], "NewThing A;\r\n" + std::string((1u << 20) - 14, 'a') + "\r\nb");
}

TEST(ThingFile, SavedOutputOfAnyInputReadsBackToTheSameBytes) {
    const std::string inputs[] = {
        WorkedExample,
        "junk\r\nNewThing A;\r\n\x1A\r\n"s,
        "\rXXXSectionStart a;b c\r\n\r\r\nNewThing\0x;\r\nq\rr\n\x1A"s,
        "NewThing A;\r\n" + std::string(5000, '\0') + "\r\nXXX\r\n",
    };
    // The input itself need not come back: junk before the first marker, lone CRs and whatever
    // follows the ending Ctrl-Z are gone after the first read. From then on saving and reading
    // must change nothing.
    for (const std::string& input : inputs) {
        Document first = read(input);
        std::string saved = ThingFileBytes(first.entries, first.captions);
        Document second = read(saved);
        EXPECT_EQ(ThingFileBytes(second.entries, second.captions), saved);
        EXPECT_EQ(second.captions.count(), static_cast<int>(second.entries.size()));
    }
}

TEST(ThingFile, UnreadablePathsRaiseTheirIoErrorAndAddNothing) {
    TempDir folder;
    // A path below a regular file gives the bad-name error, ENOTDIR on Linux. The name with a NUL
    // must give it too: as a C string it would end after bad and mean a different file.
    struct Case {
        std::string path;
        const char* text;
    } cases[] = {
        {folder.file("does-not-exist.tng"), "Fichier introuvable"},
        {folder.path(), "Acc\xE8s au fichier refus\xE9"},
        {"/etc/passwd/not-a-folder.tng", "Nom de fichier incorrect"},
        {"bad\0name.tng"s, "Nom de fichier incorrect"},
    };
    for (const Case& c : cases) {
        Document document;
        try {
            LoadThingFile(c.path, document.entries, document.captions);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const InOutError& error) {
            EXPECT_STREQ(error.what(), c.text) << c.path;
        }
        // Both lists were empty before the call, so this shows that a failed load leaves no
        // partial result.
        EXPECT_TRUE(document.entries.empty());
        EXPECT_EQ(document.captions.count(), 0);
    }
}

TEST(Errors, LinuxErrorsBecomeTheWindowsCodesOfTheSameMeaning) {
    // Several errno values share a code, and the code alone does not decide the text: EACCES and
    // EIO both give 5, but EIO, passed on unchanged, reads Erreur E/S 5. Codes without a text of
    // their own take that form with their number.
    struct Case {
        int errnoValue;
        int code;
        const char* text;
    } cases[] = {
        {ENOENT, 2, "Fichier introuvable"},
        {ENOTDIR, 3, "Nom de fichier incorrect"},
        {ENAMETOOLONG, 3, "Nom de fichier incorrect"},
        {EMFILE, 4, "Trop de fichiers ouverts"},
        {ENFILE, 4, "Trop de fichiers ouverts"},
        {EACCES, 5, "Acc\xE8s au fichier refus\xE9"},
        {EPERM, 5, "Acc\xE8s au fichier refus\xE9"},
        {EISDIR, 5, "Acc\xE8s au fichier refus\xE9"},
        {EROFS, 19, "Erreur E/S 19"},
        {ENOSPC, 112, "Erreur E/S 112"},
        {EPIPE, 232, "Erreur E/S 232"},
        {EIO, EIO, "Erreur E/S 5"},
    };
    for (const Case& c : cases) {
        InOutError error = InOutError::fromErrno(c.errnoValue);
        EXPECT_EQ(error.code(), c.code) << c.errnoValue;
        EXPECT_STREQ(error.what(), c.text) << c.errnoValue;
    }
    EXPECT_STREQ(ListIndexError(-1).what(), "Indice de liste hors limites (-1)");
    EXPECT_EQ(CountText(0), "0 elements in the list");
    EXPECT_EQ(CountText(12), "12 elements in the list");
}

}  // namespace
