// Reading and writing whole files: in chunks, and replaced atomically.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Buffered output to a file descriptor; large pieces bypass the buffer. Throws InOutError.
class FileSink {
  public:
    explicit FileSink(int fd);
    void write(std::string_view bytes);
    void flush();

  private:
    void writeAll(std::string_view bytes);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// Reads the file at `path` from the start, handing each chunk to `consume` until the end or
// until `consume` returns false. Throws InOutError.
void ReadFileInChunks(const std::string& path,
                      const std::function<bool(std::string_view)>& consume);

// Writes the file at `path` through `write`. A regular file (or a new one, also behind symbolic
// links) is replaced atomically, keeping its permissions and owner: on failure it is left as it
// was. What is not a regular file (a FIFO, a device) is written in place. Throws InOutError.
void WriteFile(const std::string& path, const std::function<void(FileSink&)>& write);

// Saving writes into an unnamed temporary file where the file system has them; tests turn this
// off to exercise the named temporary file used elsewhere.
void UseUnnamedTemporaryFiles(bool use);
