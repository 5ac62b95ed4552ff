// The message dialog of the modal-UI service: a dialog of our own that shows exactly the
// requested buttons, in the class library's order, with the requested captions.
#pragma once

#include "Dialogs.h"

#include <vector>

// The button kinds shown for a requested set, left to right (the order of TMsgDlgBtn);
// OK alone for an empty set.
std::vector<TMsgDlgBtn> messageDialogButtons(const TMsgDlgButtons& buttons);

// The modal result of a button kind; it is also the button's control id in the dialog, so
// that OK, Cancel, Abort, Retry, Ignore, Yes and No carry the system's IDOK ... IDNO.
int messageDialogResult(TMsgDlgBtn kind);

// The dialog service's own caption of a kind: German for a German user interface
// language, English otherwise.
UnicodeString messageDialogCaption(TMsgDlgBtn kind, LANGID uiLanguage);

// Shows the dialog modally over `owner` (none: over every window of the thread) and
// returns the modal result of the button that closed it. Escape and the close box press
// Cancel, else No, else OK; without any of them they give mrCancel.
int showMessageDialog(const MessageRequest& request, HWND owner);
