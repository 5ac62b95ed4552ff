// The process's user-interface texts by number. The library's own messages read them here;
// the layers above fill them: the setup from its built-in table, the application from its
// language file.
#pragma once

#include "UString.h"
#include "winutil/stringIds.h"
#include <map>

// The texts of the current user-interface language, by id (the names in winutil/stringIds.h).
// Looking up an id that has no text gives empty text.
extern std::map<int, UnicodeString> stringResList;
