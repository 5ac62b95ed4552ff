#include "winutil/folders.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <shlobj.h>

UnicodeString getSystemPath(int csidl)
{
    wchar_t buffer[MAX_PATH] = {};
    {
        com_apartment com;
        // The result is not examined: a failed call leaves the buffer empty.
        SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    }
    return IncludeTrailingPathDelimiter(UnicodeString(buffer));
}

UnicodeString getProgramPath() { return getSystemPath(CSIDL_PROGRAM_FILES); }
