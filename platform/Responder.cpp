#include "Responder.h"

#include "QtResponder.h"

namespace {

Responder* current = nullptr;

}  // namespace

Responder& CurrentResponder() {
    static QtResponder realDialogs;
    return current != nullptr ? *current : realDialogs;
}

void SetResponder(Responder* responder) { current = responder; }
