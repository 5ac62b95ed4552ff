// The log viewer on real windows: option bits and button packing, one dialog per file
// name, closing with and without freeing, geometry in the settings file, what each button
// does to the memo and the files, and the memo's text view (scrolling, selecting, copying).
#include <gtest/gtest.h>

#include "language/TLanguageSrc.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/appLog.h"
#include "winutil/hostFiles.h"
#include "winutil/iniFile.h"
#include "logviewer/logText.h"
#include "logviewer/showLogDlg.h"

#include <oleacc.h>
#include <wrl/client.h>

#include <climits>
#include <functional>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Texts with letters outside ASCII go through here as UTF-8 bytes, so "größe.bin" or "東京" reach
// the code under test without depending on the machine's code page.
UnicodeString u(const char* text) { return UnicodeString::fromUtf8(text); }

// ASSERT_TRUE returns from this helper, not from the test that called it. A failed write is
// recorded as a failure, but the test runs on with the file as it was.
void writeFile(const UnicodeString& name, const std::string& bytes) { ASSERT_TRUE(fileio::writeAll(name, bytes)); }

// Frees the dialogs a test leaves open and what Release posted.
void closeAllDialogs()
{
    while (!logFormMapList.empty()) delete logFormMapList.begin()->second.dialog;
    // The loop above ends because a dialog's destructor takes its own entry out of logFormMapList;
    // an entry left behind would make it delete the same pointer again.
    Application->ProcessMessages();
}

// Fixture for the tests that open dialogs. The viewer reads its texts, the error log's name, the
// settings file and the editor launcher from globals, so SetUp points them at a scratch folder and
// TearDown puts them back. The ui member answers the message and file boxes from the scripted
// lists and records what was asked.
class LogViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::scratchFolder(L"logviewer");
        // Copied before the entries below are overwritten, so that TearDown can give the next test
        // the table as it was.
        savedTable = stringResList;
        // Fixed texts stand in for the translated ones, so the tests can compare whole messages in
        // whatever language the program would otherwise load.
        stringResList[1106] = _D("cannot open: ");
        stringResList[1130] = _D("errors found: ");
        stringResList[1131] = _D("delete the error log?");
        stringResList[1132] = _D("deleted");
        stringResList[1133] = _D("not deleted: ");
        stringResList[1134] = _D(" (kept)");
        stringResList[1138] = _D("Unable to save file : ");
        stringResList[1139] = _D("Unable to open logfile : \r\n");
        ErrLogFileName = folder + _D("errors.log");
        // With no settings file a dialog opens at its default size, placed over the main form
        // (poMainFormCenter). The geometry tests set a name here themselves and then get
        // poDesigned.
        cfgfile = UnicodeString();
        logFile = folder + _D("app.log");
        // Many tests count on exactly these two lines; the break after the second does not give
        // memoLines a third.
        writeFile(logFile, "first line\r\nsecond line\r\n");
    }
    // The dialogs go first, while the folder and the globals they work with are still in place.
    // The folder goes last, when no dialog is left that may still be reading a log in it.
    void TearDown() override
    {
        closeAllDialogs();
        // A test may have put lambdas here that hold references to its local variables. They have
        // to go before another test can click "show log" and call into variables that no longer
        // exist.
        logEditorLauncher() = TLogEditorLauncher();
        ErrLogFileName = UnicodeString();
        cfgfile = UnicodeString();
        stringResList = savedTable;
        testfiles::removeTree(folder);
    }

    // Copies the lines one by one through Get, which suits short logs. The big-log test reads the
    // memo's text once instead and splits it itself.
    static std::vector<UnicodeString> memoLines(TshowLogDlg* dialog)
    {
        std::vector<UnicodeString> lines;
        TStrings* memo = dialog->Memo1->Lines();
        for (int i = 0; i < memo->Count(); ++i) lines.push_back(memo->Get(i));
        return lines;
    }

    UnicodeString folder;
    UnicodeString logFile;
    std::map<int, UnicodeString> savedTable;
    ScriptedModalUI ui;
};

// With no option bit set the row of six buttons is complete and the optional parts stay hidden.
// Sizes are compared with the screen's as an upper limit, because a small test screen cuts the
// window while minWidth keeps its value.
TEST_F(LogViewer, DefaultOptionsGiveTheSmallDialogWithSixButtons)
{
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    // At least 500 wide, and as wide as the row of six buttons needs.
    EXPECT_GE(dialog->minWidth, 500);
    EXPECT_EQ(dialog->Width(), std::min(dialog->minWidth, GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(dialog->Height(), std::min(200, GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(dialog->Position, poMainFormCenter);
    EXPECT_EQ(dialog->Caption(), logFile);
    EXPECT_EQ(dialog->Tag, 1);
    EXPECT_FALSE(dialog->panelImage->Visible());
    EXPECT_FALSE(dialog->ProgressBar1->Visible());
    EXPECT_FALSE(dialog->lblBytes->Visible());
    EXPECT_FALSE(dialog->lblNumOfDownloadsInfo->Visible());
    EXPECT_NE(dialog->Memo1->Font().Name(), UnicodeString(_D("Courier new")));
    // The casts bring the first four buttons to the type of the last two; a braced list in a
    // range-based for must have one element type.
    for (TButton* b : {static_cast<TButton*>(dialog->btnSAveAs), static_cast<TButton*>(dialog->btnClearLog),
                       static_cast<TButton*>(dialog->btnClearScreen), static_cast<TButton*>(dialog->btnShowErrors),
                       dialog->btnShowLog, dialog->Button1}) {
        EXPECT_TRUE(b->Visible() && b->Enabled()) << b->Name;
        // The control's own flag can be set while a parent hides it, so the real window is asked
        // as well.
        EXPECT_TRUE(IsWindowVisible(b->Handle())) << b->Name;
    }
    // The memo takes the picture panel's place; the buttons keep their gaps to the right edge.
    EXPECT_EQ(dialog->Memo1->Left() + dialog->Memo1->Width(), dialog->Panel1->ClientWidth() - 11);
    EXPECT_EQ(dialog->ClientWidth() - (dialog->Button1->Left() + dialog->Button1->Width()), 14);
    EXPECT_EQ(dialog->btnSAveAs->Left(), dialog->Panel1->Left()) << "the leftmost button keeps the left margin";
    EXPECT_EQ(memoLines(dialog), (std::vector<UnicodeString>{_D("first line"), _D("second line")}));
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_TRUE(ui.messages.empty());
}

// Checks the layout against a dialog with no option bits. A hidden button lets those to its left
// close up by 81 pixels, while those to its right stay where they are.
TEST_F(LogViewer, OptionBitsShowPartsAndHiddenButtonsLeaveNoGap)
{
    TshowLogDlg* plain = new TshowLogDlg(nullptr, 0);
    std::unique_ptr<TshowLogDlg> freePlain(plain);
    struct Case {
        // A bit set here hides a button. In the first row clear log and show errors are hidden:
        // save as has both to its right and moves 2 x 81 = 162, clear screen has one and moves 81,
        // show log has none and moves 0. A value of -1 marks a button that must be hidden.
        unsigned short options;
        // Expected move to the right of save as, clear log, clear screen, show errors, show log.
        int moves[5];
    };
    const Case cases[] = {
        {0x0040 | 0x0100, {162, -1, 81, -1, 0}},
        {0x0020, {-1, 0, 0, 0, 0}},
        {0x0200, {81, 81, 81, 81, -1}},
        {0x0020 | 0x0040 | 0x0080 | 0x0100 | 0x0200, {-1, -1, -1, -1, -1}},
    };
    // The order here must match the order of Case::moves, as both are read with the same index.
    auto buttons = [](TshowLogDlg* d) {
        return std::vector<TButton*>{d->btnSAveAs, d->btnClearLog, d->btnClearScreen, d->btnShowErrors, d->btnShowLog};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::unique_ptr<TshowLogDlg> dialog(new TshowLogDlg(nullptr, c.options));
        for (size_t i = 0; i < 5; ++i) {
            TButton* b = buttons(dialog.get())[i];
            // A hidden button must be disabled too, so the condition fails if either flag is still
            // set.
            if (c.moves[i] < 0) {
                EXPECT_FALSE(b->Visible() || b->Enabled()) << b->Name;
            } else {
                EXPECT_TRUE(b->Visible() && b->Enabled()) << b->Name;
                // Measured from the right edge: the dialogs' widths differ with the buttons they need.
                const int fromRight = dialog->ClientWidth() - b->Left();
                const int plainFromRight = plain->ClientWidth() - buttons(plain)[i]->Left();
                // A move to the right shortens the distance to the right edge, so the plain
                // dialog's distance minus this one's is the positive move from the table.
                EXPECT_EQ(plainFromRight - fromRight, c.moves[i]) << b->Name;
            }
        }
        // Button1 is the button the other tests close the dialog with; no combination of bits in
        // the table may take it away.
        EXPECT_TRUE(dialog->Button1->Visible());
    }

    // The bits for the optional parts, taken together. The picture panel brings the larger minimum
    // of 900 x 370; another test gets the same size from 0x0010 alone.
    std::unique_ptr<TshowLogDlg> full(new TshowLogDlg(nullptr, 0x0002 | 0x0004 | 0x0008 | 0x0010));
    EXPECT_TRUE(full->ProgressBar1->Visible());
    for (TLabel* l : {full->lblBytes, full->lblBytesInfo, full->lblNumOfDownloads, full->lblNumOfDownloadsInfo})
        EXPECT_TRUE(l->Visible()) << l->Name;
    EXPECT_EQ(full->Memo1->Font().Name(), UnicodeString(_D("Courier new")));
    EXPECT_TRUE(full->panelImage->Visible());
    EXPECT_EQ(full->minWidth, 900);
    EXPECT_EQ(full->minHeight, 370);
    EXPECT_EQ(full->Width(), std::min(900, GetSystemMetrics(SM_CXSCREEN)));
    // With the picture shown the memo ends 6 pixels before it, instead of reaching to the panel's
    // right margin as in the small dialog.
    EXPECT_EQ(full->panelImage->Left() - (full->Memo1->Left() + full->Memo1->Width()), 6);
}

// The map's key is the file name exactly as given. A second call with the same key returns the
// open dialog untouched: no new options and no reload.
TEST_F(LogViewer, OneDialogPerFileNameAndLetterCaseCounts)
{
    TshowLogDlg* first = openLogForm(logFile, 0);
    // Rewritten between the two calls, so the memo's first line tells whether the second call
    // loaded the file again.
    writeFile(logFile, "changed\r\n");
    EXPECT_EQ(openLogForm(logFile, 0x0010), first) << "the second call's options are ignored";
    EXPECT_EQ(logFormMapList.size(), 1u);
    // The size is checked before this line because operator[] would add an entry for a missing key
    // and so hide the failure.
    EXPECT_EQ(logFormMapList[logFile].reserved, -1);
    EXPECT_EQ(memoLines(first).front(), UnicodeString(_D("first line"))) << "not reloaded";
    EXPECT_FALSE(first->panelImage->Visible());

    // The file system ignores letter case but the map's comparison does not, so this spelling gets
    // a dialog of its own that reads the same file and shows the changed text.
    UnicodeString otherCase = logFile.UpperCase();
    TshowLogDlg* second = openLogForm(otherCase, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(logFormMapList.size(), 2u);
    EXPECT_EQ(memoLines(second), std::vector<UnicodeString>{_D("changed")}) << "Windows opens the same file";
}

// Closes a dialog and opens the same log again: the first half checks when the dialog and its map
// entry go, the second that place and size come back from the settings file and the log is read
// anew.
TEST_F(LogViewer, ClosingFreesTheDialogAndKeepsItsGeometry)
{
    cfgfile = folder + _D("settings.ini");
    // The foreign section must survive the write at closing; the check for kept=1 below fails if
    // the dialog replaces the whole file.
    writeFile(cfgfile, "[other]\r\nkept=1\r\n");
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    // The settings file exists but has no geometry yet: the minimum size, centred on the screen.
    EXPECT_EQ(dialog->Width(), dialog->minWidth);
    // Both halves are integer divisions done separately, as the dialog does them. A screen of 1920
    // and a width of 501 give 960 - 250 = 710.
    EXPECT_EQ(dialog->Left(), GetSystemMetrics(SM_CXSCREEN) / 2 - dialog->minWidth / 2);
    EXPECT_EQ(dialog->Position, poDesigned);
    // The arguments are left, top, width and height. The size has to lie above the dialog's
    // minimum, or it would be raised and the values read back would differ.
    dialog->SetBounds(40, 30, 640, 300);
    // The click's handler runs inside a child of the dialog, so the dialog cannot be deleted
    // there. Closing posts the release, and the entry stays in the map until ProcessMessages has
    // run it.
    dialog->Button1->Click();
    EXPECT_EQ(logFormMapList.count(logFile), 1u) << "freed once the click has been handled";
    Application->ProcessMessages();
    EXPECT_EQ(logFormMapList.count(logFile), 0u) << "the entry goes with the dialog";

    std::string ini = testfiles::readAll(cfgfile);
    EXPECT_NE(ini.find("[showLogDlgDefaults]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("kept=1"), std::string::npos) << ini;

    // New content shows that the reopened dialog loads the file instead of bringing back the old
    // memo.
    writeFile(logFile, "reloaded\r\n");
    TshowLogDlg* again = openLogForm(logFile, 0);
    EXPECT_EQ(memoLines(again), std::vector<UnicodeString>{_D("reloaded")});
    EXPECT_EQ(again->Left(), 40);
    EXPECT_EQ(again->Top(), 30);
    EXPECT_EQ(again->Width(), 640);
    EXPECT_EQ(again->Height(), 300);
}

// Closed minimised or maximised, the dialog keeps its restored place and size, and whether
// it was maximised; reopened, it is on screen.
TEST_F(LogViewer, ClosedMinimisedOrMaximisedReopensOnScreen)
{
    cfgfile = folder + _D("settings.ini");
    writeFile(cfgfile, "");
    // One way of showing the window before it is closed. The commands run in order, and maximized
    // is the state that the settings file must hold and the reopened window must have.
    struct Case {
        const char* what;
        std::vector<int> shows;  // ShowWindow commands before the close
        bool maximized;
    };
    // Minimising after maximising still counts as maximised, because restoring from the task bar
    // would bring back the maximised window. A window restored before the close counts as neither.
    const Case cases[] = {
        {"minimised", {SW_MINIMIZE}, false},
        {"maximised", {SW_MAXIMIZE}, true},
        {"maximised, then minimised", {SW_MAXIMIZE, SW_MINIMIZE}, true},
        {"restored again", {SW_MAXIMIZE, SW_RESTORE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TshowLogDlg* dialog = openLogForm(logFile, 0);
        // The settings file is not reset between cases, so the dialog opens with what the case
        // before stored. This gives each case the same restored place to start from.
        dialog->SetBounds(40, 30, 640, 300);
        for (int show : c.shows) ShowWindow(dialog->Handle(), show);
        dialog->Button1->Click();
        Application->ProcessMessages();
        // Stops here if the dialog survived the close: openLogForm would then return the old
        // window, and the checks below would say nothing about reopening.
        ASSERT_EQ(logFormMapList.count(logFile), 0u);
        std::string ini = testfiles::readAll(cfgfile);
        EXPECT_NE(ini.find(c.maximized ? "maximized=1" : "maximized=0"), std::string::npos) << ini;

        TshowLogDlg* again = openLogForm(logFile, 0);
        WINDOWPLACEMENT placement = {};
        // GetWindowPlacement expects the structure's size to be filled in before the call.
        placement.length = sizeof placement;
        ASSERT_TRUE(GetWindowPlacement(again->Handle(), &placement));
        EXPECT_EQ(IsZoomed(again->Handle()) != 0, c.maximized);
        EXPECT_FALSE(IsIconic(again->Handle()));
        // rcNormalPosition is the restored rectangle even while the window is maximised, when the
        // window's own bounds would be those of the maximised state. It holds edges, not sizes:
        // right is 40 + 640 = 680 and bottom 30 + 300 = 330.
        EXPECT_EQ(placement.rcNormalPosition.left, 40);
        EXPECT_EQ(placement.rcNormalPosition.top, 30);
        EXPECT_EQ(placement.rcNormalPosition.right, 680);
        EXPECT_EQ(placement.rcNormalPosition.bottom, 330);
        // The next case opens the same file name and would get this window back if it stayed open.
        closeAllDialogs();
    }
}

// A stored place that no screen shows (as a window closed while minimised used to store)
// is pulled back into view, at least at the smallest size.
TEST_F(LogViewer, StoredPlaceOffEveryScreenIsPulledIntoView)
{
    cfgfile = folder + _D("settings.ini");
    // The first row has the place where Windows parks minimised windows, with the size of a title
    // bar. The second lies far to the right at a usable size, and the third is off the screen in
    // both directions and larger than it.
    const char* stored[] = {
        "[showLogDlgDefaults]\r\ntop=-32000\r\nleft=-32000\r\nwidth=160\r\nheight=24\r\n",
        "[showLogDlgDefaults]\r\ntop=100\r\nleft=30000\r\nwidth=700\r\nheight=300\r\n",
        "[showLogDlgDefaults]\r\ntop=20000\r\nleft=-20000\r\nwidth=99999\r\nheight=99999\r\n",
    };
    RECT work = {};
    // The work area is the primary monitor without its task bar, so a window inside it is not
    // covered by the bar.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (const char* settings : stored) {
        SCOPED_TRACE(settings);
        writeFile(cfgfile, settings);
        TshowLogDlg* dialog = openLogForm(logFile, 0);
        RECT shown = {dialog->Left(), dialog->Top(), dialog->Left() + dialog->Width(), dialog->Top() + dialog->Height()};
        // MONITOR_DEFAULTTONULL gives null for a rectangle that touches no monitor. The other
        // flags would name the nearest or primary one and let the check pass for a lost window.
        EXPECT_NE(MonitorFromRect(&shown, MONITOR_DEFAULTTONULL), nullptr);
        EXPECT_GE(shown.left, work.left);
        EXPECT_GE(shown.top, work.top);
        EXPECT_LE(shown.right, work.right);
        EXPECT_LE(shown.bottom, work.bottom);
        // On a screen narrower than the minimum width the work area wins, hence the smaller of the
        // two. The cast is there because RECT holds LONG and std::min needs both arguments of one
        // type.
        EXPECT_GE(dialog->Width(), std::min(dialog->minWidth, static_cast<int>(work.right - work.left)));
        EXPECT_GE(dialog->Height(), std::min(dialog->minHeight, static_cast<int>(work.bottom - work.top)));
        closeAllDialogs();
    }
    // A place that a screen shows stays as it was.
    RECT visible = {10, 20, 610, 320};
    // Calls the placing function directly with a rectangle that fits, to show that it moves
    // nothing without need.
    RECT kept = windowOnScreen(visible);
    EXPECT_TRUE(EqualRect(&kept, &visible));
}

// Whatever the settings file says, the dialog opens wholly inside the work area, and the
// place it had is what closing stores: huge, negative, overflowing and zero values alike.
TEST_F(LogViewer, StoredGeometryOfAnyValueEndsOnScreenAndIsStoredSo)
{
    cfgfile = folder + _D("settings.ini");
    // The numbers are kept as text because they are pasted into the settings file, where values at
    // the ends of the int range can stand as a user or a damaged file may leave them.
    struct Case {
        const char* what;
        const char* left;
        const char* top;
        const char* width;
        const char* height;
    };
    // In the overflowing row left + width is 2147483000 + 2147483647, which no 32-bit int holds. A
    // right edge computed that way would wrap to a negative number and make the window look as if
    // it lay to the left of the screen.
    const Case cases[] = {
        {"huge and far left, overlapping the screen", "-99999999", "300", "2147483647", "200"},
        {"huge both ways", "0", "0", "99999", "99999"},
        {"negative place", "-500", "-400", "600", "300"},
        {"negative size", "100", "100", "-700", "-20"},
        {"overflowing sums", "2147483000", "2147483000", "2147483647", "2147483647"},
        {"most negative", "-2147483648", "-2147483648", "-2147483648", "-2147483648"},
        {"zero", "0", "0", "0", "0"},
        {"right of the screen", "30000", "100", "700", "300"},
    };
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(cfgfile, std::string("[showLogDlgDefaults]\r\nleft=") + c.left + "\r\ntop=" + c.top +
                               "\r\nwidth=" + c.width + "\r\nheight=" + c.height + "\r\n");
        TshowLogDlg* dialog = openLogForm(logFile, 0);
        RECT shown = {};
        // Taken from the window itself before the close, because the stored values are compared
        // with it once the window is gone.
        ASSERT_TRUE(GetWindowRect(dialog->Handle(), &shown));
        EXPECT_GE(shown.left, work.left);
        EXPECT_GE(shown.top, work.top);
        EXPECT_LE(shown.right, work.right);
        EXPECT_LE(shown.bottom, work.bottom);
        EXPECT_GE(shown.right - shown.left, std::min<LONG>(dialog->minWidth, work.right - work.left));
        EXPECT_GE(shown.bottom - shown.top, std::min<LONG>(dialog->minHeight, work.bottom - work.top));
        dialog->Button1->Click();
        Application->ProcessMessages();
        // Closing is what writes the geometry, so there is no point in reading the settings file
        // while the dialog still exists.
        ASSERT_EQ(logFormMapList.count(logFile), 0u);
        TReadStringListFromIniFile ini(cfgfile, _D("showLogDlgDefaults"), false);
        // INT_MIN is the value returned for a missing key. No window inside the work area has it
        // as a coordinate or size, so a key that was not written fails the comparison.
        EXPECT_EQ(ini.readIntFromIni(_D("left"), INT_MIN), shown.left);
        EXPECT_EQ(ini.readIntFromIni(_D("top"), INT_MIN), shown.top);
        EXPECT_EQ(ini.readIntFromIni(_D("width"), INT_MIN), shown.right - shown.left);
        EXPECT_EQ(ini.readIntFromIni(_D("height"), INT_MIN), shown.bottom - shown.top);
    }
}

// Works on plain rectangles without a window, so the results are exact numbers that do not depend
// on the test machine's screen. The size is cut to the work area first; then the place is moved
// until the edges fit.
TEST(ClampToWorkArea, SizeFirstThenPlace)
{
    const RECT work = {0, 40, 1000, 740};  // 1000 x 700, a task bar above it
    struct Case {
        const char* what;
        RECT window;
        RECT expected;
    };
    // Two rows traced: the window from 900 to 1500 is 600 wide and fits into 1000, so its left
    // edge becomes 1000 - 600 = 400. The far-off one is 600 x 300: its left edge rises to 0 and
    // its top falls to 740 - 300 = 440. The extreme row has a width of 4294967295, too large for a
    // LONG, and still has to end as the work area.
    const Case cases[] = {
        {"inside stays", {10, 50, 610, 350}, {10, 50, 610, 350}},
        {"the whole work area stays", {0, 40, 1000, 740}, {0, 40, 1000, 740}},
        {"too wide and tall: the work area", {-50, 0, 2000, 900}, {0, 40, 1000, 740}},
        {"overlapping the right edge moves left", {900, 100, 1500, 400}, {400, 100, 1000, 400}},
        {"under the task bar moves down", {100, 0, 700, 300}, {100, 40, 700, 340}},
        {"far off, keeps its size", {-99999, 99999, -99399, 100299}, {0, 440, 600, 740}},
        {"extreme values", {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX}, {0, 40, 1000, 740}},
        {"inverted counts as empty", {500, 500, 100, 100}, {500, 500, 500, 500}},
        {"zero size", {0, 0, 0, 0}, {0, 40, 0, 40}},
    };
    for (const Case& c : cases) {
        RECT got = clampToWorkArea(c.window, work);
        EXPECT_TRUE(EqualRect(&got, &c.expected))
            << c.what << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    // INT_MAX + 700 does not fit into a coordinate. The function has to give up the place and keep
    // the size; cutting the right edge instead would leave a window of no width for the clamping
    // to work with.
    const RECT stored = storedWindowRect(INT_MAX, INT_MAX, 700, 300);
    EXPECT_EQ(stored.right - stored.left, 700) << "a place past the largest coordinate keeps the size";
    EXPECT_EQ(stored.bottom - stored.top, 300);
}

// With freeOnClose off, closing does not end the dialog: it stays in the map and visible, and the
// close is passed on as a message to notifyWindow if one is set.
TEST_F(LogViewer, WithoutFreeOnCloseTheDialogStaysAndTellsItsWindow)
{
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    dialog->freeOnClose = false;
    dialog->Button1->Click();
    // A release posted by mistake would run here, so the entry still in the map afterwards shows
    // that none was posted.
    Application->ProcessMessages();
    ASSERT_EQ(logFormMapList.count(logFile), 1u);
    EXPECT_TRUE(IsWindowVisible(dialog->Handle())) << "no notify window: nothing else happens";

    TForm receiver(nullptr);
    dialog->notifyWindow = receiver.Handle();
    // Tag travels in wParam, so a receiver with several dialogs can tell them apart. 7 differs
    // from the 1 the dialog starts with.
    dialog->Tag = 7;
    dialog->Close();
    MSG msg = {};
    // PeekMessage returns posted messages, not sent ones, so this also fixes how the notice is
    // delivered. Nothing may pump messages between Close and this line, or the message would
    // already have gone to the form.
    ASSERT_TRUE(PeekMessageW(&msg, receiver.Handle(), WM_LOGDLG_CLOSED, WM_LOGDLG_CLOSED, PM_REMOVE));
    // Compared as a plain number besides the name used above, so a changed constant does not go
    // unnoticed by receivers that know the number.
    EXPECT_EQ(msg.message, 0x7FDu);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
}

// A missing log still opens a dialog, with an empty memo. Whether the user is told depends on bit
// 0x0001.
TEST_F(LogViewer, ALogThatCannotBeLoadedIsReportedOnlyWhenAsked)
{
    UnicodeString missing = folder + _D("missing.log");
    TshowLogDlg* quiet = openLogForm(missing, 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(memoLines(quiet).empty());

    TshowLogDlg* loud = openLogForm(folder + _D("other.log"), 0x0001);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_EQ(ui.messages[0].text, _D("Unable to open logfile : \r\n") + folder + _D("other.log"));
    EXPECT_TRUE(ui.messages[0].buttons == TMsgDlgButtons{mbOK});

    // Shown again after the file went away: the memo keeps what it showed.
    loud->Memo1->Lines()->SetText(_D("kept"));
    // Showing the dialog again makes it load again, which gives the second message. The failed
    // load must not empty the memo first, or the text put there above would be lost.
    loud->Hide();
    loud->Show();
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(memoLines(loud), std::vector<UnicodeString>{_D("kept")});
}

// A line counts as an error when it contains !ERROR! in capitals, wherever in the line it stands.
// Of the six lines written here three do, and the lower-case one does not.
TEST_F(LogViewer, ShowErrorsAppendsTheErrorLinesWithACount)
{
    writeFile(ErrLogFileName, "ok\r\n!ERROR! one\r\nwarning !error! lower case\r\nin the middle !ERROR! two\r\n"
                              "ok again\r\n!ERROR!three\r\n");
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    dialog->btnShowErrors->Click();
    // One click adds this block of five lines: a rule of 74 dashes, the three error lines in file
    // order and the count.
    const std::vector<UnicodeString> block = {UnicodeString(WideStdString(74, L'-')), _D("!ERROR! one"),
                                              _D("in the middle !ERROR! two"), _D("!ERROR!three"),
                                              _D("errors found: 3 --------------------------")};
    std::vector<UnicodeString> expected = {_D("first line"), _D("second line")};
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(memoLines(dialog), expected);

    // Blocks pile up instead of replacing one another: two log lines and two blocks of five give
    // twelve lines.
    dialog->btnShowErrors->Click();
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(memoLines(dialog), expected);

    // Without the file the click ends in a message and must add nothing, not even the dashed line,
    // so the line count stays at twelve.
    DeleteFileW(ErrLogFileName.c_str());
    dialog->btnShowErrors->Click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, _D("cannot open: ") + ErrLogFileName);
    EXPECT_EQ(memoLines(dialog).size(), expected.size());

    dialog->btnClearScreen->Click();
    EXPECT_TRUE(memoLines(dialog).empty());
    EXPECT_EQ(testfiles::readAll(logFile), "first line\r\nsecond line\r\n") << "clear screen touches no file";
}

// The steps form a sequence that shares one file: it outlives "no" and "cancel", goes with the
// first "yes" and is missing at the second, which brings out the failure text. Their order must
// not be changed.
TEST_F(LogViewer, ClearLogAsksThenDeletesAndReports)
{
    writeFile(ErrLogFileName, "!ERROR! x\r\n");
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    struct Step {
        int answer;
        bool fileBefore;
        const wchar_t* report;  // null: no second box
    };
    const Step steps[] = {
        {mrNo, true, nullptr},
        {mrCancel, true, nullptr},
        {mrYes, true, L"deleted"},
        {mrYes, false, nullptr},  // nothing to delete: the failure text
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.answer);
        // Cleared for each step, so that index 0 is the question and index 1 the report of this
        // step.
        ui.messages.clear();
        ui.answers = {s.answer};
        // Checks that the step before left the file as this one expects it; otherwise the answers
        // below would be judged against the wrong situation.
        ASSERT_EQ(FileExists(ErrLogFileName), s.fileBefore);
        dialog->btnClearLog->Click();
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].type, mtConfirmation);
        EXPECT_EQ(ui.messages[0].text, UnicodeString(_D("delete the error log?")));
        // The inner parentheses keep the comma in the braces from being taken as a separator
        // between macro arguments.
        EXPECT_TRUE(ui.messages[0].buttons == (TMsgDlgButtons{mbYes, mbNo}));
        if (s.answer != mrYes) {
            EXPECT_EQ(ui.messages.size(), 1u);
            EXPECT_TRUE(FileExists(ErrLogFileName));
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].type, mtInformation);
        // A null report stands for the failure text, which is put together from two table entries
        // with the file name between them.
        EXPECT_EQ(ui.messages[1].text, s.report ? UnicodeString(s.report)
                                                : _D("not deleted: ") + ErrLogFileName + _D(" (kept)"));
        EXPECT_FALSE(FileExists(ErrLogFileName));
    }
    EXPECT_EQ(memoLines(dialog).size(), 2u) << "the memo is not touched";
}

// Goes through a cancelled box, a save and a failed save. The added line has letters that no
// single code page of Windows holds together, which forces the file into a Unicode encoding.
TEST_F(LogViewer, SaveAsWritesTheMemoOrSaysWhyNot)
{
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    dialog->Memo1->Lines()->Add(u("Łukasz – 東京"));

    ui.saveAnswers = {UnicodeString()};  // cancelled
    dialog->btnSAveAs->Click();
    ASSERT_EQ(ui.saveRequests.size(), 1u);
    // Refers to an element of the recorded list, so it is read before the later clicks record
    // further requests and may move the elements.
    const SaveFileRequest& request = ui.saveRequests[0];
    EXPECT_EQ(request.initialDir, folder);
    EXPECT_EQ(request.filter, UnicodeString(_D("logfiles (*.log)|*.log|All files (*.*)|*.*")));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExt, UnicodeString(_D("log")));
    EXPECT_TRUE(request.resizable);
    EXPECT_TRUE(ui.messages.empty());

    UnicodeString target = folder + _D("copy.log");
    ui.saveAnswers = {target};
    dialog->btnSAveAs->Click();
    TStringList saved;
    saved.LoadFromFile(target);
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.Get(2), u("Łukasz – 東京")) << "letters outside the code page are kept";
    // Looks for "line" and its break as UTF-16 bytes, low byte first. The length of 12 must be
    // given: without it the string would end at the first NUL and the search would be for a single
    // "l".
    EXPECT_NE(testfiles::readAll(target).find(std::string("l\0i\0n\0e\0\r\0\n\0", 12)), std::string::npos);

    // The folder does not exist, so the write fails whatever rights the test runs with.
    UnicodeString unwritable = folder + _D("no such folder\\copy.log");
    ui.saveAnswers = {unwritable};
    dialog->btnSAveAs->Click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, mtError);
    EXPECT_EQ(ui.messages[0].text, _D("Unable to save file : ") + unwritable);
}

// The counterpart to the test above: text that fits the code page is written with one byte per
// character and no mark, so the 25 bytes of the original log come out unchanged.
TEST_F(LogViewer, SaveAsKeepsAnsiTextAnsi)
{
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    UnicodeString target = folder + _D("plain.log");
    ui.saveAnswers = {target};
    dialog->btnSAveAs->Click();
    EXPECT_EQ(testfiles::readAll(target), "first line\r\nsecond line\r\n");
}

// Both steps that would reach outside, the lookup of the editor and its start, are replaced by
// lambdas. The test can so read the exact command line without starting a program.
TEST_F(LogViewer, ShowLogStartsTheEditorWithQuotedPaths)
{
    struct Launch {
        UnicodeString program, commandLine;
    };
    std::vector<Launch> launches;
    // The lookup below captures this by reference; giving it another value later changes what the
    // next click finds.
    UnicodeString registered;
    logEditorLauncher().findExecutable = [&](UnicodeString extension, UnicodeString& program) {
        EXPECT_EQ(extension, UnicodeString(_D(".TXT")));
        program = registered;
        // An empty name comes with 31 and sends the dialog to notepad; a name comes with 42 and is
        // used as it is.
        return registered.IsEmpty() ? 31 : 42;
    };
    logEditorLauncher().start = [&](const UnicodeString& program, const UnicodeString& commandLine) {
        launches.push_back({program, commandLine});
    };
    TshowLogDlg* dialog = openLogForm(logFile, 0);

    ui.openAnswers = {UnicodeString()};
    dialog->btnShowLog->Click();
    ASSERT_EQ(ui.openRequests.size(), 1u);
    // The box comes up with the error log already filled in, although the dialog shows another
    // file.
    EXPECT_EQ(ui.openRequests[0].fileName, ErrLogFileName);
    EXPECT_EQ(ui.openRequests[0].filter, UnicodeString(_D("logfiles (*.log)|*.log|All files (*.*)|*.*")));
    EXPECT_EQ(ui.openRequests[0].defaultExt, UnicodeString(_D("log")));
    EXPECT_TRUE(launches.empty()) << "cancelled";

    registered = _D("C:\\Program Files\\Editor\\edit.exe");
    // The spaces would split the name into several arguments. Quotes around both paths keep the
    // program and the file whole. The file is not created: the dialog passes on the name it was
    // given.
    UnicodeString chosen = folder + _D("a log & more.log");
    ui.openAnswers = {chosen};
    dialog->btnShowLog->Click();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, registered);
    EXPECT_EQ(launches[0].commandLine, _D("\"C:\\Program Files\\Editor\\edit.exe\" \"") + chosen + _D("\""));

    registered = UnicodeString();
    ui.openAnswers = {chosen};
    dialog->btnShowLog->Click();
    ASSERT_EQ(launches.size(), 2u);
    // Compared in lower case because the system may spell the file name with other capitals.
    EXPECT_EQ(ExtractFileName(launches[1].program).LowerCase(), UnicodeString(_D("notepad.exe")));
    EXPECT_TRUE(FileExists(launches[1].program)) << "the system's own notepad, by full path";
    EXPECT_EQ(memoLines(dialog).size(), 2u) << "the chosen file is not loaded";
}

// The picture bit gives the minimum of 900 x 370. A smaller size is raised to it in both
// directions, in the window as well as in the properties, and a larger one is taken as given.
TEST_F(LogViewer, ResizingStopsAtTheMinimumSize)
{
    TshowLogDlg* dialog = openLogForm(logFile, 0x0010);
    dialog->SetBounds(0, 0, 100, 50);
    RECT r = {};
    GetWindowRect(dialog->Handle(), &r);
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(dialog->Width(), 900);
    EXPECT_EQ(dialog->Height(), 370);
    dialog->SetBounds(0, 0, 1000, 400);
    EXPECT_EQ(dialog->Width(), 1000);
}

// The dialog is registered by the language manager that translates it and leaves the list
// through the manager's own destroy listener, however it goes: closed or deleted.
TEST_F(LogViewer, ADestroyedDialogLeavesTheFormsList)
{
    // The order of these declarations matters, as they are destroyed in reverse: languageObj is
    // reset first, then the manager goes, and last the form it was given a pointer to.
    TForm mainForm(nullptr);
    TLanguage language(0x0409, UnicodeString(), folder + _D("no language files\\"), _D("vantrelDL"), _D("Forms"),
                       &mainForm, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Set before a dialog is opened, because opening is when the manager translates the dialog and
    // enters it in formsList.
    languageObj = &language;
    scope_exit noManager([] { languageObj = nullptr; });
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "deleted");
        TshowLogDlg* dialog = openLogForm(logFile, 0);
        ASSERT_EQ(formsList.count(dialog), 1u) << "registered as the manager translated it";
        if (closed) {
            dialog->Close();
            Application->ProcessMessages();
        } else {
            delete dialog;
        }
        // The pointer is stale by now and serves as a key to look up, not as an object.
        EXPECT_EQ(formsList.count(dialog), 0u);
        EXPECT_TRUE(logFormMapList.empty());
    }
    // The list outlives this test, so other entries made while the manager existed must not stay
    // in it with pointers to forms that are gone.
    formsList.clear();
}

// The caption and the file name are separate: setting a caption puts the name after it, while
// reloading and the map entry go by the name the dialog was opened with. Code that read the name
// back from the caption would fail here.
TEST_F(LogViewer, ATranslatedTitleKeepsTheFileNameAndTheFile)
{
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    dialog->SetCaption(_D("Protokollanzeige"));  // as a change of language sets it
    EXPECT_EQ(dialog->Caption(), _D("Protokollanzeige - ") + logFile);
    writeFile(logFile, "newer\r\n");
    // Hiding and showing is what makes the dialog read its file again.
    dialog->Hide();
    dialog->Show();
    EXPECT_EQ(memoLines(dialog), std::vector<UnicodeString>{_D("newer")}) << "still the same file";
    dialog->Close();
    Application->ProcessMessages();
    EXPECT_TRUE(logFormMapList.empty());
}

// A missing file and an empty one both give 0, so a caller cannot tell them apart by the size
// alone.
TEST(FileSizeByName, SizesAndMissingFiles)
{
    UnicodeString folder = testfiles::scratchFolder(L"filesize");
    UnicodeString name = folder + u("größe.bin");
    ASSERT_TRUE(fileio::writeAll(name, std::string(12345, 'x')));
    EXPECT_EQ(FileSizeByName(name), 12345);
    EXPECT_EQ(FileSizeByName(folder + _D("missing.bin")), 0);
    ASSERT_TRUE(fileio::writeAll(name, std::string()));
    EXPECT_EQ(FileSizeByName(name), 0);
    testfiles::removeTree(folder);
}

}  // namespace

// ---- damaged, foreign and big logs ---------------------------------------------------------

namespace {

// Writes each unit low byte first, so U+00E4 becomes E4 00. NULs and half pairs go through as they
// are, and the byte order mark is left to the caller, since not every use wants one.
std::string utf16(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Builds the bytes the log is expected to hold, without a byte order mark. The Ansi case leaves
// the switch for the conversion at the end, which gives a return on every path.
std::string encoded(TLogEncoding encoding, const UnicodeString& text)
{
    switch (encoding) {
    case TLogEncoding::Utf8: return text.toUtf8();
    // wchar_t has 16 bits on Windows, so the text is copied unit by unit without a conversion.
    case TLogEncoding::Utf16: return utf16(std::u16string(text.c_str(), text.c_str() + text.Length()));
    case TLogEncoding::Ansi: break;
    }
    return AnsiString(text).str();
}

// Pumps the messages until the dialog has its whole log, at most 60 s.
bool waitForLoad(TshowLogDlg* dialog)
{
    // The difference of two unsigned tick counts stays right when the counter wraps around to 0
    // between them.
    const DWORD start = GetTickCount();
    while (dialog->loading() && GetTickCount() - start < 60000) {
        // Returns when a message arrives or after 100 ms, so the loop neither spins nor sleeps
        // through its time limit when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return !dialog->loading();
}

}  // namespace

// A log with damage or in another encoding: what the viewer shows, and how the application's
// next entry goes into it (in the log's own encoding, on a line of its own). The viewer then
// shows the old lines and the new one.
TEST_F(LogViewer, DamagedAndForeignLogsAreShownWholeAndTheNextEntryFits)
{
    const UnicodeString fffd(static_cast<WideChar>(0xFFFD));
    // Kept apart from the texts that follow it. A hex escape takes in the hex digits after it, so
    // \xBF written directly before the "a" of a row below would be read as one number.
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<UnicodeString> shown;
        TLogEncoding encoding;
        bool entryAfterBreak;  // the entry first ends the last line
    };
    // A NUL and an invalid byte are shown as U+FFFD. A broken sequence counts once: C3 before "("
    // gives one and keeps the "(", and E2 82 cut off at the end gives one, not two. The lengths
    // such as 18 and 8 count the bytes by hand, because a literal with a NUL would otherwise be
    // cut there.
    const Case cases[] = {
        {"NUL in the middle", bom + std::string("one\r\ntw\0o\r\nthree\r\n", 18),
         {_D("one"), _D("tw") + fffd + _D("o"), _D("three")}, TLogEncoding::Utf8, false},
        {"NUL bytes in a row, and at the end", bom + std::string("a\0\0b\r\nc\0", 8),
         {_D("a") + fffd + fffd + _D("b"), _D("c") + fffd}, TLogEncoding::Utf8, true},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16(u"one\r\nzwei \u00e4\r\n"), {_D("one"), u("zwei ä")},
         TLogEncoding::Utf16, false},
        {"UTF-16 with a NUL and half a pair", "\xFF\xFE" + utf16(std::u16string(u"a\0b\r\n", 5) + char16_t(0xD800) + u"c\r\n"),
         {_D("a") + fffd + _D("b"), fffd + _D("c")}, TLogEncoding::Utf16, false},
        {"UTF-16, last line without a break", "\xFF\xFE" + utf16(u"one\r\ntwo"), {_D("one"), _D("two")},
         TLogEncoding::Utf16, true},
        {"last line without a break", bom + "one\r\ntwo", {_D("one"), _D("two")}, TLogEncoding::Utf8, true},
        {"invalid UTF-8", bom + "ok\r\nbad \xC3( and \xFF end\r\ncut \xE2\x82", {_D("ok"), _D("bad ") + fffd + _D("( and ") + fffd + _D(" end"), _D("cut ") + fffd},
         TLogEncoding::Utf8, true},
        {"no mark, lines ended by LF or CR", "a\nb\rc\r\n", {_D("a"), _D("b"), _D("c")}, TLogEncoding::Ansi, false},
        {"empty", "", {}, TLogEncoding::Utf8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(logFile, c.bytes);
        TshowLogDlg* dialog = openLogForm(logFile, 0);
        EXPECT_EQ(memoLines(dialog), c.shown);
        // The second openLogForm below has to load the file again; with this dialog still open it
        // would return the memo without the new entry.
        closeAllDialogs();

        TAppLog log(logFile);
        ASSERT_TRUE(log.info(_D("next entry")));
        TshowLogDlg* again = openLogForm(logFile, 0);
        std::vector<UnicodeString> lines = memoLines(again);
        ASSERT_EQ(lines.size(), c.shown.size() + 1);
        EXPECT_TRUE(std::equal(c.shown.begin(), c.shown.end(), lines.begin()));
        const UnicodeString entry = lines.back();
        // The entry starts with a time that the test cannot know, so its last 12 characters are
        // compared: two spaces and the ten of the text. SubString counts from 1, so an entry of 31
        // characters is read from 20 on.
        EXPECT_EQ(entry.SubString(entry.Length() - 11, 12), _D("  next entry")) << entry;
        const std::string bytes = testfiles::readAll(logFile);
        // An empty file first gets the mark. A last line without a break gets one before the
        // entry, in the log's own encoding, which makes four bytes in UTF-16. The entry's text is
        // taken from the view because it holds the time.
        const std::string expectedTail = (c.bytes.empty() ? bom : std::string()) +
                                         encoded(c.encoding, (c.entryAfterBreak ? _D("\r\n") : _D("")) + entry + _D("\r\n"));
        // Ends the test if the sizes differ, before substr is called: on a file shorter than
        // expected its start would lie past the end and throw.
        ASSERT_EQ(bytes.size(), c.bytes.size() + expectedTail.size());
        EXPECT_EQ(bytes.substr(0, c.bytes.size()), c.bytes) << "the log's bytes stay as they were";
        EXPECT_EQ(bytes.substr(c.bytes.size()), expectedTail);
        closeAllDialogs();
    }
}

// A log too big to load at once comes in pieces: openLogForm returns at once with the log
// still coming, the windows answer meanwhile, and at the end the memo holds the whole log.
// "show errors" given meanwhile lists after the whole log, and "save as ..." saves it whole.
TEST_F(LogViewer, ABigLogArrivesWholeWhileTheWindowsAnswer)
{
    std::string bytes = "\xEF\xBB\xBF";
    const int lineCount = 20000;
    for (int i = 0; i < lineCount; ++i) {
        bytes += "2026-12-15 10:00:00  line " + std::to_string(i) + (i % 1000 == 7 ? " !ERROR! failed" : "") + " \xC3\xA4";
        // The last line but one has a NUL before its break. Placed so near the end, it shows that
        // the text behind it is not lost.
        bytes += i == lineCount - 2 ? std::string("\0\r\n", 3) : std::string("\r\n");
    }
    writeFile(logFile, bytes);
    // The same file serves as the error log, so the errors can be counted from the lines made
    // above.
    ErrLogFileName = logFile;
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    // Back at once, the window thread free for other messages, the log still coming.
    EXPECT_TRUE(dialog->loading()) << "a log of " << bytes.size() << " bytes comes in pieces";
    // No messages are pumped between opening and these two clicks, so both reach the dialog while
    // it is still loading and have to be put off until the log is complete.
    dialog->btnShowErrors->Click();
    ui.saveAnswers = {folder + _D("saved.log")};
    dialog->btnSAveAs->Click();
    ASSERT_TRUE(waitForLoad(dialog));

    // One read of the memo's text (line by line it would be read once for every line).
    TStringList memo;
    memo.SetText(dialog->Memo1->Text());
    std::vector<UnicodeString> lines;
    for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Get(i));
    // 20000 log lines, the dashed line, twenty error lines and the count make 20022. A block added
    // too early would stand in the middle and change the indexes checked below.
    ASSERT_EQ(lines.size(), static_cast<size_t>(lineCount) + 1 + 20 + 1);
    EXPECT_EQ(lines[0], u("2026-12-15 10:00:00  line 0 ä"));
    EXPECT_EQ(lines[lineCount - 2], u("2026-12-15 10:00:00  line 19998 ä\xEF\xBF\xBD")) << "the NUL is shown";
    EXPECT_EQ(lines[lineCount - 1], u("2026-12-15 10:00:00  line 19999 ä"));
    EXPECT_EQ(lines[lineCount], UnicodeString(WideStdString(74, L'-'))) << "the errors follow the whole log";
    EXPECT_EQ(lines[lineCount + 1], u("2026-12-15 10:00:00  line 7 !ERROR! failed ä"));
    EXPECT_EQ(lines.back(), _D("errors found: 20 --------------------------"));

    // Saved while the log was still coming: the whole log and the errors, as the memo holds them.
    TStringList saved;
    saved.LoadFromFile(folder + _D("saved.log"));
    ASSERT_EQ(saved.Count(), static_cast<int>(lines.size()));
    EXPECT_EQ(saved.Get(lineCount - 1), lines[lineCount - 1]);
    EXPECT_EQ(saved.Get(saved.Count() - 1), lines.back());

    // Closed while loading: the reading stops and nothing is left behind.
    writeFile(folder + _D("copy-of-big.log"), bytes);
    EXPECT_TRUE(openLogForm(folder + _D("copy-of-big.log"), 0)->loading());
    closeAllDialogs();
    TshowLogDlg* third = openLogForm(logFile, 0);
    EXPECT_TRUE(third->loading());
    third->btnClearScreen->Click();
    EXPECT_FALSE(third->loading()) << "clear screen stops the loading";
    // Checked after the loading has stopped, so a piece added behind the clearing would be seen.
    EXPECT_TRUE(memoLines(third).empty());
    // The destructor removes the map entry, so TearDown does not come across this pointer again.
    delete third;
}

// The application's log grows no further than 10 MB between two starts: a bigger one becomes
// "<name>.1.log" (an older one replaced) and the next entry begins a new log.
TEST(AppLogRotation, PastTheLimitTheLogIsRenamedAndANewOneBegins)
{
    const UnicodeString folder = testfiles::scratchFolder(L"logrotation");
    const UnicodeString log = folder + _D("vantrelDL.log");
    const UnicodeString older = folder + _D("vantrelDL.1.log");
    // The number goes before the extension. In the second name the dot belongs to the folder, so
    // "log" has no extension and the number is put at its end.
    EXPECT_EQ(rotatedLogName(log), older);
    EXPECT_EQ(rotatedLogName(_D("C:\\a.b\\log")), _D("C:\\a.b\\log.1"));
    EXPECT_EQ(appLogRotateBytes, 10LL * 1024 * 1024);

    EXPECT_FALSE(rotateLog(log)) << "no log yet";
    writeFile(older, "oldest\r\n");
    const long long limit = 1000;
    writeFile(log, std::string(limit, 'x'));
    // The log has to be larger than the limit: 1000 bytes stay, 1001 are renamed.
    EXPECT_FALSE(rotateLog(log, limit)) << "at the limit the log stays";
    EXPECT_EQ(testfiles::readAll(older), "oldest\r\n");

    writeFile(log, std::string(limit + 1, 'y'));
    EXPECT_TRUE(rotateLog(log, limit));
    EXPECT_EQ(testfiles::readAll(older), std::string(limit + 1, 'y')) << "one older log is kept, the oldest replaced";
    // Renamed, not copied: until the next entry there is no log under this name.
    EXPECT_FALSE(FileExists(log));
    // The entry creates the file again, so it begins with the UTF-8 mark and ends with the seven
    // bytes of "after" and its break.
    TAppLog(log).info(_D("after"));
    const std::string fresh = testfiles::readAll(log);
    EXPECT_EQ(fresh.substr(0, 3), "\xEF\xBB\xBF") << "a new UTF-8 log";
    EXPECT_EQ(fresh.substr(fresh.size() - 7), "after\r\n");

    // The real limit: just past 10 MB.
    writeFile(log, std::string(static_cast<size_t>(appLogRotateBytes) + 1, 'z'));
    // Without a second argument the limit is appLogRotateBytes, so a file of 10485761 bytes is
    // just large enough to go.
    EXPECT_TRUE(rotateLog(log));
    EXPECT_EQ(FileSizeByName(older), appLogRotateBytes + 1);
    testfiles::removeTree(folder);
}


// The stored geometry is in 96-DPI units: closed at 150 %, the file holds the design size,
// and reopened at 125 % the window is that size scaled, so the file means the same on
// every screen (both sizes fit the test screen's work area, which would cut them).
TEST_F(LogViewer, StoredGeometryIsInDesignUnitsAtEveryScaling)
{
    cfgfile = folder + _D("settings.ini");
    {
        // 144 DPI is 150 % of 96. SetBounds takes design units, so 640 x 300 becomes a window of
        // 960 x 450 pixels. The scaling ends with this block, before the next one is set.
        ScopedFormDpi scaling(144);
        TshowLogDlg* dialog = openLogForm(logFile, 0);
        dialog->SetBounds(40, 30, 640, 300);
        RECT window = {};
        GetWindowRect(dialog->Handle(), &window);
        EXPECT_EQ(window.right - window.left, 960);
        EXPECT_EQ(window.bottom - window.top, 450);
        dialog->Button1->Click();
        Application->ProcessMessages();
    }
    // Read straight from the file by the Windows function, so that a fault made in both writing
    // and reading cannot cancel itself out. A missing key gives 0 and fails.
    EXPECT_EQ(GetPrivateProfileIntW(L"showLogDlgDefaults", L"width", 0, cfgfile.c_str()), 640);
    EXPECT_EQ(GetPrivateProfileIntW(L"showLogDlgDefaults", L"height", 0, cfgfile.c_str()), 300);
    EXPECT_EQ(GetPrivateProfileIntW(L"showLogDlgDefaults", L"left", 0, cfgfile.c_str()), 40);
    EXPECT_EQ(GetPrivateProfileIntW(L"showLogDlgDefaults", L"top", 0, cfgfile.c_str()), 30);

    ScopedFormDpi scaling(120);
    TshowLogDlg* again = openLogForm(logFile, 0);
    // Width() is in design units and does not change with the scaling; the window's pixels do: 640
    // x 120 / 96 = 800 and 300 x 120 / 96 = 375.
    EXPECT_EQ(again->Width(), 640);
    RECT window = {};
    GetWindowRect(again->Handle(), &window);
    EXPECT_EQ(window.right - window.left, 800);
    EXPECT_EQ(window.bottom - window.top, 375);
    // The smallest size is a design size too.
    SetWindowPos(again->Handle(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    // The size given above is in pixels and too small. The window must stop at the scaled minimum,
    // so a minimum of 500 means 625 pixels here.
    GetWindowRect(again->Handle(), &window);
    EXPECT_EQ(window.right - window.left, MulDiv(again->minWidth, 120, 96));
    EXPECT_EQ(window.bottom - window.top, MulDiv(again->minHeight, 120, 96));
}

// ---- the text view ---------------------------------------------------------------------------

namespace {

// Turns the index of line starts back into strings without their breaks. An empty buffer gives one
// empty line, not an empty list.
std::vector<std::wstring> bufferLines(const TLineBuffer& buffer)
{
    std::vector<std::wstring> lines;
    for (size_t line = 0; line < buffer.lineCount(); ++line)
        lines.emplace_back(buffer.data() + buffer.lineStart(line), buffer.lineLength(line));
    return lines;
}

// One key pressed and released on `window` with the given modifiers, handled as the running
// program handles it (the dialog's keyboard routing included).
void press(HWND window, UINT key, bool shift = false, bool control = false)
{
    // The whole state is read first, so that setting the two modifiers leaves the other keys as
    // they are. The value 0x80 is the bit for a key that is held down.
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(state);
    // Posted, not sent, so that the messages pass through the application's loop, where the dialog
    // can pick out its own keys before the window sees them.
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    Application->ProcessMessages();
    // Done after the messages have been handled, because the view reads the modifiers then. Left
    // set, they would turn a later click or key into an extended selection.
    state[VK_SHIFT] = state[VK_CONTROL] = 0;
    SetKeyboardState(state);
}

SCROLLINFO scrollInfo(HWND window, int bar)
{
    SCROLLINFO info = {};
    // GetScrollInfo needs the structure's size and the wanted fields set before the call.
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    return info;
}

// Reads the clipboard as text. The two markers in angle brackets keep "could not be opened" and
// "holds no text" apart from an empty copy. The memory belongs to the clipboard, so it is copied
// while locked and not freed.
std::wstring clipboardText()
{
    if (!OpenClipboard(nullptr)) return L"<no clipboard>";
    std::wstring text = L"<no text>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Called before a copy is tried, so that text from the step before cannot pass for a new copy.
void emptyClipboard()
{
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

// The selection as text, taken from the buffer by position, so the breaks inside it are included.
std::wstring selected(TLogView* view)
{
    return std::wstring(view->Buffer().data() + view->SelStart(), view->SelEnd() - view->SelStart());
}

}  // namespace

// The index of line starts: every kind of line break, also one cut between two pieces,
// gives the lines an edit control shows, and every position finds its line.
TEST(LineBuffer, LinesOfEveryBreakAlsoWhenCutBetweenPieces)
{
    // The pieces are appended one after another; the lines and the longest length, which leaves
    // out the break, are those of the joined text.
    struct Case {
        const char* what;
        std::vector<std::wstring> pieces;
        std::vector<std::wstring> lines;
        size_t longest;
    };
    // A CR at the end of a piece already ends its line, and an LF at the start of the next piece
    // belongs to it and must not begin another. In the row with a lone CR the second CR starts a
    // break of its own, which gives one empty line, not two.
    const Case cases[] = {
        {"empty", {}, {L""}, 0},
        {"CR LF, CR and LF", {L"one\r\ntwo\rthree\nfour"}, {L"one", L"two", L"three", L"four"}, 5},
        {"a break at the end: an empty last line", {L"one\r\n"}, {L"one", L""}, 3},
        {"CR LF cut between two pieces", {L"one\r", L"\ntwo"}, {L"one", L"two"}, 3},
        {"a lone CR, then CR LF cut", {L"a\r", L"\r", L"\nb"}, {L"a", L"", L"b"}, 1},
        {"LF CR is two breaks", {L"a\n\rb"}, {L"a", L"", L"b"}, 1},
        {"a line grown over pieces", {L"ab", L"cd", L"ef\r\ng"}, {L"abcdef", L"g"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLineBuffer buffer;
        for (const std::wstring& piece : c.pieces) ASSERT_TRUE(buffer.append(piece.data(), piece.size()));
        EXPECT_EQ(bufferLines(buffer), c.lines);
        EXPECT_EQ(buffer.longestLength(), c.longest);
        for (size_t line = 0; line < buffer.lineCount(); ++line) {
            const size_t next = line + 1 < buffer.lineCount() ? buffer.lineStart(line + 1) : buffer.length() + 1;
            for (size_t at = buffer.lineStart(line); at < next; ++at) EXPECT_EQ(buffer.lineOf(at), line) << at;
        }
    }

    // Past its reservation the text moves once and stays whole.
    TLineBuffer grown;
    // 16 characters hold not even one line of 18. The 200000 lines below need 3.6 million, so the
    // text must outgrow the reservation and be moved.
    ASSERT_TRUE(grown.reserve(16));
    const std::wstring line = L"0123456789abcdef\r\n";
    for (int i = 0; i < 200000; ++i) ASSERT_TRUE(grown.append(line.data(), line.size()));
    EXPECT_EQ(grown.lineCount(), 200001u);
    EXPECT_EQ(std::wstring(grown.data() + grown.lineStart(123456), grown.lineLength(123456)), L"0123456789abcdef");
    grown.clear();
    // Clearing leaves one empty line with its start at 0, as in a new buffer, so code that asks
    // for a line finds one.
    EXPECT_EQ(grown.lineCount(), 1u);
    EXPECT_EQ(grown.length(), 0u);
}

// A big log in the view: the scroll bars span every line and the longest line, and the
// keys and the wheel reach all of it.
TEST_F(LogViewer, TheViewScrollsThroughABigLogByKeyboardAndWheel)
{
    std::string bytes = "\xEF\xBB\xBF";
    const int lineCount = 30000, longLine = 1234;
    for (int i = 0; i < lineCount; ++i)
        bytes += "line " + std::to_string(i) + (i == longLine ? " " + std::string(400, 'x') : std::string()) + "\r\n";
    writeFile(logFile, bytes);
    // A fixed pitch makes the width of a line follow from its length, which the check of the
    // horizontal range below needs.
    TshowLogDlg* dialog = openLogForm(logFile, logDlgOptions::fixedPitchFont);
    ASSERT_TRUE(waitForLoad(dialog));
    TLogView* view = dialog->Memo1;
    const HWND h = view->Handle();
    const int page = view->PageLines();
    // With fewer lines on a page the steps for Page Up and Up would run into each other and prove
    // nothing.
    ASSERT_GT(page, 3);

    const SCROLLINFO vertical = scrollInfo(h, SB_VERT);
    // nMax is the index of the last line, counted from 0: 30001 lines give 30000.
    EXPECT_EQ(vertical.nMax, lineCount) << "every line and the empty one after the last break";
    EXPECT_EQ(static_cast<int>(vertical.nPage), page);
    // The longest line's width from its length, as a fixed-pitch font gives it (where the
    // font falls back to a proportional one, lines painted can only widen it).
    TEXTMETRICW metrics = {};
    {
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, view->Font().Handle());
        GetTextMetricsW(dc, &metrics);
        // The old font is selected again before the device context is released, so that the view's
        // font is not left in it.
        SelectObject(dc, old);
        ReleaseDC(h, dc);
    }
    const int longest = static_cast<int>(view->Lines()->Get(longLine).Length());
    EXPECT_GE(scrollInfo(h, SB_HORZ).nMax, longest * metrics.tmAveCharWidth);
    EXPECT_LT(scrollInfo(h, SB_HORZ).nMax, (longest + 4) * metrics.tmAveCharWidth);

    view->SetFocus();
    struct Step {
        const char* what;
        UINT key;
        bool shift, control;
        size_t topLine;  // expected after the key
        size_t caretLine;
    };
    const size_t last = lineCount;  // the empty line after the last break
    // The top line when the last page is full. With 20 lines on a page it is 30001 - 20 = 29981;
    // Page Up then takes the top to 29961 and the caret to 29980, and Up moves the caret to 29979
    // without scrolling, as that line is in view.
    const size_t bottom = last + 1 - page;
    const Step steps[] = {
        {"Ctrl+End", VK_END, false, true, bottom, last},
        {"Page Up", VK_PRIOR, false, false, bottom - page, last - page},
        {"Up", VK_UP, false, false, bottom - page, last - page - 1},
        {"Ctrl+Home", VK_HOME, false, true, 0, 0},
        {"Page Down", VK_NEXT, false, false, static_cast<size_t>(page), static_cast<size_t>(page)},
        {"Down", VK_DOWN, false, false, static_cast<size_t>(page), static_cast<size_t>(page) + 1},
    };
    // The steps build on one another: each key starts from the caret and the top line that the one
    // before left.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        press(h, s.key, s.shift, s.control);
        EXPECT_EQ(view->TopLine(), s.topLine);
        EXPECT_EQ(view->Buffer().lineOf(view->Caret()), s.caretLine);
        // The view's own value, the edit control's message and the scroll bar have to agree after
        // each key.
        EXPECT_EQ(static_cast<size_t>(SendMessageW(h, EM_GETFIRSTVISIBLELINE, 0, 0)), s.topLine);
        EXPECT_EQ(scrollInfo(h, SB_VERT).nPos, static_cast<int>(s.topLine));
    }

    // End on the long line takes the view to its right end; Home back.
    const size_t longStart = view->Buffer().lineStart(longLine);
    // Setting the selection moves the caret without scrolling, so the message after it is needed
    // to bring the line into view.
    SendMessageW(h, EM_SETSEL, longStart, longStart);
    SendMessageW(h, EM_SCROLLCARET, 0, 0);
    // The two checks together say that the line lies inside the page, without fixing where in it.
    EXPECT_LE(view->TopLine(), static_cast<size_t>(longLine));
    EXPECT_GT(view->TopLine() + page, static_cast<size_t>(longLine));
    press(h, VK_END);
    EXPECT_EQ(view->Caret(), view->Buffer().lineEnd(longLine));
    EXPECT_GT(view->ScrollX(), 0);
    EXPECT_EQ(scrollInfo(h, SB_HORZ).nPos, view->ScrollX());
    press(h, VK_HOME);
    EXPECT_EQ(view->ScrollX(), 0);

    // The wheel scrolls the lines, not the caret.
    UINT perNotch = 3;
    // The number of lines per notch is a user setting; 3 stands in case it cannot be read.
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
    const size_t top = view->TopLine(), caret = view->Caret();
    // A negative delta turns the wheel towards the user and scrolls down. It goes in the high
    // word, and the cast keeps the sign's bits. Two notches of 3 lines move the view by 6.
    SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    EXPECT_EQ(view->TopLine(), top + 2 * perNotch);
    EXPECT_EQ(view->Caret(), caret);
}

// Selecting by keyboard and mouse, and copying what is selected (or everything).
TEST_F(LogViewer, TheViewSelectsByKeyboardAndMouseAndCopies)
{
    // Positions count characters with their breaks: the second line starts at 12, the third at 25,
    // and the text ends at 32. The steps below use these numbers.
    writeFile(logFile, "first line\r\nsecond line\r\nthird\r\n");
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    TLogView* view = dialog->Memo1;
    const HWND h = view->Handle();
    view->SetFocus();
    // Where a position of the text is shown, a pixel inside its character cell.
    auto pointOf = [h](size_t position) {
        const LRESULT at = SendMessageW(h, EM_POSFROMCHAR, position, 0);
        return MAKELPARAM(LOWORD(at), HIWORD(at) + 2);
    };
    // Makes an action from a list of keys to be pressed later. The list is captured by value,
    // because the argument is gone by the time a step runs.
    auto keys = [h](std::vector<std::tuple<UINT, bool, bool>> list) {
        return [h, list] {
            for (const auto& k : list) press(h, std::get<0>(k), std::get<1>(k), std::get<2>(k));
        };
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::wstring selection;
    };
    // Each step acts on the selection the one before left. From the start Shift+Down selects up to
    // 12 and Shift+End up to 23; Shift+Ctrl+Left goes back over "line" to 19. The drag ends at 12,
    // and Shift+click at 18 keeps its start at 0 and takes in "second". Position 27 lies inside
    // "third".
    const Step steps[] = {
        {"Ctrl+A", keys({{'A', false, true}}), L"first line\r\nsecond line\r\nthird\r\n"},
        {"Right ends the selection", keys({{VK_RIGHT, false, false}}), L""},
        {"Shift+Down, Shift+End from the start",
         keys({{VK_HOME, false, true}, {VK_DOWN, true, false}, {VK_END, true, false}}), L"first line\r\nsecond line"},
        {"Shift+Ctrl+Left takes a word back", keys({{VK_LEFT, true, true}}), L"first line\r\nsecond "},
        {"a drag from the start of line 1 to that of line 2",
         [&] {
             // The button goes down, moves twice and comes up, so the selection has to follow the
             // mouse and not just compare the two ends.
             SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, pointOf(0));
             SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, pointOf(5));
             SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, pointOf(12));
             SendMessageW(h, WM_LBUTTONUP, 0, pointOf(12));
         },
         L"first line\r\n"},
        {"Shift+click extends it", [&] { SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, pointOf(18));
                                         SendMessageW(h, WM_LBUTTONUP, MK_SHIFT, pointOf(18)); },
         L"first line\r\nsecond"},
        {"a double click takes a word", [&] { SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, pointOf(27)); }, L"third"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(selected(view), s.selection);
        DWORD from = 0, to = 0;
        // Accessibility tools and other programs ask for the selection by this message, so it must
        // give the same two positions as the view's own methods.
        SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, view->SelStart());
        EXPECT_EQ(to, view->SelEnd());
        emptyClipboard();
        press(h, 'C', false, true);
        // Nothing selected: everything is copied.
        EXPECT_EQ(clipboardText(), s.selection.empty() ? std::wstring(L"first line\r\nsecond line\r\nthird\r\n") : s.selection);
    }
    // The same through the copy message, as a menu's "Copy" sends it.
    emptyClipboard();
    // Positions 6 up to but not including 10 are the word "line" in the first line.
    SendMessageW(h, EM_SETSEL, 6, 10);
    SendMessageW(h, WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(), L"line");
    // Read-only: typing and pasting change nothing.
    press(h, 'X');
    // The character message is sent by itself as well, so the test does not depend on the key
    // press above being translated into one.
    SendMessageW(h, WM_CHAR, 'x', 0);
    SendMessageW(h, WM_PASTE, 0, 0);
    EXPECT_EQ(view->Text(), _D("first line\r\nsecond line\r\nthird\r\n"));
}

// What accessibility tools and tests read of the view: the whole text, a NUL of the file
// shown as the placeholder with every line after it, and the lines by the edit control's
// messages.
TEST_F(LogViewer, TheViewAnswersTheEditControlsMessages)
{
    // The 16 bytes have no break at the end. The view adds one, so its text has 18 characters,
    // with the NUL counted as one placeholder.
    writeFile(logFile, std::string("one\r\ntw\0o\r\nthree", 16));
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    const HWND h = dialog->Memo1->Handle();
    const std::wstring expected = L"one\r\ntw\xFFFDo\r\nthree\r\n";
    ASSERT_EQ(GetWindowTextLengthW(h), static_cast<int>(expected.size()));
    // One place more than the text for the ending NUL, filled with # so that places not written
    // would be seen in the comparison.
    std::wstring text(expected.size() + 1, L'#');
    EXPECT_EQ(GetWindowTextW(h, &text[0], static_cast<int>(text.size())), static_cast<int>(expected.size()));
    text.resize(expected.size());
    EXPECT_EQ(text, expected);
    // Room for five characters means four of the text and the NUL, so the copy ends between the CR
    // and the LF of the first break.
    wchar_t cut[5] = {L'#', L'#', L'#', L'#', L'#'};
    EXPECT_EQ(GetWindowTextW(h, cut, 5), 4) << "a short buffer gets the start, ended";
    EXPECT_EQ(std::wstring(cut), L"one\r");

    // The lines start at 0, 5, 11 and 18, the last one empty. A line number past them gives -1.
    // EM_LINELENGTH takes a position, not a line number: 6 lies in the second line, which has 4
    // characters. Positions 9 and 10 are that line's CR and LF and still belong to it; 11 begins
    // the next.
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT expected;
    };
    const Case cases[] = {
        {EM_GETLINECOUNT, 0, 4}, {EM_LINEINDEX, 1, 5},   {EM_LINEINDEX, 3, 18}, {EM_LINEINDEX, 4, -1},
        {EM_LINELENGTH, 6, 4},   {EM_LINEFROMCHAR, 9, 1}, {EM_LINEFROMCHAR, 10, 1}, {EM_LINEFROMCHAR, 11, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(h, c.message, c.wParam, 0), c.expected) << c.message << " " << c.wParam;
    // -1 asks about the caret's line.
    SendMessageW(h, EM_SETSEL, 13, 13);
    EXPECT_EQ(SendMessageW(h, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 11);
    EXPECT_EQ(SendMessageW(h, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
    EXPECT_EQ(SendMessageW(h, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 5);

    SetWindowTextW(h, L"replaced\r\nwhole");
    EXPECT_EQ(memoLines(dialog), (std::vector<UnicodeString>{_D("replaced"), _D("whole")}));
}

// Lines added after the text keep what the reader looks at and has selected; the block that
// "show errors" adds is scrolled into view with the caret at its start; "clear screen"
// empties the view and its scroll range.
TEST_F(LogViewer, AddedLinesKeepTheViewShowErrorsScrollsToItsBlockClearScreenEmpties)
{
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += "line " + std::to_string(i) + (i % 50 == 0 ? " !ERROR!" : "") + "\r\n";
    writeFile(logFile, bytes);
    ErrLogFileName = logFile;
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    TLogView* view = dialog->Memo1;
    const HWND h = view->Handle();
    SendMessageW(h, EM_LINESCROLL, 0, 100);
    SendMessageW(h, EM_SETSEL, view->Buffer().lineStart(101), view->Buffer().lineEnd(101));
    ASSERT_EQ(view->TopLine(), 100u);

    view->Lines()->Add(_D("added"));
    EXPECT_EQ(view->TopLine(), 100u);
    EXPECT_EQ(selected(view), L"line 101");

    dialog->btnShowErrors->Click();
    // 301 lines after the added one, then the dashes, six errors and the count: 309. The scroll
    // range ends at 308, because the block's last line has no break after it that would open
    // another line.
    EXPECT_EQ(view->Lines()->Count(), 301 + 1 + 6 + 1);
    EXPECT_EQ(scrollInfo(h, SB_VERT).nMax, 301 + 1 + 6 + 1 - 1) << "no empty line after the block";
    EXPECT_EQ(view->Lines()->Get(302), _D("line 0 !ERROR!"));
    // Counted from 0, so the block's first line is the number of lines before it.
    const std::size_t blockLine = 301;
    EXPECT_EQ(view->Caret(), view->Buffer().lineStart(blockLine)) << "the caret at the block's start";
    EXPECT_EQ(selected(view), L"");
    EXPECT_EQ(view->TopLine(), std::min<std::size_t>(blockLine, view->Buffer().lineCount() - view->PageLines()))
        << "its first line at the top as far as the view scrolls";

    dialog->btnClearScreen->Click();
    EXPECT_EQ(view->Lines()->Count(), 0);
    EXPECT_EQ(GetWindowTextLengthW(h), 0);
    EXPECT_EQ(view->TopLine(), 0u);
    EXPECT_EQ(view->SelEnd(), 0u);
    // One empty line remains, and its index 0 is the end of the scroll range.
    EXPECT_EQ(scrollInfo(h, SB_VERT).nMax, 0);
    dialog->btnShowErrors->Click();
    // The empty line of a cleared view must not stay above the block as a blank first line.
    EXPECT_EQ(view->Lines()->Get(0), UnicodeString(WideStdString(74, L'-'))) << "the block starts the emptied view";
}

namespace {

// The accessibility events raised for a window, as a client that follows them records them.
struct WinEvent {
    DWORD event;
    LONG object;
    LONG child;
};
// The hook's callback has no parameter for data of the caller, so what it records has to be in a
// global place, as does the window to listen for.
std::vector<WinEvent>& recordedEvents()
{
    static std::vector<WinEvent> events;
    return events;
}
HWND recordedWindow = nullptr;
// Keeps events of the one window under test. With an out-of-context hook Windows calls this on the
// thread that set the hook, while it pumps messages, so the list needs no lock.
void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (window == recordedWindow) recordedEvents().push_back(WinEvent{event, object, child});
}

// Pumps the messages until `event` has been recorded, at most 10 s.
bool waitForEvent(DWORD event)
{
    const DWORD start = GetTickCount();
    // Looks through the whole list, so an event that came before the wait began counts as well. It
    // must be for the client area itself and not for the caret, a scroll bar or a child element.
    auto seen = [event] {
        const auto& events = recordedEvents();
        return std::any_of(events.begin(), events.end(), [event](const WinEvent& e) {
            return e.event == event && e.object == OBJID_CLIENT && e.child == CHILDID_SELF;
        });
    };
    while (!seen() && GetTickCount() - start < 10000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return seen();
}

// The form in which IAccessible methods are told that the question is about the object itself and
// not about one of its children.
VARIANT self()
{
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

// Takes over the string and frees it, so the caller must not use it again. The length comes from
// the BSTR, which keeps text behind a NUL, and a null pointer gives a marker instead of looking
// like an empty value.
std::wstring takeBstr(BSTR text)
{
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring(L"<null>");
    SysFreeString(text);
    return result;
}

}  // namespace

// What a screen reader gets of the view through oleacc, asked as it asks: text, read-only,
// named by its form's caption rather than by the log, the whole log as its value (also a
// log of megabytes), and the focus, value and selection events.
TEST_F(LogViewer, AccessibilityClientsReadTheViewAsReadOnlyTextWithTheLogAsItsValue)
{
    // Declared before the interface pointers, so it is destroyed after them; releasing an object
    // once COM has been closed on this thread would come too late.
    com_apartment com;
    ASSERT_TRUE(com.ok());
    writeFile(logFile, "first line\r\nsecond line\r\n");
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    TLogView* view = dialog->Memo1;
    const HWND h = view->Handle();
    Microsoft::WRL::ComPtr<IAccessible> object;
    ASSERT_EQ(AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(object.GetAddressOf())),
              S_OK);
    ASSERT_TRUE(object);

    VARIANT role = {};
    ASSERT_EQ(object->get_accRole(self(), &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT) << "a plain edit control's role: editable text";
    BSTR name = nullptr;
    ASSERT_EQ(object->get_accName(self(), &name), S_OK);
    const std::wstring named = takeBstr(name);
    EXPECT_EQ(named, std::wstring(dialog->Caption().c_str())) << "the form names it";
    EXPECT_EQ(named.find(L"first line"), std::wstring::npos) << "not the log";
    BSTR value = nullptr;
    ASSERT_EQ(object->get_accValue(self(), &value), S_OK);
    EXPECT_EQ(takeBstr(value), L"first line\r\nsecond line\r\n");

    recordedWindow = h;
    // The window is set and the list emptied before the hook exists, so that nothing from opening
    // the dialog is counted.
    recordedEvents().clear();
    // The range from focus to text selection takes in the value change, which lies between the
    // two, so one hook serves the three checks below.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_TEXTSELECTIONCHANGED, nullptr,
                                               recordEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_TRUE(hook);
    // Removed at the end of the test, and also when one of the assertions in between returns
    // early.
    scope_exit unhook([hook] { UnhookWinEvent(hook); });
    // Focus goes to a button first, because giving it to a window that already has it would raise
    // no event.
    dialog->btnSAveAs->SetFocus();
    view->SetFocus();
    EXPECT_TRUE(waitForEvent(EVENT_OBJECT_FOCUS)) << "focus";
    VARIANT state = {};
    ASSERT_EQ(object->get_accState(self(), &state), S_OK);
    EXPECT_EQ(state.vt, VT_I4);
    EXPECT_NE(state.lVal & STATE_SYSTEM_READONLY, 0) << "read-only";
    EXPECT_NE(state.lVal & STATE_SYSTEM_FOCUSABLE, 0);
    EXPECT_NE(state.lVal & STATE_SYSTEM_FOCUSED, 0);
    // Shift+End extends the selection to the end of the line, which is what raises the selection
    // event.
    press(h, VK_END, true);
    EXPECT_TRUE(waitForEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED)) << "selection";
    SetWindowTextW(h, L"replaced");
    EXPECT_TRUE(waitForEvent(EVENT_OBJECT_VALUECHANGE)) << "value";
    ASSERT_EQ(object->get_accValue(self(), &value), S_OK);
    EXPECT_EQ(takeBstr(value), L"replaced") << "the value follows the text";
    EXPECT_EQ(object->put_accValue(self(), SysAllocString(L"typed")), E_NOTIMPL);

    // A log of megabytes: the value is the whole text, as a read-only edit control gives it.
    std::string big;
    while (big.size() < 6 * 1024 * 1024) big += "2026-12-15 10:00:00  a line of a big log\r\n";
    const UnicodeString bigLog = folder + _D("big.log");
    writeFile(bigLog, big);
    TshowLogDlg* bigDialog = openLogForm(bigLog, 0);
    // The value is taken from what the view holds, so asking before the loading ends would give a
    // part of the log.
    ASSERT_TRUE(waitForLoad(bigDialog));
    Microsoft::WRL::ComPtr<IAccessible> bigObject;
    ASSERT_EQ(AccessibleObjectFromWindow(bigDialog->Memo1->Handle(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(bigObject.GetAddressOf())),
              S_OK);
    ASSERT_EQ(bigObject->get_accValue(self(), &value), S_OK);
    // The log is ASCII and ends with a break, so characters and bytes are equal in number and the
    // view adds nothing.
    EXPECT_EQ(SysStringLen(value), big.size());
    EXPECT_EQ(std::wmemcmp(value, bigDialog->Memo1->Buffer().data(), big.size()), 0);
    SysFreeString(value);

    // A client that keeps the object after the window has gone gets an error, not a freed view.
    closeAllDialogs();
    EXPECT_NE(object->get_accValue(self(), &value), S_OK);
}

// A screen reader asks from its own process: here from a thread of its own in the
// multithreaded apartment, while the viewer's thread has no COM of its own and only pumps
// its messages. The answers come across the apartments.
TEST_F(LogViewer, AnAccessibilityClientOfAnotherApartmentReadsTheView)
{
    writeFile(logFile, "one\r\ntwo\r\n");
    TshowLogDlg* dialog = openLogForm(logFile, 0);
    const HWND h = dialog->Memo1->Handle();
    // The first values are ones that fail the checks below, so a call that did not succeed cannot
    // pass for a right answer.
    struct Answers {
        HRESULT object = E_FAIL;
        LONG role = 0;
        LONG state = 0;
        std::wstring value;
    } answers;
    // Read by this thread while the client thread sets it. The answers need no such care, as they
    // are read after the join.
    std::atomic<bool> done{false};
    std::thread client([&] {
        com_apartment com(COINIT_MULTITHREADED);
        {
            // The inner block releases the object while COM is still open on this thread and
            // before done is set, since the release too may need the viewer's thread to answer.
            Microsoft::WRL::ComPtr<IAccessible> object;
            answers.object = AccessibleObjectFromWindow(h, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                        reinterpret_cast<void**>(object.GetAddressOf()));
            if (object) {
                VARIANT role = {}, state = {};
                if (SUCCEEDED(object->get_accRole(self(), &role)) && role.vt == VT_I4) answers.role = role.lVal;
                if (SUCCEEDED(object->get_accState(self(), &state)) && state.vt == VT_I4) answers.state = state.lVal;
                BSTR value = nullptr;
                if (SUCCEEDED(object->get_accValue(self(), &value))) answers.value = takeBstr(value);
            }
        }
        done = true;
    });
    const DWORD start = GetTickCount();
    while (!done && GetTickCount() - start < 30000) {
        // The client's requests reach the window as messages sent from another thread. The wait
        // must wake for those too, and ProcessMessages then lets them be answered.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT | QS_SENDMESSAGE);
        Application->ProcessMessages();
    }
    // A check that goes on: returning here with the thread unjoined would end the whole test
    // program, as std::thread does when it is destroyed while still joinable.
    EXPECT_TRUE(done.load()) << "the client got no answer within 30 s";
    while (!done) {  // the client's calls end only with answers from this thread
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT | QS_SENDMESSAGE);
        Application->ProcessMessages();
    }
    client.join();
    EXPECT_EQ(answers.object, S_OK);
    EXPECT_EQ(answers.role, ROLE_SYSTEM_TEXT);
    EXPECT_NE(answers.state & STATE_SYSTEM_READONLY, 0);
    EXPECT_EQ(answers.value, L"one\r\ntwo\r\n");
}
