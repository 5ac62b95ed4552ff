/*
 * Decides what an uninstallation may delete and then deletes it, in two separate steps.
 * planUninstall checks each path of the description against the uninstaller's own folder and the
 * shell folders, and fills the plan only when all of them match, so one wrong value means that
 * nothing is touched. carryOut takes such a plan without checking its paths again, so it must only
 * be given one that planUninstall accepted. Paths are compared as text, in full form and without
 * regard to case.
 */
#include "app/uninst/uninstallPlan.h"
#include "product/names.h"
#include "product/payloadFileList.h"
#include "winutil/folders.h"
#include "winutil/shortcut.h"

#include "SysUtils.h"

#include <shlobj.h>

namespace {

// Ends in a backslash, as normalFolder's results do; the comparisons below rely on that.
const UnicodeString productFolders = product::companyName + UnicodeString(_D("\\")) + product::programName + _D("\\");

bool samePath(const UnicodeString& a, const UnicodeString& b) { return SameText(normalFolder(a), normalFolder(b)); }

// `path` is one of the roots followed by the product's folders.
bool isProductFolderIn(const UnicodeString& path, const std::vector<UnicodeString>& roots)
{
    // An empty root is skipped: joined with the product's folders it would name a place on the
    // current drive or in the current folder.
    for (const UnicodeString& root : roots)
        if (!root.IsEmpty() && samePath(path, IncludeTrailingPathDelimiter(root) + productFolders)) return true;
    return false;
}

// Rejects text that is no plain path: relative, with "..", or with characters no file has.
bool plainAbsolutePath(const UnicodeString& path)
{
    // The length test comes first because the characters up to path[3] are read below, counted
    // from 1. "C:\" is the shortest text that passes.
    if (path.Length() < 3 || path.Pos(_D("..")) != 0 || path.Pos(_D("\"")) != 0) return false;
    bool drive = path[2] == _D(':') && path[3] == _D('\\');
    bool share = path[1] == _D('\\') && path[2] == _D('\\');
    return drive || share;
}

UnicodeString parentFolder(const UnicodeString& folder)
{
    // The trailing backslash has to go first: ExtractFilePath of "C:\a\b\" is that same text,
    // while that of "C:\a\b" is "C:\a\".
    return ExtractFilePath(ExcludeTrailingPathDelimiter(folder));
}

}  // namespace

UnicodeString normalFolder(const UnicodeString& path)
{
    return IncludeTrailingPathDelimiter(ExpandFileName(path));
}

InstallPlaces InstallPlaces::ofThisMachine()
{
    InstallPlaces places;
    places.documentsFolders = {getLocalUserDocumentsPath(), getAllUserDocumentsPath()};
    places.programsMenus = {getSystemPath(CSIDL_PROGRAMS), getSystemPath(CSIDL_COMMON_PROGRAMS)};
    places.desktopFolders = {getSystemPath(CSIDL_DESKTOP), getSystemPath(CSIDL_COMMON_DESKTOPDIRECTORY)};
    return places;
}

bool planUninstall(const UninstallDescription& d, const UnicodeString& ownFolder, const InstallPlaces& places,
                   UninstallPlan& plan, UnicodeString& problem)
{
    // Returns false so that a failed check can report its key and leave in one statement. For
    // programPath only the tail is compared with productFolders, so the program may lie on any
    // drive: with 30 characters and a tail of 20, the comparison starts at character 11.
    auto refuse = [&problem](const wchar_t* key, const UnicodeString& value) {
        problem = UnicodeString(key) + _D(" = ") + value;
        return false;
    };
    // The program folder is where this uninstaller lies, below the product's folders.
    if (!plainAbsolutePath(d.programPath) || !samePath(d.programPath, ownFolder) ||
        !SameText(normalFolder(d.programPath).SubString(normalFolder(d.programPath).Length() - productFolders.Length() + 1,
                                                        productFolders.Length()),
                  productFolders))
        return refuse(L"programPath", d.programPath);
    if (!plainAbsolutePath(d.documentsPath) || !isProductFolderIn(d.documentsPath, places.documentsFolders))
        return refuse(L"documentsPath", d.documentsPath);
    // Only a lone backslash counts as "no start menu"; an empty value goes through the check and
    // is refused.
    bool startMenu = d.startMenuPath != _D("\\");
    if (startMenu && (!plainAbsolutePath(d.startMenuPath) || !isProductFolderIn(d.startMenuPath, places.programsMenus)))
        return refuse(L"startMenuPath", d.startMenuPath);
    bool desktopOk = false;
    for (const UnicodeString& folder : places.desktopFolders)
        desktopOk = desktopOk || (!folder.IsEmpty() && plainAbsolutePath(d.desktopIcon) &&
                                  SameText(ExpandFileName(d.desktopIcon),
                                           ExpandFileName(IncludeTrailingPathDelimiter(folder) + product::programName + _D(".lnk"))));
    if (!desktopOk) return refuse(L"desktopIcon", d.desktopIcon);

    // Reached only after the last check, so a refusal leaves the caller's plan as it was.
    plan = UninstallPlan();
    plan.programFolder = normalFolder(d.programPath);
    const UnicodeString program = plan.programFolder + product::applicationFile;
    plan.uninstaller = plan.programFolder + product::uninstallerFile;
    // The uninstaller may be among the payload names, but Windows does not delete the file of a
    // running program, so it is left to plan.uninstaller.
    for (const wchar_t* name : product::payloadFileNames)
        if (!SameText(plan.programFolder + name, plan.uninstaller)) plan.files.push_back(plan.programFolder + name);
    plan.files.push_back(plan.programFolder + product::programName + _D(".ini"));
    plan.files.push_back(plan.programFolder + _D("unInstall.ini"));

    plan.links.push_back({ExpandFileName(d.desktopIcon), program});
    if (startMenu) {
        UnicodeString menu = normalFolder(d.startMenuPath);
        plan.links.push_back({menu + product::programName + _D(".lnk"), program});
        plan.links.push_back({menu + _D("uninstall.lnk"), plan.uninstaller});
        // The inner folder comes before its parent, since a folder can only be removed once it is
        // empty. The check above makes that parent the company folder, never the Programs menu
        // itself.
        plan.folders.push_back(menu);
        plan.folders.push_back(parentFolder(menu));
    }
    UnicodeString documents = normalFolder(d.documentsPath);
    plan.folders.push_back(documents);
    plan.folders.push_back(parentFolder(documents));
    return true;
}

// Folders come last because the links deleted before them may be all that they hold. A failure is
// noted and the work goes on.
UninstallResult carryOut(const UninstallPlan& plan)
{
    UninstallResult result;
    for (const UnicodeString& file : plan.files) {
        if (!FileExists(file)) continue;
        // DeleteFile fails on a read-only file, so the attributes are cleared first.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFile(file)) result.notRemoved.push_back(file);
    }
    TWinShortCut shortcuts;
    for (const UninstallPlan::Link& link : plan.links) {
        if (!FileExists(link.path)) continue;
        // A link of the same name that starts something else is the user's.
        TShortcutCfg cfg;
        if (!shortcuts.ReadShortcut(cfg, link.path) || !SameText(ExpandFileName(cfg.target), ExpandFileName(link.target)))
            continue;
        if (!DeleteFile(link.path)) result.notRemoved.push_back(link.path);
    }
    // When an inner folder stays, its parent cannot be removed either, and both are listed in
    // kept. The caller's exit code depends on notRemoved alone, so kept folders still count as
    // success.
    for (const UnicodeString& folder : plan.folders) {
        if (!DirectoryExists(folder)) continue;
        // Only an empty folder goes; one that holds the user's files stays.
        if (!RemoveDirectoryW(ExcludeTrailingPathDelimiter(folder).c_str())) result.kept.push_back(folder);
    }
    return result;
}
