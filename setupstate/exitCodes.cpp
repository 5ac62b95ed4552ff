/*
 * Keeps one process-wide exit code; the last value set wins.
 */
#include "setupstate/exitCodes.h"

namespace {
int requestedExitCode = exitNormal;
}  // namespace

void setSetupExitCode(int code) { requestedExitCode = code; }
int setupExitCode() { return requestedExitCode; }
