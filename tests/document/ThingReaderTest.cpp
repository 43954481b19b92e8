#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/ThingReader.h"

using namespace Quillmere;

namespace {

using namespace std::string_literals;

struct Reading {
    std::vector<std::string> entries;
    std::vector<std::string> captions;
    bool operator==(const Reading&) const = default;
};

// Feeds `bytes` in pieces of the given sizes, used in turn, as a file arrives in chunks.
Reading readInPieces(const std::string& bytes, const std::vector<std::size_t>& sizes,
                     bool gatherTexts = true) {
    ThingReader reader(gatherTexts);
    reader.expectBytes(bytes.size());  // only makes room in the lists
    std::size_t at = 0;
    for (std::size_t turn = 0; at < bytes.size(); ++turn) {
        std::size_t size = sizes[turn % sizes.size()];
        bool goOn = reader.feed(std::string_view(bytes).substr(at, size));
        at += size;
        if (!goOn) break;
    }
    reader.finish();
    Reading reading{{}, reader.captions};
    for (const LineText& entry : reader.entries) reading.entries.emplace_back(entry.Bytes());
    return reading;
}

// The same, each entry handed over as it is complete.
Reading readEntryByEntry(const std::string& bytes, std::size_t size) {
    Reading reading;
    ThingReader reader([&](std::string_view text, const std::string& caption) {
        reading.entries.emplace_back(text);
        reading.captions.push_back(caption);
    });
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        if (!reader.feed(std::string(bytes.substr(at, size)))) break;
    }
    reader.finish();
    return reading;
}

Reading readWhole(const std::string& bytes, bool gatherTexts = true) {
    return readInPieces(bytes, {bytes.size() + 1}, gatherTexts);
}

TEST(ThingReader, AnySplitIntoPiecesReadsAsOnePiece) {
    const std::string crs(3 * 65536 + 5, '\r');
    std::vector<std::string> inputs = {
        // Long runs of CRs at a line's start, inside it and before its LF.
        "NewThing A;\r\n" + crs + "x" + crs + "y\r\n" + crs + "\nNewThing B;" + crs + "\r\n",
        // A Ctrl-Z after many CRs ends the data, also without a line end after it.
        "NewThing A;\r\nkept\r\n" + crs + "\x1A" + "dropped\r\nNewThing B;\r\n",
        "NewThing A;\r\n" + crs + "\x1A",
        // CRs alone, then a thing line.
        crs + "NewThing C;\r\n" + crs,
        // A line longer than many chunks, NULs hiding a marker, a marker after them.
        "XXXSectionStart a;\r\nNewThing " + std::string(200000, 'z') + ";\r\nq\0NewThing x\r\n"s +
            std::string(70000, '\0') + "\r\nXXXSectionEnd;\r\ntail",
        // Ctrl-Z inside a line is an ordinary byte.
        "NewThing A;\r\n" + std::string(65535, 'a') + "\x1A\r\n\r\r\n\x1A",
    };
    // Many entries in the first chunk and few after it: the lists get room, then give it back.
    std::string denseThenSparse;
    for (int i = 0; i < 4000; ++i)
        denseThenSparse += "XXXSectionStart s" + std::to_string(i) + ";\r\n";
    denseThenSparse += "NewThing B;\r\n" + std::string(400000, 'b') + "\r\nend";
    inputs.push_back(denseThenSparse);
    const std::vector<std::vector<std::size_t>> splits = {
        {1}, {2}, {3}, {7}, {8}, {9}, {4096}, {65535}, {65536}, {65537}, {1, 65536, 5, 131072}};
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        const Reading whole = readWhole(inputs[i]);
        ASSERT_FALSE(whole.captions.empty()) << i;
        for (const auto& sizes : splits) {
            EXPECT_EQ(readInPieces(inputs[i], sizes), whole)
                << "input " << i << ", pieces of " << sizes.front();
            EXPECT_EQ(readInPieces(inputs[i], sizes, false).captions, whole.captions) << i;
            EXPECT_EQ(readEntryByEntry(inputs[i], sizes.front()), whole) << i;
        }
    }
}

TEST(ThingReader, CrsAndCtrlZKeepTheLineRulesAcrossPieces) {
    const std::string crs(100000, '\r');
    struct Case {
        std::string bytes;
        std::vector<std::string> entries;
    } cases[] = {
        {"NewThing A;\r\n" + crs + "b" + crs + "c\r\n", {"NewThing A;\r\nbc"}},
        {"NewThing A;\r\n" + crs + "\r\n" + crs + "\n" + crs, {"NewThing A;"}},
        {"NewThing A;\r\nb\r\n" + crs + "\x1A" + "c\r\nNewThing B;\r\n", {"NewThing A;\r\nb"}},
        {"NewThing A;\r\nb" + crs + "\x1A" + "c\r\n",
         {"NewThing A;\r\nb\x1A"
          "c"}},
    };
    for (const Case& c : cases) {
        for (std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{65536}}) {
            EXPECT_EQ(readInPieces(c.bytes, {size}).entries, c.entries) << size;
        }
    }
}

TEST(ThingReader, TellsWhereAFileLineLands) {
    // The worked example: lines 1 and 2 belong to no entry; line 7 is the empty line after
    // entry 1, which lands at that entry's end.
    const std::string example =
        "Version 2;\r\n\r\nXXXSectionStart North;\r\nNewThing AICreature;\r\nAlpha 4;\r\n"
        "Beta;\r\n\r\nNewThing Object;\r\nBeta;\r\nXXXSectionEnd;\r\n";
    const std::string crs(70000, '\r');
    const struct {
        std::string bytes;
        std::uint64_t line;
        std::optional<std::pair<int, std::size_t>> at;
    } cases[] = {
        {example, 0, std::nullopt},
        {example, 1, std::nullopt},
        {example, 3, std::pair{0, 0}},
        {example, 4, std::pair{1, 0}},
        {example, 5, std::pair{1, 22}},
        {example, 6, std::pair{1, 32}},
        {example, 7, std::pair{1, 37}},
        {example, 10, std::pair{3, 0}},
        {example, 11, std::nullopt},  // the last line break opens no line
        {"NewThing A;\r\n\r\n\r\nb;\r\nc;", 2, std::pair{0, 13}},  // where b; starts
        {"NewThing A;\r\n\r\n\r\nb;\r\nc;", 5, std::pair{0, 17}},  // no line break after it
        {"NewThing A;\r\n\r\n\r\nb;\r\nc;", 6, std::nullopt},
        {"NewThing A;\nx" + crs + "y\r\n" + crs + "\nb;", 4, std::pair{0, 17}},  // lone CRs
        {"NewThing A;\r\nb;\r\n\x1A\r\nc;\r\n", 2, std::pair{0, 13}},
        {"NewThing A;\r\nb;\r\n\x1A\r\nc;\r\n", 3, std::nullopt},  // the data ended
        {"NewThing A;\r\nb;\r\n\x1A\r\nc;\r\n", 4, std::nullopt},
        {"NewThing A;\r\nb;\r\n", UINT64_MAX, std::nullopt},
        // Plain lines read as one run, the line sought inside it or past its end.
        {"NewThing A;\r\nb;\r\nc;\r\nd;\r\nNewThing B;\r\n", 4, std::pair{0, 21}},
        {"NewThing A;\r\nb;\r\nc;\r\nd;\r\n", 4, std::pair{0, 21}},
        {"NewThing A;\r\nb;\r\nc;\r\nd;\r\n", 5, std::nullopt},
        {"NewThing A;\r\nb;\r\nc;\r\nd;\r\n\r\n", 5, std::pair{0, 23}},
        {"NewThing A;\r\nb;\r\nc;\r\nd;\r\n\r\n", 6, std::nullopt},
    };
    for (const auto& c : cases) {
        for (std::size_t size : {std::size_t{1}, std::size_t{3}, c.bytes.size()}) {
            ThingReader reader;
            reader.locateLine(c.line);
            for (std::size_t at = 0; at < c.bytes.size(); at += size) {
                if (!reader.feed(std::string_view(c.bytes).substr(at, size))) break;
            }
            reader.finish();
            const std::optional<LineInEntry> at = reader.located();
            ASSERT_EQ(at.has_value(), c.at.has_value()) << c.line << ", pieces of " << size;
            if (at) {
                EXPECT_EQ(std::pair(at->entry, at->offset), *c.at) << c.line << ", " << size;
            }
        }
    }
}

}  // namespace
