#include "SilentUI.h"

namespace {

int resultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrOk;
}

// One line: the message's lines joined, so that a log keeps one line per message.
UnicodeString oneLine(const UnicodeString& title, const UnicodeString& text)
{
    UnicodeString line = title.IsEmpty() ? UnicodeString() : title + _D(": ");
    bool blank = false;
    for (int i = 1; i <= text.Length(); ++i) {
        WideChar c = text[i];
        if (c == L'\r' || c == L'\n') {
            blank = true;
            continue;
        }
        if (blank && line.Length() > 0 && line[line.Length()] != L' ') line += _D(" ");
        blank = false;
        line += UnicodeString(&c, 1);
    }
    return line;
}

}  // namespace

int TSilentModalUI::messageBox(const MessageRequest& request)
{
    bool error = request.type == mtError || request.type == mtWarning;
    if (error) ++errors_;
    if (sink_) sink_(error, oneLine(request.title, request.text));
    // The default button, as Enter would press it; the first of the set when it is not there.
    if (request.buttons.Contains(request.defaultButton)) return resultOf(request.defaultButton);
    for (int b = mbYes; b <= mbClose; ++b)
        if (request.buttons.Contains(static_cast<TMsgDlgBtn>(b))) return resultOf(static_cast<TMsgDlgBtn>(b));
    return mrOk;
}
