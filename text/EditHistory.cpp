#include "text/EditHistory.h"

#include <algorithm>
#include <utility>

namespace Quillmere {

namespace {

bool hasLineBreak(const std::string& bytes) {
    return bytes.find_first_of("\r\n") != std::string::npos;
}

// Whether typing right after `inserted` goes on with it: not when it ends a line.
bool endsInText(const std::string& inserted) {
    return !inserted.empty() && inserted.back() != '\n' && inserted.back() != '\r';
}

}  // namespace

bool EditHistory::Joins(EditKind kind, std::size_t at, const std::string& removed,
                        const std::string& inserted) const {
    // A step that ends at the save point must not grow: the text would change while the step count
    // stayed equal, and AtSavePoint() would still be true.
    if (undo_.empty() || savePoint_ == undo_.size()) return false;
    const Joining& last = undo_.back().joining;
    if (kind == EditKind::Typing) {
        // Comparing written_ catches text written elsewhere in the meantime, even when the cursor
        // is back at the same position.
        return last.kind == Joining::Typing && removed.empty() && !hasLineBreak(inserted) &&
               at == last.at && written_ == last.written;
    }
    if (kind != EditKind::Erasing || last.kind != Joining::Erasing || removed.size() != 1 ||
        !inserted.empty() || hasLineBreak(removed))
        return false;
    // In "abcd" with origins 0 to 3, erasing c leaves at 2, firstOrigin 2 and endOrigin 3. Delete
    // then takes d at 2 with origin 3, which joins forward; Backspace takes b at 1 with origin 1,
    // which joins backward.
    const std::size_t origin = OriginAt(at);
    const bool forward = at == last.at && origin == last.endOrigin;
    const bool backward = at + 1 == last.at && origin + 1 == last.firstOrigin;
    return forward || backward;
}

void EditHistory::Record(std::size_t at, std::string removed, std::string inserted, EditKind kind,
                         bool removedAhead) {
    redo_.clear();
    if (savePoint_ != Lost && savePoint_ > undo_.size()) savePoint_ = Lost;
    if (Joins(kind, at, removed, inserted)) {
        Entry& last = undo_.back();
        Splice& splice = last.step.splices.back();
        if (kind == EditKind::Typing) {
            Insert(at, {{inserted.size(), written_}});
            written_ += inserted.size();
            splice.inserted += inserted;
            last.joining.at += inserted.size();
            last.joining.written = written_;
        } else if (at == last.joining.at) {
            const std::vector<Piece> gone = Remove(at, 1);
            last.removedOrigins.back().insert(last.removedOrigins.back().end(), gone.begin(),
                                              gone.end());
            splice.removed += removed;
            ++last.joining.endOrigin;
        } else {
            const std::vector<Piece> gone = Remove(at, 1);
            last.removedOrigins.back().insert(last.removedOrigins.back().begin(), gone.begin(),
                                              gone.end());
            splice.at = at;
            splice.removed = removed + splice.removed;
            splice.removedAhead = removedAhead;
            last.joining.at = at;
            --last.joining.firstOrigin;
        }
        // Typing that joined a move leaves the undo where the move's does: at the drop point.
        if (last.step.splices.size() == 1)
            last.step.cursorAfterUndo = splice.at + splice.removed.size();
        last.step.cursorAfterRedo = splice.at + splice.inserted.size();
        return;
    }
    Entry entry;
    if (kind == EditKind::Erasing && removed.size() == 1 && inserted.empty() &&
        !hasLineBreak(removed)) {
        const std::size_t origin = OriginAt(at);
        entry.joining = {Joining::Erasing, at, 0, origin, origin + 1};
    }
    entry.removedOrigins.push_back(Remove(at, removed.size()));
    entry.insertedOrigins.push_back(written_);
    Insert(at, {{inserted.size(), written_}});
    written_ += inserted.size();
    if (endsInText(inserted)) entry.joining = {Joining::Typing, at + inserted.size(), written_};
    entry.step.cursorAfterUndo = at + removed.size();
    entry.step.cursorAfterRedo = at + inserted.size();
    entry.step.splices.push_back({at, std::move(removed), std::move(inserted), removedAhead});
    undo_.push_back(std::move(entry));
}

void EditHistory::RecordMove(std::size_t from, const std::string& removed, std::size_t target,
                             const std::string& inserted, bool removedAhead) {
    redo_.clear();
    if (savePoint_ != Lost && savePoint_ > undo_.size()) savePoint_ = Lost;
    const std::size_t to = from + removed.size();
    // Turns the target into a position after the removal. With 3 bytes taken from 2, a target of 8
    // lands at 5, a target of 4 inside the moved bytes lands at 2, and a target of 1 stays.
    const std::size_t landing = target >= to ? target - removed.size() : std::min(target, from);
    Entry entry;
    entry.removedOrigins.push_back(Remove(from, removed.size()));
    entry.insertedOrigins.push_back(written_);
    // The second splice removes nothing, but both origin lists need one element per splice, since
    // Undo and Redo index them alongside the splices.
    entry.removedOrigins.emplace_back();
    entry.insertedOrigins.push_back(written_);
    Insert(landing, {{inserted.size(), written_}});
    written_ += inserted.size();
    if (endsInText(inserted)) {
        entry.joining = {Joining::Typing, landing + inserted.size(), written_};
    }
    entry.step.splices = {{from, removed, {}, removedAhead}, {landing, {}, inserted}};
    entry.step.cursorAfterUndo = target;
    entry.step.cursorAfterRedo = landing + inserted.size();
    undo_.push_back(std::move(entry));
}

const EditStep& EditHistory::Undo() {
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    const Entry& entry = redo_.back();
    // Backwards, because each splice's position assumes that the ones before it are in place. The
    // returned step lives in redo_, so the reference holds only until the history next changes.
    for (std::size_t i = entry.step.splices.size(); i-- > 0;) {
        const Splice& splice = entry.step.splices[i];
        Remove(splice.at, splice.inserted.size());
        Insert(splice.at, entry.removedOrigins[i]);
    }
    return entry.step;
}

const EditStep& EditHistory::Redo() {
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    const Entry& entry = undo_.back();
    for (std::size_t i = 0; i < entry.step.splices.size(); ++i) {
        const Splice& splice = entry.step.splices[i];
        Remove(splice.at, splice.removed.size());
        // The bytes get the origins of their first writing and written_ stays put. One number per
        // splice is enough, as typing joins only when nothing was written in between, which keeps
        // the origins consecutive.
        Insert(splice.at, {{splice.inserted.size(), entry.insertedOrigins[i]}});
    }
    return entry.step;
}

void EditHistory::Clear(std::size_t size) {
    undo_.clear();
    redo_.clear();
    pieces_.clear();
    // Pieces are never empty, so an empty text has none.
    if (size > 0) pieces_.push_back({size, 0});
    written_ = size;
    savePoint_ = 0;
}

void EditHistory::MarkSavePoint() { savePoint_ = undo_.size(); }

// ---------------------------------------------------------------------------------------------
// Origins

std::size_t EditHistory::OriginAt(std::size_t position) const {
    for (const Piece& piece : pieces_) {
        // By now position counts from the start of this piece, as the lengths passed over have
        // been subtracted.
        if (position < piece.length) return piece.origin + position;
        position -= piece.length;
    }
    return Lost;
}

// Returns the pieces cut out, in text order. From one piece of 10 bytes with origin 0, Remove(4,
// 2) returns 2 bytes with origin 4 and leaves 4 bytes with origin 0 and 4 with origin 6.
std::vector<EditHistory::Piece> EditHistory::Remove(std::size_t at, std::size_t length) {
    std::vector<Piece> removed;
    std::size_t start = 0;
    for (std::size_t i = 0; i < pieces_.size() && length > 0;) {
        Piece& piece = pieces_[i];
        const std::size_t end = start + piece.length;
        if (end <= at) {
            start = end;
            ++i;
            continue;
        }
        const std::size_t skip = at - start;  // bytes of this piece kept before the cut
        const std::size_t take = std::min(length, piece.length - skip);
        removed.push_back({take, piece.origin + skip});
        length -= take;
        if (skip == 0 && take == piece.length) {
            // Neither i nor start moves on, because the next piece slides into this place.
            pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (skip == 0) {
            piece.origin += take;
            piece.length -= take;
        } else if (skip + take == piece.length) {
            piece.length = skip;
            start = end - take;
            ++i;
        } else {
            const Piece after{piece.length - skip - take, piece.origin + skip + take};
            piece.length = skip;
            pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, after);
            // The insertion may have moved the vector's storage, so piece must not be used again;
            // the cut ended inside this piece, so nothing is left to remove.
            break;
        }
    }
    return removed;
}

void EditHistory::Insert(std::size_t at, const std::vector<Piece>& pieces) {
    std::size_t start = 0;
    std::size_t i = 0;
    // Passes a piece that ends exactly at the position, so that new bytes can join it below.
    for (; i < pieces_.size() && start + pieces_[i].length <= at; ++i) start += pieces_[i].length;
    // The position falls inside a piece, which is split. Inserting at 4 in a piece of 10 bytes
    // with origin 0 leaves 4 bytes with origin 0 before it and 6 with origin 4 after it.
    if (i < pieces_.size() && start < at) {
        const std::size_t keep = at - start;
        const Piece after{pieces_[i].length - keep, pieces_[i].origin + keep};
        pieces_[i].length = keep;
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, after);
        ++i;
    }
    for (const Piece& piece : pieces) {
        if (piece.length == 0) continue;
        // Bytes written right after the ones before them join their piece, so that typing
        // keeps the list short.
        if (i > 0 && pieces_[i - 1].origin + pieces_[i - 1].length == piece.origin) {
            pieces_[i - 1].length += piece.length;
            continue;
        }
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i), piece);
        ++i;
    }
}

}  // namespace Quillmere
