#include "ui/EarlyRead.h"

#include <malloc.h>

#include <iterator>
#include <stdexcept>
#include <utility>

namespace Quillmere {

namespace {

constexpr int HeapPad = 64 << 20;
constexpr int DefaultPad = 128 << 10;           // glibc's own
constexpr int LargestMmapThreshold = 32 << 20;  // how far glibc raises it itself, on 64 bits

// The captions as they are read, into the vector that the list takes over in one piece.
class CollectedCaptions : public CaptionList {
  public:
    explicit CollectedCaptions(std::vector<std::string>& items) : items_(items) {}
    int count() const override { return static_cast<int>(items_.size()); }
    std::string get(int index) const override { return items_.at(static_cast<std::size_t>(index)); }
    void append(const std::string& caption) override { items_.push_back(caption); }
    void appendMany(std::vector<std::string>&& captions) override {
        if (items_.empty()) {
            items_ = std::move(captions);
        } else {
            items_.insert(items_.end(), std::make_move_iterator(captions.begin()),
                          std::make_move_iterator(captions.end()));
        }
    }
    // The reader only appends.
    void move(int, int) override { throw std::logic_error("captions being read are not moved"); }
    void remove(int) override { throw std::logic_error("captions being read are not removed"); }
    void clear() override { items_.clear(); }

  private:
    std::vector<std::string>& items_;
};

EarlyRead::Result ReadFile(const std::string& path, std::optional<std::uint64_t> line) {
    EarlyRead::Result result;
    result.before = IdentityOf(path);
    if (!result.before) return result;
    try {
        CollectedCaptions captions(result.captions);
        if (line) {
            result.at = LoadThingFileAt(path, result.entries, captions, *line);
        } else {
            LoadThingFile(path, result.entries, captions);
        }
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
    // A thread's heap grows by the page, a system call each, which also stalls the main
    // thread's page faults meanwhile; made whole at once (64 MiB), the reader's heaps need
    // no growing. Heaps are reserved, not used, until written.
    mallopt(M_TOP_PAD, HeapPad);
    result_ = std::async(std::launch::async, [path = path_, line] {
        Result result = ReadFile(path, line);
        mallopt(M_TOP_PAD, DefaultPad);
        // Setting the pad stops glibc from raising its mmap and trim thresholds as large blocks
        // come and go; left at their starting values, every copy of a large entry would get
        // fresh pages (9 ms instead of 1.4 ms for 20 MB). Set where that raising ends.
        mallopt(M_MMAP_THRESHOLD, LargestMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, 2 * LargestMmapThreshold);
        return result;
    });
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
