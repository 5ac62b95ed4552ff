/*
 * Holds one process-wide sink in a function-local static, built on first use.
 */
#include "winutil/trace.h"

namespace {
TraceSink& sink()
{
    static TraceSink current;
    return current;
}
}  // namespace

void write2logFile(UnicodeString message, bool flag)
{
    if (sink()) sink()(message, flag);
}

void setTraceSink(TraceSink newSink) { sink() = std::move(newSink); }
