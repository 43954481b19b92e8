// What the systems' file access shares: the buffer of FileSink, and WriteFile over the
// system's own.
#include <cstring>

#include "rtl/FileAccess.h"
#include "rtl/SaveSteps.h"

namespace Quillmere {

namespace {

constexpr std::size_t WriteBufferSize = 1 << 20;

}  // namespace

FileSink::FileSink(int fd) : fd_(fd), buffer_(new char[WriteBufferSize]) {}

void FileSink::write(std::string_view bytes) {
    if (used_ + bytes.size() > WriteBufferSize) flush();
    if (bytes.size() >= WriteBufferSize) {
        writeAll(bytes);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FileSink::flush() {
    writeAll(std::string_view(buffer_.get(), used_));
    used_ = 0;
}

FileIdentity WriteFile(const std::string& path, std::uint64_t size, const FileWriter& write) {
    return WriteFileChecked(path, size, write, nullptr);
}

std::optional<FileIdentity> WriteFile(const std::string& path, std::uint64_t size,
                                      const FileWriter& write, const ReplaceCheck& check) {
    ReplaceCheck asked = check;
    try {
        return WriteFileChecked(path, size, write, &asked);
    } catch (const ReplaceDeclined&) {
        return std::nullopt;
    }
}

}  // namespace Quillmere
