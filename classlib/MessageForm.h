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

// Where the dialog's parts go, in client pixels.
struct MessageLayout {
    int iconLeft = 0, iconTop = 0, iconSize = 0;  // no picture: size 0
    int textLeft = 0, textTop = 0, textWidth = 0, textHeight = 0;
    int buttonTop = 0, buttonHeight = 0;
    std::vector<int> buttonLefts, buttonWidths;  // left to right
    int clientWidth = 0, clientHeight = 0;
    RECT workArea = {};  // the screen's work area the window is kept in
};

// The layout from the measured sizes, in pixels of the dialog's font `fontHeight` high (the
// designed sizes are for 13): the picture at the top left, the text beside it, centred on
// the picture when lower, and the buttons below in a centred row, each as wide as its
// caption needs but at least the usual width.
MessageLayout layOutMessage(int fontHeight, bool icon, int iconSize, int textWidth, int textHeight,
                            const std::vector<int>& captionWidths);

// Shows the dialog modally over `owner` (none: over every window of the thread) and
// returns the modal result of the button that closed it. Escape and the close box press
// Cancel, else No, else OK; without any of them they give mrCancel.
int showMessageDialog(const MessageRequest& request, HWND owner);
