// tngtool: the editor's reading, writing and searching of thing files, for scripts.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "document/FindNext.h"
#include "document/ThingFile.h"
#include "document/ThingReader.h"
#include "document/Unit3.h"
#include "rtl/Errors.h"
#include "tools/Check.h"
#include "tools/DisplayText.h"
#include "tools/Map.h"
#include "tools/ToolFiles.h"

namespace {

constexpr const char* Usage =
    "usage: tngtool normalize IN OUT\n"
    "       tngtool captions IN\n"
    "       tngtool find IN TEXT\n"
    "       tngtool check FILE...\n"
    "       tngtool map IN OUT.svg [--section NAME]\n"
    "       tngtool --help\n";

constexpr const char* Help =
    "tngtool reads and writes thing files (.tng) exactly as the Quillmere editor does.\n"
    "\n"
    "  normalize IN OUT  read IN as the editor's Open does and write it to OUT as its Save does\n"
    "                    (\"Version 2;\", then every entry followed by an empty line, CR LF)\n"
    "  captions IN       print the caption of every entry of IN, one per line\n"
    "  find IN TEXT      print the index (from 0), a tab and the caption of every entry of IN\n"
    "                    that holds TEXT, letters A-Z compared without regard to case\n"
    "  check FILE...     report what would break or surprise in each FILE, one finding a line:\n"
    "                    FILE:LINE: error: TEXT or FILE:LINE: warning: TEXT (LINE counts the\n"
    "                    file's LF line ends from 1); a summary goes to standard error\n"
    "    errors:   a thing outside any section; a section start inside an open section; a\n"
    "              section end with none open; a section still open at the end of the file;\n"
    "              a thing block that does not end with \"EndThing;\"; Start<Name>; and\n"
    "              End<Name>; lines that do not pair up (an End without its Start, a Start\n"
    "              never closed, crossed pairs)\n"
    "    warnings: a UID value already on another thing (in any of the files given); a thing\n"
    "              type that is not one of the thirteen of the Add NewThing window; a NUL\n"
    "              byte (markers after it are not seen); a lone CR (dropped); a Ctrl-Z that\n"
    "              ends the data before the end of the file; a line before the first marker\n"
    "              other than the version line (dropped); a version line other than\n"
    "              \"Version 2;\" or none; a line holding XXX that is not a marker line\n"
    "  map IN OUT.svg    draw the things of IN that have PositionX and PositionY lines, seen\n"
    "                    from above (x right, y up), shape and colour by type, into the SVG\n"
    "                    picture OUT.svg; --section NAME draws only the things of that section\n"
    "\n"
    "IN, FILE and OUT are regular files (symbolic links to them too); a FIFO, a device or a\n"
    "socket is refused. Use - as IN or FILE to read standard input and - as OUT to write\n"
    "standard output, for pipes.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written (the message\n"
    "\"tngtool: PATH: reason\" goes to standard error) or check found an error, 2 on a wrong\n"
    "call.\n";

constexpr std::string_view StandardStream = "-";

// Prints "tngtool: NAME: TEXT" on standard error; the one form of every message about a file.
void reportFileError(const std::string& name, const std::string& text) {
    std::fprintf(stderr, "tngtool: %s: %s\n", ShownName(name).c_str(), DisplayText(text).c_str());
}

// An I/O error on one file, with the name the message gives that file.
struct FileFailure {
    std::string path;
    std::string text;
};

// Runs `step` on the file `path`; an I/O error becomes a failure that names that file.
template <class Step>
void onFile(std::string_view path, Step step) {
    try {
        step();
    } catch (const InOutError& error) {
        throw FileFailure{std::string(path), error.what()};
    }
}

[[noreturn]] void failOnStandardOutput(int errnoValue) {
    throw FileFailure{OutputName("-"), InOutError::fromErrno(errnoValue).what()};
}

// The document lives until the process ends: the system takes its memory back at once, much
// faster than freeing hundreds of thousands of strings one by one.
struct Document {
    EntryList entries;
    VectorCaptionList captions;
};

// Reads IN (`-`: standard input) as the editor's Open does.
Document& load(const std::string& path) {
    static Document* document = new Document;
    onFile(InputName(path), [&] {
        if (path == StandardStream) {
            LoadThingStream(STDIN_FILENO, document->entries, document->captions);
        } else {
            LoadThingFile(path, document->entries, document->captions);
        }
    });
    return *document;
}

// Writes OUT (`-`: standard output) as the editor's Save does.
void save(const std::string& path, const Document& document) {
    if (path == StandardStream) {
        onFile(OutputName("-"),
               [&] { SaveThingStream(STDOUT_FILENO, document.entries, document.captions); });
    } else {
        onFile(path, [&] { SaveThingFile(path, document.entries, document.captions); });
    }
}

// A reader that has gone (a closed pipe) stops the output at once.
void writeLine(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fputc('\n', stdout) == EOF)
        failOnStandardOutput(errno);
}

int normalize(const std::string& in, const std::string& out) {
    save(out, load(in));
    return 0;
}

int printCaptions(const std::string& in) {
    static VectorCaptionList* captions = new VectorCaptionList;  // kept to the end, as above
    onFile(InputName(in), [&] {
        if (in == StandardStream) {
            LoadThingCaptionsStream(STDIN_FILENO, *captions);
        } else {
            LoadThingCaptions(in, *captions);
        }
    });
    for (const std::string& caption : captions->items()) writeLine(caption);
    return 0;
}

// Entry by entry as the reader completes them: memory stays that of one entry.
int find(const std::string& in, const std::string& text) {
    TextMatcher matcher(text);
    std::size_t index = 0;
    ThingReader reader([&](std::string_view entry, const std::string& caption) {
        if (matcher.matches(entry)) writeLine(std::to_string(index) + "\t" + caption);
        ++index;
    });
    onFile(InputName(in), [&] {
        ReadInputInChunks(in, [&](std::string_view chunk) { return reader.feed(chunk); });
        reader.finish();
    });
    return 0;
}

int run(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (argc == 2 && (command == "--help" || command == "-h")) {
        std::fputs(Help, stdout);
        std::fputs("\n", stdout);
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 4 && command == "normalize") return normalize(argv[2], argv[3]);
    if (argc == 3 && command == "captions") return printCaptions(argv[2]);
    if (argc == 4 && command == "find") return find(argv[2], argv[3]);
    if (command == "check") {
        if (std::optional<std::vector<std::string>> files =
                ParseCheckArguments({argv + 2, argv + argc}))
            return RunCheck(*files, stdout, stderr);
    }
    if (command == "map") {
        if (std::optional<MapArguments> map = ParseMapArguments({argv + 2, argv + argc}))
            return RunMap(map->in, map->out, map->section, stderr);
    }
    std::fputs(Usage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader that goes away is an I/O error, not death
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    try {
        int status = run(argc, argv);
        if (std::fflush(stdout) != 0) failOnStandardOutput(errno);
        return status;
    } catch (const FileFailure& failure) {
        reportFileError(failure.path, failure.text);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tngtool: %s\n", error.what());
        return 1;
    }
}
