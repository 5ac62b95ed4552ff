// The uninstaller's plan: the description is checked against where the setup installs,
// and carrying it out removes exactly what was installed.
#include <gtest/gtest.h>

#include "app/uninst/selfCopy.h"
#include "app/uninst/uninstallPlan.h"
#include "tests/support/TestFiles.h"
#include "winutil/folderEntries.h"
#include "winutil/shortcut.h"

#include <aclapi.h>
#include <sddl.h>

#include <cwchar>
#include <memory>
#include <set>

namespace {

// Rebuilds the setup's folder layout below a scratch folder, so no test touches the real desktop
// or start menu. Tests copy the valid description in `good` and change one value, then hand it to
// planUninstall together with the program folder and `places`.
class Uninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testfiles::scratchFolder(L"uninstall test");
        // Each list holds two permitted bases, the user's own folder and the shared one. A
        // described path is judged against these, so the tests decide what counts as inside.
        places.documentsFolders = {root + _D("Documents\\"), root + _D("Public Documents\\")};
        places.programsMenus = {root + _D("Programs\\"), root + _D("Common Programs\\")};
        places.desktopFolders = {root + _D("Desktop\\"), root + _D("Public Desktop\\")};
        // The last two levels, maker and product, recur in the documents and start-menu paths
        // below. The plan refuses a program folder that doesn't end in them.
        program = root + _D("Program Files\\Tarnwick IT Solutions LTD\\vantrelDL\\");
        good.programPath = program;
        good.documentsPath = root + _D("Documents\\Tarnwick IT Solutions LTD\\vantrelDL\\");
        good.startMenuPath = root + _D("Programs\\Tarnwick IT Solutions LTD\\vantrelDL\\");
        good.desktopIcon = root + _D("Desktop\\vantrelDL.lnk");
    }
    // Runs after a failed assertion too, so a broken test leaves no files behind for the next one.
    void TearDown() override { testfiles::removeTree(root); }

    // What the setup leaves: files, links and folders.
    void install()
    {
        // The shared folders named in `places` are not created; only the user's own ones receive
        // anything.
        for (const UnicodeString& folder : {program, good.documentsPath, good.startMenuPath, root + _D("Desktop\\")})
            ASSERT_TRUE(ForceDirectories(folder));
        // The files carry their installed names but only dummy content, so none of them can be
        // run.
        for (const wchar_t* name : {L"vantrelDLUninst.exe", L"vantrelDL.exe", L"vantrelDL_gb.xml", L"vantrelDL_de.xml",
                                    L"vantrelDL_fr.xml", L"vantrelDL_es.xml", L"libeay32.dll", L"libssl32.dll",
                                    L"vantrelDL.ini", L"unInstall.ini"})
            ASSERT_TRUE(fileio::writeAll(program + name, "installed"));
        // The targets matter as much as the names: a link is removed only while it still starts
        // the installed program.
        link(root + _D("Desktop\\"), _D("vantrelDL"), program + _D("vantrelDL.exe"));
        link(good.startMenuPath, _D("vantrelDL"), program + _D("vantrelDL.exe"));
        link(good.startMenuPath, _D("uninstall"), program + _D("vantrelDLUninst.exe"));
    }
    void link(const UnicodeString& folder, const UnicodeString& name, const UnicodeString& target)
    {
        // Both install() and the tests use this helper. It returns void because the ASSERT macros
        // can only be used in functions without a return value.
        TShortcutCfg cfg;
        cfg.linkName = name;
        cfg.linkFolder = folder;
        cfg.target = target;
        cfg.showCmd = SW_SHOWNORMAL;
        ASSERT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    }

    // `root` ends in a path separator, since the other paths are formed by appending to it
    // directly.
    UnicodeString root, program;
    InstallPlaces places;
    UninstallDescription good;
};

}  // namespace

TEST_F(Uninstall, ValuesThatPointElsewhereAreRefused)
{
    // `key` points to the member a row replaces, so every other value stays valid and the refusal
    // can only come from that one. The rows with ".." begin with a correct path: a comparison of
    // the beginning alone would let them through, although they lead back up to the base folder or
    // above the product's folder.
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
        // A fresh copy for each row, so that no replaced value carries over to the next.
        UninstallDescription d = good;
        d.*c.key = c.value;
        UninstallPlan plan;
        UnicodeString problem;
        EXPECT_FALSE(planUninstall(d, program, places, plan, problem));
        // The message repeats the value as it was given, not in resolved form: the ".." parts are
        // still in it, and an empty value leaves nothing after the equals sign.
        EXPECT_EQ(problem, UnicodeString(c.refusedKey) + _D(" = ") + c.value);
    }
    // An uninstaller copied into another folder, with a description naming that folder: its
    // files of the installed names (libeay32.dll among them) belong to someone else.
    for (const UnicodeString& other : {root + _D("Other\\"), root + _D("Other\\vantrelDL\\"), root + _D("vantrelDL\\Tarnwick IT Solutions LTD\\")}) {
        // Here the uninstaller's folder and the described folder agree, so that comparison can't
        // refuse them. What is wrong is the end of the path: no product folder at all, the product
        // without the maker above it, or the two in the wrong order.
        SCOPED_TRACE(other.toUtf8());
        UninstallDescription d = good;
        d.programPath = other;
        UninstallPlan plan;
        UnicodeString problem;
        EXPECT_FALSE(planUninstall(d, other, places, plan, problem));
        EXPECT_EQ(problem, _D("programPath = ") + other);
    }
    // Letter case and a missing trailing separator are the same place.
    UninstallDescription d = good;
    // Upper case and no separator at the end, while the uninstaller's own folder keeps its
    // original spelling.
    d.programPath = ExcludeTrailingPathDelimiter(program).UpperCase();
    UninstallPlan plan;
    UnicodeString problem;
    EXPECT_TRUE(planUninstall(d, program, places, plan, problem)) << problem;
}

TEST_F(Uninstall, RemovesWhatWasInstalledAndKeepsTheUsersFiles)
{
    // Must come before the user's files are written, because it creates the folders they go into.
    install();
    // The user's own things beside the installation.
    ASSERT_TRUE(fileio::writeAll(good.documentsPath + _D("settings.ini"), "mine"));
    ASSERT_TRUE(fileio::writeAll(program + _D("notes.txt"), "mine"));
    // This link starts the installed program just as the setup's link does. Only its name differs,
    // and that is enough to keep it, since the description names one desktop link.
    link(root + _D("Desktop\\"), _D("mine"), program + _D("vantrelDL.exe"));

    UninstallPlan plan;
    UnicodeString problem;
    ASSERT_TRUE(planUninstall(good, program, places, plan, problem)) << problem;
    UninstallResult result = carryOut(plan);
    // The uninstaller itself and notes.txt are still on the disk at this point, but neither counts
    // as something that failed to go.
    EXPECT_TRUE(result.notRemoved.empty());

    for (const wchar_t* name : {L"vantrelDL.exe", L"vantrelDL_gb.xml", L"libssl32.dll", L"vantrelDL.ini", L"unInstall.ini"})
        EXPECT_FALSE(FileExists(program + name)) << UnicodeString(name);
    EXPECT_TRUE(FileExists(program + _D("vantrelDLUninst.exe"))) << "removed last, by the copy";
    EXPECT_TRUE(FileExists(program + _D("notes.txt")));
    EXPECT_FALSE(FileExists(good.desktopIcon));
    EXPECT_TRUE(FileExists(root + _D("Desktop\\mine.lnk")));
    EXPECT_FALSE(DirectoryExists(good.startMenuPath));
    // The maker's folder held nothing but the product's folder, so it goes as well once it is
    // empty.
    EXPECT_FALSE(DirectoryExists(root + _D("Programs\\Tarnwick IT Solutions LTD")));
    EXPECT_TRUE(FileExists(good.documentsPath + _D("settings.ini")));
    // The inner folder is listed before its parent. The program folder also survives, because of
    // notes.txt, but is not in this list.
    ASSERT_EQ(result.kept.size(), 2u);  // the data folder and its parent
    EXPECT_TRUE(SameText(result.kept[0], good.documentsPath));
}

TEST_F(Uninstall, ALinkThatNowStartsSomethingElseStays)
{
    install();
    // Same name and folder as the link made by install(), so this one takes its place and only the
    // target changes.
    TShortcutCfg cfg;
    cfg.linkName = _D("vantrelDL");
    cfg.linkFolder = root + _D("Desktop\\");
    cfg.target = _D("C:\\windows\\notepad.exe");
    ASSERT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    UninstallDescription d = good;
    // A lone backslash stands for "no start-menu item". The plan accepts it, unlike the other
    // paths outside the permitted bases, and leaves the links made by install() alone.
    d.startMenuPath = _D("\\");
    UninstallPlan plan;
    UnicodeString problem;
    ASSERT_TRUE(planUninstall(d, program, places, plan, problem)) << problem;
    carryOut(plan);
    EXPECT_TRUE(FileExists(good.desktopIcon));
    EXPECT_TRUE(FileExists(good.startMenuPath + _D("vantrelDL.lnk"))) << "no start-menu item recorded: none removed";
}

// ---- the uninstaller's copy of itself ------------------------------------------------------

namespace {

// The folders in `parent` (names only).
std::set<std::wstring> foldersIn(const UnicodeString& parent)
{
    // A sorted set, so results can be compared whatever order the folder is read in. Files are
    // passed over, which lets the tests keep a source file beside the copies.
    std::set<std::wstring> names;
    for (const FolderEntry& entry : FolderEntries(parent))
        if (entry.isFolder()) names.insert(entry.name.str());
    return names;
}

// The text form of each allowing entry of the folder's access list; empty when the file
// system keeps none.
std::set<std::wstring> allowedSids(const UnicodeString& folder, bool& isProtected)
{
    // `isProtected` is written only after the access list has been read, so the caller must give
    // it a starting value.
    std::set<std::wstring> sids;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return sids;
    // `dacl` points into the descriptor and is not freed by itself. Owning the descriptor here
    // keeps the list valid until the function returns, on every path.
    std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A protected list takes no entries from the parent folder. Without this flag, access granted
    // further up could be inherited.
    isProtected = (control & SE_DACL_PROTECTED) != 0;
    // A folder may have no list at all, in which case `dacl` is null and the loop must not look at
    // its count.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        // Other entry types, such as denying ones, are skipped: they grant nothing, and not all of
        // them keep the SID in the same place.
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        wchar_t* text = nullptr;
        // SidStart is the first part of the SID stored inside the entry, so its address is the
        // address of the SID. The text is allocated by the call and must be released with
        // LocalFree after it has been copied into the set.
        if (ConvertSidToStringSidW(&ace->SidStart, &text)) {
            sids.insert(text);
            LocalFree(text);
        }
    }
    return sids;
}

// Whether folders below `parent` keep the access list they are made with (Wine's drives
// here do not: they show a default list whatever was asked).
bool keepsAccessLists(const UnicodeString& parent)
{
    const UnicodeString probe = parent + _D("access list probe");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The string describes a protected list with a single entry that gives Everyone (S-1-1-0) full
    // access. A default list would hardly look like that, so reading back exactly this proves that
    // the request was kept.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const bool made = CreateDirectoryW(probe.c_str(), &attributes) != FALSE;
    LocalFree(descriptor);
    if (!made) return false;
    bool isProtected = false;
    // The order matters: the left side of && runs first and fills `isProtected`, which the right
    // side then reads.
    const bool kept = allowedSids(probe, isProtected) == std::set<std::wstring>{L"S-1-1-0"} && isProtected;
    // Removed again at once, because the calling test later compares the folders below `parent`
    // with the ones it expects.
    RemoveDirectoryW(probe.c_str());
    return kept;
}

std::wstring currentUserSid()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    // Receives a TOKEN_USER followed by the SID it points to. A SID takes at most 68 bytes, so 256
    // are enough for both; the buffer must live until the SID has been turned into text.
    unsigned char buffer[256] = {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return std::wstring();
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

}  // namespace

TEST(UninstallerCopyFolderName, IsThePrefixAnd32HexDigits)
{
    // Exactly 32 digits. The rows with 31 and 33 are refused, and so is one whose last digit is
    // "g". Letter case is ignored in the prefix but not in the digits, where only the small
    // letters a to f count.
    const std::wstring digits = L"0123456789abcdef0123456789abcdef";
    const struct {
        std::wstring name;
        bool expected;
    } cases[] = {
        {L"vantrelDLUninst-" + digits, true},
        {L"VANTRELDLUNINST-" + digits, true},
        {L"vantrelDLUninst-" + digits.substr(1), false},
        {L"vantrelDLUninst-" + digits + L"0", false},
        {L"vantrelDLUninst-0123456789ABCDEF0123456789abcdef", false},
        {L"vantrelDLUninst-0123456789abcdef0123456789abcdeg", false},
        {L"vantrelDLUninst-1234", false},
        {L"vantrelDL", false},
        {L"Temp", false},
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, isUninstallerCopyFolderName(UnicodeString(c.name.c_str()))) << c.name;
}

// The copy once went to a name anyone could foresee (vantrelDLUninst-<pid>.exe) in the
// temporary folder, open to every process until it ran.
TEST(UninstallerCopy, IsMadeInANewPrivateFolderAndHeldUntilItEnds)
{
    const UnicodeString parent = testfiles::scratchFolder(L"uninstaller copy test");
    const UnicodeString source = parent + _D("source.exe");
    const std::string content(300000, 'x');
    ASSERT_TRUE(fileio::writeAll(source, content));
    // The process id in the fixed-width forms a name made from it would take.
    wchar_t pidHex[16] = {}, pidDecimal[16] = {};
    swprintf(pidHex, 16, L"%08lx", GetCurrentProcessId());
    swprintf(pidDecimal, 16, L"%010lu", GetCurrentProcessId());
    std::set<std::wstring> folders;
    {
        TUninstallerCopy first, second;
        DWORD error = 0;
        ASSERT_TRUE(first.create(parent, source, _D("vantrelDLUninst.exe"), error)) << error;
        ASSERT_TRUE(second.create(parent, source, _D("vantrelDLUninst.exe"), error)) << error;
        for (const TUninstallerCopy* copy : {&first, &second}) {
            const UnicodeString name = ExtractFileName(ExcludeTrailingPathDelimiter(copy->folder()));
            EXPECT_TRUE(isUninstallerCopyFolderName(name)) << name;
            EXPECT_EQ(0, name.Pos(pidHex)) << "the process id is foreseeable";
            EXPECT_EQ(0, name.Pos(pidDecimal)) << "the process id is foreseeable";
            EXPECT_EQ(copy->folder() + _D("vantrelDLUninst.exe"), copy->path());
            EXPECT_EQ(content, testfiles::readAll(copy->path()));
            folders.insert(name.c_str());

            // Held: others may read it, but not write, replace, rename or delete it.
            unique_hfile reader(CreateFileW(copy->path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            EXPECT_TRUE(reader);
            unique_hfile writer(CreateFileW(copy->path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr));
            EXPECT_FALSE(writer);
            EXPECT_FALSE(DeleteFileW(copy->path().c_str()));
            EXPECT_FALSE(MoveFileW(copy->path().c_str(), (copy->folder() + _D("moved.exe")).c_str()));
            EXPECT_FALSE(CopyFileW(source.c_str(), copy->path().c_str(), FALSE));

            // Where the file system keeps access lists: the user and the administrators only.
            bool isProtected = false;
            std::set<std::wstring> sids = allowedSids(copy->folder(), isProtected);
            if (keepsAccessLists(parent)) {
                EXPECT_TRUE(isProtected);
                EXPECT_EQ((std::set<std::wstring>{currentUserSid(), L"S-1-5-32-544"}), sids);
            }
        }
        EXPECT_NE(first.folder(), second.folder());
        // Nothing foreseeable (the process id, the time, a count) in the names: two names made
        // one after the other differ in most of their random digits. By chance they share about
        // two of the 32; more than half would come about once in 10^12 runs.
        const UnicodeString a = ExtractFileName(ExcludeTrailingPathDelimiter(first.folder()));
        const UnicodeString b = ExtractFileName(ExcludeTrailingPathDelimiter(second.folder()));
        ASSERT_EQ(a.Length(), b.Length());
        int shared = 0;
        for (int i = UnicodeString(uninstallerCopyFolderPrefix).Length() + 1; i <= a.Length(); ++i) shared += a[i] == b[i];
        EXPECT_LE(shared, 16) << a << " and " << b;
    }
    // Released: the copies stay for their programs to run; nothing else was made.
    std::set<std::wstring> expected = folders;
    EXPECT_EQ(expected, foldersIn(parent));
    for (const std::wstring& name : folders) {
        const UnicodeString path = parent + name.c_str() + _D("\\vantrelDLUninst.exe");
        removeUninstallerCopy(path);
        EXPECT_FALSE(FileExists(path));
    }
    EXPECT_TRUE(foldersIn(parent).empty()) << "removeUninstallerCopy takes the folder too";
    testfiles::removeTree(parent);
}

TEST(UninstallerCopy, AFailedCopyLeavesNothing)
{
    const UnicodeString parent = testfiles::scratchFolder(L"uninstaller copy test");
    TUninstallerCopy copy;
    DWORD error = 0;
    EXPECT_FALSE(copy.create(parent, parent + _D("no such file.exe"), _D("vantrelDLUninst.exe"), error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error);
    // ParamStr(0) is the running test program, a source that does exist, so the missing parent
    // folder is what makes this call fail.
    EXPECT_FALSE(copy.create(parent + _D("no such folder"), ParamStr(0), _D("vantrelDLUninst.exe"), error));
    EXPECT_NE(0u, error);
    // Covers both attempts: a folder made before the copying failed would still show up here.
    EXPECT_TRUE(foldersIn(parent).empty());
    EXPECT_TRUE(copy.path().IsEmpty());
    // With no copy made there is nothing to start, and the call reports that by returning false.
    EXPECT_FALSE(copy.start(_D("--remove-after 0 x y")));
    testfiles::removeTree(parent);
}

// The copy's last step removes its own file and folder, and nothing else: not the
// folders of earlier copies, nor a user's folder of that pattern with a file of that name.
// (A planted link of that pattern is tried end to end: tests/e2e/uninstall-cleanup.sh.)
TEST(UninstallerCopy, RemovalTouchesOnlyItsOwnCopy)
{
    const UnicodeString parent = testfiles::scratchFolder(L"uninstaller copy test");
    // Both folders match the pattern, so a removal that searched the parent for such names would
    // take them too. They must still be there after all the rows below.
    const UnicodeString earlier = parent + _D("vantrelDLUninst-ffeeddccbbaa99887766554433221100\\");
    const UnicodeString withOther = parent + _D("vantrelDLUninst-0123456789abcdef0123456789abcdef\\");
    ASSERT_TRUE(ForceDirectories(earlier) && ForceDirectories(withOther));
    ASSERT_TRUE(fileio::writeAll(earlier + _D("vantrelDLUninst.exe"), "the user's own"));
    ASSERT_TRUE(fileio::writeAll(withOther + _D("notes.txt"), "mine"));
    // The file has the right name in every row; the folder's name alone decides. Only the first
    // one has the prefix and 32 digits, so the other two keep both file and folder.
    const struct {
        const wchar_t* folder;
        bool removed;
    } cases[] = {
        {L"vantrelDLUninst-00112233445566778899aabbccddeeff", true},
        {L"vantrelDL", false},
        {L"vantrelDLUninst-1234", false},
    };
    for (const auto& c : cases) {
        const UnicodeString folder = parent + c.folder + _D("\\");
        ASSERT_TRUE(ForceDirectories(folder));
        ASSERT_TRUE(fileio::writeAll(folder + _D("vantrelDLUninst.exe"), "MZ"));
        removeUninstallerCopy(folder + _D("vantrelDLUninst.exe"));
        EXPECT_EQ(!c.removed, FileExists(folder + _D("vantrelDLUninst.exe"))) << c.folder;
        EXPECT_EQ(!c.removed, DirectoryExists(folder)) << c.folder;
    }
    // The contents are compared, not just the presence, so a file that was replaced would be
    // noticed as well.
    EXPECT_EQ("the user's own", testfiles::readAll(earlier + _D("vantrelDLUninst.exe")));
    EXPECT_EQ("mine", testfiles::readAll(withOther + _D("notes.txt")));
    testfiles::removeTree(parent);
}
