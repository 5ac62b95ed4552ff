// Turning one embedded payload file back into an installed file, reported in the progress memo.
#include "wizard/mainDlg.h"
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"

namespace {
// Quotes around a name reach the same file, as the compression wrapper treats them; the
// memo then names the file as it is.
UnicodeString withoutQuotes(const UnicodeString& name)
{
    UnicodeString out;
    for (WideChar c : name.str())
        if (c != _D('"')) out += c;
    return out;
}

// vantrelDL.exe.zip -> vantrelDL.exe: everything from the file name's last dot on goes.
UnicodeString targetOf(const UnicodeString& zipPath) { return ChangeFileExt(zipPath, UnicodeString()); }
}  // namespace

bool TmainDlg::unzipChunkedFile(TZLibWrapper* tz, unsigned char** chunks, unsigned numChunks, unsigned chunkSize,
                                unsigned lastChunkSize, UnicodeString zipPath)
{
    zipPath = withoutQuotes(zipPath);
    UnicodeString target = targetOf(zipPath);
    Memo2->Lines()->Add(stringResList[21] + target);
    int written = tz->writeChunkedFileFromBuffer(chunks, numChunks, chunkSize, lastChunkSize, zipPath);
    return finishExtraction(tz, written, zipPath, target);
}

bool TmainDlg::unzipFile(TZLibWrapper* tz, unsigned char* data, unsigned length, UnicodeString zipPath)
{
    zipPath = withoutQuotes(zipPath);
    UnicodeString target = targetOf(zipPath);
    Memo2->Lines()->Add(stringResList[21] + target);
    int written = tz->writeFileFromBuffer(data, length, zipPath);
    return finishExtraction(tz, written, zipPath, target);
}

bool TmainDlg::finishExtraction(TZLibWrapper* tz, int written, const UnicodeString& zipPath,
                                const UnicodeString& target)
{
    // Both files are opened by their full UTF-16 names, so that folders the ANSI code
    // page cannot spell still install.
    if (written >= 1 && tz->uncompressFile(zipPath, target) == 0) {
        Memo2->Lines()->Add(stringResList[22]);
        DeleteFile(zipPath);
        return true;
    }
    // The ".zip" file and a partial target stay for the user to inspect.
    Memo2->Lines()->Add(stringResList[23] + zipPath + stringResList[20]);
    ++errorCount;
    return false;
}
