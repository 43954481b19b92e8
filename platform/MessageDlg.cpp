/*
 * Builds a question from the arguments, passes it to the current responder and translates the
 * button it answers into a modal result. The shorter overload only picks the default button and
 * calls the longer one.
 */
#include "platform/MessageDlg.h"

#include <algorithm>

#include "platform/Responder.h"
#include "rtl/PlatformTexts.h"

namespace Quillmere {

namespace {

// Each kind's caption and icon, in the order of TMsgDlgType.
struct MessageKind {
    const char* caption;
    MessageIcon icon;
};
constexpr MessageKind Kinds[] = {{PlatformText::Error, MessageIcon::Stop},
                                 {PlatformText::Information, MessageIcon::Information},
                                 {PlatformText::Confirmation, MessageIcon::Question}};

// What each button answers, in the order of TMsgDlgBtn.
constexpr TModalResult Results[] = {mrYes, mrNo, mrOk, mrCancel};

// Returns the first of `preferred` that the box has, else the box's first button, or mbOK when it
// has none. With Yes and No, the Esc order Cancel, No, OK gives mbNo.
TMsgDlgBtn firstOf(const TMsgDlgButtons& buttons, std::initializer_list<TMsgDlgBtn> preferred) {
    for (TMsgDlgBtn button : preferred) {
        if (std::find(buttons.begin(), buttons.end(), button) != buttons.end()) return button;
    }
    return buttons.empty() ? mbOK : buttons.front();
}

}  // namespace

int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    return MessageDlg(text, type, buttons, firstOf(buttons, {mbOK, mbYes}));
}

int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
               TMsgDlgBtn defaultButton) {
    MessageQuestion question;
    question.text = text;
    question.caption = Kinds[type].caption;
    question.icon = Kinds[type].icon;
    question.buttons = buttons;
    question.defaultButton = defaultButton;
    question.escapeButton = firstOf(buttons, {mbCancel, mbNo, mbOK});
    // The button is the index into Results: mbNo is 1, which gives mrNo, 7.
    return Results[CurrentResponder().AskMessage(question)];
}

}  // namespace Quillmere
