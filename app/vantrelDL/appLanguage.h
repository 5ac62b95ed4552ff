// The application's language manager: the language files beside the program, the choice
// kept in the settings file, the main form's "Language" menu with flags.
#pragma once

#include "UString.h"

#include <map>
#include <memory>

class TLanguage;
class TMainForm;

// Creates the manager for `form` (which becomes the global MainForm's partner in drawing the
// menu), loads the start language and translates the form. A language file that cannot be
// used is reported and leaves the form in the language it had, English at start. The English
// texts are built into the program as well: without a usable English file every box still
// has its title, text and button captions, and the forms their captions.
// The built-in English texts of the string table (the English file's string resources).
const std::map<int, UnicodeString>& builtInEnglishStrings();

std::unique_ptr<TLanguage> startLanguage(TMainForm& form, const UnicodeString& programFolder,
                                         const UnicodeString& settingsFile, unsigned long systemLocale);
