// The halves of a UTF-16 surrogate pair, for the log viewer's text walks.
#pragma once

#include "UString.h"

inline bool isHighSurrogate(WideChar c) { return c >= 0xD800 && c < 0xDC00; }
inline bool isLowSurrogate(WideChar c) { return c >= 0xDC00 && c < 0xE000; }
