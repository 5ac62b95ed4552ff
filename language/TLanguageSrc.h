// The language manager TLanguage: language files, form translation, the localised
// message dialog, and the language globals (formsList, languageObj).
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "XMLDoc.h"
#include "language/stringRes.h"

#include <map>
#include <set>

// Sent to the host's main form after a language file was loaded (both parameters 0).
constexpr UINT WM_LANGUAGE_LOADED = WM_USER + 1010;  // 2034
// Posted to the host's main form after a form was translated (both parameters 0).
constexpr UINT WM_FORM_TRANSLATED = WM_USER + 1011;  // 2035

class TLanguage : public TComponent {
public:
    // A manager without language file: no document, no main form. The members below are
    // set by the caller until the full start-up (tables, menu, first load) is in place.
    TLanguage();
    ~TLanguage() override;

    // Makes stringResList a copy of *base (unless base is null or stringResList itself),
    // then adds the "Stringresource" entries of the loaded file. False without an active document.
    bool createStringResMap(std::map<int, UnicodeString>* base);

    // Registers the form in formsList, then sets its caption and its components' texts,
    // hints and geometry from the file's forms section and posts WM_FORM_TRANSLATED to
    // mainForm. False for a null form, without an active document, or when the forms
    // section has no child list. A geometry value that is not an integer raises
    // EConvertError; what was applied before stays applied.
    bool setFormLanguageStrings(TForm* form);

    // A modal message box whose title and button captions come from stringResList
    // (ids 1010..1014, 1001..1005); "[newline]" in the message becomes CR LF.
    // Returns the modal result. Uses no member: callable before any file is loaded.
    static int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton);
    // The same with OK as the default button; `extra` is not used.
    static int MessageDlg(const UnicodeString& message, TMsgDlgType type, TMsgDlgButtons buttons, int extra);

    // Name of the forms-section element of the language files ("Forms" in ours).
    UnicodeString formsNodeName;
    // The loaded language file; empty until a load succeeds.
    Xml::IXMLDocumentPtr xmlDoc;
    // The host's main form; receives the notifications. May be null.
    TForm* mainForm = nullptr;
};

// Every form that was handed to setFormLanguageStrings, so that a change of language can
// translate it again. A form that is destroyed takes itself out.
extern std::set<TForm*> formsList;
// The host's language manager, or null (the setup program has none).
extern TLanguage* languageObj;

// Every occurrence of "[newline]" replaced by CR LF.
UnicodeString expandNewlineMarkers(const UnicodeString& text);
