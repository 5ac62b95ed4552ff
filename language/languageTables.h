// The language manager's built-in tables: flag codes, display names, locale ids, replacements.
#pragma once

#include "UString.h"

#include <map>
#include <vector>

// The 247 codes that have a flag picture, in picture order ("sl" stands at 193 and 201).
const std::vector<UnicodeString>& builtinCountryCodes();
// The display names, parallel to builtinCountryCodes(): the code itself except at 12 indexes.
const std::vector<UnicodeString>& builtinCountryNames();
// Windows locale id to language code, 134 entries.
const std::map<int, UnicodeString>& builtinLcidToCode();
// Language code to the code whose file stands in for it, 115 entries.
const std::map<UnicodeString, UnicodeString>& builtinLangReplacement();
