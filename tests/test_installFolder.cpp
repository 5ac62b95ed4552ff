// The installation folder as typed: what the wizard refuses before it creates anything, and
// the full path it installs into.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/folderEntries.h"
#include "winutil/folders.h"
#include "wizard/installFolder.h"
#include "wizard/mainDlg.h"

#include <shlobj.h>

#include <iterator>
#include <memory>
#include <string>

namespace {

using testfiles::removeTree;

const UnicodeString below = _D("Tarnwick IT Solutions LTD\\vantrelDL\\");
// The longest file that the installation writes: "vantrelDLUninst.exe.zip".
constexpr int longestName = 23;

// Names in a folder, "." and ".." left out.
int entriesIn(const UnicodeString& folder)
{
    FolderEntries entries(folder);
    return static_cast<int>(std::distance(entries.begin(), entries.end()));
}

class InstallFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        createStringResFor(0x0409);
        root = testfiles::scratchFolder(L"install folder");
        wchar_t current[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, current);
        previousDirectory = current;
        // Whatever a relative folder would reach lands here, where the test can see it.
        ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    }
    void TearDown() override
    {
        dlg.reset();
        SetCurrentDirectoryW(previousDirectory.c_str());
        removeTree(root);
    }
    // A folder of exactly `length` characters below the scratch folder.
    UnicodeString folderOfLength(int length) const
    {
        UnicodeString folder = root + _D("long");
        while (folder.Length() < length) folder += _D("x");
        return folder;
    }

    UnicodeString root;
    std::wstring previousDirectory;
    std::unique_ptr<TmainDlg> dlg;
    ScriptedModalUI ui;
};

}  // namespace

TEST_F(InstallFolder, RefusedFoldersLeaveTheWizardOnItsPageWithNothingCreated)
{
    // The program folder is the typed folder + "\" + 36 characters; with the longest name the
    // last accepted folder therefore has 259 - 23 - 37 characters.
    const int longestAccepted = longestInstalledPath - longestName - 1 - below.Length();
    UnicodeString tooLong = folderOfLength(longestAccepted + 1);
    struct Case {
        UnicodeString typed;
        int id;
    } cases[] = {
        {_D(""), 40},
        {_D("relative\\sub"), 41},
        {_D("\\rooted"), 41},
        {_D("C:"), 41},
        {_D("C:relative"), 41},
        {_D(" C:\\leading blank"), 41},
        {_D("\\\\?\\C:\\x"), 42},
        {_D("\\\\.\\C:\\x"), 42},
        {_D("\\\\server\\share\\x"), 42},
        {_D("//server/share/x"), 42},
        // Texts that look like folders and are not: a stream after a colon, and device names
        // that the system's expansion turns into "\\.\CON" and "\\.\nul".
        {_D("C:\\ads:stream"), 42},
        {_D("C:\\ads:"), 42},
        {_D("C:\\x\\CON"), 42},
        {_D("C:\\apps\\nul.txt"), 42},
        {tooLong, 43},
    };
    for (int german : {0, 1}) {
        createStringResFor(german ? 0x0407 : 0x0409);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toUtf8() + (german ? " (German)" : ""));
            ui.messages.clear();
            dlg = std::make_unique<TmainDlg>(nullptr);
            dlg->Show();
            dlg->currentStep = 2;
            dlg->edProgramPath->SetText(c.typed);
            SendMessageW(dlg->btnOK->Handle(), BM_CLICK, 0, 0);

            EXPECT_EQ(dlg->currentStep, 2);
            EXPECT_TRUE(IsWindowEnabled(dlg->edProgramPath->Handle()));
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].type, mtError);
            UnicodeString expected = c.id == 40 ? stringResList[40] : stringResList[c.id] + c.typed;
            EXPECT_EQ(ui.messages[0].text, expected);
            EXPECT_FALSE(stringResList[c.id].IsEmpty());
            EXPECT_EQ(dlg->Memo2->Lines()->Count(), 0);
            EXPECT_EQ(entriesIn(root), 0) << "nothing below the current folder";
            EXPECT_FALSE(DirectoryExists(_D("C:\\rooted")));
            EXPECT_EQ(GetFileAttributesW(L"C:\\ads"), INVALID_FILE_ATTRIBUTES);
            EXPECT_FALSE(DirectoryExists(_D("C:\\Tarnwick IT Solutions LTD")));
            EXPECT_FALSE(DirectoryExists(getLocalUserDocumentsPath() + _D("Tarnwick IT Solutions LTD")));
        }
    }
}

TEST_F(InstallFolder, AFullPathIsExpandedAndTheLongestFolderStillFits)
{
    struct Case {
        UnicodeString typed, folder;
    } cases[] = {
        {_D("C:\\Programs"), _D("C:\\Programs\\")},
        {_D("C:\\Programs\\"), _D("C:\\Programs\\")},
        {_D("C:/Programs/sub"), _D("C:\\Programs\\sub\\")},
        {_D("C:\\a\\..\\b\\.\\c"), _D("C:\\b\\c\\")},
        {_D("C:\\..\\..\\x"), _D("C:\\x\\")},
        {_D("d:\\"), _D("d:\\")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toUtf8());
        InstallFolderCheck check = checkInstallFolder(c.typed);
        EXPECT_EQ(check.refusalId, 0);
        EXPECT_EQ(check.folder, c.folder);
        EXPECT_EQ(check.programFolder, c.folder + below);
    }

    // The longest accepted folder installs completely, its uninstall description included.
    const int longestAccepted = longestInstalledPath - longestName - 1 - below.Length();
    UnicodeString folder = folderOfLength(longestAccepted);
    InstallFolderCheck check = checkInstallFolder(folder);
    ASSERT_EQ(check.refusalId, 0);
    EXPECT_EQ(check.programFolder.Length() + longestName, longestInstalledPath);
    ASSERT_TRUE(ForceDirectories(check.programFolder));
    dlg = std::make_unique<TmainDlg>(nullptr);
    dlg->edProgramPath->SetText(folder);
    dlg->cbCreateDesktopIcon->SetChecked(false);
    dlg->cbCreateStartMenuItem->SetChecked(false);
    EXPECT_TRUE(dlg->unzipFiles());
    EXPECT_EQ(dlg->errorCount, 0);
    wchar_t value[MAX_PATH + 1] = {};
    GetPrivateProfileStringW(L"defaults", L"programPath", L"", value, MAX_PATH + 1,
                             (check.programFolder + _D("unInstall.ini")).c_str());
    EXPECT_EQ(UnicodeString(value), check.programFolder);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, stringResList[29]);
    removeTree(getLocalUserDocumentsPath() + _D("Tarnwick IT Solutions LTD"));
    removeTree(getSystemPath(CSIDL_PROGRAMS) + _D("Tarnwick IT Solutions LTD"));
}
