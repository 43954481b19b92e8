// tngtool: the editor's reading, writing and searching of thing files, for scripts. One table
// names the commands; the usage and the help are built from it.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "rtl/System.h"
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;  // after "tngtool "
    std::string_view help;   // its lines in --help
    int (*run)(const Arguments& arguments);
};

constexpr Command Commands[] = {
    {"normalize", "normalize IN OUT",
     "  normalize IN OUT  read IN as the editor's Open does and write it to OUT as its Save does\n"
     "                    (\"Version 2;\", then every entry followed by an empty line, CR LF)\n",
     RunNormalize},
    {"captions", "captions IN",
     "  captions IN       print the caption of every entry of IN, one per line\n", RunCaptions},
    {"find", "find IN TEXT",
     "  find IN TEXT      print the index (from 0), a tab and the caption of every entry of IN\n"
     "                    that holds TEXT, letters A-Z compared without regard to case\n",
     RunFind},
    {"check", "check FILE...",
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
     "              \"Version 2;\" or none; a line holding XXX that is not a marker line\n",
     RunCheck},
    {"map", "map IN OUT.svg [--section NAME]",
     "  map IN OUT.svg    draw the things of IN that have PositionX and PositionY lines, seen\n"
     "                    from above (x right, y up), shape and colour by type, into the SVG\n"
     "                    picture OUT.svg; --section NAME draws only the things of that section\n",
     RunMap},
};

constexpr std::string_view HelpStart =
    "tngtool reads and writes thing files (.tng) exactly as the Quillmere editor does.\n"
    "\n";

constexpr std::string_view HelpEnd =
    "\n"
    "IN, FILE and OUT are regular files (symbolic links to them too); a FIFO, a device or a\n"
    "socket is refused. Use - as IN or FILE to read standard input and - as OUT to write\n"
    "standard output, for pipes.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written (the message\n"
    "\"tngtool: PATH: reason\" goes to standard error) or check found an error, 2 on a wrong\n"
    "call.\n";

std::string usage() {
    std::string text;
    for (const Command& command : Commands) {
        text += text.empty() ? "usage: tngtool " : "       tngtool ";
        text.append(command.usage) += '\n';
    }
    return text + "       tngtool --help\n";
}

std::string help() {
    std::string text(HelpStart);
    for (const Command& command : Commands) text += command.help;
    return text.append(HelpEnd) + "\n" + usage();
}

int run(const Arguments& arguments) {
    const std::string_view name = arguments.empty() ? "" : arguments[0];
    if (arguments.size() == 1 && (name == "--help" || name == "-h"))
        return WriteText(help()) ? Succeeded : Failed;
    for (const Command& command : Commands) {
        if (command.name != name) continue;
        const int status = command.run(Arguments(arguments.begin() + 1, arguments.end()));
        if (status != WrongCall) return status;
    }
    std::fputs(usage().c_str(), stderr);
    return WrongCall;
}

}  // namespace

}  // namespace Quillmere

using namespace Quillmere;

int main(int argc, char** argv) {
    PrepareStandardStreams();  // a reader that goes away is an I/O error, not death
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    int status = Failed;
    try {
        status = run(ProgramArguments(argc, argv));
    } catch (const std::exception& error) {
        // Nothing that a command foresees: file problems are told where they happen.
        std::fprintf(stderr, "tngtool: %s\n", error.what());
    }
    // Whatever the command did, what it wrote must have reached standard output.
    return FlushStandardOutput() ? status : Failed;
}
