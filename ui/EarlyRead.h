// The file named on the command line, read on a thread of its own while Qt starts and the
// windows are built, so that the open that follows need not read it again.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "document/ThingFile.h"
#include "document/Unit3.h"
#include "rtl/FileAccess.h"

namespace Quillmere {

class EarlyRead {
  public:
    // What one read of the file gave, with the file's identity before and after the read.
    struct Result {
        EntryList entries;
        std::vector<std::string> captions;
        std::optional<LineInEntry> at;
        std::optional<FileIdentity> before;
        std::optional<FileIdentity> after;
        bool read = false;  // false after an error: the open reads again and reports it
    };

    // Whether reading `path` ahead pays: a file of a mebibyte or more (a smaller one is read
    // sooner than a thread is started and the heap set up for it).
    static bool Worthwhile(const std::string& path);

    // Starts reading `path` (and looking for file line `line`, when given) at once.
    EarlyRead(std::string path, std::optional<std::uint64_t> line);
    // Waits for the read when it still runs.
    ~EarlyRead();
    EarlyRead(const EarlyRead&) = delete;
    EarlyRead& operator=(const EarlyRead&) = delete;

    // Until the read is done.
    void Wait() const {
        if (result_.valid()) result_.wait();
    }

    // Whether the read's result is still held: not yet taken or given up.
    bool Holds() const { return result_.valid(); }

    // The read's result, once, when it is of `path` and `line` and the file read is the one
    // whose identity is `now`, unchanged during the read; nothing otherwise. Either way the
    // result is given up, so that its memory is free for a fresh read. Waits for the read.
    std::optional<Result> Take(const std::string& path, std::optional<std::uint64_t> line,
                               const std::optional<FileIdentity>& now);
    // Gives the result up unused, once the read is done.
    void Release();

  private:
    std::string path_;
    std::optional<std::uint64_t> line_;
    std::future<Result> result_;
};

}  // namespace Quillmere
