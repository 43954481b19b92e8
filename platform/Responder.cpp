/*
 * Holds a pointer to the replacement responder and falls back to a QtResponder built on the first
 * request.
 */
#include "platform/Responder.h"

#include "platform/QtResponder.h"

namespace Quillmere {

namespace {

Responder* current = nullptr;

}  // namespace

Responder& CurrentResponder() {
    static QtResponder realDialogs;
    return current != nullptr ? *current : realDialogs;
}

void SetResponder(Responder* responder) { current = responder; }

}  // namespace Quillmere
