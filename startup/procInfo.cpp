#include "startup/procInfo.h"

// The process list is not read yet: every start goes on.
bool verifyRunningProcesses() { return true; }
