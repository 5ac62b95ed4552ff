// The "show log" button's editor (see logEditor.h).
#include "logviewer/logEditor.h"

#include "SysUtils.h"
#include "winutil/process.h"
#include "winutil/registry.h"

#include <windows.h>

namespace {

UnicodeString systemNotepad()
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return _D("notepad.exe");
    return IncludeTrailingPathDelimiter(UnicodeString(folder)) + _D("notepad.exe");
}

TLogEditorLauncher systemLauncher()
{
    TLogEditorLauncher launcher;
    launcher.findExecutable = FindExecutableEx;
    launcher.start = [](const UnicodeString& program, const UnicodeString& commandLine) {
        mCreateProcess::createProcess(program, commandLine, UnicodeString(), mCreateProcess::crProcShow, false);
    };
    return launcher;
}

}  // namespace

TLogEditorLauncher& logEditorLauncher()
{
    static TLogEditorLauncher launcher = systemLauncher();
    if (!launcher.findExecutable || !launcher.start) launcher = systemLauncher();
    return launcher;
}

void openLogInEditor(const UnicodeString& fileName)
{
    TLogEditorLauncher& launcher = logEditorLauncher();
    UnicodeString editor;
    launcher.findExecutable(_D(".TXT"), editor);
    if (editor.IsEmpty()) editor = systemNotepad();
    // Both in quotes: blanks in either path cannot make another program run or split the file name.
    launcher.start(editor, _D("\"") + editor + _D("\" \"") + fileName + _D("\""));
}
