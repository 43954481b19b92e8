#include "Abort.h"

void Abort() { throw EAbort(); }
