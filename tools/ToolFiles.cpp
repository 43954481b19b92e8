#include "tools/ToolFiles.h"

#include <unistd.h>

#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "tools/DisplayText.h"

void ReadInputInChunks(const std::string& path,
                       const std::function<bool(std::string_view)>& consume) {
    if (path == "-") {
        ReadDescriptorInChunks(STDIN_FILENO, consume);
    } else {
        ReadFileInChunks(path, consume);
    }
}

void WriteOutput(const std::string& path, std::string_view bytes) {
    auto write = [&](FileSink& sink) { sink.write(bytes); };
    if (path == "-") {
        std::fflush(stdout);
        WriteDescriptor(STDOUT_FILENO, write);
    } else {
        WriteFile(path, bytes.size(), write);
    }
}

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string OutputName(const std::string& path) { return path == "-" ? "standard output" : path; }

void ReportFileError(std::FILE* err, const std::string& name, const InOutError& error) {
    std::fprintf(err, "tngtool: %s: %s\n", ShownName(name).c_str(),
                 DisplayText(error.what()).c_str());
}
