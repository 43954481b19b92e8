#include "tools/ToolFiles.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "document/Errors.h"
#include "document/FileAccess.h"
#include "tools/DisplayText.h"

namespace {

constexpr std::size_t ChunkSize = 1 << 16;

void readStandardInput(const std::function<bool(std::string_view)>& consume) {
    std::unique_ptr<char[]> chunk(new char[ChunkSize]);
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, chunk.get(), ChunkSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw InOutError::fromErrno(errno);
        }
        if (got == 0 || !consume(std::string_view(chunk.get(), static_cast<std::size_t>(got))))
            return;
    }
}

}  // namespace

void ReadInputInChunks(const std::string& path,
                       const std::function<bool(std::string_view)>& consume) {
    if (path == "-") {
        readStandardInput(consume);
    } else {
        ReadFileInChunks(path, consume);
    }
}

std::string ReadInput(const std::string& path) {
    std::string bytes;
    ReadInputInChunks(path, [&](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

void WriteOutput(const std::string& path, std::string_view bytes) {
    if (path != "-") {
        WriteFile(path, [&](FileSink& sink) { sink.write(bytes); });
        return;
    }
    std::fflush(stdout);
    FileSink sink(STDOUT_FILENO);
    sink.write(bytes);
    sink.flush();
}

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string OutputName(const std::string& path) { return path == "-" ? "standard output" : path; }

void ReportFileError(std::FILE* err, const std::string& name, const InOutError& error) {
    std::fprintf(err, "tngtool: %s: %s\n", name.c_str(), DisplayText(error.what()).c_str());
}
