// The setup program's exit codes, and the hook through which the wizard sets its own.
#pragma once

enum setupExitCodes : int {
    exitNormal = 0,             // installed, or ended by the user
    exitRunningCopy = -1,       // refused because the installed application runs
    exitCancelled = 1,          // the user ended a wizard started with switches before installing
    exitInstallErrors = 2,      // the installation failed or some of its steps failed
    exitNotEnoughSpace = 3,     // the target disk has too little free space, or filled up during the run
    exitFolderRefused = 4,      // the installation folder was refused or could not be made
    exitBadCommandLine = 5,     // an unknown switch or value, or /? in a silent run
    exitElevationRefused = 6,   // an installation for all users without administrator rights
    exitDamagedPayload = 7,     // the embedded payload failed its check; nothing was written
    exitRunInProgress = 8,      // another installation or removal of the product held the lock; nothing was done
    exitNewerVersionInstalled = 9,  // a newer version of vantrelDL is installed; nothing was done
};

// The code that the process ends with once the wizard has closed (exitNormal until set).
void setSetupExitCode(int code);
int setupExitCode();
