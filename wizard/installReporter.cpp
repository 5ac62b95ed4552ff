// The two reporters of an installation run: the wizard's memo and the silent run's log.
#include "wizard/installReporter.h"

#include "StdCtrls.h"

void MemoReporter::clearLines() { memo_.Lines()->Clear(); }

void MemoReporter::line(const UnicodeString& text) { memo_.Lines()->Add(text); }

void MemoReporter::message(const UnicodeString& text, TMsgDlgType type) { MessageDlg(text, type, {mbOK}, 0); }

void LogReporter::message(const UnicodeString& text, TMsgDlgType type) { MessageDlg(text, type, {mbOK}, 0); }
