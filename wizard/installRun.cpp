// The installation run: folders, old copies, the eight payload files, the preference
// file, the links and the uninstall description, each step reported in the progress memo.
#include "wizard/mainDlg.h"
#include "language/stringRes.h"
#include "payload/TZLibWrapper.h"
#include "payload/payloadTable.h"
#include "winutil/folders.h"
#include "winutil/iniFile.h"
#include "winutil/shortcut.h"

#include <shlobj.h>

#include <memory>

namespace {
const UnicodeString backslash = _D("\\");
}

bool TmainDlg::createDir(UnicodeString path)
{
    if (path.IsEmpty()) {
        ++errorCount;
        return false;
    }
    if (!ForceDirectories(path)) {
        MessageDlg(stringResList[19] + path + stringResList[20], mtError, {mbOK}, 0);
        ++errorCount;
        return false;
    }
    return true;
}

bool TmainDlg::unzipFiles()
{
    auto allUsers = [this] { return cbInstallForAllUsers->Checked() && privilegeLevel == privAllUsers; };

    // 1, 2: every folder and name of the installation.
    UnicodeString dataFolder = (allUsers() ? getAllUserDocumentsPath() : getLocalUserDocumentsPath()) + compID +
                               backslash + progID + backslash;
    UnicodeString startMenuFolder =
        getSystemPath(allUsers() ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS) + compID + backslash + progID;
    UnicodeString desktopLink =
        getSystemPath(allUsers() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOP) + progID + _D(".lnk");
    programPath = IncludeTrailingPathDelimiter(edProgramPath->Text()) + compID + backslash + progID + backslash;
    dataFolder = IncludeTrailingPathDelimiter(dataFolder);

    // 3, 4
    Memo2->Lines()->Clear();
    createDir(dataFolder);
    createDir(startMenuFolder);

    // 5, 6: old copies go first; a file that stays is replaced or reported by its extraction.
    auto tz = std::make_unique<TZLibWrapper>();
    for (const wchar_t* old : {L"vantrelDL_gb.xml", L"vantrelDL_de.xml", L"vantrelDL_fr.xml", L"vantrelDL_es.xml",
                               L"vantrelDL.exe", L"vantrelDLUninst.exe", L"vantrelDL.ini"})
        DeleteFile(programPath + old);

    // 7: the payload, in its order; the first failure ends the extraction.
    bool extracted = true;
    for (int i = 0; i < payloadFileCount && extracted; ++i) {
        const PayloadFile& file = payloadFiles[i];
        extracted = unzipChunkedFile(tz.get(), file.chunks, file.numChunks, file.chunkSize, file.lastChunkSize,
                                     programPath + file.fileName + _D(".zip"));
    }

    bool result = false;
    if (extracted) {
        // 8: the preference file.
        UnicodeString preferenceFile = programPath + progID + _D(".ini");
        Memo2->Lines()->Add(stringResList[21] + preferenceFile);
        try {
            TStringList lines;
            lines.Add(_D("[PREFERENCES]"));
            lines.Add(allUsers() ? _D("ALLUSERS=1") : _D("ALLUSERS=0"));
            lines.SaveToFile(preferenceFile);
            Memo2->Lines()->Add(stringResList[22]);
        } catch (const EFCreateError& e) {
            ++errorCount;
            Memo2->Lines()->Add(stringResList[23]);
            MessageDlg(stringResList[23] + preferenceFile + _D("\n") + e.Message, mtError, {mbOK}, 0);
        }

        // 9-11: the links.
        TWinShortCut shortcuts;
        TShortcutCfg link;
        link.linkName = progID;
        link.linkFolder = UnicodeString();
        link.target = programPath + progID + _D(".exe");
        link.arguments = UnicodeString();
        link.iconFile = programPath + progID + _D(".exe");
        link.iconIndex = 0;
        link.workingFolder = programPath;
        link.description = compID + _D(" ") + progID + _D(" vantrel downloader program");
        link.hotKey = 0x0377;
        link.showCmd = SW_SHOWNORMAL;
        if (cbCreateDesktopIcon->Checked()) {
            if (!shortcuts.CreateShortcut(link, allUsers() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOP)) {
                ++errorCount;
                Memo2->Lines()->Add(stringResList[25]);
            }
        }
        if (cbCreateStartMenuItem->Checked()) {
            link.linkFolder = startMenuFolder;
            if (!shortcuts.CreateShortcut(link, -1)) {
                ++errorCount;
                Memo2->Lines()->Add(stringResList[26]);
            }
            link.linkName = _D("uninstall");
            link.target = programPath + _D("vantrelDLUninst.exe");
            link.iconFile = programPath + _D("vantrelDLUninst.exe");
            link.workingFolder = _D("c:\\");
            if (!shortcuts.CreateShortcut(link, -1)) {
                ++errorCount;
                Memo2->Lines()->Add(stringResList[27]);
            }
        }

        // 12: the uninstall description; its writer reports its own failures.
        TReadStringListFromIniFile uninstall(programPath + _D("unInstall.ini"), _D("defaults"), false);
        uninstall.writeString(_D("documentsPath"), dataFolder);
        uninstall.writeString(_D("programPath"), programPath);
        uninstall.writeString(_D("startMenuPath"), IncludeTrailingPathDelimiter(link.linkFolder));
        uninstall.writeString(_D("desktopIcon"), desktopLink);
        result = true;
    }

    // 13, 14
    tz.reset();
    MessageDlg(errorCount != 0 ? stringResList[28] : stringResList[29], mtInformation, {mbOK}, 0);
    return result;
}
