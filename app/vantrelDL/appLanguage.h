// The application's language manager: the language files beside the program, the choice
// kept in the settings file, the main form's "Language" menu with flags.
#pragma once

#include "UString.h"

#include <memory>

class TLanguage;
class TMainForm;

// Creates the manager for `form` (which becomes the global MainForm's partner in drawing the
// menu), loads the start language and translates the form. A language file that cannot be
// used is reported and leaves the form in the language it had, English at start.
std::unique_ptr<TLanguage> startLanguage(TMainForm& form, const UnicodeString& programFolder,
                                         const UnicodeString& settingsFile, unsigned long systemLocale);
