// The kinds, buttons and results of the program's message boxes. Tables in MessageDlg.cpp and
// QtResponder.cpp follow the order of these enumerations.
#pragma once

#include <vector>

namespace Quillmere {

enum TMsgDlgType { mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

// What a modal box or dialog returns, numbered as on the original platform.
enum TModalResult { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MessageIcon { Question, Information, Stop };

}  // namespace Quillmere
