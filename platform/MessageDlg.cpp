#include "platform/MessageDlg.h"

#include <algorithm>

#include "document/PlatformTexts.h"
#include "platform/Responder.h"

namespace {

MessageIcon iconFor(TMsgDlgType type) {
    switch (type) {
        case mtConfirmation:
            return MessageIcon::Question;
        case mtInformation:
            return MessageIcon::Information;
        case mtError:
            return MessageIcon::Stop;
    }
    return MessageIcon::Information;
}

bool has(const TMsgDlgButtons& buttons, TMsgDlgBtn button) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

TMsgDlgBtn firstOf(const TMsgDlgButtons& buttons, std::initializer_list<TMsgDlgBtn> preferred) {
    for (TMsgDlgBtn button : preferred) {
        if (has(buttons, button)) return button;
    }
    return buttons.empty() ? mbOK : buttons.front();
}

TModalResult ModalResultFor(TMsgDlgBtn button) {
    switch (button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
    }
    return mrNone;
}

const char* captionFor(TMsgDlgType type) {
    switch (type) {
        case mtConfirmation:
            return PlatformText::Confirmation;
        case mtInformation:
            return PlatformText::Information;
        case mtError:
            return PlatformText::Error;
    }
    return "";
}

}  // namespace

int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    MessageQuestion question;
    question.text = text;
    question.caption = captionFor(type);
    question.icon = iconFor(type);
    question.buttons = buttons;
    question.defaultButton = firstOf(buttons, {mbOK, mbYes});
    question.escapeButton = firstOf(buttons, {mbCancel, mbNo, mbOK});
    return ModalResultFor(CurrentResponder().AskMessage(question));
}
