// Linked into every Windows test program: a handle whose close fails ends the program,
// as in a debug build (classlib/WinHandle.h).
#include "classlib/WinHandle.h"

namespace {
struct HandleCloseChecksOn {
    HandleCloseChecksOn() { enableHandleCloseChecks(); }
} handleCloseChecksOn;
}  // namespace
