// The localised message box: title and button captions from the string table.
#include "language/TLanguageSrc.h"

namespace {

struct ButtonCaptionId {
    TMsgDlgBtn button;
    int id;
};

// Buttons that the string table names; every other kind keeps the system's caption.
constexpr ButtonCaptionId buttonCaptionIds[] = {
    {mbOK, idButtonOk}, {mbCancel, idButtonCancel}, {mbYes, idButtonYes}, {mbNo, idButtonNo}, {mbRetry, idButtonRetry},
};

int titleId(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return idTitleWarning;
    case mtError: return idTitleError;
    case mtInformation: return idTitleInformation;
    case mtConfirmation: return idTitleConfirmation;
    default: return idTitleHint;
    }
}

}  // namespace

UnicodeString expandNewlineMarkers(const UnicodeString& text)
{
    static const WideStdString marker = _D("[newline]");
    WideStdString result;
    const WideStdString& source = text.str();
    size_t from = 0;
    for (size_t at = source.find(marker); at != WideStdString::npos; at = source.find(marker, from)) {
        result.append(source, from, at - from);
        result += _D("\r\n");
        from = at + marker.size();
    }
    result.append(source, from, WideStdString::npos);
    return UnicodeString(std::move(result));
}

int TLanguage::MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton)
{
    MessageRequest request;
    request.text = expandNewlineMarkers(message);
    request.type = type;
    request.buttons = buttons;
    // Looking up an id the table lacks adds it with empty text, as every lookup does.
    request.title = stringResList[titleId(type)];
    for (const ButtonCaptionId& entry : buttonCaptionIds)
        if (buttons.Contains(entry.button))
            request.buttonCaptions.emplace_back(entry.button, stringResList[entry.id]);
    request.defaultButton = defaultButton;
    return showMessageBox(request);
}

int TLanguage::MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    return MessageDlg(message, type, buttons, mbOK);
}
