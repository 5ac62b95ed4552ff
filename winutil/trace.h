// The trace sink of start-up, elevation and process launch.
#pragma once

#include "UString.h"

#include <functional>

// Hands one trace line to the sink. The setup program keeps no log, so by default the
// line is discarded; every caller passes the flag as false.
void write2logFile(UnicodeString message, bool flag);

// Replaces the sink (tests record the lines); an empty function discards again.
using TraceSink = std::function<void(const UnicodeString& message, bool flag)>;
void setTraceSink(TraceSink sink);
