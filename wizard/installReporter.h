// Where an installation run tells what it does: the progress lines (the wizard's memo) and
// the messages (its message boxes), one interface for the wizard and the silent run.
#pragma once

#include "Dialogs.h"
#include "UString.h"

#include <functional>

class TMemo;

class InstallReporter {
public:
    virtual ~InstallReporter() = default;
    // The run starts: the lines of an earlier run go.
    virtual void clearLines() = 0;
    // One progress line.
    virtual void line(const UnicodeString& text) = 0;
    // A message with its OK button; the run goes on once it is answered.
    virtual void message(const UnicodeString& text, TMsgDlgType type) = 0;
};

// The wizard's: the lines go to its progress memo and the messages to message boxes. The
// run's thread may call it: the memo's lines and the message boxes are carried out by the
// window thread (see TMemoLines and ScopedWorkerOf).
class MemoReporter final : public InstallReporter {
public:
    explicit MemoReporter(TMemo& memo) : memo_(memo) {}
    void clearLines() override;
    void line(const UnicodeString& text) override;
    void message(const UnicodeString& text, TMsgDlgType type) override;

private:
    TMemo& memo_;
};

// The silent run's: each line goes to the log; the messages go through the modal UI, which
// in a silent run logs them as it answers them.
class LogReporter final : public InstallReporter {
public:
    using Sink = std::function<void(bool error, const UnicodeString& line)>;
    explicit LogReporter(Sink sink) : sink_(std::move(sink)) {}
    void clearLines() override {}
    void line(const UnicodeString& text) override { sink_(false, text); }
    void message(const UnicodeString& text, TMsgDlgType type) override;

private:
    Sink sink_;
};
