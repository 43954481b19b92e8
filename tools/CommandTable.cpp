// The table of tngtool's commands: what each takes, and its lines in --help.
#include "tools/CommandLine.h"
#include "tools/Commands.h"

namespace Quillmere {

namespace {

constexpr OptionRow MapOptions[] = {{"--section", "NAME"}};

constexpr CommandRow Commands[] = {
    {"normalize",
     "IN OUT",
     {},
     false,
     "  normalize IN OUT  read IN as the editor's Open does and write it to OUT as its Save does\n"
     "                    (\"Version 2;\", then every entry followed by an empty line, CR LF)\n",
     RunNormalize},
    {"captions",
     "IN",
     {},
     false,
     "  captions IN       print the caption of every entry of IN, one per line\n",
     RunCaptions},
    {"find",
     "IN TEXT",
     {},
     false,
     "  find IN TEXT      print the index (from 0), a tab and the caption of every entry of IN\n"
     "                    that holds TEXT, letters A-Z compared without regard to case\n",
     RunFind},
    {"check",
     "FILE...",
     {},
     true,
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
    {"map", "IN OUT.svg", MapOptions, true,
     "  map IN OUT.svg    draw the things of IN that have PositionX and PositionY lines, seen\n"
     "                    from above (x right, y up), shape and colour by type, into the SVG\n"
     "                    picture OUT.svg; --section NAME draws only the things of that section\n",
     RunMap},
};

}  // namespace

std::span<const CommandRow> CommandTable() { return Commands; }

}  // namespace Quillmere
