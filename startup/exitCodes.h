// The setup program's exit codes, and the hook through which the wizard sets its own.
#pragma once

enum setupExitCodes : int {
    exitNormal = 0,           // installed, or ended by the user
    exitRunningCopy = -1,     // refused because the installed application runs
    exitDamagedPayload = 7,   // the embedded payload failed its check; nothing was written
};

// The code that the process ends with once the wizard has closed (exitNormal until set).
void setSetupExitCode(int code);
int setupExitCode();
