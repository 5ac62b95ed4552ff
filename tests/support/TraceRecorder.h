// Collects the trace lines that the program hands to write2logFile.
#pragma once

#include "winutil/trace.h"

#include <vector>

class TraceRecorder {
public:
    TraceRecorder()
    {
        setTraceSink([this](const UnicodeString& line, bool) { lines.push_back(line); });
    }
    ~TraceRecorder() { setTraceSink(nullptr); }
    bool contains(const UnicodeString& line) const
    {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::vector<UnicodeString> lines;
};
