// The open log viewers by the file they show: openLogForm keeps one dialog per file name.
// Failures of the dialog itself (a window that cannot be made) come as exceptions; the
// registry shows no box of its own.
#pragma once

#include "UString.h"

#include <map>

class TshowLogDlg;

// One open dialog. `reserved` is -1 when the entry is made and not used by the viewer.
struct formMap {
    int reserved;
    TshowLogDlg* dialog;
};

// The open dialogs by the file name they were opened with (letter case counts).
extern std::map<UnicodeString, formMap> logFormMapList;

// The dialog that shows `fileName`: an open one is brought to the front (the options are
// then ignored and the file is not reloaded); otherwise a new one is made and shown. Showing
// it may report a log that cannot be loaded (logDlgOptions::reportLoadError).
TshowLogDlg* openLogForm(UnicodeString fileName, unsigned short options);

// Frees every open dialog; one that frees itself on close saves its geometry first, as its
// close button would. For the host's exit, while the language manager still exists.
void closeAllLogForms();

// Takes a dialog that is being destroyed out of the registry, by dialog rather than by name
// (a change of language may have re-translated its caption).
void forgetLogForm(const TshowLogDlg* dialog);
