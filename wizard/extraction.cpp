// Turning one embedded payload file back into an installed file, reported in the progress memo.
#include "wizard/mainDlg.h"
#include "wizard/installJournal.h"
#include "wizard/payloadFileName.h"
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"

namespace {
// vantrelDL.exe.zip -> vantrelDL.exe: everything from the file name's last dot on goes.
UnicodeString targetOf(const UnicodeString& zipPath) { return ChangeFileExt(zipPath, UnicodeString()); }
}  // namespace

bool TmainDlg::unzipChunkedFile(TZLibWrapper* tz, unsigned char** chunks, unsigned numChunks, unsigned chunkSize,
                                unsigned lastChunkSize, UnicodeString zipPath)
{
    zipPath = withoutQuotes(zipPath);
    UnicodeString target = targetOf(zipPath);
    Memo2->Lines()->Add(stringResList[idCreatingFile] + target);
    // The chunks go to the ".zip" file, which is inflated into the target and then deleted;
    // both files are opened by their full UTF-16 names, so that folders the ANSI code page
    // cannot spell still install.
    auto extractInto = [&](const UnicodeString& file) {
        return tz->extractChunkedFile(chunks, numChunks, chunkSize, lastChunkSize, zipPath, file) == 0;
    };
    // During a run the target is written as a temporary and then takes the installed name
    // in one step, so that the name never holds a part of a file.
    if (journal_) {
        const bool replaced = journal_->replaceFile(target, extractInto);
        return finishExtraction(replaced, zipPath, replaced ? 0 : journal_->lastError());
    }
    const bool extracted = extractInto(target);
    return finishExtraction(extracted, zipPath, extracted ? 0 : GetLastError());
}

bool TmainDlg::unzipFile(TZLibWrapper* tz, unsigned char* data, unsigned length, UnicodeString zipPath)
{
    // A single array is a payload of one chunk.
    return unzipChunkedFile(tz, &data, 1, length, length, zipPath);
}

bool TmainDlg::finishExtraction(bool extracted, const UnicodeString& zipPath, DWORD error)
{
    if (extracted) {
        Memo2->Lines()->Add(stringResList[idFileCreated]);
        return true;
    }
    // A full disk or a file that another program holds is no question of rights: the line
    // and the closing message say what happened. Anything else keeps the advice on rights.
    int tail = idRestartAsAdministrator;
    if (isDiskFull(error)) {
        tail = idDiskFullTail;
        installFailureId = idInstallFailedDiskFull;
    } else if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        tail = idFileInUseTail;
        installFailureId = idInstallFailedFileInUse;
    }
    // The ".zip" file stays until the journal's rollback removes it; without a journal, for the user to inspect.
    Memo2->Lines()->Add(stringResList[idFileNotCreated] + zipPath + stringResList[tail]);
    ++errorCount;
    return false;
}
