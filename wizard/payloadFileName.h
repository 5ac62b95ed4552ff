// The name a payload file is written under, as both extraction paths (the form's and the
// run's) report it.
#pragma once

#include "UString.h"

// Quotes around a name reach the same file, as the compression wrapper treats them; the
// memo then names the file as it is.
inline UnicodeString withoutQuotes(const UnicodeString& name)
{
    UnicodeString out;
    for (WideChar c : name.str())
        if (c != _D('"')) out += c;
    return out;
}
