#include "tools/ToolFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "document/ThingFile.h"
#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "tools/DisplayText.h"

namespace Quillmere {

namespace {

constexpr std::string_view StandardStream = "-";

// Set at the first stdio failure on standard output and not cleared again; from then on the text
// functions return false without trying.
bool standardOutputFailed = false;

// Runs `step` on the file that messages call `name`; an I/O error is told and gives false. The
// system's texts are Windows-1252, as the editor shows them.
template <class Step>
bool onFile(const std::string& name, Step step) {
    // Only InOutError is handled here; an exception of another type passes through to the caller.
    try {
        step();
        return true;
    } catch (const InOutError& error) {
        ReportProblem(name, DisplayText(error.what()));
        return false;
    }
}

bool failStandardOutput(int errnoValue) {
    // One broken output gives one message, however many writes fail after it.
    if (!standardOutputFailed) {
        standardOutputFailed = true;
        ReportProblem(OutputName("-"), DisplayText(InOutError::fromErrno(errnoValue).what()));
    }
    return false;
}

}  // namespace

std::string InputName(const std::string& path) {
    return path == StandardStream ? "standard input" : path;
}

std::string OutputName(const std::string& path) {
    return path == StandardStream ? "standard output" : path;
}

void ReportProblem(const std::string& name, std::string_view text) {
    // The precision bounds the text because a string_view need not end in a null character.
    std::fprintf(stderr, "tngtool: %s: %.*s\n", ShownName(name).c_str(),
                 static_cast<int>(text.size()), text.data());
}

const Document* LoadDocument(const std::string& in) {
    // Each call fills this same object, so a pointer from an earlier call shows the later load's
    // contents.
    static Document* const document = new Document;  // kept to the end, see above
    bool loaded = onFile(InputName(in), [&] {
        if (in == StandardStream) {
            LoadThingStream(STDIN_FILENO, document->entries, document->captions);
        } else {
            LoadThingFile(in, document->entries, document->captions);
        }
    });
    return loaded ? document : nullptr;
}

bool LoadCaptions(const std::string& in, CaptionList& captions) {
    return onFile(InputName(in), [&] {
        if (in == StandardStream) {
            LoadThingCaptionsStream(STDIN_FILENO, captions);
        } else {
            LoadThingCaptions(in, captions);
        }
    });
}

bool SaveDocument(const std::string& out, const Document& document) {
    return onFile(OutputName(out), [&] {
        if (out == StandardStream) {
            SaveThingStream(STDOUT_FILENO, document.entries, document.captions);
        } else {
            SaveThingFile(out, document.entries, document.captions);
        }
    });
}

bool ReadInputInChunks(const std::string& in,
                       const std::function<bool(std::string_view)>& consume) {
    return onFile(InputName(in), [&] {
        if (in == StandardStream) {
            ReadDescriptorInChunks(STDIN_FILENO, consume);
        } else {
            ReadFileInChunks(in, consume);
        }
    });
}

bool WriteOutput(const std::string& out, std::string_view bytes) {
    auto write = [&](FileSink& sink) { sink.write(bytes); };
    if (out != StandardStream) return onFile(out, [&] { WriteFile(out, bytes.size(), write); });
    // Bytes still in stdio's buffer would otherwise land after these, which go straight to the
    // descriptor. When the flush fails, nothing more is written.
    return FlushStandardOutput() &&  // what stdio holds goes first
           onFile(OutputName(out), [&] { WriteDescriptor(STDOUT_FILENO, write); });
}

bool WriteText(std::string_view text) {
    if (standardOutputFailed) return false;
    constexpr std::size_t LargeText = 1 << 16;
    if (text.size() < LargeText) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
            return failStandardOutput(errno);
        return true;
    }
    // A large text goes out as it is, not copied through the buffer first.
    if (std::fflush(stdout) != 0) return failStandardOutput(errno);
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failStandardOutput(written < 0 ? errno : EIO);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteLine(std::string_view text) {
    if (!WriteText(text)) return false;
    return std::fputc('\n', stdout) != EOF || failStandardOutput(errno);
}

bool FlushStandardOutput() {
    if (standardOutputFailed) return false;
    // ferror also catches a write that failed earlier, which a later fflush with nothing left to
    // write would not report.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return failStandardOutput(errno);
    return true;
}

}  // namespace Quillmere
