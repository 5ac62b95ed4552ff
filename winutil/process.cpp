/*
 * Starts child processes, optionally with redirected standard handles, and creates the pipes for
 * that. A caller that wants to talk to the child calls createPipes first, passes the write end of
 * the output pipe and the read end of the input pipe to createProcess, and keeps the other two.
 * createProcess closes only the process and thread handles it receives; pipe handles remain the
 * caller's. System errors are logged through showOSErrorMsg, which reads the thread's last error
 * and so must directly follow the failed call.
 */
#include "winutil/process.h"
#include "winutil/trace.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <string>
#include <vector>

namespace mCreateProcess {

namespace {

// "C:\" must keep its backslash: "C:" alone names the drive's current folder, not its root.
bool isDriveRoot(const UnicodeString& folder)
{
    // Indexes are 1-based, and the length test comes first so that both characters exist.
    return folder.Length() == 3 && folder[2] == L':' && folder[3] == L'\\';
}

UnicodeString workingFolderFor(const UnicodeString& exe, const UnicodeString& dir)
{
    if (!dir.IsEmpty()) return dir;
    // "C:\apps\tool.exe" gives "C:\apps" and "C:\tool.exe" gives "C:\". A bare "tool.exe" gives
    // the empty string, and the child then starts in the caller's current folder.
    UnicodeString folder = ExtractFilePath(exe);
    return isDriveRoot(folder) ? folder : ExcludeTrailingPathDelimiter(folder);
}

HANDLE givenHandle(void** slot) { return slot ? static_cast<HANDLE>(*slot) : nullptr; }

}  // namespace

int createProcess(UnicodeString exe, UnicodeString cmdLine, UnicodeString dir, crProcShowWin mode, bool wait,
                  void** outHandle, void** inHandle)
{
    UnicodeString folder = workingFolderFor(exe, dir);

    write2logFile(_D("createProcess():exec : ") + exe, false);
    write2logFile(_D("createProcess():cmdLine : ") + cmdLine, false);

    // Without a program name the system would take the program from the command line.
    if (exe.IsEmpty()) {
        // No system call has failed yet, so the code to be reported is set by hand.
        SetLastError(ERROR_INVALID_PARAMETER);
        showOSErrorMsg(_D("error:CreateProcess"));
        return -1;
    }

    PROCESS_INFORMATION pi{};
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    // Without this flag the system ignores wShowWindow.
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = mode == crProcShow ? SW_SHOW : SW_HIDE;

    HANDLE output = givenHandle(outHandle);
    HANDLE input = givenHandle(inHandle);
    // One handle is enough to redirect; the other then stays null in the child. Errors share the
    // output handle.
    bool redirect = output != nullptr || input != nullptr;
    if (redirect) {
        si.dwFlags |= STARTF_USESTDHANDLES;
        si.hStdOutput = output;
        si.hStdError = output;
        si.hStdInput = input;
    }

    // CreateProcessW may write into the command line, so it gets its own buffer.
    std::vector<wchar_t> commandLine(cmdLine.c_str(), cmdLine.c_str() + cmdLine.Length() + 1);

    // Redirected handles reach the child only through inheritance, so it is switched on just for
    // them. It passes on every inheritable handle of this process.
    BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, redirect ? TRUE : FALSE, 0,
                                  nullptr, folder.IsEmpty() ? nullptr : folder.c_str(), &si, &pi);
    if (!started) {
        showOSErrorMsg(_D("error:CreateProcess"));
        return -1;
    }
    // Closing these handles does not end the child; it only gives up this process's hold on it.
    unique_handle process(pi.hProcess);
    unique_handle thread(pi.hThread);

    write2logFile(_D("createProcess():succeeded"), false);
    // There is no time limit. The child's exit code is not read: 0 from this function means only
    // that the child was started.
    if (wait) WaitForSingleObject(process.get(), INFINITE);
    return 0;
}

bool createPipes(void** outRead, void** outWrite, void** inRead, void** inWrite)
{
    if (!outRead || !outWrite || !inRead || !inWrite) return false;

    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof(sa);
    sa.lpSecurityDescriptor = nullptr;
    // Both ends start out inheritable; SetHandleInformation then takes this from outR and inW, the
    // parent's ends. A child holding a copy of inW would never see the end of its own input.
    sa.bInheritHandle = TRUE;

    unique_handle outR, outW, inR, inW;
    bool ok = true;
    if (!CreatePipe(outR.put(), outW.put(), &sa, 0)) {
        write2logFile(_D("Stdout pipe creation failed"), false);
        ok = false;
    }
    else if (!SetHandleInformation(outR.get(), HANDLE_FLAG_INHERIT, 0)) {
        ok = false;
    }
    // Tried even when the first pipe failed, so that both failures reach the log.
    if (!CreatePipe(inR.put(), inW.put(), &sa, 0)) {
        write2logFile(_D("Stdin pipe creation failed"), false);
        ok = false;
    }
    else if (!SetHandleInformation(inW.get(), HANDLE_FLAG_INHERIT, 0)) {
        ok = false;
    }

    if (!ok) {
        // The owners close whatever was made; the caller finds nothing to close.
        *outRead = *outWrite = *inRead = *inWrite = nullptr;
        return false;
    }
    *outRead = outR.release();
    *outWrite = outW.release();
    *inRead = inR.release();
    *inWrite = inW.release();
    // All four handles now belong to the caller. It must close its copies of outWrite and inRead
    // once the child runs, or reading outRead will not come to an end.
    return true;
}

void showOSErrorMsg(UnicodeString action)
{
    // Read before anything else, because later calls may overwrite it.
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // The system allocates the text and stores its address in `text`, hence the cast; the buffer
    // must be freed with LocalFree. Placeholders such as %1 stay as they are, since no arguments
    // are passed.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    unique_hlocal buffer(text);
    // For a code without a system text the message is empty, but the number is still logged.
    UnicodeString message = length ? UnicodeString(text, static_cast<int>(length)) : UnicodeString();
    write2logFile(_D("error (") + UnicodeString(WideStdString(std::to_wstring(static_cast<unsigned long>(code)))) +
                      _D(") : ") + action + _D(" failed with error : ") + message,
                  false);
}

}  // namespace mCreateProcess
