// The entry in the system's list of installed programs: written in the right key and view,
// read back, removed only for its own folder; the installation's size on disk.
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "winutil/installedProgramEntry.h"

#include "WinHandle.h"

#include <string>

namespace {

// Reads a value straight from the registry, in the view the system's list uses.
std::wstring rawString(HKEY root, REGSAM view, const wchar_t* name)
{
    unique_hkey key;
    if (RegOpenKeyExW(root, installedProgramKey, 0, KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS) return L"<none>";
    wchar_t text[1024] = {};
    DWORD bytes = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(key.get(), nullptr, name, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) return L"<none>";
    return text;
}

DWORD rawDword(HKEY root, const wchar_t* name)
{
    // The result of the read is ignored: with no such value this start value is returned, which
    // differs from the 34700 and 1 the tests expect.
    DWORD value = 0xFFFFFFFF, bytes = sizeof value;
    RegGetValueW(root, installedProgramKey, name, RRF_RT_REG_DWORD, nullptr, &value, &bytes);
    return value;
}

// `folder` must end with a backslash, because the file names are appended to it directly.
InstalledProgramEntry sampleEntry(const wchar_t* folder)
{
    InstalledProgramEntry e;
    e.displayName = _D("vantrel downloader");
    e.displayVersion = _D("0.1.0.0");
    e.publisher = _D("Tarnwick IT Solutions LTD");
    e.installLocation = folder;
    e.displayIcon = UnicodeString(folder) + _D("vantrelDL.exe");
    // The quotes keep a path with spaces, such as one under C:\Program Files, together as one
    // program name; the /S switch below goes after the closing quote.
    e.uninstallString = UnicodeString(_D("\"")) + folder + _D("vantrelDLUninst.exe\"");
    e.quietUninstallString = e.uninstallString + _D(" /S");
    e.helpLink = _D("mailto:support@tarnwick-it.example");
    e.urlInfoAbout = _D("https://www.tarnwick-it.example");
    e.installDate = _D("20261215");
    e.estimatedSizeKB = 34700;
    return e;
}

class InstalledProgramEntryTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Runs before and after each test on the real registry, so an entry left by an aborted run
    // can't affect the next. A key that doesn't exist is no error here.
    static void clear()
    {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, installedProgramKey, KEY_WOW64_64KEY, 0);
        RegDeleteKeyW(HKEY_CURRENT_USER, installedProgramKey);
    }
};

}  // namespace

TEST_F(InstalledProgramEntryTest, EachScopeWritesItsOwnKeyWithEveryValue)
{
    // The first case writes under HKEY_LOCAL_MACHINE, which normally needs an elevated process.
    // The second folder has Cyrillic and CJK characters, so a lossy text conversion would show in
    // the comparisons.
    struct {
        EntryScope scope;
        HKEY root, other;
        REGSAM view;
        const wchar_t* folder;
    } cases[] = {
        {EntryScope::AllUsers, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"C:\\Program Files\\Tarnwick IT Solutions LTD\\vantrelDL\\"},
        {EntryScope::CurrentUser, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, 0, L"C:\\\u041f\u0440\u043e\u0433\\\u65e5\u672c\\vantrelDL\\"},
    };
    for (const auto& c : cases) {
        // Without this the entry from the first case would still be in HKEY_LOCAL_MACHINE, the
        // root that the second case expects to find empty.
        clear();
        ASSERT_TRUE(writeInstalledProgramEntry(c.scope, sampleEntry(c.folder)));
        EXPECT_EQ(rawString(c.root, c.view, L"DisplayName"), L"vantrel downloader");
        EXPECT_EQ(rawString(c.root, c.view, L"InstallLocation"), c.folder);
        EXPECT_EQ(rawString(c.root, c.view, L"UninstallString"), std::wstring(L"\"") + c.folder + L"vantrelDLUninst.exe\"");
        EXPECT_EQ(rawString(c.root, c.view, L"QuietUninstallString"), std::wstring(L"\"") + c.folder + L"vantrelDLUninst.exe\" /S");
        for (const wchar_t* name : {L"DisplayVersion", L"Publisher", L"DisplayIcon", L"HelpLink", L"URLInfoAbout", L"InstallDate"})
            EXPECT_NE(rawString(c.root, c.view, name), L"<none>") << UnicodeString(name).toUtf8();
        EXPECT_EQ(rawDword(c.root, L"EstimatedSize"), 34700u);
        // sampleEntry sets neither of these two flags; the writer adds them itself.
        EXPECT_EQ(rawDword(c.root, L"NoModify"), 1u);
        EXPECT_EQ(rawDword(c.root, L"NoRepair"), 1u);
        EXPECT_EQ(rawString(c.other, 0, L"InstallLocation"), L"<none>") << "the other scope stays untouched";
        EXPECT_EQ(readInstallLocation(c.scope), UnicodeString(c.folder));
    }
}

TEST_F(InstalledProgramEntryTest, RemovedOnlyForItsOwnFolder)
{
    const wchar_t* folder = L"C:\\Apps\\Tarnwick IT Solutions LTD\\vantrelDL\\";
    ASSERT_TRUE(writeInstalledProgramEntry(EntryScope::CurrentUser, sampleEntry(folder)));
    // Only the parent folder differs, so a comparison of just the last folder names would wrongly
    // remove the entry.
    EXPECT_FALSE(removeInstalledProgramEntry(EntryScope::CurrentUser, _D("C:\\Other\\Tarnwick IT Solutions LTD\\vantrelDL\\")));
    EXPECT_EQ(readInstallLocation(EntryScope::CurrentUser), UnicodeString(folder)) << "another installation's entry stays";
    // Other letter case and no trailing backslash still mean the same folder.
    EXPECT_TRUE(removeInstalledProgramEntry(EntryScope::CurrentUser, _D("c:\\apps\\TARNWICK IT SOLUTIONS LTD\\vantrelDL")));
    EXPECT_TRUE(readInstallLocation(EntryScope::CurrentUser).IsEmpty());
    EXPECT_TRUE(removeInstalledProgramEntry(EntryScope::CurrentUser, folder)) << "no entry: nothing left to remove";
}

TEST_F(InstalledProgramEntryTest, FolderSizeCountsEveryFileBelowInKilobytesRoundedUp)
{
    UnicodeString folder = testfiles::scratchFolder(L"entry size");
    ForceDirectories(folder + _D("sub\\deeper"));
    auto writeFile = [](const UnicodeString& name, size_t size) {
        unique_hfile f(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_TRUE(f);
        std::string bytes(size, 'x');
        DWORD written = 0;
        if (size) WriteFile(f.get(), bytes.data(), static_cast<DWORD>(size), &written, nullptr);
    };
    writeFile(folder + _D("a.bin"), 1024);
    writeFile(folder + _D("sub\\deeper\\b.bin"), 2049);
    writeFile(folder + _D("empty.txt"), 0);
    // The sum is 3073 bytes, one over 3 KB, so rounding down would give 3.
    EXPECT_EQ(folderSizeKB(folder), 4u);  // 1024 + 2049 bytes
    EXPECT_EQ(folderSizeKB(folder + _D("missing")), 0u);
    testfiles::removeTree(folder);
}
