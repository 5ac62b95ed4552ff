// The uninstaller's plan: the description is checked against where the setup installs,
// and carrying it out removes exactly what was installed.
#include <gtest/gtest.h>

#include "app/uninst/uninstallPlan.h"
#include "tests/support/TestFiles.h"
#include "winutil/shortcut.h"

namespace {

class Uninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testfiles::scratchFolder(L"uninstall test");
        places.documentsFolders = {root + _D("Documents\\"), root + _D("Public Documents\\")};
        places.programsMenus = {root + _D("Programs\\"), root + _D("Common Programs\\")};
        places.desktopFolders = {root + _D("Desktop\\"), root + _D("Public Desktop\\")};
        program = root + _D("Program Files\\Tarnwick IT Solutions LTD\\vantrelDL\\");
        good.programPath = program;
        good.documentsPath = root + _D("Documents\\Tarnwick IT Solutions LTD\\vantrelDL\\");
        good.startMenuPath = root + _D("Programs\\Tarnwick IT Solutions LTD\\vantrelDL\\");
        good.desktopIcon = root + _D("Desktop\\vantrelDL.lnk");
    }
    void TearDown() override { testfiles::removeTree(root); }

    // What the setup leaves: files, links and folders.
    void install()
    {
        for (const UnicodeString& folder : {program, good.documentsPath, good.startMenuPath, root + _D("Desktop\\")})
            ASSERT_TRUE(ForceDirectories(folder));
        for (const wchar_t* name : {L"vantrelDLUninst.exe", L"vantrelDL.exe", L"vantrelDL_gb.xml", L"vantrelDL_de.xml",
                                    L"vantrelDL_fr.xml", L"vantrelDL_es.xml", L"libeay32.dll", L"libssl32.dll",
                                    L"vantrelDL.ini", L"unInstall.ini"})
            ASSERT_TRUE(fileio::writeAll(program + name, "installed"));
        link(root + _D("Desktop\\"), _D("vantrelDL"), program + _D("vantrelDL.exe"));
        link(good.startMenuPath, _D("vantrelDL"), program + _D("vantrelDL.exe"));
        link(good.startMenuPath, _D("uninstall"), program + _D("vantrelDLUninst.exe"));
    }
    void link(const UnicodeString& folder, const UnicodeString& name, const UnicodeString& target)
    {
        TShortcutCfg cfg;
        cfg.linkName = name;
        cfg.linkFolder = folder;
        cfg.target = target;
        cfg.showCmd = SW_SHOWNORMAL;
        ASSERT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    }

    UnicodeString root, program;
    InstallPlaces places;
    UninstallDescription good;
};

}  // namespace

TEST_F(Uninstall, ValuesThatPointElsewhereAreRefused)
{
    struct Case {
        const char* name;
        UnicodeString UninstallDescription::*key;
        UnicodeString value;
        const wchar_t* refusedKey;
    } cases[] = {
        {"program folder is not the uninstaller's", &UninstallDescription::programPath, root + _D("Other\\Tarnwick IT Solutions LTD\\vantrelDL\\"), L"programPath"},
        {"program folder climbs out", &UninstallDescription::programPath, program + _D("..\\..\\"), L"programPath"},
        {"documents of another product", &UninstallDescription::documentsPath, root + _D("Documents\\Other\\"), L"documentsPath"},
        {"documents folder itself", &UninstallDescription::documentsPath, root + _D("Documents\\"), L"documentsPath"},
        {"documents through ..", &UninstallDescription::documentsPath, root + _D("Documents\\Tarnwick IT Solutions LTD\\vantrelDL\\..\\..\\"), L"documentsPath"},
        {"start menu elsewhere", &UninstallDescription::startMenuPath, _D("C:\\windows\\"), L"startMenuPath"},
        {"relative start menu", &UninstallDescription::startMenuPath, _D("Tarnwick IT Solutions LTD\\vantrelDL\\"), L"startMenuPath"},
        {"desktop link of another name", &UninstallDescription::desktopIcon, root + _D("Desktop\\other.lnk"), L"desktopIcon"},
        {"desktop link elsewhere", &UninstallDescription::desktopIcon, _D("C:\\windows\\vantrelDL.lnk"), L"desktopIcon"},
        {"empty desktop value", &UninstallDescription::desktopIcon, UnicodeString(), L"desktopIcon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallDescription d = good;
        d.*c.key = c.value;
        UninstallPlan plan;
        UnicodeString problem;
        EXPECT_FALSE(planUninstall(d, program, places, plan, problem));
        EXPECT_EQ(problem, UnicodeString(c.refusedKey) + _D(" = ") + c.value);
    }
    // Letter case and a missing trailing separator are the same place.
    UninstallDescription d = good;
    d.programPath = ExcludeTrailingPathDelimiter(program).UpperCase();
    UninstallPlan plan;
    UnicodeString problem;
    EXPECT_TRUE(planUninstall(d, program, places, plan, problem)) << problem;
}

TEST_F(Uninstall, RemovesWhatWasInstalledAndKeepsTheUsersFiles)
{
    install();
    // The user's own things beside the installation.
    ASSERT_TRUE(fileio::writeAll(good.documentsPath + _D("settings.ini"), "mine"));
    ASSERT_TRUE(fileio::writeAll(program + _D("notes.txt"), "mine"));
    link(root + _D("Desktop\\"), _D("mine"), program + _D("vantrelDL.exe"));

    UninstallPlan plan;
    UnicodeString problem;
    ASSERT_TRUE(planUninstall(good, program, places, plan, problem)) << problem;
    UninstallResult result = carryOut(plan);
    EXPECT_TRUE(result.notRemoved.empty());

    for (const wchar_t* name : {L"vantrelDL.exe", L"vantrelDL_gb.xml", L"libssl32.dll", L"vantrelDL.ini", L"unInstall.ini"})
        EXPECT_FALSE(FileExists(program + name)) << UnicodeString(name);
    EXPECT_TRUE(FileExists(program + _D("vantrelDLUninst.exe"))) << "removed last, by the copy";
    EXPECT_TRUE(FileExists(program + _D("notes.txt")));
    EXPECT_FALSE(FileExists(good.desktopIcon));
    EXPECT_TRUE(FileExists(root + _D("Desktop\\mine.lnk")));
    EXPECT_FALSE(DirectoryExists(good.startMenuPath));
    EXPECT_FALSE(DirectoryExists(root + _D("Programs\\Tarnwick IT Solutions LTD")));
    EXPECT_TRUE(FileExists(good.documentsPath + _D("settings.ini")));
    ASSERT_EQ(result.kept.size(), 2u);  // the data folder and its parent
    EXPECT_TRUE(SameText(result.kept[0], good.documentsPath));
}

TEST_F(Uninstall, ALinkThatNowStartsSomethingElseStays)
{
    install();
    TShortcutCfg cfg;
    cfg.linkName = _D("vantrelDL");
    cfg.linkFolder = root + _D("Desktop\\");
    cfg.target = _D("C:\\windows\\notepad.exe");
    ASSERT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    UninstallDescription d = good;
    d.startMenuPath = _D("\\");
    UninstallPlan plan;
    UnicodeString problem;
    ASSERT_TRUE(planUninstall(d, program, places, plan, problem)) << problem;
    carryOut(plan);
    EXPECT_TRUE(FileExists(good.desktopIcon));
    EXPECT_TRUE(FileExists(good.startMenuPath + _D("vantrelDL.lnk"))) << "no start-menu item recorded: none removed";
}
