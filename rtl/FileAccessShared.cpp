// What the systems' file access shares: the buffer of FileSink, and WriteFile over the
// system's own.
#include <cstring>

#include "rtl/FileAccess.h"
#include "rtl/SaveSteps.h"

namespace Quillmere {

namespace {

constexpr std::size_t WriteBufferSize = 1 << 20;
constexpr std::size_t LargePiece = 1 << 16;

}  // namespace

FileSink::FileSink(int fd) : fd_(fd) {}

void FileSink::write(std::string_view bytes) {
    if (used_ + bytes.size() > WriteBufferSize) flush();
    // A large piece with nothing before it goes out as it is, not copied into the buffer first.
    if (bytes.size() >= WriteBufferSize || (used_ == 0 && bytes.size() >= LargePiece)) {
        writeAll(bytes);
        return;
    }
    if (!buffer_) buffer_.reset(new char[WriteBufferSize]);  // made when first needed
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void FileSink::flush() {
    if (used_ == 0) return;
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
