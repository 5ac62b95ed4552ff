// File helpers shared by the Windows test programs: scratch folders, whole-file reads and
// the build's folders as the Windows side sees them.
#pragma once

#include "Classes.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testfiles {

// The whole file, or "<missing>".
inline std::string readAll(const UnicodeString& name)
{
    std::string bytes;
    return fileio::readAll(name, bytes) ? bytes : std::string("<missing>");
}

// A folder with everything in it; read-only files too.
inline void removeTree(const UnicodeString& dir)
{
    UnicodeString folder = IncludeTrailingPathDelimiter(dir);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + _D("*")).c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            UnicodeString name(data.cFileName);
            if (name == _D(".") || name == _D("..")) continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(folder + name);
            } else {
                SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((folder + name).c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(ExcludeTrailingPathDelimiter(dir).c_str());
}

// A new folder in the temporary folder, named for the test and this process; ends in "\".
inline UnicodeString scratchFolder(const wchar_t* purpose)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    UnicodeString folder = UnicodeString(temp) + purpose + _D(" ") + UnicodeString(static_cast<int>(GetCurrentProcessId())) + _D("\\");
    removeTree(folder);
    ForceDirectories(folder);
    return folder;
}

// A Unix folder named by an environment variable, as drive Z: shows it; empty when unset.
inline UnicodeString unixFolderFromEnv(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value) return UnicodeString();
    UnicodeString path = UnicodeString(_D("Z:")) + UnicodeString::fromUtf8(value);
    for (WideChar& c : path.str())
        if (c == _D('/')) c = _D('\\');
    return IncludeTrailingPathDelimiter(path);
}

// Where the build took a payload file from: the supplied input folder or its own.
inline UnicodeString payloadInput(const UnicodeString& name)
{
    UnicodeString supplied = unixFolderFromEnv("PAYLOAD_INPUT_DIR");
    if (!supplied.IsEmpty() && FileExists(supplied + name)) return supplied + name;
    return unixFolderFromEnv("TEST_BUILD_DIR") + _D("payload-inputs\\") + name;
}

// Every line of a list, as the tests compare them.
inline std::vector<UnicodeString> linesOf(const TStrings& strings)
{
    std::vector<UnicodeString> lines;
    for (int i = 0; i < strings.Count(); ++i) lines.push_back(strings.Get(i));
    return lines;
}

}  // namespace testfiles
