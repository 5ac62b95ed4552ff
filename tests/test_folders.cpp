// Folder, path and disk helpers against the real system (Wine's drive C: here).
#include <gtest/gtest.h>

#include "winutil/folderEntries.h"
#include "winutil/folders.h"
#include "language/stringRes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedModalUI.h"
#include "Classes.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// Started as "<program> --module-path-probe <file>", a copy of this program writes its
// getModulePath() answer (UTF-8) to the file and ends before any test runs.
const bool modulePathProbe = [] {
    // ParamCount leaves out the program itself, so 2 means the switch and the answer file. In a
    // normal test run the condition is false and nothing happens.
    if (ParamCount() == 2 && ParamStr(1) == _D("--module-path-probe")) {
        const bool written = fileio::writeAll(ParamStr(2), getModulePath().toUtf8());
        // Ends the copy during static initialisation, before main. The exit code tells the waiting
        // test whether the answer was written.
        ExitProcess(written ? 0 : 1);
    }
    return false;
}();

using testfiles::ScratchFolder;

// Strings count from 1, so the last character stands at Length(). The check for an empty text
// comes first, because there the index would be 0.
bool endsInBackslash(const UnicodeString& folder) { return !folder.IsEmpty() && folder[folder.Length()] == _D('\\'); }

// Keeps the string table of the test and puts it back afterwards.
class SavedStringTable {
public:
    // Copies the whole table, since a test may both reload it and add single texts. The destructor
    // also runs when a failed ASSERT leaves the test early.
    SavedStringTable() : saved_(stringResList) {}
    ~SavedStringTable() { stringResList = saved_; }

private:
    std::map<int, UnicodeString> saved_;
};

}  // namespace

TEST(SpecialFolders, EndInABackslashAndExist)
{
    const UnicodeString folders[] = {getLocalUserDocumentsPath(), getAllUserDocumentsPath(), getProgramPath(),
                                     getTempPathName()};
    for (const UnicodeString& folder : folders) {
        EXPECT_TRUE(endsInBackslash(folder)) << folder;
        EXPECT_TRUE(DirectoryExists(folder)) << folder;
    }
    // The user's folder and the shared one must differ, otherwise a mix-up of the two would go
    // unnoticed.
    EXPECT_NE(getLocalUserDocumentsPath(), getAllUserDocumentsPath());
    EXPECT_EQ(getLocalUserDocumentsPath(), getSystemPath(CSIDL_PERSONAL));
    EXPECT_EQ(getAllUserDocumentsPath(), getSystemPath(CSIDL_COMMON_DOCUMENTS));
    // A CSIDL value the shell does not know leaves an empty folder text.
    EXPECT_EQ(getSystemPath(0xFF), UnicodeString(_D("\\")));
}

TEST(ModulePath, IsTheFolderOfThisProgram)
{
    // Collects the message boxes, so the last line can check that the good path shows none.
    ScriptedModalUI ui;
    const UnicodeString folder = getModulePath();
    EXPECT_EQ(folder, ExtractFilePath(ParamStr(0)));
    EXPECT_TRUE(endsInBackslash(folder));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ModulePath, AnAddressOutsideEveryModuleIsReportedWithTheSystemError)
{
    SavedStringTable savedTable;
    // A heap address belongs to no loaded module, so the module lookup must fail.
    std::vector<char> heapBlock(64);

    createStringResFor(0x0409);  // the built-in table has no text for id 1310: the number alone
    {
        // The recorder lives only in this block; the second half starts with an empty list of
        // messages.
        ScriptedModalUI ui;
        EXPECT_TRUE(getModulePathOf(heapBlock.data()).IsEmpty());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, UnicodeString(_D("126")));  // ERROR_MOD_NOT_FOUND
        EXPECT_EQ(ui.messages[0].type, mtError);
        EXPECT_EQ(ui.messages[0].buttons, TMsgDlgButtons{mbOK});
    }

    // With a text for id 1310 the error number is appended to it: the text plus "126". The saved
    // table removes the entry at the end of the test.
    stringResList[1310] = _D("getModulePath():GetModuleHandle returned ");
    ScriptedModalUI ui;
    EXPECT_TRUE(getModulePathOf(heapBlock.data()).IsEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, UnicodeString(_D("getModulePath():GetModuleHandle returned 126")));
}

// An ANSI module name would turn the Greek and Cyrillic letters into '?'.
TEST(ModulePath, FolderNamedOutsideTheAnsiCodePage)
{
    ScratchFolder scratch(_D("foldersTest"));
    const UnicodeString folder = scratch.path() + _D("module \x03A9\x0436\\");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const UnicodeString probe = folder + _D("probe.exe");
    // The copy must run from the new folder, because the answer is the folder of the running
    // program. TRUE makes the copy fail if the file is already there.
    ASSERT_TRUE(CopyFileW(ParamStr(0).c_str(), probe.c_str(), TRUE));
    const UnicodeString answer = scratch.path() + _D("answer.txt");

    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed. The quotes are needed because the folder name contains a space, which would
    // otherwise split the arguments.
    WideStdString commandLine = (_D("\"") + probe + _D("\" --module-path-probe \"") + answer + _D("\"")).str();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(probe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // Both handles get owners at once, so that a failing assertion below still closes them.
    unique_handle process(info.hProcess);
    unique_handle thread(info.hThread);
    ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    // Starts as a failure: if the exit code cannot be read, the expectation below does not pass by
    // accident.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);

    std::string utf8;
    ASSERT_TRUE(fileio::readAll(answer, utf8));
    EXPECT_EQ(UnicodeString::fromUtf8(utf8), folder);
}

TEST(FreeDiskSpace, BytesBecomeMegabytesOf1048576)
{
    // The divisor is 1024 * 1024: 1536 * 1024 = 1572864 bytes divided by 1048576 gives 1.5.
    struct Case {
        unsigned long long bytes;
        double megabytes;
    } cases[] = {
        {0, 0.0},
        {20ull * 1048576, 20.0},
        {1536ull * 1024, 1.5},
        {1, 1.0 / 1048576},
        {1ull << 40, 1048576.0},
        {~0ull, 18446744073709551615.0 / 1048576},  // unsigned all the way: never negative
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(bytesToMegabytes(c.bytes), c.megabytes) << c.bytes;
}

TEST(FreeDiskSpace, CountsTheWholeFreeSpaceOfTheDisk)
{
    ULARGE_INTEGER availableToCaller{}, diskSize{}, totalFree{};
    // The system reports two free amounts; the one available to the caller can be smaller under a
    // disk quota. The helper is held to the total.
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &availableToCaller, &diskSize, &totalFree));
    const double megabytes = getFreeDiskSpace(L"C:\\");
    EXPECT_GT(megabytes, 0.0);
    EXPECT_LT(megabytes, bytesToMegabytes(diskSize.QuadPart)) << "the free space, not the size of the disk";
    // Other programs may write in between: a few megabytes either way.
    EXPECT_NEAR(megabytes, bytesToMegabytes(totalFree.QuadPart), 16.0);
}

// An installation folder does not exist before the installation: its disk is asked through
// the nearest folder above it that exists.
TEST(FreeDiskSpace, AFolderNotYetCreatedIsAnsweredForItsDisk)
{
    ScratchFolder scratch(_D("foldersTest"));
    const UnicodeString file = scratch.path() + _D("file.txt");
    ASSERT_TRUE(fileio::writeAll(file, "x"));
    // The reference value is that of drive C:, so the scratch folder has to be on that drive too.
    const double drive = getFreeDiskSpace(L"C:\\");
    // An existing folder, two paths with several missing levels, a file in place of a folder, and
    // a missing folder directly below the root.
    const UnicodeString onTheSameDisk[] = {
        scratch.path(),
        scratch.path() + _D("Tarnwick IT Solutions LTD\\vantrelDL\\"),
        scratch.path() + _D("not\\yet\\there"),
        file,
        _D("C:\\no such folder"),
    };
    for (const UnicodeString& folder : onTheSameDisk) EXPECT_NEAR(getFreeDiskSpace(folder.c_str()), drive, 16.0) << folder;
    EXPECT_FALSE(DirectoryExists(scratch.path() + _D("not"))) << "asking creates nothing";
}

TEST(FreeDiskSpace, UnknownForADriveThatDoesNotExist)
{
    const DWORD drives = GetLogicalDrives();
    WideChar letter = 0;
    // Bit i stands for the letter 'A' + i. The search runs from Z (25) down to D (3) and stops at
    // the first free letter; if there is none, letter stays 0 and the assertion reports it.
    for (int i = 25; i >= 3 && !letter; --i)
        if (!(drives & (1u << i))) letter = static_cast<WideChar>(L'A' + i);
    ASSERT_NE(letter, 0) << "every drive letter is taken";
    const UnicodeString root = UnicodeString(letter) + _D(":\\");
    // Here no folder above exists, not even the root, so the search upwards ends without an
    // answer. The result is -1.0, which cannot be confused with 0.0 for a full disk.
    for (const UnicodeString& folder : {root, root + _D("Program Files\\vantrelDL\\"), UnicodeString(letter) + _D(":")})
        EXPECT_EQ(getFreeDiskSpace(folder.c_str()), -1.0) << folder;
    EXPECT_EQ(getFreeDiskSpace(L""), -1.0);
}

TEST(VerifyFileName, ReportsTheFirstForbiddenCharacterInAFixedOrder)
{
    // With several forbidden characters the order of the checks decides, not the position: "a>b<c"
    // gives "<" although ">" comes first. A path may contain backslashes and a colon in second
    // place; a plain file name may contain neither.
    struct Case {
        const WideChar* text;
        bool isPath;
        const WideChar* expected;
    } cases[] = {
        {_D("C:\\data\\file.txt"), true, _D("")},
        {_D("C:\\data:x"), true, _D(":")},     // a second colon
        {_D("data:x"), true, _D(":")},         // a colon not in second place
        {_D("x:data"), true, _D("")},
        {_D(":"), true, _D(":")},
        {_D("C:\\a|b*c"), true, _D("*")},
        {_D("C:\\data"), false, _D("\\")},     // the backslash is checked before the colon
        {_D("C:data"), false, _D(":")},
        {_D("a|b*c"), false, _D("*")},          // the asterisk is checked before "|"
        {_D("a>b<c"), false, _D("<")},
        {_D("a\"b?c"), false, _D("?")},
        {_D("a/b?"), false, _D("/")},
        {_D("x|"), false, _D("|")},
        {_D("file name.txt"), false, _D("")},
        {_D(""), false, _D("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verifyFileName(c.text, c.isPath), UnicodeString(c.expected))
            << UnicodeString(c.text) << (c.isPath ? " as a path" : " as a file name");
    }
}

namespace {
// Gives the current user only the rights given on `folder`, without inherited entries.
bool allowOnly(const UnicodeString& folder, DWORD rights)
{
    unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    // The identifier returned in TOKEN_USER points into this same buffer, so the buffer must live
    // until the access list is built. The alignment is needed for the cast.
    alignas(TOKEN_USER) BYTE userBuffer[256];
    DWORD length = 0;
    if (!GetTokenInformation(token.get(), TokenUser, userBuffer, sizeof userBuffer, &length)) return false;
    PSID user = reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid;

    alignas(ACL) BYTE aclBuffer[256];
    PACL acl = reinterpret_cast<PACL>(aclBuffer);
    SECURITY_DESCRIPTOR descriptor;
    // The chain stops at the first call that fails. The list holds a single entry that allows
    // `rights`, so the user gets nothing beyond it; the protected flag keeps entries of the parent
    // folder from being added, which could grant writing again.
    return InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
           AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, rights, user) &&
           InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
           SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) &&
           SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
}
}  // namespace

TEST(FolderPrivs, ReadableFoldersAndGenericRights)
{
    const UnicodeString temp = getTempPathName();
    EXPECT_TRUE(getFolderPrivs(temp, FILE_GENERIC_READ));
    EXPECT_TRUE(getFolderPrivs(temp, GENERIC_READ)) << "generic rights are mapped before the check";
    EXPECT_TRUE(getFolderPrivs(_D("C:\\windows"), GENERIC_READ | GENERIC_EXECUTE));
    // Wine gives its (administrator) user full access to its own folders.
    EXPECT_TRUE(getFolderPrivs(temp, FILE_GENERIC_WRITE));
    // A missing folder and an empty name are answered with false, like a refused right.
    EXPECT_FALSE(getFolderPrivs(temp + _D("no such folder"), FILE_GENERIC_READ));
    EXPECT_FALSE(getFolderPrivs(_D(""), FILE_GENERIC_READ));
}

TEST(FolderPrivs, FollowsTheFoldersAccessList)
{
    ScratchFolder scratch(_D("foldersTest"));
    const UnicodeString folder = scratch.path() + _D("read only");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Full access again before the folder is removed.
    scope_exit restore([&] { allowOnly(folder, FILE_ALL_ACCESS); });

    ASSERT_TRUE(allowOnly(folder, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE));
    EXPECT_TRUE(getFolderPrivs(folder, FILE_GENERIC_READ));
    // The entry holds only the specific file rights, so this passes only if GENERIC_READ is
    // translated before the comparison.
    EXPECT_TRUE(getFolderPrivs(folder, GENERIC_READ));
    EXPECT_FALSE(getFolderPrivs(folder, FILE_GENERIC_WRITE));
    EXPECT_FALSE(getFolderPrivs(folder, GENERIC_WRITE));
    // GENERIC_ALL asks for all rights at once; holding some of them is not enough.
    EXPECT_FALSE(getFolderPrivs(folder, GENERIC_ALL));

    // The same folder now allows writing, which shows that the refusals above came from its access
    // list.
    ASSERT_TRUE(allowOnly(folder, FILE_ALL_ACCESS));
    EXPECT_TRUE(getFolderPrivs(folder, FILE_GENERIC_WRITE));
}

// ---- FolderEntries ----

TEST(FolderEntries, ListEachEntryOnceWithoutTheDotsHoweverTheFolderEnds)
{
    ScratchFolder scratch(_D("foldersTest"));
    ASSERT_TRUE(fileio::writeAll(scratch / _D("a.txt"), "abc"));
    ASSERT_TRUE(fileio::writeAll(scratch / _D("b.xml"), ""));
    ASSERT_TRUE(CreateDirectoryW((scratch / _D("sub")).c_str(), nullptr));
    // This name would match both "*" and "*.xml", so a listing that went into subfolders would be
    // caught in each case.
    ASSERT_TRUE(fileio::writeAll(scratch / _D("sub\\inside.xml"), "one level only"));
    const UnicodeString bare = ExcludeTrailingPathDelimiter(scratch.path());

    using Listing = std::map<std::wstring, std::pair<bool, ULONGLONG>>;  // name -> folder?, size
    const Listing all = {{L"a.txt", {false, 3}}, {L"b.xml", {false, 0}}, {L"sub", {true, 0}}};
    struct Case {
        const char* name;
        UnicodeString folder, pattern;
        Listing expected;
    } cases[] = {
        {"ending in a backslash", scratch.path(), _D("*"), all},
        {"ending in the name", bare, _D("*"), all},
        {"ending in a slash", bare + _D("/"), _D("*"), all},
        {"a pattern", scratch.path(), _D("*.xml"), {{L"b.xml", {false, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderEntries entries(c.folder, c.pattern);
        EXPECT_EQ(entries.error(), 0u);
        Listing found;
        for (const FolderEntry& entry : entries) {
            // Checked before the entry is stored, because the map would silently merge a name that
            // is listed twice.
            EXPECT_EQ(found.count(entry.name.str()), 0u) << entry.name;
            // The size of a folder is replaced by 0, as in the expected listing; only file sizes
            // are compared.
            found[entry.name.str()] = {entry.isFolder(), entry.isFolder() ? 0 : entry.size};
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST(FolderEntries, AreEmptyWhenNothingIsThereAndSayWhyTheSearchFailed)
{
    ScratchFolder scratch(_D("foldersTest"));
    // All three cases are empty, and only error() tells them apart. In an empty folder "*" still
    // finds the dots, so the search itself succeeds and the error is 0; "*.xml" does not match
    // even those and gives ERROR_FILE_NOT_FOUND.
    struct Case {
        const char* name;
        UnicodeString folder, pattern;
        DWORD error;
    } cases[] = {
        {"an empty folder (only its dots)", scratch.path(), _D("*"), 0},
        {"no name matches", scratch.path(), _D("*.xml"), ERROR_FILE_NOT_FOUND},
        {"no such folder", scratch / _D("missing"), _D("*"), ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderEntries entries(c.folder, c.pattern);
        EXPECT_EQ(entries.error(), c.error);
        EXPECT_TRUE(entries.begin() == entries.end());
    }
}
