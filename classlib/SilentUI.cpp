#include "SilentUI.h"

#include "MessageForm.h"
#include "SysUtils.h"

int TSilentModalUI::messageBox(const MessageRequest& request)
{
    bool error = request.type == mtError || request.type == mtWarning;
    if (error) ++errors_;
    // One line per message, so that a log keeps one line per message.
    if (sink_) sink_(error, SingleLine(request.title.IsEmpty() ? request.text : request.title + _D(": ") + request.text));
    // The default button, as Enter would press it; the first shown when it is not there.
    if (request.buttons.Contains(request.defaultButton)) return messageDialogResult(request.defaultButton);
    return messageDialogResult(messageDialogButtons(request.buttons).front());
}
