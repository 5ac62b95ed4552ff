// Visual styles: a style is a "VCLSTYLE" resource linked into the program.
#pragma once

#include "UString.h"

class TStyleManager {
public:
    // Applies the named style when the program carries it; false otherwise (the
    // platform's own look stays). The error dialog is for a style that is present but damaged.
    static bool TrySetStyle(const UnicodeString& name, bool showErrorDialog = true);
    static UnicodeString ActiveStyleName();
};
