// The errors the document raises, carrying the platform's own texts.
#pragma once

#include <stdexcept>
#include <string>

namespace Quillmere {

// A file that could not be opened, read, written or closed. `code` is the Windows error code of
// the same meaning; the text (Windows-1252, like every text of the program) is the platform's.
class InOutError : public std::runtime_error {
  public:
    explicit InOutError(int code);
    int code() const { return code_; }

    // The text for a Windows error code: "Fichier introuvable", ..., "Erreur E/S <code>".
    static std::string textFor(int code);
    // A Linux error without a Windows counterpart reads "Erreur E/S <errno>", even where its
    // number is also a Windows code (EIO is 5, which Windows uses for access denied).
    static InOutError fromErrno(int errnoValue);
    // The same error with `note` after its text: "TEXT; NOTE".
    InOutError WithNote(const std::string& note) const;

  private:
    InOutError(int code, const std::string& text);
    int code_;
};

// Reading or selecting a list item at an index outside the list.
// The windowing layer raises it too.
class ListIndexError : public std::out_of_range {
  public:
    explicit ListIndexError(int index);
};

}  // namespace Quillmere
