// File helpers shared by the Windows test programs: whole-file reads, the build's folders as
// the Windows side sees them, and (from ScratchFolder.h) scratch folders.
#pragma once

#include "Classes.h"
#include "tests/support/ScratchFolder.h"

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
