// tngtool: the editor's reading, writing and searching of thing files, for scripts. One table
// names the commands (CommandTable.cpp); the parser, the usage and the help are built from it.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "rtl/System.h"
#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

namespace {

// The command named first reads the rest by its row of the table; anything else, or arguments
// its row does not take, is a wrong call, answered with the usage.
int run(const Arguments& arguments) {
    // A view of the argument itself: "" and a string would meet in a temporary string.
    const std::string_view name = arguments.empty() ? std::string_view() : arguments[0];
    if (arguments.size() == 1 && (name == "--help" || name == "-h"))
        return WriteText(Help()) ? Succeeded : Failed;
    if (arguments.size() == 1 && name == "--version")
        return WriteLine(ToolVersion()) ? Succeeded : Failed;
    if (const CommandRow* row = FindCommand(name)) {
        if (std::optional<Call> call =
                ParseCall(*row, Arguments(arguments.begin() + 1, arguments.end())))
            return row->run(*call);
    }
    std::fputs(Usage().c_str(), stderr);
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
