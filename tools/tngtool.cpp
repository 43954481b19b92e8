// tngtool: the editor's reading, writing and searching of thing files, for scripts. One table
// names the commands (CommandTable.cpp); the parser, the usage and the help are built from it.
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "tools/Commands.h"
#include "tools/ToolFiles.h"

namespace Quillmere {

namespace {

// The command named first reads the rest by its row of the table; anything else, or arguments
// its row does not take, is a wrong call, answered with the usage.
int run(int argc, char** argv) {
    const std::string_view name = argc > 1 ? argv[1] : "";
    if (argc == 2 && (name == "--help" || name == "-h"))
        return WriteText(Help()) ? Succeeded : Failed;
    if (argc == 2 && name == "--version") return WriteLine(ToolVersion()) ? Succeeded : Failed;
    if (const CommandRow* row = FindCommand(name)) {
        if (std::optional<Call> call = ParseCall(*row, Arguments(argv + 2, argv + argc)))
            return row->run(*call);
    }
    std::fputs(Usage().c_str(), stderr);
    return WrongCall;
}

}  // namespace

}  // namespace Quillmere

using namespace Quillmere;

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader that goes away is an I/O error, not death
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    int status = Failed;
    try {
        status = run(argc, argv);
    } catch (const std::exception& error) {
        // Nothing that a command foresees: file problems are told where they happen.
        std::fprintf(stderr, "tngtool: %s\n", error.what());
    }
    // Whatever the command did, what it wrote must have reached standard output.
    return FlushStandardOutput() ? status : Failed;
}
