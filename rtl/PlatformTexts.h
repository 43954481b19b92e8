// The platform's own texts, in French as the program's platform speaks: message box captions and
// buttons, the dialogs' titles and labels, and the I/O and list-index errors. They live here once,
// in standard C++, because the document raises those errors and the windowing layer shows the rest.
// Windows-1252 bytes, like every text of the program.
#pragma once

#include <string>

namespace Quillmere {

namespace PlatformText {

// Message boxes: the captions of the three kinds and the buttons.
inline constexpr char Confirmation[] = "Confirmation";
inline constexpr char Information[] = "Information";
inline constexpr char Error[] = "Erreur";
inline constexpr char Yes[] = "&Oui";
inline constexpr char No[] = "&Non";
inline constexpr char Ok[] = "OK";
inline constexpr char Cancel[] = "Annuler";

// The find dialog, and the titles of the open and save dialogs.
inline constexpr char FindTitle[] = "Rechercher";
inline constexpr char FindLabel[] = "&Rechercher :";
inline constexpr char FindNextButton[] = "&Suivant";
inline constexpr char OpenTitle[] = "Ouvrir";
inline constexpr char SaveTitle[] = "Enregistrer sous";
// The type the file dialogs' list gives a folder.
inline constexpr char FolderType[] = "Dossier";

// The error box's text for an error that is none of the program's own.
inline constexpr char UnknownError[] = "Exception inconnue";

// The I/O error text for an error code without a text of its own.
inline std::string NumberedInOutErrorText(int code) { return "Erreur E/S " + std::to_string(code); }

// The I/O error text for a Windows error code; codes 2 to 5 have texts of their own.
inline std::string InOutErrorText(int code) {
    constexpr const char* named[] = {"Fichier introuvable", "Nom de fichier incorrect",
                                     "Trop de fichiers ouverts", "Acc\xE8s au fichier refus\xE9"};
    return code >= 2 && code <= 5 ? named[code - 2] : NumberedInOutErrorText(code);
}

// Reading or selecting a list item at `index` outside the list.
inline std::string ListIndexErrorText(int index) {
    return "Indice de liste hors limites (" + std::to_string(index) + ")";
}

}  // namespace PlatformText

}  // namespace Quillmere
