// The plan of one installation run, and the system's folders it starts from.
#include "wizard/installPlan.h"
#include "wizard/mainDlg.h"
#include "product/names.h"
#include "winutil/folders.h"

#include <shlobj.h>

namespace {
const UnicodeString backslash = _D("\\");
}  // namespace

ScopeFolders scopeFolders(bool allUsers)
{
    ScopeFolders folders;
    folders.documents = allUsers ? getAllUserDocumentsPath() : getLocalUserDocumentsPath();
    folders.programs = getSystemPath(allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
    // The id is kept beside the path it resolves to: createLinks makes the desktop link by id,
    // while the path goes into the uninstall description, so both must come from the same choice.
    folders.desktopId = allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOP;
    folders.desktop = getSystemPath(folders.desktopId);
    return folders;
}

InstallPlan planInstallation(const InstallOptions& options, const ScopeFolders& folders,
                             const UnicodeString& programFolder)
{
    InstallPlan plan;
    plan.options = options;
    plan.programFolder = programFolder;
    plan.dataFolder = IncludeTrailingPathDelimiter(folders.documents + compID + backslash + progID + backslash);
    plan.startMenuFolder = folders.programs + compID + backslash + progID;
    plan.desktopLink = folders.desktop + progID + _D(".lnk");
    plan.desktopId = folders.desktopId;

    plan.preferenceFile = programFolder + progID + _D(".ini");
    plan.preferenceLines[0] = _D("[PREFERENCES]");
    plan.preferenceLines[1] = options.allUsers ? _D("ALLUSERS=1") : _D("ALLUSERS=0");

    TShortcutCfg link;
    link.linkName = progID;
    link.target = programFolder + progID + _D(".exe");
    link.iconFile = programFolder + progID + _D(".exe");
    link.iconIndex = 0;
    link.workingFolder = programFolder;
    link.description = compID + _D(" ") + progID + _D(" vantrel downloader program");
    link.hotKey = 0x0377;  // Ctrl+Shift+F8
    link.showCmd = SW_SHOWNORMAL;
    plan.desktopProgramLink = link;
    link.linkFolder = plan.startMenuFolder;
    plan.startMenuProgramLink = link;
    link.linkName = _D("uninstall");
    link.target = programFolder + product::uninstallerFile;
    link.iconFile = programFolder + product::uninstallerFile;
    link.workingFolder = _D("c:\\");
    plan.uninstallLink = link;
    plan.startMenuProgramLinkPath = plan.startMenuFolder + backslash + progID + _D(".lnk");
    plan.uninstallLinkPath = plan.startMenuFolder + backslash + link.linkName + _D(".lnk");

    plan.uninstallFile = programFolder + _D("unInstall.ini");
    plan.uninstallStartMenuPath =
        IncludeTrailingPathDelimiter(options.startMenu ? plan.startMenuFolder : UnicodeString());
    return plan;
}
