#include "startup/unattended.h"
#include "product/names.h"
#include "winutil/folders.h"

#include "WinHandle.h"

#include <shlobj.h>

UnicodeString unattendedLogFile(const SetupSwitches& switches)
{
    if (!switches.logFile.IsEmpty()) return ExpandFileName(switches.logFile);
    UnicodeString temp = getTempPathName();
    return temp == _D("\\") ? UnicodeString() : temp + product::setupLogFile;
}

namespace {

// True for a path in or below a folder named compID\progID, or the installation's desktop link.
bool writtenByAnInstallation(const UnicodeString& fullName)
{
    UnicodeString folder = IncludeTrailingPathDelimiter(ExtractFilePath(fullName));
    if ((_D("\\") + folder).UpperCase().Pos((_D("\\") + compID + _D("\\") + progID + _D("\\")).UpperCase()) > 0)
        return true;
    if (!SameText(ExtractFileName(fullName), progID + _D(".lnk"))) return false;
    for (int desktop : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY})
        if (SameText(folder, getSystemPath(desktop))) return true;
    return false;
}

// The path of an open file or folder as the file system names it: long names, every link
// and junction on the way resolved. Empty when it cannot be told.
UnicodeString finalPathOf(HANDLE handle)
{
    std::wstring path(32768, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return UnicodeString();
    path.resize(length);
    UnicodeString text(path.c_str());
    if (text.SubString(1, 8) == _D("\\\\?\\UNC\\")) return _D("\\") + text.SubString(8, text.Length());
    if (text.SubString(1, 4) == _D("\\\\?\\")) return text.SubString(5, text.Length());
    return text;
}

// The final path of the file, or of its folder (with the file's name) when it does not exist.
UnicodeString resolvedLogPath(const UnicodeString& fullName)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    unique_hfile file(CreateFileW(fullName.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file) return finalPathOf(file.get());
    unique_hfile folder(CreateFileW(ExtractFilePath(fullName).c_str(), FILE_READ_ATTRIBUTES, share, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return UnicodeString();
    UnicodeString path = finalPathOf(folder.get());
    return path.IsEmpty() ? path : IncludeTrailingPathDelimiter(path) + ExtractFileName(fullName);
}

}  // namespace

int logFileRefusal(const UnicodeString& fullName)
{
    if (writtenByAnInstallation(fullName)) return idLogInInstallation;
    UnicodeString resolved = resolvedLogPath(fullName);
    if (!resolved.IsEmpty() && writtenByAnInstallation(resolved)) return idLogInInstallation;
    return TAppLog(fullName).canAppend() ? 0 : idLogNotWritable;
}

int exitCodeOf(TmainDlg::InstallOutcome outcome)
{
    using Outcome = TmainDlg::InstallOutcome;
    switch (outcome) {
    case Outcome::completed: return exitNormal;
    case Outcome::notEnoughSpace:
    case Outcome::diskFull: return exitNotEnoughSpace;  // the disk filled up during the run
    case Outcome::folderRefused:
    case Outcome::folderNotCreated: return exitFolderRefused;
    case Outcome::notRun: return exitCancelled;
    case Outcome::failed:
    case Outcome::completedWithErrors: return exitInstallErrors;
    }
    return exitInstallErrors;
}
