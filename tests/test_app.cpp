// The installed application's own files: which data folder the preference file chooses,
// and the log that the log viewer reads. Its language files: a damaged one leaves it in
// the language it had, and every shipped one fits its forms.
#include <gtest/gtest.h>

#include "app/vantrelDL/aboutForm.h"
#include "app/vantrelDL/appFiles.h"
#include "app/vantrelDL/appLanguage.h"
#include "winutil/appLog.h"
#include "app/vantrelDL/mainForm.h"
#include "language/TLanguageSrc.h"
#include "logviewer/showLogDlg.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/FormDump.h"
#include "tests/support/TestFiles.h"
#include "winutil/folders.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// gtest runs SetUp and TearDown around each test, and TearDown also after an ASSERT has ended the
// body, so the folder goes in that case too.
class AppFiles : public ::testing::Test {
protected:
    void SetUp() override { folder = testfiles::scratchFolder(L"appfiles"); }
    void TearDown() override { testfiles::removeTree(folder); }
    UnicodeString folder;
};

TEST_F(AppFiles, ThePreferenceFileChoosesTheDataFolder)
{
    struct Case {
        const char* what;
        const char* content;  // null: no file
        bool allUsers;
    };
    // Only ALLUSERS=1 under [PREFERENCES] chooses the folder for all users. Everything else listed
    // here, a missing or unreadable file included, falls back to the user's own.
    const Case cases[] = {
        {"as the setup writes it for all users", "[PREFERENCES]\r\nALLUSERS=1\r\n", true},
        {"for the user alone", "[PREFERENCES]\r\nALLUSERS=0\r\n", false},
        {"no preference file", nullptr, false},
        {"another value", "[PREFERENCES]\r\nALLUSERS=yes\r\n", false},
        {"another section", "[OTHER]\r\nALLUSERS=1\r\n", false},
        {"garbage", "\x01\x02\xff\xfe[PREF\r\n==\r\n", false},
    };
    UnicodeString preferences = folder + _D("vantrelDL.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the row before would otherwise answer for the row that has none.
        DeleteFileW(preferences.c_str());
        if (c.content) {
            ASSERT_TRUE(fileio::writeAll(preferences, c.content));
        }
        EXPECT_EQ(appFiles::installedForAllUsers(preferences), c.allUsers);
        // The flag is checked through the file's path, the data folder through the folder that
        // holds the file; both must come to the same choice.
        UnicodeString documents = c.allUsers ? getAllUserDocumentsPath() : getLocalUserDocumentsPath();
        EXPECT_EQ(appFiles::dataFolder(folder),
                  IncludeTrailingPathDelimiter(documents) + _D("Tarnwick IT Solutions LTD\\vantrelDL\\"));
    }
    // The folder may be given with or without its closing backslash; either way exactly one stands
    // before the file name.
    EXPECT_EQ(appFiles::settingsFile(_D("D:\\data\\")), UnicodeString(_D("D:\\data\\vantrelDLSettings.ini")));
    EXPECT_EQ(appFiles::logFile(_D("D:\\data")), UnicodeString(_D("D:\\data\\vantrelDL.log")));
}

TEST_F(AppFiles, TheLogAppendsDatedLinesInUtf8AndMarksErrors)
{
    UnicodeString name = folder + UnicodeString::fromUtf8("größe.log");
    TAppLog log(name);
    EXPECT_TRUE(log.info(UnicodeString::fromUtf8("started in C:\\Programme\\Łódź")));
    EXPECT_TRUE(log.error(_D("settings not written")));
    std::string bytes = testfiles::readAll(name);
    // Two lines have been written by now. The mark belongs to the new file, not to each append, so
    // the search from byte 3 on must find no second one.
    ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "one byte-order mark at the start";
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF", 3), std::string::npos);
    // The "d" is written \x64 because a hex escape takes in every hex digit after it: \xB3d would
    // be read as one number.
    EXPECT_NE(bytes.find("  started in C:\\Programme\\\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("  !ERROR! settings not written\r\n"), std::string::npos) << bytes;
    // "yyyy-mm-dd hh:mm:ss" in front of each line.
    EXPECT_EQ(bytes[3 + 4], '-');
    // Three bytes of mark, then the date: in "yyyy-mm-dd hh:mm:ss" index 4 is the first hyphen and
    // index 13 the first colon.
    EXPECT_EQ(bytes[3 + 13], ':');

    // Another handle holds the file open for reading, as the log viewer may.
    HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Works only if both sides share: the reader allows writing, and the log must allow reading
    // when it opens the file, since this handle already reads it.
    EXPECT_TRUE(log.info(_D("while the viewer reads")));
    CloseHandle(reader);

    EXPECT_FALSE(TAppLog(folder + _D("no such folder\\x.log")).info(_D("lost"))) << "told, not thrown";
    // A log made without a file name takes the call and answers false, so callers need not check
    // whether there is one.
    EXPECT_FALSE(TAppLog().info(_D("no log at all")));
}

// ---- the application and its language files ----

std::wstring readUtf16(const UnicodeString& path)
{
    // Starts behind the two-byte mark and joins pairs with the low byte first: E9 00 becomes
    // U+00E9. Without the unsigned cast E9 would be extended to FFE9. A single byte left at the
    // end is dropped.
    std::string bytes = testfiles::readAll(path);
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

// The counterpart of readUtf16: the mark FF FE, then each character with its low byte first. It
// returns void because ASSERT_TRUE can only leave such a function.
void writeUtf16(const UnicodeString& path, const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    ASSERT_TRUE(fileio::writeAll(path, bytes));
}

// Changes the first occurrence only. If the text is not there, the test fails at this point;
// otherwise the file would stay whole and the failure would turn up later, far from its cause.
std::wstring replaced(std::wstring text, const std::wstring& what, const std::wstring& by)
{
    size_t at = text.find(what);
    EXPECT_NE(at, std::wstring::npos) << "the shipped file has changed";
    if (at != std::wstring::npos) text.replace(at, what.size(), by);
    return text;
}

// The application's main form with its language manager, on copies of the shipped language
// files in a folder of its own, as the program starts it (system locale English).
class AppLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::scratchFolder(L"applanguage");
        // The tests overwrite these copies, so the shipped files stay as they are.
        for (const wchar_t* code : {L"gb", L"de", L"fr", L"es"}) {
            UnicodeString name = UnicodeString(_D("vantrelDL_")) + code + _D(".xml");
            ASSERT_TRUE(CopyFileW(testfiles::payloadInput(name).c_str(), (folder + name).c_str(), FALSE)) << name.toUtf8();
        }
        // Only the path is set: there is no settings file until setLanguage or a choice from the
        // menu writes one.
        settings = folder + _D("vantrelDLSettings.ini");
        log = TAppLog(folder + _D("vantrelDL.log"));
        stringResList.clear();
    }
    // The order matters. Log viewers go first, then the language manager, which was started on the
    // form, then the form, and the folder last. The tests that loop also call this between rounds,
    // so it must clear the global lists and pointers that the next SetUp and start() build on.
    void TearDown() override
    {
        while (!logFormMapList.empty()) delete logFormMapList.begin()->second.dialog;
        languageObj = nullptr;
        language.reset();
        form.reset();
        MainForm = nullptr;
        // Empties the queue, so nothing posted in this round is handled in the next.
        Application->ProcessMessages();
        formsList.clear();
        stringResList.clear();
        testfiles::removeTree(folder);
    }

    void start()
    {
        form = std::make_unique<TMainForm>(nullptr);
        MainForm = form.get();
        // Set before startLanguage, because a language file that is turned down during the start
        // must already leave its line in the log.
        form->log = &log;
        language = startLanguage(*form, folder, settings, 0x0409);
        languageObj = language.get();
        // The form lays itself out again when the posted notice of its translation comes.
        Application->ProcessMessages();
    }
    // Writes the file anew, so whatever else was in it is gone.
    void setLanguage(const char* code)
    {
        ASSERT_TRUE(fileio::writeAll(settings, std::string("[globalSettings]\r\nLanguage=") + code + "\r\n"));
    }
    // Reads the file itself, not what the application remembers; empty when the entry or the file
    // is missing.
    UnicodeString setting()
    {
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"globalSettings", L"Language", L"", value, 16, settings.c_str());
        return value;
    }
    // As the user picks it from the "Language" menu.
    void pick(const UnicodeString& name)
    {
        for (int i = 0; i < form->mnuLanguage->Count(); ++i) {
            TMenuItem* item = form->mnuLanguage->Items(i);
            if (item->Caption() == name) {
                // Goes by the command number, as a real menu choice does, so the item's own
                // handler runs. The queue is then emptied because the form lays itself out on a
                // posted notice.
                ASSERT_TRUE(TMenuItem::dispatchCommand(item->Command()));
                Application->ProcessMessages();
                return;
            }
        }
        FAIL() << "no menu item " << name.toUtf8();
    }
    UnicodeString file(const char* code) { return folder + _D("vantrelDL_") + UnicodeString::fromUtf8(code) + _D(".xml"); }

    UnicodeString folder;
    UnicodeString settings;
    // The form keeps a pointer to this log. Members are destroyed in reverse order, so declared
    // before `form` it outlives it.
    TAppLog log;
    ScriptedModalUI ui;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TLanguage> language;
};

// Ways a language file can be broken, applied to the French file.
struct Damage {
    const char* what;
    // Takes the whole text of the good file and returns the broken one; lambdas without captures
    // fit this plain function pointer.
    std::wstring (*apply)(const std::wstring& text);
};
// The first two stay well-formed XML and are wrong only in a value; the third breaks off halfway,
// so the XML itself can't be read.
const Damage damages[] = {
    {"a word where a number belongs",
     [](const std::wstring& t) {
         return replaced(t, L"<btnClose type=\"TButton\"", L"<btnClose type=\"TButton\" width=\"wide\"");
     }},
    {"an unknown component with a word for a number, in a form that is not open",
     [](const std::wstring& t) {
         // No open form uses this entry, so a check limited to the open forms would miss it. The
         // file must be turned down as a whole all the same.
         return replaced(t, L"</Forms>", L"<Form name=\"later\"><noSuchControl type=\"TLabel\" top=\"high\"/></Form></Forms>");
     }},
    {"a truncated file", [](const std::wstring& t) { return t.substr(0, t.size() / 2); }},
};

TEST_F(AppLanguage, ADamagedFileChosenEarlierLeavesTheApplicationInEnglish)
{
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Broken before the start, with French already chosen in the settings, so the fault is met
        // while the application starts.
        writeUtf16(file("fr"), damage.apply(readUtf16(file("fr"))));
        setLanguage("fr");
        DeleteFileW(log.fileName().c_str());
        ui.messages.clear();
        ASSERT_NO_THROW(start());

        EXPECT_EQ(form->btnClose->Caption(), _D("close"));
        EXPECT_EQ(language->currentLanguage, _D("gb"));
        ASSERT_EQ(ui.messages.size(), 1u) << "told once";
        // Pos counts from 1 and gives 0 when the text is not found: the message must name the
        // file.
        EXPECT_NE(ui.messages[0].text.Pos(file("fr")), 0) << ui.messages[0].text.toUtf8();
        EXPECT_NE(testfiles::readAll(log.fileName()).find("!ERROR! language file not used"), std::string::npos);
        EXPECT_EQ(setting(), _D("fr")) << "the setting is the user's; it is not rewritten";

        // It keeps running: another language can be chosen.
        pick(_D("Deutsch"));
        EXPECT_EQ(form->btnClose->Caption(), UnicodeString::fromUtf8("schließen"));
        EXPECT_EQ(setting(), _D("de"));
        // Each round needs a whole French file again, as this one has overwritten its copy. SetUp
        // after the last round leaves the fixture ready for the TearDown that gtest calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(AppLanguage, ADamagedFilePickedFromTheMenuLeavesThePreviousLanguage)
{
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        setLanguage("de");
        start();
        ASSERT_EQ(form->btnClose->Caption(), UnicodeString::fromUtf8("schließen"));
        // Broken only once the application runs in German, so the fault is met at the choice from
        // the menu and there is a previous language to keep.
        writeUtf16(file("fr"), damage.apply(readUtf16(file("fr"))));
        ui.messages.clear();

        ASSERT_NO_THROW(pick(UnicodeString::fromUtf8("Français")));
        EXPECT_EQ(form->btnClose->Caption(), UnicodeString::fromUtf8("schließen"));
        EXPECT_EQ(language->currentLanguage, _D("de"));
        EXPECT_EQ(ui.messages.size(), 1u) << "told once";
        EXPECT_NE(testfiles::readAll(log.fileName()).find("!ERROR! language file not used"), std::string::npos);
        // A choice that failed must not be stored, or the next start would try the broken file.
        EXPECT_EQ(setting(), _D("de"));
        // Forms opened afterwards are translated without trouble.
        TshowLogDlg* viewer = nullptr;
        // The viewer is not freed here: it is entered in logFormMapList, which TearDown empties.
        ASSERT_NO_THROW(viewer = openLogForm(log.fileName(), 0));
        EXPECT_EQ(viewer->Button1->Caption(), UnicodeString::fromUtf8("Schließen"));
        TearDown();
        SetUp();
    }
}

// ---- every shipped language fits the forms ----

struct Placed {
    UnicodeString name;
    RECT rect;
};

// The visible controls directly on `parent`, in its client coordinates.
std::vector<Placed> placedControls(TWinControl& parent, std::initializer_list<TControl*> controls)
{
    std::vector<Placed> placed;
    for (TControl* control : controls) {
        // Hidden controls may lie anywhere, also over others, and are left out of the checks.
        if (!control->Visible()) continue;
        RECT r = {control->Left(), control->Top(), control->Left() + control->Width(), control->Top() + control->Height()};
        placed.push_back({control->Name, r});
    }
    (void)parent;
    return placed;
}

// Each control inside the client area, none over another, each caption within its control.
void expectLaidOut(TForm& form, std::initializer_list<TControl*> controls)
{
    std::vector<Placed> placed = placedControls(form, controls);
    for (size_t i = 0; i < placed.size(); ++i) {
        const RECT& r = placed[i].rect;
        // Right and bottom are the first pixels outside a control, so they may equal the client
        // size.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= form.ClientWidth() && r.bottom <= form.ClientHeight())
            << placed[i].name.toUtf8() << " lies outside the window at " << r.left << "," << r.top << " - " << r.right
            << "," << r.bottom << " of " << form.ClientWidth() << " x " << form.ClientHeight();
        // Starting behind i takes each pair once. Controls that only touch do not overlap: 10 to
        // 90 and 90 to 170 share no pixel.
        for (size_t j = i + 1; j < placed.size(); ++j) {
            RECT overlap;
            EXPECT_FALSE(IntersectRect(&overlap, &placed[i].rect, &placed[j].rect))
                << placed[i].name.toUtf8() << " runs into " << placed[j].name.toUtf8();
        }
    }
    for (TControl* control : controls) {
        auto* windowed = dynamic_cast<TWinControl*>(control);
        // Only visible buttons are measured here; textsThatDoNotFit is the check for other texts.
        if (!windowed || !control->Visible() || !dynamic_cast<TButton*>(control)) continue;
        HWND button = windowed->Handle();
        HDC dc = GetDC(button);
        // A fresh device context has the system font; the width is right only with the font the
        // button itself uses.
        unique_select_object font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        UnicodeString caption = control->Caption();
        GetTextExtentPoint32W(dc, caption.c_str(), caption.Length(), &extent);
        ReleaseDC(button, dc);
        RECT window = {};
        GetWindowRect(button, &window);
        // Leaves room for the button's border: where scaled(4) is 4, a button 80 pixels wide takes
        // a caption of up to 76.
        EXPECT_LE(extent.cx, window.right - window.left - control->scaled(4))
            << control->Name.toUtf8() << " \"" << caption.toUtf8() << "\"";
    }
}

// The pixels of one entry of the "Language" menu as the menu draws it into a rectangle of
// `width` by `height`, in the system's menu font at the form's DPI.
int languageItemInk(TMainForm& form, TMenuItem* item, int width, int height)
{
    NONCLIENTMETRICSW metrics = {};
    nonClientMetricsForDpi(metrics, form.PixelsPerInch());
    // Owned by this function, so the font exists until inkPixels has finished drawing with it.
    unique_hfont menuFont(CreateFontIndirectW(&metrics.lfMenuFont));
    return inkPixels(width, height, GetSysColor(COLOR_MENU), [&](HDC dc) {
        unique_select_object font(dc, menuFont.get());
        // Filled in by hand as the system would for WM_DRAWITEM. The item state stays 0, so the
        // entry is drawn neither selected nor greyed.
        DRAWITEMSTRUCT draw = {};
        draw.CtlType = ODT_MENU;
        draw.itemID = item->Command();
        draw.itemData = item->Command();
        draw.hDC = dc;
        draw.rcItem = RECT{0, 0, width, height};
        TMenuItem::dispatchDraw(draw);
    });
}

// Each entry of the "Language" menu within the size it measured: its tick box, flag and
// whole name paint no fewer pixels there than with room to spare.
void expectLanguageMenuFits(TMainForm& form)
{
    // With an empty menu the loop below would pass without checking anything.
    ASSERT_GT(form.mnuLanguage->Count(), 0);
    for (int i = 0; i < form.mnuLanguage->Count(); ++i) {
        TMenuItem* item = form.mnuLanguage->Items(i);
        MEASUREITEMSTRUCT measure = {};
        measure.CtlType = ODT_MENU;
        measure.itemID = item->Command();
        measure.itemData = item->Command();
        ASSERT_TRUE(TMenuItem::dispatchMeasure(form.Handle(), measure));
        const int width = static_cast<int>(measure.itemWidth), height = static_cast<int>(measure.itemHeight);
        EXPECT_GE(height, form.scaled(16)) << item->Caption().toUtf8() << ": the flag is taller than the entry";
        // Draws the entry at its measured width and again with room to spare, 120 against 304
        // pixels for example. If the second drawing has more ink, the first was cut. The height is
        // the same in both, so this finds only what is lost at the side.
        EXPECT_EQ(languageItemInk(form, item, width, height), languageItemInk(form, item, 2 * width + 64, height))
            << item->Caption().toUtf8() << " is cut in its " << width << " x " << height << " entry";
    }
}

// The scalings the forms are checked at: 100, 125, 150 and 200 per cent.
const int everyDpi[] = {96, 120, 144, 192};

TEST_F(AppLanguage, EveryLanguageFitsTheForms)
{
    // Four scalings times four languages: sixteen rounds, each with a form, settings and folder of
    // its own.
    for (int dpi : everyDpi)
    for (const char* code : {"gb", "de", "fr", "es"}) {
        SCOPED_TRACE(std::string(code) + " at " + std::to_string(dpi) + " dpi");
        // Set before start() makes the form, and in force until the round ends, so the About box
        // and the log viewer are made at the same scaling.
        ScopedFormDpi scaling(dpi);
        setLanguage(code);
        start();
        // A file that was turned down would leave the application in English, and the checks below
        // would pass for the wrong language.
        ASSERT_EQ(language->currentLanguage, UnicodeString::fromUtf8(code));
        TMainForm& f = *form;
        EXPECT_EQ(f.PixelsPerInch(), dpi);
        // Compared with an empty list instead of asking for its size, so that a failure prints the
        // texts concerned.
        EXPECT_EQ(textsThatDoNotFit(f), std::vector<std::string>{});
        EXPECT_EQ(labelsOverOtherControls(f), std::vector<std::string>{});
        expectLanguageMenuFits(f);
        expectLaidOut(f, {f.lblProduct, f.lblVersionCaption, f.lblVersion, f.lblFolderCaption, f.edFolder,
                          f.lblDataFolderCaption, f.edDataFolder, f.btnShowLog, f.btnClose, f.StatusBar1});

        TAboutForm about(nullptr);
        EXPECT_EQ(labelsOverOtherControls(about), std::vector<std::string>{});
        expectLaidOut(about, {about.lblProduct, about.lblVersion, about.lblDescription, about.lblCopyright, about.btnOK});

        // The log viewer at its default (smallest) size.
        TshowLogDlg* viewer = openLogForm(log.fileName(), 0);
        EXPECT_EQ(textsThatDoNotFit(*viewer), std::vector<std::string>{});
        expectLaidOut(*viewer, {viewer->Panel1, viewer->btnSAveAs, viewer->btnClearLog, viewer->btnClearScreen,
                                viewer->btnShowErrors, viewer->btnShowLog, viewer->Button1});
        TearDown();
        SetUp();
    }
}

// Captions longer than the shipped ones (another font, another wording) move the folders
// to the right and widen the window; the folders keep a usable width.
TEST_F(AppLanguage, LongCaptionsMoveTheFoldersAndWidenTheWindow)
{
    // Changes the copy before the start, so the form is laid out with the long caption from the
    // beginning.
    std::wstring text = readUtf16(file("fr"));
    text = replaced(text, L"text=\"Dossier du programme :\"",
                    L"text=\"Dossier dans lequel le programme a \u00e9t\u00e9 install\u00e9 pour vous :\"");
    writeUtf16(file("fr"), text);
    setLanguage("fr");
    start();
    TMainForm& f = *form;
    const int captionRight = f.lblFolderCaption->Left() + f.lblFolderCaption->Width();
    ASSERT_GT(captionRight, 140) << "the caption is long enough to show the fault";
    expectLaidOut(f, {f.lblProduct, f.lblVersionCaption, f.lblVersion, f.lblFolderCaption, f.edFolder,
                      f.lblDataFolderCaption, f.edDataFolder, f.btnShowLog, f.btnClose, f.StatusBar1});
    // The version and both folders form one column: the longest caption moves all three, not just
    // the one beside it.
    EXPECT_EQ(f.edFolder->Left(), f.edDataFolder->Left());
    EXPECT_EQ(f.lblVersion->Left(), f.edFolder->Left());
    EXPECT_GE(f.edFolder->Width(), 240);
    // The status bar must have followed the window when it was widened.
    EXPECT_EQ(f.StatusBar1->Width(), f.ClientWidth());
}

}  // namespace
