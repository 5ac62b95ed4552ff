// TRegistry over the real registry, and the program and browser lookups built on it.
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include "winutil/folderEntries.h"
#include "winutil/registry.h"
#include "Registry.h"
#include "SysUtils.h"
#include "WinHandle.h"
#include "language/stringRes.h"
#include "tests/support/ScriptedModalUI.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

using testfiles::ScratchFolder;

// The messages are expected to name this key even though the tests let the lookup read a key of
// their own below HKEY_CURRENT_USER.
const UnicodeString browserKeyText = _D("\nHKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command\n");

std::vector<std::wstring> filesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    for (const FolderEntry& entry : FolderEntries(folder)) names.push_back(entry.name.str());
    return names;
}

// Leaves an empty file and cuts an existing one to nothing; the folder must already exist. A
// failed assertion leaves only this helper, so the calling test goes on.
void touch(const std::wstring& path)
{
    unique_hfile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << UnicodeString(path);
}

// Data of a value as the registry stores it.
std::vector<BYTE> bytesOf(const std::wstring& text, size_t extraBytes = sizeof(wchar_t))
{
    // Copies the characters without their terminator and then adds zero bytes. For "abc", the
    // default gives 8 bytes, 0 extra gives 6 with no terminator, 1 extra gives an odd 7, and 6
    // extra gives three terminators.
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    std::vector<BYTE> data(p, p + text.size() * sizeof(wchar_t));
    data.resize(data.size() + extraBytes, 0);
    return data;
}

// A key of our own below HKEY_CURRENT_USER, removed with everything in it at the end.
class TestKey {
public:
    // The process id separates test programs running at the same time. What an earlier run with
    // the same id left behind is deleted first, so every test begins without the key. Two objects
    // alive at once in one process would share it.
    TestKey() : path_(L"Software\\vantrelDLTest\\registry-" + std::to_wstring(GetCurrentProcessId()))
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ~TestKey()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        // Removes the key itself in case it is still there; if the tree deletion already took it,
        // this call just fails.
        RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
        // The shared parent goes only when no other test program still has a key in it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\vantrelDLTest");
    }
    const std::wstring& path() const { return path_; }
    // Empty text stands for the test key itself, so that no path ends in a backslash.
    std::wstring sub(const std::wstring& relative) const { return relative.empty() ? path_ : path_ + L"\\" + relative; }

    void setValue(const std::wstring& key, const std::wstring& name, DWORD type, const std::vector<BYTE>& data) const
    {
        unique_hkey h;
        // Creates missing keys on the way as well, so a value can be stored in "a\\b" without
        // creating "a" first. An existing key is simply opened.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, sub(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, h.put(),
                                  nullptr),
                  ERROR_SUCCESS);
        // A null name addresses the default value of the key. The size is in bytes and may be 0,
        // which stores a value without data.
        ASSERT_EQ(RegSetValueExW(h.get(), name.empty() ? nullptr : name.c_str(), 0, type, data.data(),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }
    void setString(const std::wstring& key, const std::wstring& name, const std::wstring& text) const
    {
        setValue(key, name, REG_SZ, bytesOf(text));
    }
    void setDword(const std::wstring& key, const std::wstring& name, DWORD value) const
    {
        // Stores the number in its memory layout, which is how the registry keeps a REG_DWORD: 7
        // becomes the bytes 7, 0, 0, 0.
        const BYTE* p = reinterpret_cast<const BYTE*>(&value);
        setValue(key, name, REG_DWORD, std::vector<BYTE>(p, p + sizeof(value)));
    }
    // Leaves a new key without any value, not even a default, which the tests need to tell an
    // empty key from a missing one.
    void createKey(const std::wstring& key) const
    {
        unique_hkey h;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, sub(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, h.put(),
                                  nullptr),
                  ERROR_SUCCESS);
    }
    bool exists(const std::wstring& key) const
    {
        // Asks the system directly and not through TRegistry, so the class under test does not
        // vouch for itself. Any failure to open counts as missing.
        unique_hkey h;
        return RegOpenKeyExW(HKEY_CURRENT_USER, sub(key).c_str(), 0, KEY_READ, h.put()) == ERROR_SUCCESS;
    }

private:
    std::wstring path_;
};

// Points GetTempPathW at a folder of our own for the duration.
class PrivateTempFolder {
public:
    explicit PrivateTempFolder(const std::wstring& folder)
    {
        // Both old values are saved before either is changed. GetTempPathW looks at TMP before
        // TEMP, so setting both leaves no way around the private folder.
        save(L"TMP");
        save(L"TEMP");
        SetEnvironmentVariableW(L"TMP", folder.c_str());
        SetEnvironmentVariableW(L"TEMP", folder.c_str());
    }
    ~PrivateTempFolder()
    {
        // An empty saved text means the variable was not set, or was empty, and it is removed
        // again.
        for (const auto& v : saved_) SetEnvironmentVariableW(v.first.c_str(), v.second.empty() ? nullptr : v.second.c_str());
    }

private:
    void save(const wchar_t* name)
    {
        // The zeroed buffer stays empty when the variable does not exist.
        wchar_t value[MAX_PATH * 2] = {};
        GetEnvironmentVariableW(name, value, MAX_PATH * 2);
        saved_.emplace_back(name, value);
    }
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

// Puts a text into the string table and takes the table back at the end.
class StringTableText {
public:
    // The whole table is copied in the initializer, before the body changes it. An id that was not
    // there before disappears again on restore.
    StringTableText(int id, const UnicodeString& text) : saved_(stringResList) { stringResList[id] = text; }
    ~StringTableText() { stringResList = saved_; }

private:
    std::map<int, UnicodeString> saved_;
};

UnicodeString directDefaultValue(HKEY root, const wchar_t* path)
{
    // Reads the default value without TRegistry, as an independent result to compare with. The
    // size goes in as bytes, and a missing value, another type or a text too long for the buffer
    // gives empty text.
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(root, path, nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return UnicodeString();
    return UnicodeString(buffer);
}

}  // namespace

// ---- TRegistry ---------------------------------------------------------------------------

TEST(TRegistry, ReadStringGivesTheStoredTextOrRaisesForOtherTypes)
{
    TestKey key;
    // With its 5003 characters this needs 10008 bytes including the terminator. The different
    // ending shows whether the tail was read or cut off.
    std::wstring longText(5000, L'x');
    longText += L"end";
    // The text cases vary the stored bytes more than the text, because the registry does not
    // enforce terminators or even sizes. The list case needs its explicit length of 4, or the text
    // would stop at the first null inside it.
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        bool raises;
        std::wstring expected;
    } cases[] = {
        {"plain text", REG_SZ, bytesOf(L"plain text"), false, L"plain text"},
        {"empty text", REG_SZ, bytesOf(L""), false, L""},
        {"no terminator stored", REG_SZ, bytesOf(L"abc", 0), false, L"abc"},
        {"several terminators", REG_SZ, bytesOf(L"abc", 6), false, L"abc"},
        {"odd byte count", REG_SZ, bytesOf(L"abc", 1), false, L"abc"},
        {"nothing stored", REG_SZ, {}, false, L""},
        {"expandable text stays unexpanded", REG_EXPAND_SZ, bytesOf(L"%TEMP%\\x"), false, L"%TEMP%\\x"},
        {"long text", REG_SZ, bytesOf(longText), false, longText},
        {"text outside ASCII", REG_SZ, bytesOf(L"Gr\u00FC\u00DFe \u4E16\u754C"), false, L"Gr\u00FC\u00DFe \u4E16\u754C"},
        {"number", REG_DWORD, {1, 0, 0, 0}, true, L""},
        {"list of texts", REG_MULTI_SZ, bytesOf(std::wstring(L"a\0b\0", 4)), true, L""},
        {"binary", REG_BINARY, {1, 2, 3}, true, L""},
    };
    for (const Case& c : cases) {
        key.setValue(L"", L"v", c.type, c.data);
        // A new object for each round, so nothing carries over from the case before; the value "v"
        // itself is overwritten with the next type and data.
        TRegistry reg(KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(key.path())) << c.name;
        if (c.raises) {
            EXPECT_THROW(reg.ReadString(_D("v")), ERegistryException) << c.name;
        }
        else {
            EXPECT_EQ(reg.ReadString(_D("v")), UnicodeString(c.expected)) << c.name;
        }
    }
}

TEST(TRegistry, MissingValueReadsAsEmptyText)
{
    TestKey key;
    key.createKey(L"");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key.path()));
    // A missing value is no error for the caller, unlike a value of the wrong type, which raises.
    // Only LastError still tells that nothing was found.
    EXPECT_EQ(reg.ReadString(_D("nothing here")), UnicodeString());
    // The empty name stands for the default value, which a freshly created key does not have.
    EXPECT_EQ(reg.ReadString(UnicodeString()), UnicodeString());
    EXPECT_EQ(reg.LastError(), ERROR_FILE_NOT_FOUND);
}

TEST(TRegistry, KeyPathsAreFromTheRootOrFromTheOpenKey)
{
    TestKey key;
    // Each default value names its own key, so reading it shows which key is really open,
    // independently of what CurrentPath claims.
    key.setString(L"a", L"", L"in a");
    key.setString(L"a\\b", L"", L"in a\\b");
    key.setString(L"c", L"", L"in c");

    TRegistry reg(KEY_READ);
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    // The trailing backslash is accepted but does not appear in CurrentPath.
    ASSERT_TRUE(reg.OpenKeyReadOnly(key.sub(L"a") + L"\\"));
    EXPECT_EQ(reg.CurrentPath(), UnicodeString(key.sub(L"a")));
    EXPECT_EQ(reg.ReadString(UnicodeString()), UnicodeString(_D("in a")));

    // Relative to the open key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(_D("b")));
    EXPECT_EQ(reg.CurrentPath(), UnicodeString(key.sub(L"a\\b")));
    EXPECT_EQ(reg.ReadString(UnicodeString()), UnicodeString(_D("in a\\b")));

    // A failed open leaves the open key as it was.
    EXPECT_FALSE(reg.OpenKeyReadOnly(_D("no such key")));
    EXPECT_EQ(reg.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.CurrentPath(), UnicodeString(key.sub(L"a\\b")));
    EXPECT_EQ(reg.ReadString(UnicodeString()), UnicodeString(_D("in a\\b")));

    // A leading backslash starts at the root.
    ASSERT_TRUE(reg.OpenKey(_D("\\") + UnicodeString(key.sub(L"c")), false));
    // The leading backslash is dropped from the reported path. Taken relative to the open "a\\b",
    // this path would not exist, so success proves that it started at the root.
    EXPECT_EQ(reg.CurrentPath(), UnicodeString(key.sub(L"c")));
    EXPECT_EQ(reg.ReadString(UnicodeString()), UnicodeString(_D("in c")));

    reg.CloseKey();
    // Closing clears both the handle and the path; a path left over would give the next relative
    // open a wrong start.
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.CurrentPath(), UnicodeString());
    // With no key open, paths start at the root again.
    ASSERT_TRUE(reg.OpenKeyReadOnly(key.sub(L"a")));
    EXPECT_EQ(reg.ReadString(UnicodeString()), UnicodeString(_D("in a")));
}

TEST(TRegistry, NeverCreatesAKey)
{
    TestKey key;
    key.createKey(L"");
    TRegistry reg;
    // With false a missing key is an ordinary negative answer. With true the call raises, so a
    // caller that counts on creation finds out at once.
    EXPECT_FALSE(reg.OpenKey(key.sub(L"new"), false));
    EXPECT_THROW(reg.OpenKey(key.sub(L"new"), true), ERegistryException);
    EXPECT_FALSE(key.exists(L"new"));
    // No key is open here, so the path is taken from the root.
    EXPECT_FALSE(reg.KeyExists(key.sub(L"new")));
}

TEST(TRegistry, ListsValuesAndSubkeysAndAnswersExistence)
{
    TestKey key;
    key.setString(L"", L"", L"default");
    key.setString(L"", L"first", L"1");
    key.setDword(L"", L"second", 2);
    key.createKey(L"child one");
    key.createKey(L"child two");
    key.createKey(L"child one\\grandchild");

    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(key.path()));
    TStringList values;
    reg.GetValueNames(&values);
    // The default value counts as one of the three and appears under an empty name.
    EXPECT_EQ(values.Count(), 3);
    EXPECT_GE(values.IndexOf(_D("")), 0);
    EXPECT_GE(values.IndexOf(_D("first")), 0);
    EXPECT_GE(values.IndexOf(_D("second")), 0);

    TStringList keys;
    // An entry put in beforehand shows that the list is cleared and not added to: the count below
    // is 2, not 3.
    keys.Add(_D("left over"));
    reg.GetKeyNames(&keys);
    // Only direct children are listed, so the grandchild is left out although KeyExists can reach
    // it by its path.
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_GE(keys.IndexOf(_D("child one")), 0);
    EXPECT_GE(keys.IndexOf(_D("child two")), 0);
    EXPECT_TRUE(reg.HasSubKeys());

    EXPECT_TRUE(reg.ValueExists(_D("first")));
    EXPECT_TRUE(reg.ValueExists(_D("second")));
    EXPECT_TRUE(reg.ValueExists(UnicodeString()));
    EXPECT_FALSE(reg.ValueExists(_D("third")));

    EXPECT_TRUE(reg.KeyExists(_D("child one")));
    EXPECT_TRUE(reg.KeyExists(_D("child one\\grandchild")));
    EXPECT_FALSE(reg.KeyExists(_D("child three")));
    // The leading backslash makes the check start at the root while a key is open.
    EXPECT_TRUE(reg.KeyExists(_D("\\") + UnicodeString(key.path())));

    ASSERT_TRUE(reg.OpenKeyReadOnly(_D("child two")));
    EXPECT_FALSE(reg.HasSubKeys());
    // The list still holds the three names from before, so a count of 0 also shows that an empty
    // result clears it.
    reg.GetValueNames(&values);
    EXPECT_EQ(values.Count(), 0);
}

TEST(TRegistry, ChangingTheRootClosesTheOpenKey)
{
    TestKey key;
    key.createKey(L"");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key.path()));
    ASSERT_NE(reg.CurrentKey(), nullptr);
    // The open key belongs to the old root. If it stayed open, later relative paths would still
    // lead below HKEY_CURRENT_USER.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.RootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_FALSE(reg.OpenKeyReadOnly(key.path())) << "the test key is below HKEY_CURRENT_USER only";
}

// ---- readRegistryValue ---------------------------------------------------------------------

TEST(ReadRegistryValue, GivesTheDefaultTextOrEmpty)
{
    TestKey key;
    key.setString(L"with default", L"", L"\"C:\\Program Files\\x.exe\" \"%1\"");
    key.setString(L"named only", L"name", L"not the default");
    key.createKey(L"empty");
    // Records the message boxes that would be shown. Reading a value must stay silent in every
    // case, leaving it to the caller to tell the user.
    ScriptedModalUI ui;
    struct Case {
        const char* name;
        std::wstring path;
        std::wstring expected;
    } cases[] = {
        {"default text", key.sub(L"with default"), L"\"C:\\Program Files\\x.exe\" \"%1\""},
        {"leading backslash", L"\\" + key.sub(L"with default"), L"\"C:\\Program Files\\x.exe\" \"%1\""},
        {"only a named value", key.sub(L"named only"), L""},
        {"no values", key.sub(L"empty"), L""},
        {"missing key", key.sub(L"missing"), L""},
        {"missing parent", key.sub(L"missing\\deeper"), L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRegistryValue(HKEY_CURRENT_USER, c.path.c_str()), UnicodeString(c.expected)) << c.name;
    EXPECT_TRUE(ui.messages.empty());
    // Asking for a missing key, or for one below it, must not create it.
    EXPECT_FALSE(key.exists(L"missing"));
}

TEST(ReadRegistryValue, DefaultThatIsNoTextRaises)
{
    TestKey key;
    // A number as the default value has to raise as it does in ReadString, so that it is not
    // mistaken for the empty text of a missing value.
    key.setDword(L"number", L"", 7);
    EXPECT_THROW(readRegistryValue(HKEY_CURRENT_USER, key.sub(L"number").c_str()), ERegistryException);
}

TEST(ReadRegistryValue, ReadsBelowTheClassesRoot)
{
    // The expected text is read from the machine itself, since it differs between systems. The
    // assertion keeps two empty results from passing as equal.
    UnicodeString direct = directDefaultValue(HKEY_CLASSES_ROOT, L"htmlfile\\shell\\open\\command");
    ASSERT_FALSE(direct.IsEmpty()) << "the prefix registers a command for HTML files";
    EXPECT_EQ(readRegistryValue(HKEY_CLASSES_ROOT, _D("htmlfile\\shell\\open\\command")), direct);
}

// ---- FindExecutableEx ----------------------------------------------------------------------

TEST(FindExecutableEx, FindsTheRegisteredProgramAndLeavesNoFileBehind)
{
    // The test prefix opens ".ini" files with Notepad (it registers nothing for ".html").
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    ScratchFolder temp(_D("vtfind"));
    // Declared after the folder and so destroyed before it: the variables are restored first, then
    // the folder goes.
    PrivateTempFolder redirect(temp.path().str());
    // Filled beforehand, so the checks show that the call really sets the program, to empty text
    // when nothing is found.
    UnicodeString program = _D("stale");
    int code = FindExecutableEx(_D(".ini"), program);
    // Follows the convention of the shell functions, where results above 32 mean success and lower
    // ones are error codes.
    EXPECT_GT(code, 32);
    EXPECT_TRUE(SameText(program, UnicodeString(system) + _D("\\notepad.exe"))) << program;
    // The private folder started out empty, so any temporary file the call made and did not delete
    // would be listed here.
    EXPECT_TRUE(filesIn(temp.path().str()).empty());
}

TEST(FindExecutableEx, UnknownExtensionGivesEmptyPathAndLeavesNoFileBehind)
{
    ScratchFolder temp(_D("vtfind"));
    PrivateTempFolder redirect(temp.path().str());
    UnicodeString program = _D("stale");
    int code = FindExecutableEx(_D(".vtNoSuchExtension"), program);
    EXPECT_LE(code, 32);
    EXPECT_EQ(program, UnicodeString());
    EXPECT_TRUE(filesIn(temp.path().str()).empty());
}

TEST(FindExecutableEx, WithoutATemporaryFolderFindsNothingAndCreatesNothing)
{
    ScratchFolder temp(_D("vtfind"));
    // The variables point to a folder that was never created, so no temporary file can be made
    // there. The existing parent is checked afterwards for anything created instead.
    PrivateTempFolder redirect((temp / _D("does not exist")).str());
    UnicodeString program = _D("stale");
    EXPECT_LE(FindExecutableEx(_D(".HTML"), program), 32);
    EXPECT_EQ(program, UnicodeString());
    EXPECT_TRUE(filesIn(temp.path().str()).empty());
}

// ---- getDefaultBrowserPath and openInBrowser -----------------------------------------------

namespace {

// Stands in for the shell and the registry of a lookup. It holds its own TestKey, so the stored
// command disappears together with the object.
struct BrowserSetup {
    TestKey key;
    std::vector<UnicodeString> askedFor;
    UnicodeString found;

    TBrowserLookup lookup(const std::wstring& commandKey)
    {
        TBrowserLookup l;
        // The function keeps a pointer to this object, so the setup must outlive the lookup. It
        // reads found only when called and notes each extension asked for.
        l.findExecutable = [this](UnicodeString extension, UnicodeString& program) {
            askedFor.push_back(extension);
            program = found;
            // 42 is above the limit of 32 and means found; 31 is below it and sends the lookup on
            // to the registry key.
            return found.IsEmpty() ? 31 : 42;
        };
        l.root = HKEY_CURRENT_USER;
        l.commandKey = key.sub(commandKey).c_str();
        return l;
    }
};

}  // namespace

TEST(GetDefaultBrowserPath, ProgramFoundByTheShellNeedsNoRegistry)
{
    BrowserSetup setup;
    setup.found = _D("C:\\Browsers\\web browser.exe");
    ScriptedModalUI ui;
    // The command key does not exist: were it asked, the user would be told.
    EXPECT_EQ(getDefaultBrowserPath(setup.lookup(L"no command")), setup.found);
    EXPECT_TRUE(ui.messages.empty());
    // One question is enough, and it must be for ".HTML" exactly as written here, since this
    // comparison respects case.
    ASSERT_EQ(setup.askedFor.size(), 1u);
    EXPECT_EQ(setup.askedFor[0], UnicodeString(_D(".HTML")));
}

TEST(GetDefaultBrowserPath, RegisteredCommandLineComesBackAsStored)
{
    BrowserSetup setup;
    const std::wstring command = L"\"C:\\windows\\system32\\winebrowser.exe\" -nohome \"%1\"";
    // With found left empty the shell step fails and the registry decides. Quotes, options and
    // "%1" must come back unchanged, because turning them into a command line is the work of
    // browserCommandLine.
    setup.key.setString(L"command", L"", command);
    ScriptedModalUI ui;
    EXPECT_EQ(getDefaultBrowserPath(setup.lookup(L"command")), UnicodeString(command));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(GetDefaultBrowserPath, NoProgramAndNoKeyTellsTheUserOnce)
{
    BrowserSetup setup;
    // Gives the message a known beginning, so the full text can be compared whatever language
    // table is loaded.
    StringTableText text(1311, _D("Unable to retrieve default browser installation path from registry, key : "));
    ScriptedModalUI ui;
    EXPECT_EQ(getDefaultBrowserPath(setup.lookup(L"no command")), UnicodeString());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_TRUE(ui.messages[0].buttons == TMsgDlgButtons{mbOK});
    EXPECT_EQ(ui.messages[0].text,
              _D("Unable to retrieve default browser installation path from registry, key : ") + browserKeyText);
    // The lookup must not create the key it failed to find.
    EXPECT_FALSE(setup.key.exists(L"no command"));
}

TEST(GetDefaultBrowserPath, KeyWithoutDefaultGivesEmptyWithoutMessage)
{
    BrowserSetup setup;
    // An existing key without a default value is the silent case: the result is empty as for a
    // missing key, but only the missing key brings up a message.
    setup.key.createKey(L"command");
    ScriptedModalUI ui;
    EXPECT_EQ(getDefaultBrowserPath(setup.lookup(L"command")), UnicodeString());
    EXPECT_TRUE(ui.messages.empty());
}

TEST(GetDefaultBrowserPath, DefaultThatIsNoTextRaises)
{
    BrowserSetup setup;
    setup.key.setDword(L"command", L"", 1);
    ScriptedModalUI ui;
    // The exception of the registry read passes through to the caller and is not turned into a
    // message or an empty path.
    EXPECT_THROW(getDefaultBrowserPath(setup.lookup(L"command")), ERegistryException);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(GetDefaultBrowserPath, FindsTheBrowserOfThisSystemSilently)
{
    ScriptedModalUI ui;
    // Without an argument the lookup uses the real shell and registry, so this test needs a
    // machine with a browser registered.
    UnicodeString browser = getDefaultBrowserPath();
    EXPECT_FALSE(browser.IsEmpty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST(OpenInBrowser, NoBrowserTellsTheUserTwiceAndStartsNothing)
{
    BrowserSetup setup;
    StringTableText text(1311, _D("no browser, key : "));
    ScriptedModalUI ui;
    std::vector<AnsiString> launched;
    // The function passed last takes the place of starting a process. It only collects command
    // lines, so no browser opens during the tests.
    EXPECT_FALSE(openInBrowser(_D("http://example.org/"), setup.lookup(L"no command"),
                               [&](const AnsiString& cmd) { launched.push_back(cmd); }));
    EXPECT_TRUE(launched.empty());
    // The first message comes from the lookup, which finds no key, and the second from
    // openInBrowser, which has no browser to start.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, _D("no browser, key : ") + browserKeyText);
    EXPECT_EQ(ui.messages[1].text, _D("unable to open registry key") + browserKeyText);
    for (const MessageRequest& m : ui.messages) {
        EXPECT_EQ(m.type, mtError);
        EXPECT_TRUE(m.buttons == TMsgDlgButtons{mbOK});
    }
}

TEST(OpenInBrowser, KeyWithoutCommandTellsTheUserOnce)
{
    BrowserSetup setup;
    setup.key.createKey(L"command");
    ScriptedModalUI ui;
    std::vector<AnsiString> launched;
    EXPECT_FALSE(openInBrowser(_D("http://example.org/"), setup.lookup(L"command"),
                               [&](const AnsiString& cmd) { launched.push_back(cmd); }));
    EXPECT_TRUE(launched.empty());
    // The key exists, so the lookup stays silent and only the message of openInBrowser is left.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, _D("unable to open registry key") + browserKeyText);
}

// The wizard's web link says it with a text of its own table.
TEST(OpenInBrowser, NoBrowserTellsTheCallersTextWhenGiven)
{
    BrowserSetup setup;
    setup.key.createKey(L"command");
    ScriptedModalUI ui;
    std::vector<AnsiString> launched;
    EXPECT_FALSE(openInBrowser(_D("http://example.org/"), setup.lookup(L"command"),
                               [&](const AnsiString& cmd) { launched.push_back(cmd); }, _D("the caller's text")));
    EXPECT_TRUE(launched.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    // The caller's text replaces the whole message; the key name is not added to it.
    EXPECT_EQ(ui.messages[0].text, _D("the caller's text"));
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_TRUE(ui.messages[0].buttons == TMsgDlgButtons{mbOK});
}

TEST(OpenInBrowser, StartsTheBrowserWithTheQuotedAddress)
{
    // The blank in the folder name carries over into the program path, which the quoting cases
    // below depend on.
    ScratchFolder dir(_D("vt browser"));
    const std::wstring program = (dir / _D("web browser.exe")).str();
    touch(program);
    // The launcher receives ANSI text, so the expected path goes through the same conversion as
    // the real one.
    const std::string programA = AnsiString(UnicodeString(program)).str();

    // The address is always added as a last quoted argument and "%1" is not filled in. In the
    // third case only the program part gets quotes: a path followed by " -new %1" becomes the
    // quoted path, then -new %1, then the address.
    struct Case {
        const char* name;
        std::wstring found;     // by the shell
        std::wstring command;   // registered
        std::string expected;
    } cases[] = {
        {"registered command with its placeholder", L"", L"\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"",
         "\"C:\\windows\\system32\\winebrowser.exe\" \"%1\" \"http://example.org/a?b=1&c=2\""},
        {"program found by the shell, path with a blank", program, L"",
         "\"" + programA + "\" \"http://example.org/a?b=1&c=2\""},
        {"unquoted registered command, path with a blank", L"", program + L" -new %1",
         "\"" + programA + "\" -new %1 \"http://example.org/a?b=1&c=2\""},
    };
    for (const Case& c : cases) {
        // Created anew in each round. The end of the round deletes the test key, so the command of
        // the first case is gone when the second one runs.
        BrowserSetup setup;
        setup.found = c.found.c_str();
        if (!c.command.empty()) setup.key.setString(L"command", L"", c.command);
        ScriptedModalUI ui;
        std::vector<AnsiString> launched;
        EXPECT_TRUE(openInBrowser(_D("http://example.org/a?b=1&c=2"), setup.lookup(L"command"),
                                  [&](const AnsiString& cmd) { launched.push_back(cmd); }))
            << c.name;
        ASSERT_EQ(launched.size(), 1u) << c.name;
        EXPECT_EQ(launched[0].str(), c.expected) << c.name;
        EXPECT_TRUE(ui.messages.empty()) << c.name;
    }
}

// ---- browserCommandLine ----------------------------------------------------------------------

TEST(BrowserCommandLine, QuotesTheProgramPathAndTheAddress)
{
    ScratchFolder dir(_D("vt browser"));
    const std::wstring blanks = (dir / _D("my browser\\browser.exe")).str();
    const std::wstring decoy = (dir / _D("my")).str();  // where a split at the blank would start
    const std::wstring plain = (dir / _D("plain.exe")).str();
    // The folder has to exist before the file inside it can be created.
    CreateDirectoryW((dir / _D("my browser")).c_str(), nullptr);
    touch(blanks);
    // With both files on disk, a split at the first blank that fits would settle on this shorter
    // name and take the rest of the path for arguments.
    touch(decoy);
    touch(plain);
    auto a = [](const std::wstring& s) { return AnsiString(UnicodeString(s)).str(); };

    // Quotes in the address become %22, so it stays one argument. A backslash before the closing
    // quote is doubled, since \" would be read as a literal quote: "dir\" ends as "dir\\", while
    // the backslashes further inside stay single. An empty address still gives an empty pair of
    // quotes.
    struct Case {
        const char* name;
        std::wstring browser;
        std::wstring url;
        std::string expected;
    } cases[] = {
        {"program path with blanks", blanks, L"http://x/", "\"" + a(blanks) + "\" \"http://x/\""},
        {"program path without blanks", plain, L"http://x/", "\"" + a(plain) + "\" \"http://x/\""},
        {"unquoted command line: the whole program path", blanks + L" --new-window %1", L"http://x/",
         "\"" + a(blanks) + "\" --new-window %1 \"http://x/\""},
        {"quoted command line stays", L"\"" + blanks + L"\" \"%1\"", L"http://x/",
         "\"" + a(blanks) + "\" \"%1\" \"http://x/\""},
        {"command of a program on the search path stays", L"winebrowser.exe -nohome", L"http://x/",
         "winebrowser.exe -nohome \"http://x/\""},
        {"quote in the address cannot end the argument", plain, L"http://x/\" --evil \"",
         "\"" + a(plain) + "\" \"http://x/%22 --evil %22\""},
        {"backslashes before the closing quote", plain, L"file:\\\\share\\dir\\", 
         "\"" + a(plain) + "\" \"file:\\\\share\\dir\\\\\""},
        {"empty address", plain, L"", "\"" + a(plain) + "\" \"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserCommandLine(c.browser.c_str(), c.url.c_str()).str(), c.expected) << c.name;
}
