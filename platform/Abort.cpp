/*
 * Throws EAbort, unwinding the callers up to the handler that catches it.
 */
#include "platform/Abort.h"

void Abort() { throw EAbort(); }
