// Whether a silent first start installs in its own process or relaunches itself through
// the elevation prompt: a plain function of what the process's token says, so that every
// combination is tested (Wine always reports a full administrator token).
#pragma once

#include <windows.h>

enum class SilentStart {
    installHere,       // a full administrator token already: an elevated prompt, SYSTEM, no UAC
    relaunchElevated,  // a filtered token whose user could elevate: the elevated copy installs
    asUser,            // no administrator, or no answer from the token: the user's own rights
};

// `answerValid`, `type` and `isAdmin` are GetProcessElevation's result and outputs. For a
// filtered (limited) token the flag says that the user's full token is an administrator's;
// for any other type it says that the current token is one.
SilentStart silentStartFor(int answerValid, TOKEN_ELEVATION_TYPE type, int isAdmin);
