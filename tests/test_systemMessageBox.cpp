// The real message box of the modal-UI service: own button captions, the default button,
// title, icon and text, and the result of the pressed button. A thread timer that fires in
// the box's modal loop reads the box's window and presses a button, as a person would.
#include <gtest/gtest.h>

#include "classlib/Dialogs.h"
#include "language/TLanguageSrc.h"

#include "classlib/MessageForm.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// What the timer saw of the box while it was modal.
struct SeenBox {
    bool found = false;
    UnicodeString title;
    UnicodeString text;
    std::map<int, UnicodeString> buttons;  // control id -> caption, of every visible button
    std::vector<int> order;                 // their ids from left to right
    int defaultId = 0;  // the button drawn as the default
    int focusId = 0;    // the button with the focus, which Enter presses
    HICON icon = nullptr;
    // Every caption fits its button, and the buttons lie side by side within the box.
    bool captionsFit = true;
    bool buttonsApart = true;
};

// The one box driver of this (single-threaded) test program: set before the box is
// shown, read after it returned.
struct BoxDriver {
    int press = 0;  // control id of the button to click; pressEnter: the Enter key
    SeenBox seen;
    int ticks = 0;
    bool gaveUp = false;
};
BoxDriver driver;
constexpr int pressEnter = 0;

BOOL CALLBACK findBox(HWND window, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

UnicodeString textOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return UnicodeString(text);
}

// The picture of the box: the first static control that holds an icon.
BOOL CALLBACK findIcon(HWND child, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Static") != 0) return TRUE;
    auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (!icon) return TRUE;
    *reinterpret_cast<HICON*>(result) = icon;
    return FALSE;
}

// The message text: the static control whose text is not empty.
BOOL CALLBACK findText(HWND child, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Static") != 0) return TRUE;
    UnicodeString text = textOf(child);
    if (text.IsEmpty()) return TRUE;
    *reinterpret_cast<UnicodeString*>(result) = text;
    return FALSE;
}

// Every visible button: its left edge and control id.
BOOL CALLBACK findButtons(HWND child, LPARAM result)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Button") != 0 || !IsWindowVisible(child)) return TRUE;
    RECT r;
    GetWindowRect(child, &r);
    reinterpret_cast<std::vector<std::pair<int, int>>*>(result)->emplace_back(r.left, GetDlgCtrlID(child));
    return TRUE;
}

void readBox(HWND box, SeenBox& seen)
{
    seen.found = true;
    seen.title = textOf(box);
    EnumChildWindows(box, findText, reinterpret_cast<LPARAM>(&seen.text));
    std::vector<std::pair<int, int>> buttons;
    EnumChildWindows(box, findButtons, reinterpret_cast<LPARAM>(&buttons));
    std::sort(buttons.begin(), buttons.end());
    for (const auto& button : buttons) {
        seen.buttons[button.second] = textOf(GetDlgItem(box, button.second));
        seen.order.push_back(button.second);
    }
    for (const auto& entry : seen.buttons) {
        HWND button = GetDlgItem(box, entry.first);
        if ((GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.defaultId = entry.first;
        if (GetFocus() == button) seen.focusId = entry.first;
    }
    EnumChildWindows(box, findIcon, reinterpret_cast<LPARAM>(&seen.icon));

    RECT client;
    GetClientRect(box, &client);
    RECT previous = {};
    bool first = true;
    for (const auto& entry : seen.buttons) {
        HWND button = GetDlgItem(box, entry.first);
        RECT r;
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        HDC dc = GetDC(button);
        scope_exit release([&] { ReleaseDC(button, dc); });
        unique_select_object font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
        SIZE extent = {};
        GetTextExtentPoint32W(dc, entry.second.c_str(), entry.second.Length(), &extent);
        if (extent.cx > r.right - r.left - 4) seen.captionsFit = false;
        if (r.left < 0 || r.right > client.right) seen.buttonsApart = false;
        RECT overlap;
        if (!first && IntersectRect(&overlap, &r, &previous)) seen.buttonsApart = false;
        previous = r;
        first = false;
    }
}

void CALLBACK onTimer(HWND, UINT, UINT_PTR timer, DWORD) noexcept
{
    try {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
        if (!box) {
            // A box that never shows up would keep the test waiting for ever.
            if (++driver.ticks > 300) {
                driver.gaveUp = true;
                KillTimer(nullptr, timer);
                PostQuitMessage(0);
            }
            return;
        }
        KillTimer(nullptr, timer);
        readBox(box, driver.seen);
        if (driver.press == pressEnter) {
            // The key goes to the focused control; the box's own loop turns it into a press.
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
            PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0xC0000001);
        } else if (HWND button = GetDlgItem(box, driver.press)) {
            SendMessageW(button, BM_CLICK, 0, 0);
        } else if (driver.press == IDCANCEL) {
            // No Cancel button: the command that Escape and the close box send.
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        } else {
            EndDialog(box, 0);
        }
    } catch (...) {
        driver.gaveUp = true;
    }
}

// Shows `show` (which shows one box) and presses the button `press` of that box.
template <class Show>
int runBox(int press, Show show)
{
    driver = BoxDriver{};
    driver.press = press;
    SetTimer(nullptr, 0, 10, onTimer);
    int result = show();
    // A quit message left by a driver that gave up belongs to nobody.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    EXPECT_FALSE(driver.gaveUp) << "no message box was found";
    return result;
}

int systemBox(const MessageRequest& request, int press)
{
    return runBox(press, [&] { return modalUI().messageBox(request); });
}

// The system's own captions of the box's buttons, from a box shown without ours.
std::map<int, UnicodeString> systemCaptions(TMsgDlgButtons buttons)
{
    MessageRequest plain;
    plain.title = _D("plain");
    plain.text = _D("text");
    plain.buttons = buttons;
    systemBox(plain, IDCANCEL);
    return driver.seen.buttons;
}

using Captions = std::vector<std::pair<TMsgDlgBtn, UnicodeString>>;

}  // namespace

TEST(SystemMessageBox, ShowsOurCaptionsAndDefaultAndReturnsThePressedButton)
{
    struct Case {
        const char* what;
        TMsgDlgButtons buttons;
        Captions captions;
        TMsgDlgBtn defaultButton;
        std::map<int, const wchar_t*> expected;  // ids with our captions; the others keep the system's
        int expectedDefault;
        int press;
        int result;
        int enterResult;
    };
    const Case cases[] = {
        {"OK and Cancel, Cancel the default", {mbOK, mbCancel}, {{mbOK, _D("O.K.")}, {mbCancel, _D("Abbrechen")}},
         mbCancel, {{IDOK, L"O.K."}, {IDCANCEL, L"Abbrechen"}}, IDCANCEL, IDOK, mrOk, mrCancel},
        {"Yes, No and Cancel: Cancel keeps its caption", {mbYes, mbNo, mbCancel},
         {{mbYes, _D("Ja")}, {mbNo, _D("Nein")}}, mbNo, {{IDYES, L"Ja"}, {IDNO, L"Nein"}}, IDNO, IDCANCEL, mrCancel, mrNo},
        {"Yes and No, a default that is not shown gives the first", {mbYes, mbNo},
         {{mbYes, _D("Oui")}, {mbNo, _D("Non")}}, mbOK, {{IDYES, L"Oui"}, {IDNO, L"Non"}}, IDYES, IDNO, mrNo, mrYes},
        {"Abort, Retry, Ignore: only Retry is ours", {mbAbort, mbRetry, mbIgnore}, {{mbRetry, _D("Nochmal")}},
         mbIgnore, {{IDRETRY, L"Nochmal"}}, IDIGNORE, IDRETRY, mrRetry, mrIgnore},
        {"a caption of a kind that is not shown is not used", {mbOK}, {{mbOK, _D("Einverstanden")}, {mbNo, _D("Nein")}},
         mbOK, {{IDOK, L"Einverstanden"}}, IDOK, IDOK, mrOk, mrOk},
        {"no captions at all", {mbRetry, mbCancel}, {}, mbCancel, {}, IDCANCEL, IDRETRY, mrRetry, mrCancel},
        // Renamed before the box lays out its buttons, so they are sized for our captions.
        {"captions longer than the system's are shown whole", {mbYes, mbNo, mbCancel},
         {{mbYes, _D("Ja, alle Dateien jetzt ersetzen")}, {mbNo, _D("Nein, keine Datei ersetzen")},
          {mbCancel, _D("Die Installation abbrechen")}},
         mbYes,
         {{IDYES, L"Ja, alle Dateien jetzt ersetzen"}, {IDNO, L"Nein, keine Datei ersetzen"},
          {IDCANCEL, L"Die Installation abbrechen"}},
         IDYES, IDNO, mrNo, mrYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, UnicodeString> expected = systemCaptions(c.buttons);
        for (const auto& entry : c.expected) expected[entry.first] = UnicodeString(entry.second);

        MessageRequest request;
        request.title = _D("the title");
        request.text = _D("the text");
        request.type = mtConfirmation;
        request.buttons = c.buttons;
        request.buttonCaptions = c.captions;
        request.defaultButton = c.defaultButton;
        EXPECT_EQ(systemBox(request, c.press), c.result);
        ASSERT_TRUE(driver.seen.found);
        EXPECT_EQ(driver.seen.buttons, expected);
        EXPECT_EQ(driver.seen.defaultId, c.expectedDefault);
        EXPECT_EQ(driver.seen.focusId, c.expectedDefault);
        EXPECT_EQ(driver.seen.title, _D("the title"));
        EXPECT_TRUE(driver.seen.captionsFit);
        EXPECT_TRUE(driver.seen.buttonsApart);

        // Enter presses the default button.
        EXPECT_EQ(systemBox(request, pressEnter), c.enterResult);
    }
}

TEST(SystemMessageBox, IconByTypeAndTextWithLineBreaks)
{
    struct Case {
        TMsgDlgType type;
        const wchar_t* icon;  // nullptr: no icon
    };
    const Case cases[] = {
        {mtWarning, IDI_WARNING}, {mtError, IDI_ERROR}, {mtInformation, IDI_INFORMATION},
        {mtConfirmation, IDI_QUESTION}, {mtCustom, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MessageRequest request;
        request.title = _D("icons");
        request.text = _D("first line\r\nsecond line");
        request.type = c.type;
        request.buttons = TMsgDlgButtons{mbOK};
        request.buttonCaptions = {{mbOK, _D("O.K.")}};
        EXPECT_EQ(systemBox(request, IDOK), mrOk);
        EXPECT_EQ(driver.seen.icon, c.icon ? LoadIconW(nullptr, c.icon) : nullptr);
        EXPECT_EQ(driver.seen.text, _D("first line\r\nsecond line"));
        EXPECT_EQ(driver.seen.buttons[IDOK], _D("O.K."));
    }
}

// The localised message dialog on the real box: title and captions from the string table,
// "[newline]" as a line break.
TEST(SystemMessageBox, LocalisedDialogThroughTheRealBox)
{
    stringResList.clear();
    stringResList[1011] = _D("Fehler");
    stringResList[1001] = _D("Gut");
    stringResList[1002] = _D("Abbrechen");
    int result = runBox(IDCANCEL, [] {
        return TLanguage::MessageDlg(_D("Unable to open logfile : [newline]C:\\log.txt"), mtError,
                                     TMsgDlgButtons{mbOK, mbCancel}, mbCancel);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(driver.seen.title, _D("Fehler"));
    EXPECT_EQ(driver.seen.text, _D("Unable to open logfile : \r\nC:\\log.txt"));
    EXPECT_EQ(driver.seen.buttons[IDOK], _D("Gut"));
    EXPECT_EQ(driver.seen.buttons[IDCANCEL], _D("Abbrechen"));
    EXPECT_EQ(driver.seen.defaultId, IDCANCEL);
    EXPECT_EQ(driver.seen.focusId, IDCANCEL);
}

// Every button set the localised dialog may be asked for: exactly the requested buttons, in
// the class library's order, with the string table's captions where it has one and the
// dialog's own otherwise; each button, clicked, returns its own result.
TEST(SystemMessageBox, LocalisedDialogShowsExactlyTheRequestedButtons)
{
    createStringResFor(0x0409);
    const LANGID ui = GetUserDefaultUILanguage();
    auto own = [ui](TMsgDlgBtn kind) { return messageDialogCaption(kind, ui); };
    using Shown = std::vector<std::pair<int, UnicodeString>>;  // result (= control id) and caption, left to right
    struct Case {
        const char* what;
        TMsgDlgButtons buttons;
        Shown shown;
    };
    const Case cases[] = {
        {"OK", {mbOK}, {{mrOk, _D("O.K.")}}},
        {"OK and Cancel", {mbOK, mbCancel}, {{mrOk, _D("O.K.")}, {mrCancel, _D("Cancel")}}},
        {"Yes and No", {mbYes, mbNo}, {{mrYes, _D("Yes")}, {mrNo, _D("No")}}},
        {"Yes, No and Cancel", {mbYes, mbNo, mbCancel}, {{mrYes, _D("Yes")}, {mrNo, _D("No")}, {mrCancel, _D("Cancel")}}},
        {"Retry and Cancel", {mbRetry, mbCancel}, {{mrCancel, _D("Cancel")}, {mrRetry, _D("Retry")}}},
        {"Abort, Retry and Ignore", {mbAbort, mbRetry, mbIgnore},
         {{mrAbort, own(mbAbort)}, {mrRetry, _D("Retry")}, {mrIgnore, own(mbIgnore)}}},
        {"Abort and Ignore", {mbAbort, mbIgnore}, {{mrAbort, own(mbAbort)}, {mrIgnore, own(mbIgnore)}}},
        {"OK, Cancel and Retry", {mbOK, mbCancel, mbRetry},
         {{mrOk, _D("O.K.")}, {mrCancel, _D("Cancel")}, {mrRetry, _D("Retry")}}},
        {"Close", {mbClose}, {{mrClose, own(mbClose)}}},
        {"Help and OK", {mbHelp, mbOK}, {{mrOk, _D("O.K.")}, {mrHelp, own(mbHelp)}}},
        {"the all kinds", {mbAll, mbNoToAll, mbYesToAll},
         {{mrAll, own(mbAll)}, {mrNoToAll, own(mbNoToAll)}, {mrYesToAll, own(mbYesToAll)}}},
        {"every kind",
         {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose},
         {{mrYes, _D("Yes")}, {mrNo, _D("No")}, {mrOk, _D("O.K.")}, {mrCancel, _D("Cancel")}, {mrAbort, own(mbAbort)},
          {mrRetry, _D("Retry")}, {mrIgnore, own(mbIgnore)}, {mrAll, own(mbAll)}, {mrNoToAll, own(mbNoToAll)},
          {mrYesToAll, own(mbYesToAll)}, {mrHelp, own(mbHelp)}, {mrClose, own(mbClose)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, UnicodeString> expected;
        std::vector<int> order;
        for (const auto& button : c.shown) {
            expected[button.first] = button.second;
            order.push_back(button.first);
        }
        for (const auto& button : c.shown) {
            SCOPED_TRACE(button.first);
            int result = runBox(button.first, [&] {
                return TLanguage::MessageDlg(_D("which one?"), mtConfirmation, c.buttons, mbOK);
            });
            ASSERT_TRUE(driver.seen.found);
            EXPECT_EQ(result, button.first);
            EXPECT_EQ(driver.seen.buttons, expected);
            EXPECT_EQ(driver.seen.order, order);
            EXPECT_TRUE(driver.seen.captionsFit);
            EXPECT_TRUE(driver.seen.buttonsApart);
        }
    }
}

// Escape (and the close box) answers Cancel, else No, else OK, else Cancel unseen.
TEST(SystemMessageBox, EscapePressesTheCancellingButton)
{
    struct Case {
        TMsgDlgButtons buttons;
        int result;
    };
    const Case cases[] = {
        {{mbYes, mbNo, mbCancel}, mrCancel}, {{mbYes, mbNo}, mrNo}, {{mbOK}, mrOk}, {{mbAbort, mbIgnore}, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        MessageRequest request;
        request.title = _D("escape");
        request.text = _D("text");
        request.buttons = c.buttons;
        EXPECT_EQ(runBox(IDCANCEL, [&] { return modalUI().messageBox(request); }), c.result);
    }
}

// The layout alone, from measured sizes: nothing overlaps, the row of buttons is centred,
// everything lies inside the client area, and sizes grow with the font but never shrink
// below the 13-pixel design.
TEST(MessageLayout, PartsKeepApartCentredAndInsideAtEveryFontSize)
{
    struct Case {
        int fontHeight;
        int iconSize;  // 0: no picture
        int textWidth, textHeight;
        std::vector<int> captions;
    };
    const Case cases[] = {
        {13, 32, 200, 13, {20}},
        {13, 0, 40, 80, {20, 30, 120}},  // narrow text, a wide row; no picture
        {26, 64, 500, 20, {40, 40}},     // a picture taller than the text
        {8, 32, 200, 13, {20}},          // a small font keeps the designed sizes
    };
    const MessageLayout design = layOutMessage(13, true, 32, 200, 13, {20});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "font " << c.fontHeight << ", icon " << c.iconSize);
        const MessageLayout l = layOutMessage(c.fontHeight, c.iconSize != 0, c.iconSize, c.textWidth, c.textHeight, c.captions);
        ASSERT_EQ(l.buttonLefts.size(), c.captions.size());
        if (c.iconSize != 0) {
            EXPECT_GE(l.textLeft, l.iconLeft + c.iconSize) << "the text beside the picture";
        }
        EXPECT_GE(l.textHeight, c.fontHeight);
        EXPECT_LE(l.textLeft + l.textWidth, l.clientWidth);
        EXPECT_GE(l.buttonTop, std::max(l.textTop + l.textHeight, l.iconTop + l.iconSize)) << "the row below the content";
        EXPECT_LE(l.buttonTop + l.buttonHeight, l.clientHeight);
        for (size_t i = 0; i < c.captions.size(); ++i) {
            EXPECT_GT(l.buttonWidths[i], c.captions[i]) << "the caption fits its button";
            if (i > 0) {
                EXPECT_GT(l.buttonLefts[i], l.buttonLefts[i - 1] + l.buttonWidths[i - 1]) << "apart";
            }
        }
        const int leftGap = l.buttonLefts.front(), rightGap = l.clientWidth - (l.buttonLefts.back() + l.buttonWidths.back());
        EXPECT_GT(leftGap, 0);
        EXPECT_LE(std::abs(leftGap - rightGap), 1) << "the row is centred";
        if (c.fontHeight <= 13) {
            EXPECT_EQ(l.buttonHeight, design.buttonHeight);
            EXPECT_EQ(l.iconLeft, design.iconLeft);
        } else {
            EXPECT_GT(l.buttonHeight, design.buttonHeight);
        }
    }
}
