// Steps of a save that the systems' file access shares: the complete new content of an
// in-place write, kept in the recovery folder until the file is whole, and the check of the file
// right before it is replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rtl/Errors.h"
#include "rtl/FileAccess.h"
#include "rtl/RecoveryStore.h"

namespace Quillmere {

// The complete new content, flushed in the recovery folder before an in-place write; it goes
// once the file is whole.
class WholeCopy {
  public:
    WholeCopy(const std::string& target, const FileIdentity& before, std::uint64_t size,
              const FileWriter& write)
        : stem_(NewRecoveryStem()) {
        try {
            path_ =
                WriteRecoveryCopy(stem_, OwnRecord(RecoveryPathOf(target), before), size, write);
        } catch (const InOutError& error) {
            RemoveRecoveryCopy(stem_);
            throw error.WithNote(
                "no whole copy could be kept in the recovery folder, so the file "
                "was left as it was");
        }
    }
    WholeCopy(const WholeCopy&) = delete;
    WholeCopy& operator=(const WholeCopy&) = delete;
    ~WholeCopy() {
        if (!kept_) RemoveRecoveryCopy(stem_);
    }
    void keep() { kept_ = true; }
    const std::string& path() const { return path_; }

  private:
    std::string stem_;
    std::string path_;
    bool kept_ = false;
};

// Thrown when the user keeps a file that changed during the save.
struct ReplaceDeclined {};

// Right before the file's content goes: when the file there is no longer the version the
// document knows (another program changed it during the save), asks whether to replace it all
// the same, and again at every further change. A file that is gone is no question.
// The version the user agreed to replace becomes the expected one, so that a save that falls
// back to writing in place does not ask twice.
inline void confirmReplace(const std::string& target, ReplaceCheck* check) {
    if (check == nullptr) return;
    for (;;) {
        const std::optional<FileIdentity> now = IdentityOf(target);
        if (!now || now == check->expected) return;
        if (!check->replaceChanged()) throw ReplaceDeclined{};
        check->expected = now;
    }
}

// WriteFile on this system, `check` (or none) asked right before the file is replaced; throws
// ReplaceDeclined when the user keeps a changed file.
FileIdentity WriteFileChecked(const std::string& path, std::uint64_t size, const FileWriter& write,
                              ReplaceCheck* check);

}  // namespace Quillmere
