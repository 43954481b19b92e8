// The errors the document raises, carrying the platform's own texts.
#pragma once

#include <stdexcept>
#include <string>

// A file that could not be opened, read, written or closed. `code` is the Windows error code of
// the same meaning; the text is the platform's text for it.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int code);
    int code() const { return code_; }

    // The text for a Windows error code: "Fichier introuvable", ..., "Erreur E/S <code>".
    static std::string textFor(int code);
    // The Windows code of the same meaning as a Linux errno value.
    static int codeForErrno(int errnoValue);
    static InOutError fromErrno(int errnoValue);

private:
    int code_;
};

// Reading or selecting a list item at an index outside the list.
class ListIndexError : public std::out_of_range {
public:
    explicit ListIndexError(int index);
    int index() const { return index_; }

private:
    int index_;
};
