// Shell links: TWinShortCut writes and reads ".lnk" files; the files are checked through a
// shell link object of the test's own and through the bytes of the link header.
#include <gtest/gtest.h>

#include "Classes.h"
#include "WinHandle.h"
#include "tests/support/ScratchFolder.h"
#include "winutil/folderEntries.h"
#include "winutil/folders.h"
#include "winutil/shortcut.h"

#include <shlobj.h>
#include <wrl/client.h>

#include <iterator>
#include <string>
#include <thread>

using Microsoft::WRL::ComPtr;

namespace {

// Holds letters outside the ANSI code page, so a text that takes a detour through that code page
// on its way into or out of a link no longer compares equal. The literal is split before the "d"
// because a hex escape takes in every hex digit after it: "\xB3d" would be one escape, not a byte
// followed by a letter.
const UnicodeString wideName = UnicodeString::fromUtf8("\xCE\xA9mega \xE6\xBC\xA2\xE5\xAD\x97 \xC5\x81\xC3\xB3" "d\xC5\xBA");

using testfiles::ScratchFolder;

// A file that the links can point to.
UnicodeString makeFile(const UnicodeString& path)
{
    // Two bytes are enough, since the tests compare the path and do not run the file. EXPECT
    // rather than ASSERT is needed here because ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(fileio::writeAll(path, "MZ"));
    return path;
}

// What a link file holds, as the shell's own link object reads it.
struct LinkContent {
    // Stays false when the link object could not be created or the file could not be read; the
    // other fields then hold just their defaults, so a test checks this one first.
    bool loaded = false;
    UnicodeString target, arguments, iconFile, workingFolder, description;
    int iconIndex = 0;
    WORD hotKey = 0;
    int showCmd = 0;
};

// Asks a fresh shell link object for every value, so a wrong value written by TWinShortCut can't
// be hidden by the same mistake in its own reading code.
LinkContent loadLink(const UnicodeString& path)
{
    LinkContent out;
    // Declared before the two interface pointers because locals are destroyed in reverse order:
    // the pointers release their objects while the apartment object still exists.
    com_apartment com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    // The steps depend on one another, and || stops at the first that fails: the persist interface
    // comes from the link object, and Load needs that interface. STGM_READ asks for no write
    // access.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return out;
    out.loaded = true;
    wchar_t buffer[INFOTIPSIZE];
    // The call that fills the buffer is the argument, so it has finished before the lambda reads
    // the buffer. A failed call gives "<failed>"; without that, the text of the previous call
    // would still be in the shared buffer and could pass for the answer.
    auto text = [&](HRESULT hr) { return SUCCEEDED(hr) ? UnicodeString(buffer) : UnicodeString(_D("<failed>")); };
    out.target = text(link->GetPath(buffer, MAX_PATH, nullptr, 0));
    out.arguments = text(link->GetArguments(buffer, INFOTIPSIZE));
    out.iconFile = text(link->GetIconLocation(buffer, MAX_PATH, &out.iconIndex));
    out.workingFolder = text(link->GetWorkingDirectory(buffer, MAX_PATH));
    out.description = text(link->GetDescription(buffer, INFOTIPSIZE));
    link->GetHotkey(&out.hotKey);
    link->GetShowCmd(&out.showCmd);
    return out;
}

// Writes a link with the test's own link object, independent of TWinShortCut.
void saveLink(const UnicodeString& path, const LinkContent& content)
{
    com_apartment com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    // ASSERT leaves only this function, not the test that called it. A test whose link was not
    // saved therefore goes on and fails again where it reads the link.
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))));
    ASSERT_TRUE(SUCCEEDED(link.As(&file)));
    link->SetPath(content.target.c_str());
    link->SetArguments(content.arguments.c_str());
    link->SetIconLocation(content.iconFile.c_str(), content.iconIndex);
    link->SetWorkingDirectory(content.workingFolder.c_str());
    link->SetDescription(content.description.c_str());
    link->SetHotkey(content.hotKey);
    link->SetShowCmd(content.showCmd);
    ASSERT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
}

// The fixed header at the start of every link file.
struct LinkHeader {
    // True only when the file has at least 0x4C bytes and its first field gives that same size.
    // The other fields are read without regard to the shell.
    bool valid = false;
    uint32_t flags = 0;
    int32_t iconIndex = 0;
    uint32_t showCommand = 0;
    uint16_t hotKey = 0;
};
// One bit of the flags field. The tests expect it set when the icon file existed as the link was
// written, and clear when it did not.
constexpr uint32_t hasIconLocation = 0x40;

// Takes the values straight from the file's bytes, which shows what was stored even where the link
// object reports something else, as it can for the show command.
LinkHeader readHeader(const UnicodeString& path)
{
    LinkHeader header;
    std::string bytes;
    // The highest read below is the four bytes at 0x40 to 0x43, so a file of 0x4C bytes covers
    // every offset used. A missing or shorter file returns the header with valid still false.
    if (!fileio::readAll(path, bytes) || bytes.size() < 0x4C) return header;
    auto u32 = [&](size_t at) {
        // Puts four bytes together, lowest first: 77 03 00 00 gives 0x377. The cast to unsigned
        // char comes first because plain char may be signed, and a byte such as 0xFF would then
        // widen to 0xFFFFFFFF and overwrite the higher bytes.
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    header.valid = u32(0) == 0x4C;
    header.flags = u32(0x14);
    // Read as unsigned and turned into a signed number, since an icon index may be negative.
    header.iconIndex = static_cast<int32_t>(u32(0x38));
    header.showCommand = u32(0x3C);
    header.hotKey = static_cast<uint16_t>(u32(0x40) & 0xFFFF);
    return header;
}

// The record that the installation fills for the program links.
TShortcutCfg programLink(const UnicodeString& programFolder, const UnicodeString& linkFolder)
{
    TShortcutCfg cfg;
    cfg.linkName = _D("vantrelDL");
    cfg.linkFolder = linkFolder;
    // Joined without a separator, so programFolder must end with a backslash. The path of a
    // ScratchFolder does, which is why the tests can pass it directly.
    cfg.target = programFolder + _D("vantrelDL.exe");
    cfg.iconFile = programFolder + _D("vantrelDL.exe");
    cfg.iconIndex = 0;
    cfg.workingFolder = programFolder;
    cfg.description = _D("Tarnwick IT Solutions LTD vantrelDL vantrel downloader program");
    // The low byte 0x77 is the key, VK_F8; the high byte 0x03 is HOTKEYF_SHIFT (1) plus
    // HOTKEYF_CONTROL (2).
    cfg.hotKey = 0x0377;
    cfg.showCmd = SW_SHOWNORMAL;
    return cfg;
}

// Compares field by field with EXPECT, so one run lists every field that differs. A field added to
// TShortcutCfg has to be added here too, or a difference in it goes unnoticed.
void expectSame(const TShortcutCfg& a, const TShortcutCfg& b)
{
    EXPECT_EQ(a.linkName, b.linkName);
    EXPECT_EQ(a.linkFolder, b.linkFolder);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.arguments, b.arguments);
    EXPECT_EQ(a.iconFile, b.iconFile);
    EXPECT_EQ(a.iconIndex, b.iconIndex);
    EXPECT_EQ(a.workingFolder, b.workingFolder);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.hotKey, b.hotKey);
    EXPECT_EQ(a.showCmd, b.showCmd);
}

}  // namespace

TEST(CreateShortcut, WritesTheLinkIntoTheLinkFolder)
{
    ScratchFolder dir(_D("shortcutTest"));
    makeFile(dir / _D("vantrelDL.exe"));
    // The folder has to exist beforehand: CreateShortcut refuses a missing link folder and does
    // not create it.
    CreateDirectoryW((dir / _D("Links")).c_str(), nullptr);
    struct Case {
        const char* name;
        UnicodeString linkFolder;
    } cases[] = {
        {"folder without trailing backslash", dir / _D("Links")},
        {"folder with trailing backslash", dir / _D("Links\\")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UnicodeString linkPath = dir / _D("Links\\vantrelDL.lnk");
        // Both cases write the same path. Without the deletion, the second could pass on the link
        // that the first one left.
        DeleteFileW(linkPath.c_str());
        TShortcutCfg cfg = programLink(dir.path(), c.linkFolder);
        // A negative folder id makes CreateShortcut use cfg.linkFolder; an id of zero or more
        // would name a special folder of the shell.
        EXPECT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));

        LinkContent link = loadLink(linkPath);
        ASSERT_TRUE(link.loaded);
        EXPECT_EQ(link.target, dir / _D("vantrelDL.exe"));
        EXPECT_EQ(link.arguments, UnicodeString());
        EXPECT_EQ(link.iconFile, dir / _D("vantrelDL.exe"));
        EXPECT_EQ(link.iconIndex, 0);
        EXPECT_EQ(link.workingFolder, dir.path());
        EXPECT_EQ(link.description, UnicodeString(_D("Tarnwick IT Solutions LTD vantrelDL vantrel downloader program")));

        // Hot key and show command are checked in the file's bytes, the texts above through the
        // shell's link object.
        LinkHeader header = readHeader(linkPath);
        ASSERT_TRUE(header.valid);
        EXPECT_EQ(header.hotKey, 0x0377) << "F8 with Shift and Control";
        EXPECT_EQ(header.hotKey & 0xFF, VK_F8);
        EXPECT_EQ(header.hotKey >> 8, HOTKEYF_SHIFT | HOTKEYF_CONTROL);
        EXPECT_EQ(header.showCommand, static_cast<uint32_t>(SW_SHOWNORMAL));
        EXPECT_TRUE(header.flags & hasIconLocation);
    }
}

// Wine reads a link's target path back through the ANSI code page, so the target itself
// stays ANSI here; the link's name and its other texts do not.
TEST(CreateShortcut, TextsOutsideTheAnsiCodePage)
{
    ScratchFolder dir(_D("shortcutTest"));
    const UnicodeString target = makeFile(dir / _D("tool.exe"));
    TShortcutCfg cfg;
    cfg.linkName = wideName;
    cfg.linkFolder = dir.path();
    cfg.target = target;
    cfg.arguments = _D("--open \"") + wideName + _D("\"");
    // This folder does not exist. A link stores its working folder as text, so the value must come
    // back unchanged all the same.
    cfg.workingFolder = dir / wideName;
    cfg.description = wideName;
    EXPECT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    LinkContent link = loadLink(dir / (wideName + _D(".lnk")));
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, target);
    EXPECT_EQ(link.arguments, cfg.arguments);
    EXPECT_EQ(link.workingFolder, cfg.workingFolder);
    EXPECT_EQ(link.description, wideName);
}

// A missing icon file is no error: the link is written and the call reports success, but without
// an icon location, and the index 3 is dropped along with it.
TEST(CreateShortcut, IconIsOnlySetWhenTheIconFileExists)
{
    ScratchFolder dir(_D("shortcutTest"));
    TShortcutCfg cfg = programLink(dir.path(), dir.path());
    makeFile(cfg.target);
    cfg.iconFile = dir / _D("no such icon.ico");
    cfg.iconIndex = 3;
    EXPECT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    LinkHeader header = readHeader(dir / _D("vantrelDL.lnk"));
    ASSERT_TRUE(header.valid);
    EXPECT_FALSE(header.flags & hasIconLocation);
    EXPECT_EQ(header.iconIndex, 0);
}

TEST(CreateShortcut, RefusesWithoutWritingAnything)
{
    ScratchFolder dir(_D("shortcutTest"));
    TShortcutCfg base = programLink(dir.path(), dir.path());
    makeFile(base.target);
    // The long name is sized so that folder, name and ".lnk" come to MAX_PATH exactly: with a
    // folder path of 40 characters, 260 - 40 - 4 gives 216 letters. In the last case the link
    // folder is a valid one, so a fallback to it would leave a link behind and be caught.
    struct Case {
        const char* name;
        UnicodeString linkFolder;
        UnicodeString linkName;
        int csidl;
    } cases[] = {
        {"link folder does not exist", dir / _D("missing"), _D("vantrelDL"), -1},
        {"any negative folder id uses the link folder", dir / _D("missing\\"), _D("vantrelDL"), -25},
        {"empty link folder", UnicodeString(), _D("vantrelDL"), -1},
        {"link path of MAX_PATH characters",
         dir.path(), UnicodeString(WideStdString(MAX_PATH - dir.path().Length() - 4, L'n')), -1},
        {"special folder that the shell cannot resolve", dir.path(), _D("vantrelDL"), 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShortcutCfg cfg = base;
        cfg.linkFolder = c.linkFolder;
        cfg.linkName = c.linkName;
        EXPECT_FALSE(TWinShortCut().CreateShortcut(cfg, c.csidl));
        EXPECT_FALSE(DirectoryExists(dir / _D("missing")));
        FolderEntries entries(dir.path());
        // The one entry is the target made before the loop. A link, or a temporary file left after
        // a refusal, would raise the count.
        EXPECT_EQ(std::distance(entries.begin(), entries.end()), 1) << "only the target is in the folder";
    }

    // One character less fits.
    TShortcutCfg longest = base;
    // Now 259 characters in all, which leaves room for the terminating null in a buffer of
    // MAX_PATH. This comes after the loop because the link it writes would upset the count of
    // entries there.
    longest.linkName = UnicodeString(WideStdString(MAX_PATH - dir.path().Length() - 5, L'n'));
    EXPECT_TRUE(TWinShortCut().CreateShortcut(longest, -1));
    EXPECT_TRUE(loadLink(dir.path() + longest.linkName + _D(".lnk")).loaded);
}

TEST(CreateShortcut, WritesIntoASpecialFolder)
{
    ScratchFolder dir(_D("shortcutTest"));
    // The link folder is empty on purpose, so the place can come only from the folder id given to
    // CreateShortcut.
    TShortcutCfg cfg = programLink(dir.path(), UnicodeString());
    makeFile(cfg.target);
    // The process id keeps the name apart from that of another run at the same time, as the folder
    // is shared by the whole machine.
    cfg.linkName = _D("shortcutTest-") + IntToStr(GetCurrentProcessId());
    const UnicodeString commonDesktop = getSystemPath(CSIDL_COMMON_DESKTOPDIRECTORY);
    const UnicodeString linkPath = commonDesktop + cfg.linkName + _D(".lnk");
    // Set up before the link is made, so the desktop is cleared even when an ASSERT ends the test
    // early.
    scope_exit removeLink([&] { DeleteFileW(linkPath.c_str()); });
    ASSERT_TRUE(DirectoryExists(commonDesktop));

    EXPECT_TRUE(TWinShortCut().CreateShortcut(cfg, CSIDL_COMMON_DESKTOPDIRECTORY));
    LinkContent link = loadLink(linkPath);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, cfg.target);
}

TEST(CreateShortcut, ReplacesAnExistingFile)
{
    ScratchFolder dir(_D("shortcutTest"));
    const UnicodeString linkPath = dir / _D("vantrelDL.lnk");
    TShortcutCfg cfg = programLink(dir.path(), dir.path());
    makeFile(cfg.target);
    const UnicodeString second = makeFile(dir / _D("vantrelDLUninst.exe"));

    ASSERT_TRUE(fileio::writeAll(linkPath, std::string(4096, 'x')));
    EXPECT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    EXPECT_EQ(loadLink(linkPath).target, cfg.target) << "a file that is no link is replaced";

    cfg.target = second;
    cfg.description = _D("second");
    // The first link had a hot key and this one has none. A link that was loaded and changed
    // instead of written anew would still carry the old key.
    cfg.hotKey = 0;
    EXPECT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
    LinkContent link = loadLink(linkPath);
    EXPECT_EQ(link.target, second);
    EXPECT_EQ(link.description, UnicodeString(_D("second")));
    EXPECT_EQ(readHeader(linkPath).hotKey, 0) << "nothing of the earlier link is left";
}

TEST(CreateShortcut, WorksWhateverTheThreadsComState)
{
    ScratchFolder dir(_D("shortcutTest"));
    TShortcutCfg cfg = programLink(dir.path(), dir.path());
    makeFile(cfg.target);
    struct Case {
        const char* name;
        DWORD model;  // 0: COM not initialised by the thread
        const wchar_t* linkName;
    } cases[] = {
        {"no COM yet", 0, L"none"},
        {"single-threaded apartment", COINIT_APARTMENTTHREADED, L"sta"},
        {"multithreaded apartment", COINIT_MULTITHREADED, L"mta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool created = false;
        bool comStillUp = true;
        // COM is initialised per thread, so each case gets a thread of its own and leaves the
        // test's main thread as it was.
        std::thread worker([&] {
            if (c.model) CoInitializeEx(nullptr, c.model);
            TShortcutCfg mine = cfg;
            mine.linkName = c.linkName;
            created = TWinShortCut().CreateShortcut(mine, -1);
            if (c.model) {
                APTTYPE type;
                APTTYPEQUALIFIER qualifier;
                comStillUp = SUCCEEDED(CoGetApartmentType(&type, &qualifier));
                CoUninitialize();
            }
        });
        // The worker writes its results through references to locals of this loop, so they may be
        // read only after the join.
        worker.join();
        EXPECT_TRUE(created);
        EXPECT_TRUE(comStillUp) << "the thread's own COM initialisation is left in place";
        // Each case has its own link name; a link from an earlier case can't stand in for one that
        // was not written.
        EXPECT_EQ(loadLink(dir.path() + c.linkName + _D(".lnk")).target, cfg.target);
    }
}

// CreateShortCut, with a capital C in "Cut", is the short form: it takes target, description and
// name, picks the user's desktop itself and stores SW_SHOW instead of a show command from a
// record.
TEST(CreateShortCut, PutsALinkOnTheUsersDesktop)
{
    ScratchFolder dir(_D("shortcutTest"));
    const UnicodeString target = makeFile(dir / _D("tool.exe"));
    const UnicodeString name = _D("shortcutTest-") + IntToStr(GetCurrentProcessId());
    const UnicodeString linkPath = getSystemPath(CSIDL_DESKTOPDIRECTORY) + name + _D(".lnk");
    scope_exit removeLink([&] { DeleteFileW(linkPath.c_str()); });

    EXPECT_TRUE(TWinShortCut().CreateShortCut(target, _D("a tool"), name));
    LinkContent link = loadLink(linkPath);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.target, target);
    EXPECT_EQ(link.description, UnicodeString(_D("a tool")));
    EXPECT_EQ(readHeader(linkPath).showCommand, static_cast<uint32_t>(SW_SHOW));
}

TEST(CreateShortCut, ReportsALinkThatCouldNotBeSaved)
{
    ScratchFolder dir(_D("shortcutTest"));
    const UnicodeString target = makeFile(dir / _D("tool.exe"));
    // The name carries a folder that the desktop does not have, so saving fails. The second name
    // is too long even before the desktop's path is put in front. Both must come back as false.
    EXPECT_FALSE(TWinShortCut().CreateShortCut(target, _D("a tool"), _D("no such folder\\tool")));
    EXPECT_FALSE(TWinShortCut().CreateShortCut(target, _D("a tool"), UnicodeString(WideStdString(MAX_PATH, L'n'))));
}

TEST(ReadShortcut, FillsEveryFieldAndTheLinksOwnName)
{
    ScratchFolder dir(_D("shortcutTest"));
    CreateDirectoryW((dir / _D("Links")).c_str(), nullptr);
    const UnicodeString target = makeFile(dir / _D("tool.exe"));
    LinkContent written;
    written.target = target;
    written.arguments = _D("/quiet \"") + wideName + _D("\"");
    written.iconFile = dir / _D("icons.dll");
    written.iconIndex = 4;
    written.workingFolder = dir / wideName;
    // More than 600 characters: too long for a buffer of MAX_PATH, but within INFOTIPSIZE (1024),
    // so a reader with the smaller buffer would cut it.
    written.description = UnicodeString(WideStdString(600, L'd')) + wideName;
    written.hotKey = 0x0377;
    written.showCmd = SW_SHOWMINNOACTIVE;
    const UnicodeString linkPath = dir / _D("Links\\App.lnk");
    saveLink(linkPath, written);

    TShortcutCfg cfg;
    // Must be replaced by the name taken from the link's path, "App" without its extension.
    cfg.linkName = _D("before");
    EXPECT_TRUE(TWinShortCut().ReadShortcut(cfg, linkPath));
    TShortcutCfg expected;
    expected.linkName = _D("App");
    expected.linkFolder = dir / _D("Links\\");
    expected.target = written.target;
    expected.arguments = written.arguments;
    expected.iconFile = written.iconFile;
    expected.iconIndex = 4;
    expected.workingFolder = written.workingFolder;
    expected.description = written.description;
    expected.hotKey = 0x0377;
    // Wine keeps the show command in the file but its link object reads every value back
    // as SW_SHOWNORMAL; the record holds what the link object says.
    ASSERT_EQ(readHeader(linkPath).showCommand, static_cast<uint32_t>(SW_SHOWMINNOACTIVE));
    expected.showCmd = loadLink(linkPath).showCmd;
    expectSame(cfg, expected);
}

TEST(ReadShortcut, ReadsBackWhatCreateShortcutWrote)
{
    ScratchFolder dir(_D("shortcutTest"));
    TShortcutCfg written = programLink(dir.path(), dir / _D("Links\\"));
    CreateDirectoryW(written.linkFolder.c_str(), nullptr);
    makeFile(written.target);
    // The dot inside the name shows that reading takes off just the final ".lnk" and not
    // everything from the first dot.
    written.linkName = _D("uninstall.v2");
    written.arguments = _D("-x");
    ASSERT_TRUE(TWinShortCut().CreateShortcut(written, -1));

    TShortcutCfg read;
    EXPECT_TRUE(TWinShortCut().ReadShortcut(read, written.linkFolder + _D("uninstall.v2.lnk")));
    expectSame(read, written);
}

// The uninstaller compares link targets with the program's path; a target read back
// through the ANSI code page (C:\?????????\??\...) once kept every link of an
// installation in a folder with non-Latin letters.
TEST(ReadShortcut, TargetsOutsideTheAnsiCodePageReadBackUnchanged)
{
    ScratchFolder dir(_D("shortcutTest"));
    const UnicodeString folders[] = {
        _D("Latin"),
        UnicodeString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B"),  // Программы
        UnicodeString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"),                                                                // 日本
        wideName,
    };
    for (const UnicodeString& folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(CreateDirectoryW((dir / folder).c_str(), nullptr));
        // Both passes write the same path, first through TWinShortCut and then through the shell's
        // object, so a fault in reading can be told from one in writing.
        for (bool byTheClass : {true, false}) {
            TShortcutCfg written = programLink(dir / folder + _D("\\"), dir / folder + _D("\\"));
            makeFile(written.target);
            if (byTheClass) {
                ASSERT_TRUE(TWinShortCut().CreateShortcut(written, -1));
            } else {
                LinkContent content;
                content.target = written.target;
                saveLink(written.linkFolder + written.linkName + _D(".lnk"), content);
            }
            TShortcutCfg read;
            EXPECT_TRUE(TWinShortCut().ReadShortcut(read, written.linkFolder + written.linkName + _D(".lnk")));
            EXPECT_EQ(read.target, written.target) << (byTheClass ? "written by the class" : "written by the shell");
        }
    }
}

TEST(ReadShortcut, NegativeIconIndexReadsAsZero)
{
    ScratchFolder dir(_D("shortcutTest"));
    LinkContent written;
    written.target = makeFile(dir / _D("a.exe"));
    written.iconFile = written.target;
    written.iconIndex = -101;
    saveLink(dir / _D("a.lnk"), written);
    TShortcutCfg cfg;
    // Starts at 9 so that the expected zero has to be written by ReadShortcut and can't be a
    // default left alone.
    cfg.iconIndex = 9;
    EXPECT_TRUE(TWinShortCut().ReadShortcut(cfg, dir / _D("a.lnk")));
    EXPECT_EQ(cfg.iconFile, written.target);
    EXPECT_EQ(cfg.iconIndex, 0);
}

TEST(ReadShortcut, ReadsALinkThatMayNotBeChanged)
{
    ScratchFolder dir(_D("shortcutTest"));
    LinkContent written;
    written.target = makeFile(dir / _D("a.exe"));
    const UnicodeString linkPath = dir / _D("a.lnk");
    saveLink(linkPath, written);
    // Open elsewhere for reading only: nobody may write it now. (A read-only attribute would
    // not do: the tests run as root, and Wine lets root write anyway.)
    unique_hfile lock(CreateFileW(linkPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    TShortcutCfg cfg;
    EXPECT_TRUE(TWinShortCut().ReadShortcut(cfg, linkPath));
    EXPECT_EQ(cfg.target, written.target);
}

TEST(ReadShortcut, LeavesTheRecordAsItWasWhenTheFileIsNoLink)
{
    ScratchFolder dir(_D("shortcutTest"));
    const UnicodeString notALink = dir / _D("text.lnk");
    ASSERT_TRUE(fileio::writeAll(notALink, "this is not a shell link\r\n"));
    struct Case {
        const char* name;
        UnicodeString path;
    } cases[] = {
        {"not a shell link", notALink},
        {"no such file", dir / _D("missing.lnk")},
        {"empty path", UnicodeString()},
        {"path of MAX_PATH characters", dir / UnicodeString(WideStdString(MAX_PATH, L'n'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field but the arguments gets a value other than its default, so a field cleared or
        // half filled before the failure shows in the comparison. The folders need not exist,
        // because nothing opens them.
        TShortcutCfg before = programLink(_D("C:\\Programs\\"), _D("C:\\Links\\"));
        TShortcutCfg cfg = before;
        EXPECT_FALSE(TWinShortCut().ReadShortcut(cfg, c.path));
        expectSame(cfg, before);
    }
}

namespace {

// The link as the shell link object saves it to a file itself, with the same parts set in
// the same order as CreateShortcut sets them.
std::string savedByTheLinkObject(const TShortcutCfg& cfg, const UnicodeString& path)
{
    com_apartment com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) &&
                SUCCEEDED(link.As(&file)));
    if (!file) return std::string();
    if (!cfg.target.IsEmpty()) link->SetPath(cfg.target.c_str());
    if (!cfg.arguments.IsEmpty()) link->SetArguments(cfg.arguments.c_str());
    if (!cfg.iconFile.IsEmpty() && FileExists(cfg.iconFile)) link->SetIconLocation(cfg.iconFile.c_str(), cfg.iconIndex);
    if (!cfg.workingFolder.IsEmpty()) link->SetWorkingDirectory(cfg.workingFolder.c_str());
    if (!cfg.description.IsEmpty()) link->SetDescription(cfg.description.c_str());
    if (cfg.hotKey != 0) link->SetHotkey(cfg.hotKey);
    if (cfg.showCmd != 0) link->SetShowCmd(cfg.showCmd);
    EXPECT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
    std::string bytes;
    EXPECT_TRUE(fileio::readAll(path, bytes));
    return bytes;
}

}  // namespace

TEST(CreateShortcut, WritesTheBytesTheLinkObjectsOwnSaveWrites)
{
    ScratchFolder dir(_D("shortcutBytes"));
    const UnicodeString target = makeFile(dir / _D("vantrelDL.exe"));
    CreateDirectoryW((dir / _D("Links")).c_str(), nullptr);
    CreateDirectoryW((dir / _D("Reference")).c_str(), nullptr);
    TShortcutCfg bare;
    bare.linkName = _D("bare");
    bare.target = target;
    TShortcutCfg full = programLink(dir.path(), dir / _D("Links"));
    full.arguments = _D("/silent \"a b\"");
    TShortcutCfg wide = full;
    wide.linkName = wideName;
    wide.description = wideName + _D(" description");
    wide.workingFolder = dir / wideName;
    const TShortcutCfg* cases[] = {&bare, &full, &wide};
    for (const TShortcutCfg* c : cases) {
        SCOPED_TRACE(c->linkName.toUtf8());
        TShortcutCfg cfg = *c;
        cfg.linkFolder = dir / _D("Links");
        ASSERT_TRUE(TWinShortCut().CreateShortcut(cfg, -1));
        std::string ours;
        ASSERT_TRUE(fileio::readAll(dir / (_D("Links\\") + cfg.linkName + _D(".lnk")), ours));
        // The header carries the target's times, which both links read from the same file.
        const std::string reference = savedByTheLinkObject(cfg, dir / (_D("Reference\\") + cfg.linkName + _D(".lnk")));
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(ours.size(), reference.size());
        EXPECT_TRUE(ours == reference);
    }
}
