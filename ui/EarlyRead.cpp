#include "ui/EarlyRead.h"

#include <utility>

#include "document/CaptionList.h"
#include "rtl/System.h"

namespace Quillmere {

namespace {

EarlyRead::Result ReadFile(const std::string& path, std::optional<std::uint64_t> line) {
    EarlyRead::Result result;
    result.before = IdentityOf(path);
    if (!result.before) return result;
    try {
        VectorCaptionList captions;
        if (line) {
            result.at = LoadThingFileAt(path, result.entries, captions, *line);
        } else {
            LoadThingFile(path, result.entries, captions);
        }
        result.captions = captions.takeItems();  // in one piece, as the list takes them over
        result.read = true;
    } catch (...) {
        // Whatever went wrong is found again, and reported, by the open's own read.
        result = EarlyRead::Result{};
        return result;
    }
    result.after = IdentityOf(path);
    return result;
}

}  // namespace

bool EarlyRead::Worthwhile(const std::string& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && identity->size >= (std::uint64_t{1} << 20);
}

EarlyRead::EarlyRead(std::string path, std::optional<std::uint64_t> line)
    : path_(std::move(path)), line_(line) {
    result_ = std::async(std::launch::async, [path = path_, line] { return ReadFile(path, line); });
}

void EarlyRead::Release() {
    if (result_.valid()) result_.get();
}

EarlyRead::~EarlyRead() {
    if (result_.valid()) result_.wait();
}

std::optional<EarlyRead::Result> EarlyRead::Take(const std::string& path,
                                                 std::optional<std::uint64_t> line,
                                                 const std::optional<FileIdentity>& now) {
    if (!result_.valid()) return std::nullopt;
    Result result = result_.get();
    if (!result.read || path != path_ || line != line_ || !now || result.before != now ||
        result.after != now)
        return std::nullopt;
    return result;
}

}  // namespace Quillmere
