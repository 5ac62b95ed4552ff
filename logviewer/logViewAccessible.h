// What accessibility clients (screen readers) read of the log view: oleacc's standard client
// object for the window, with the role of text, the read-only state, the name of the view's
// form (its caption, never the log) and the whole text as its value. The object holds only
// the window's handle, so a client that keeps it longer than the window gets errors, never a
// freed view. Nothing here shows a box; failures are HRESULTs to the client.
#pragma once

#include <windows.h>

// The answer to the view's WM_GETOBJECT: the object for OBJID_CLIENT; 0 for anything else
// (the caller then lets the default handling answer). Never throws.
LRESULT answerLogViewGetObject(HWND view, WPARAM wParam, LPARAM lParam);

// The events a client follows, raised by the view as its state changes.
void notifyLogViewFocus(HWND view);
void notifyLogViewValue(HWND view);
void notifyLogViewSelection(HWND view);
