/*
 * Defines the process-wide text map, empty until an upper layer fills it.
 */
#include "winutil/stringTable.h"

std::map<int, UnicodeString> stringResList;
