// tngtool: the editor's reading, writing and searching of thing files, for scripts.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "document/Errors.h"
#include "document/FindNext.h"
#include "document/ThingFile.h"
#include "document/Unit3.h"

namespace {

constexpr const char* Usage =
    "usage: tngtool normalize IN OUT\n"
    "       tngtool captions IN\n"
    "       tngtool find IN TEXT\n"
    "       tngtool --help\n";

constexpr const char* Help =
    "tngtool reads and writes thing files (.tng) exactly as the Quillmere editor does.\n"
    "\n"
    "  normalize IN OUT  read IN as the editor's Open does and write it to OUT as its Save does\n"
    "                    (\"Version 2;\", then every entry followed by an empty line, CR LF)\n"
    "  captions IN       print the caption of every entry of IN, one per line\n"
    "  find IN TEXT      print the index (from 0), a tab and the caption of every entry of IN\n"
    "                    that holds TEXT, letters A-Z compared without regard to case\n"
    "\n"
    "IN and OUT are regular files (symbolic links to them too); a FIFO, a device or a socket is\n"
    "refused. Use - as IN to read standard input and - as OUT to write standard output, for\n"
    "pipes.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written (the message\n"
    "\"tngtool: PATH: reason\" goes to standard error), 2 on a wrong call.\n";

constexpr std::string_view StandardStream = "-";
constexpr const char* StandardInput = "standard input";
constexpr const char* StandardOutput = "standard output";

// Error texts are Windows-1252; the few accented letters they hold are Latin-1, so each byte
// from 0xA0 up is one code point of the same value.
std::string terminalText(std::string_view text) {
    std::string utf8;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

// Prints "tngtool: PATH: TEXT" on standard error; the one form of every message about a file.
void reportFileError(std::string_view path, std::string_view text) {
    std::string line = "tngtool: ";
    line.append(path).append(": ").append(terminalText(text)).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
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

std::string_view inputName(const std::string& path) {
    return path == StandardStream ? StandardInput : std::string_view(path);
}

[[noreturn]] void failOnStandardOutput(int errnoValue) {
    throw FileFailure{StandardOutput, InOutError::fromErrno(errnoValue).what()};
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
    onFile(inputName(path), [&] {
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
        onFile(StandardOutput,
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
    onFile(inputName(in), [&] {
        if (in == StandardStream) {
            LoadThingCaptionsStream(STDIN_FILENO, *captions);
        } else {
            LoadThingCaptions(in, *captions);
        }
    });
    for (const std::string& caption : captions->items()) writeLine(caption);
    return 0;
}

int find(const std::string& in, const std::string& text) {
    Document& document = load(in);
    const std::vector<std::string>& captions = document.captions.items();
    TextMatcher matcher(text);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (!matcher.matches(document.entries[i])) continue;
        writeLine(std::to_string(i) + "\t" + captions[i]);
    }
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
