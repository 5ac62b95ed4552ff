// The running-copy check made before any window is shown.
#pragma once

// True to go on; false when the installed application runs from another folder
// (the user has then been told).
bool verifyRunningProcesses();
