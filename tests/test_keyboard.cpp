// The forms driven by the keyboard alone: keys posted to the focused control and handled by
// the program's own message loop, with the form's state after each.
#include <gtest/gtest.h>

#include "app/vantrelDL/aboutForm.h"
#include "app/vantrelDL/mainForm.h"
#include "language/stringRes.h"
#include "logviewer/showLogDlg.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/folders.h"
#include "wizard/mainDlg.h"

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testfiles::removeTree;

// One key, pressed and released on the focused control (the form without one), then the
// messages handled as the running program handles them.
void press(UINT key, bool shift = false)
{
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    Application->ProcessMessages();
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
}

// The name of the control that has the focus ("" for none of ours).
std::wstring focusName()
{
    TWinControl* c = TWinControl::fromHandle(GetFocus());
    return c ? std::wstring(c->Name.c_str()) : std::wstring();
}

// The names of the controls that Tab visits from the focus until it comes back.
std::vector<std::wstring> tabCycle()
{
    std::vector<std::wstring> seen{focusName()};
    for (int i = 0; i < 30; ++i) {
        press(VK_TAB);
        if (focusName() == seen.front()) return seen;
        seen.push_back(focusName());
    }
    seen.push_back(L"(no end)");
    return seen;
}

// The same cycle, started at `first`.
std::vector<std::wstring> cycleFrom(std::vector<std::wstring> cycle, const std::wstring& first)
{
    auto at = std::find(cycle.begin(), cycle.end(), first);
    if (at != cycle.end()) std::rotate(cycle.begin(), at, cycle.end());
    return cycle;
}

std::string joined(const std::vector<std::wstring>& names)
{
    std::string out;
    for (const std::wstring& n : names) out += UnicodeString(n.c_str()).toUtf8() + " ";
    return out;
}

bool alive(TWinControl* c) { return c->HandleAllocated() && IsWindow(c->Handle()) && IsWindowVisible(c->Handle()); }

class WizardKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        createStringResFor(0x0409);
        root = testfiles::scratchFolder(L"wizard keys");
    }
    void TearDown() override
    {
        dlg.reset();
        removeTree(root);
        for (int csidl : {CSIDL_PERSONAL, CSIDL_PROGRAMS}) removeTree(getSystemPath(csidl) + _D("Tarnwick IT Solutions LTD"));
        DeleteFile(getSystemPath(CSIDL_DESKTOP) + _D("vantrelDL.lnk"));
    }
    // The wizard at `step` (1 to 3), shown and active; step 3 after an installation into the
    // scratch folder. "start after installation" is off, so "finish" only closes.
    void openAt(int step)
    {
        dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->Show();
        Application->ProcessMessages();
        ASSERT_EQ(TForm::activeForm(), dlg.get()) << "the wizard has the keyboard";
        dlg->cbStartProgAfterInstall->SetChecked(false);
        if (step >= 2) {
            SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
            SendMessageW(dlg->btnOK->Handle(), BM_CLICK, 0, 0);
            dlg->edProgramPath->SetText(root);
        }
        if (step >= 3) {
            SendMessageW(dlg->btnOK->Handle(), BM_CLICK, 0, 0);
            ui.messages.clear();
        }
        ASSERT_EQ(dlg->currentStep, step);
    }
    // Everything the wizard shows is still there, on the same step.
    void expectIntact(int step)
    {
        EXPECT_TRUE(alive(dlg.get()));
        EXPECT_EQ(dlg->currentStep, step);
        for (TWinControl* c : {static_cast<TWinControl*>(dlg->Panel1), static_cast<TWinControl*>(dlg->btnOK),
                               static_cast<TWinControl*>(dlg->btnCancel)})
            EXPECT_TRUE(alive(c)) << UnicodeString(c->Name).toUtf8();
        TWinControl* page = step == 1 ? dlg->PanelFirstStep : dlg->PanelSecondStep;
        TWinControl* memo = step == 1 ? dlg->Memo1 : dlg->Memo2;
        EXPECT_TRUE(alive(page) && alive(memo)) << "the page and its text";
    }

    TWinControl* control(const wchar_t* name) const
    {
        auto* c = dynamic_cast<TWinControl*>(dlg->FindComponent(UnicodeString(name)));
        EXPECT_NE(c, nullptr) << UnicodeString(name).toUtf8();
        return c;
    }

    UnicodeString root;
    std::unique_ptr<TmainDlg> dlg;
    ScriptedModalUI ui;
};

}  // namespace

TEST_F(WizardKeys, FocusIsShownFromTheStartOnTheFirstStop)
{
    openAt(1);
    EXPECT_EQ(focusName(), L"cbAgree");
    LRESULT cues = SendMessageW(dlg->cbAgree->Handle(), WM_QUERYUISTATE, 0, 0);
    EXPECT_EQ(cues & UISF_HIDEFOCUS, 0) << "the focus rectangle is drawn before any key";
}

// Tab visits what the page shows, in creation order, "I agree" before the licence text it lies
// on, then the mail and web links; never a hidden or disabled control, nor "I agree" under the
// second page.
TEST_F(WizardKeys, TheTabCycleOfEachPage)
{
    const std::vector<std::wstring> secondPage = {L"edProgramPath", L"btnGetInstallFolder", L"cbCreateDesktopIcon",
                                                  L"cbCreateStartMenuItem", L"cbStartProgAfterInstall", L"Memo2",
                                                  L"Label6", L"Label7", L"btnOK", L"btnCancel", L"btnBack"};
    const std::vector<std::wstring> installed = {L"btnGetInstallFolder", L"Memo2", L"Label6", L"Label7",
                                                 L"btnOK", L"btnCancel", L"btnBack"};
    struct Case {
        int step;
        bool agreed;
        std::vector<std::wstring> cycle;
    } cases[] = {
        {1, false, {L"cbAgree", L"Memo1", L"Label6", L"Label7", L"btnCancel"}},
        {1, true, {L"cbAgree", L"Memo1", L"Label6", L"Label7", L"btnOK", L"btnCancel"}},
        {2, true, secondPage},
        {3, true, installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        openAt(c.step);
        if (c.step == 1 && c.agreed) SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
        dlg->btnCancel->SetFocus();
        std::vector<std::wstring> cycle = cycleFrom(tabCycle(), c.cycle.front());
        EXPECT_EQ(joined(cycle), joined(c.cycle));
        // Shift+Tab goes the other way round.
        dlg->btnCancel->SetFocus();
        press(VK_TAB, true);
        auto at = std::find(c.cycle.begin(), c.cycle.end(), L"btnCancel");
        EXPECT_EQ(focusName(), at == c.cycle.begin() ? c.cycle.back() : *(at - 1));
        // From the page's first stop Shift+Tab wraps to its last one, and Tab comes back.
        control(c.cycle.front().c_str())->SetFocus();
        press(VK_TAB, true);
        EXPECT_EQ(focusName(), c.cycle.back()) << "Shift+Tab from the first stop";
        press(VK_TAB);
        EXPECT_EQ(focusName(), c.cycle.front());
        // Space on each stop of the installed page leaves "finish" available.
        if (c.step == 3) {
            for (const std::wstring& name : c.cycle) {
                if (name.compare(0, 3, L"btn") == 0 || name.compare(0, 5, L"Label") == 0) continue;
                control(name.c_str())->SetFocus();
                press(VK_SPACE);
            }
            EXPECT_TRUE(IsWindowEnabled(dlg->btnOK->Handle())) << "\"finish\" stays available";
            EXPECT_TRUE(dlg->cbAgree->Checked());
        }
    }
}

// The mail and web links open with Return or Space, on either page.
TEST_F(WizardKeys, ReturnOrSpaceOpensALink)
{
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        openAt(step);
        int mail = 0, web = 0;
        dlg->Label6->OnClick = [&](TObject*) { ++mail; };
        dlg->Label7->OnClick = [&](TObject*) { ++web; };
        for (UINT key : {VK_RETURN, VK_SPACE}) {
            dlg->Label6->SetFocus();
            ASSERT_EQ(focusName(), L"Label6");
            press(key);
            press(VK_TAB);
            ASSERT_EQ(focusName(), L"Label7");
            press(key);
        }
        EXPECT_EQ(mail, 2);
        EXPECT_EQ(web, 2);
        expectIntact(step);
    }
}

// Tab into the folder edit selects its whole text, so that typing replaces the proposal;
// from either side.
TEST_F(WizardKeys, TabIntoTheFolderEditSelectsItsText)
{
    openAt(2);
    const int length = GetWindowTextLengthW(dlg->edProgramPath->Handle());
    ASSERT_GT(length, 0);
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        (backwards ? dlg->btnGetInstallFolder : dlg->btnBack)->SetFocus();
        SendMessageW(dlg->edProgramPath->Handle(), EM_SETSEL, 0, 0);
        press(VK_TAB, backwards);
        ASSERT_EQ(focusName(), L"edProgramPath");
        DWORD start = 0, end = 0;
        SendMessageW(dlg->edProgramPath->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, static_cast<DWORD>(length));
    }
}

// The licence is read with the keyboard alone: read-only, and the Page and arrow keys scroll it.
TEST_F(WizardKeys, TheLicenceScrollsByKeys)
{
    openAt(1);
    press(VK_TAB);
    ASSERT_EQ(focusName(), L"Memo1");
    HWND memo = dlg->Memo1->Handle();
    EXPECT_TRUE(GetWindowLongPtrW(memo, GWL_STYLE) & ES_READONLY);
    const UnicodeString licence = dlg->Memo1->Text();
    EXPECT_EQ(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "it starts at the top";
    press(VK_NEXT);
    press(VK_NEXT);
    const LRESULT paged = SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(paged, 0) << "Page Down scrolls";
    for (int i = 0; i < 60; ++i) press(VK_DOWN);
    EXPECT_GT(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), paged) << "the arrows scroll";
    press(VK_PRIOR);
    press(VK_SPACE);
    EXPECT_EQ(dlg->Memo1->Text(), licence) << "keys change nothing";
    EXPECT_FALSE(dlg->cbAgree->Checked());
}

// After "back" the keys go to the page's first stop; the folder dialog belongs to the wizard.
TEST_F(WizardKeys, FocusAfterBackAndTheFolderDialogsOwner)
{
    struct Case {
        int step;
        const wchar_t* focusAfter;
    } cases[] = {{2, L"cbAgree"}, {3, L"edProgramPath"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        openAt(c.step);
        dlg->btnBack->SetFocus();
        press(VK_SPACE);
        ASSERT_EQ(dlg->currentStep, c.step - 1);
        EXPECT_EQ(focusName(), c.focusAfter);
    }
    openAt(2);
    ui.folderRequests.clear();
    dlg->btnGetInstallFolder->SetFocus();
    press(VK_SPACE);
    ASSERT_EQ(ui.folderRequests.size(), 1u);
    EXPECT_EQ(ui.folderRequests[0].owner, dlg->Handle()) << "modal to the wizard";
    EXPECT_EQ(focusName(), L"btnGetInstallFolder");
}

// Escape in a text, on a button or on a check box: nothing closes and nothing is destroyed.
TEST_F(WizardKeys, EscapeDoesNothingOnAnyPage)
{
    struct Case {
        int step;
        const wchar_t* focus;
    } cases[] = {
        {1, L"Memo1"}, {1, L"cbAgree"}, {1, L"btnCancel"}, {2, L"Memo2"}, {2, L"edProgramPath"}, {2, L"btnBack"}, {3, L"Memo2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.focus).toUtf8());
        openAt(c.step);
        control(c.focus)->SetFocus();
        press(VK_ESCAPE);
        expectIntact(c.step);
        EXPECT_EQ(focusName(), c.focus);
        // The Tab cycle still reaches the page.
        EXPECT_GT(tabCycle().size(), 1u);
    }
    // A WM_CLOSE that reaches a page directly does not destroy it either.
    openAt(1);
    SendMessageW(dlg->PanelFirstStep->Handle(), WM_CLOSE, 0, 0);
    expectIntact(1);
}

// Return presses the focused button and nothing else: the wizard has no default button.
TEST_F(WizardKeys, ReturnPressesTheFocusedButton)
{
    struct Case {
        int step;
        const wchar_t* focus;
        int stepAfter;
        bool closed;
    } cases[] = {
        {1, L"btnOK", 2, false},
        {1, L"btnCancel", 1, true},
        {1, L"cbAgree", 1, false},
        {2, L"btnBack", 1, false},
        {2, L"btnCancel", 2, true},
        {2, L"btnGetInstallFolder", 2, false},
        {2, L"cbCreateDesktopIcon", 2, false},
        {2, L"edProgramPath", 2, false},
        {2, L"btnOK", 3, false},
        {3, L"btnBack", 2, false},
        {3, L"btnOK", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + UnicodeString(c.focus).toUtf8());
        openAt(c.step);
        if (c.step == 1) SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
        const bool agreed = dlg->cbAgree->Checked(), desktop = dlg->cbCreateDesktopIcon->Checked();
        ui.folderRequests.clear();
        control(c.focus)->SetFocus();
        ASSERT_EQ(focusName(), c.focus);
        press(VK_RETURN);
        EXPECT_EQ(dlg->currentStep, c.stepAfter);
        EXPECT_EQ(!IsWindowVisible(dlg->Handle()), c.closed);
        EXPECT_EQ(dlg->cbAgree->Checked(), agreed) << "Return is no click on a check box";
        EXPECT_EQ(dlg->cbCreateDesktopIcon->Checked(), desktop);
        EXPECT_EQ(ui.folderRequests.size(), std::wstring(c.focus) == L"btnGetInstallFolder" ? 1u : 0u);
    }
}

namespace {

// Shows `form` modally and presses `keys` on its focused control once it is shown; a form
// that does not close on them is closed after a while by a timer, with mrAbort.
struct ModalKeys {
    TForm* form = nullptr;
    std::vector<UINT> keys;
};
ModalKeys modalKeys;

int showModalWithKeys(TForm& form, std::initializer_list<UINT> keys)
{
    modalKeys = ModalKeys{&form, keys};
    UINT_PTR pressKeys = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        for (UINT key : modalKeys.keys) {
            HWND focus = GetFocus();
            PostMessageW(focus, WM_KEYDOWN, key, 1);
            PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
        }
    });
    UINT_PTR giveUp = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) {
        if (modalKeys.form) modalKeys.form->SetModalResult(mrAbort);
    });
    int result = form.ShowModal();
    KillTimer(nullptr, pressKeys);
    KillTimer(nullptr, giveUp);
    modalKeys = ModalKeys{};
    return result;
}

}  // namespace

// The About box answers Return and Escape as its button does, also after Tab.
TEST(AboutBoxKeys, ReturnEscapeTabAndSpace)
{
    struct Case {
        std::initializer_list<UINT> keys;
        const char* what;
    } cases[] = {
        {{VK_RETURN}, "Return"}, {{VK_ESCAPE}, "Escape"}, {{VK_TAB, VK_RETURN}, "Tab, Return"}, {{VK_TAB, VK_SPACE}, "Tab, Space"},
    };
    TMainForm owner(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAboutForm about(&owner);
        EXPECT_EQ(showModalWithKeys(about, c.keys), mrOk);
        EXPECT_FALSE(IsWindowVisible(about.Handle()));
    }
}

// After the About box (closed by Return or Escape) the application's window is active again
// with the focus where it was.
TEST(AboutBoxKeys, TheFocusGoesBackToTheOwner)
{
    TMainForm owner(nullptr);
    owner.Show();
    Application->ProcessMessages();
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        owner.edFolder->SetFocus();
        ASSERT_EQ(GetActiveWindow(), owner.Handle());
        TAboutForm about(&owner);
        EXPECT_EQ(showModalWithKeys(about, {key}), mrOk);
        Application->ProcessMessages();
        EXPECT_EQ(GetActiveWindow(), owner.Handle());
        EXPECT_EQ(GetFocus(), owner.edFolder->Handle());
    }
    owner.Hide();
}

// What the box showed while it was open.
struct OpenBox {
    HWND owner = nullptr;        // the box's owner window
    bool ownerEnabled = true;    // the owner took input meanwhile
    RECT place = {};
    bool ownTaskBarEntry = false;
};
OpenBox openBox;

// After a message box and after the folder dialog (the system's own, closed by a key) the
// window that had the keys has them again, with the focus where it was. While the folder
// dialog is open the form it belongs to takes no input, and it lies over that form.
TEST(ModalBoxKeys, TheFocusGoesBackAfterAMessageAndTheFolderDialog)
{
    struct Case {
        const char* what;
        UINT key;
        std::function<void(TWinControl& owner)> show;
    } cases[] = {
        {"message box", VK_RETURN, [](TWinControl&) { ShowMessage(_D("a message")); }},
        {"folder dialog", VK_ESCAPE,
         [](TWinControl& owner) {
             UnicodeString folder = _D("C:\\");
             SelectDirectory(_D("a folder"), UnicodeString(), folder, 0, &owner);
         }},
    };
    TMainForm owner(nullptr);
    owner.Show();
    Application->ProcessMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.edFolder->SetFocus();
        ASSERT_EQ(GetActiveWindow(), owner.Handle());
        modalKeys = ModalKeys{nullptr, {c.key}};
        // Pressed once the box (no window of ours) is active; again until it has gone.
        UINT_PTR pressKeys = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND box = GetActiveWindow();
            if (!box || TWinControl::fromHandle(box)) return;
            openBox.owner = GetWindow(box, GW_OWNER);
            openBox.ownerEnabled = openBox.owner && IsWindowEnabled(openBox.owner);
            GetWindowRect(box, &openBox.place);
            openBox.ownTaskBarEntry = (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
            HWND focus = GetFocus() ? GetFocus() : box;
            for (UINT key : modalKeys.keys) {
                PostMessageW(focus, WM_KEYDOWN, key, 1);
                PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
            }
        });
        openBox = OpenBox{};
        c.show(owner);
        KillTimer(nullptr, pressKeys);
        Application->ProcessMessages();
        EXPECT_EQ(GetActiveWindow(), owner.Handle());
        EXPECT_EQ(GetFocus(), owner.edFolder->Handle());
        EXPECT_EQ(openBox.owner, owner.Handle()) << "the box belongs to the form";
        EXPECT_FALSE(openBox.ownerEnabled) << "the form took no input meanwhile";
        if (std::string(c.what) == "folder dialog") {
            RECT form = {};
            GetWindowRect(owner.Handle(), &form);
            POINT middle = {(openBox.place.left + openBox.place.right) / 2, (openBox.place.top + openBox.place.bottom) / 2};
            EXPECT_TRUE(PtInRect(&form, middle)) << "it opens over the form";
            EXPECT_FALSE(openBox.ownTaskBarEntry);
        }
    }
    owner.Hide();
}

// The application's main form: Escape does nothing, Return presses the focused button.
TEST(AppMainFormKeys, EscapeDoesNothingReturnCloses)
{
    TMainForm form(nullptr);
    form.Show();
    Application->ProcessMessages();
    ASSERT_EQ(focusName(), std::wstring(form.btnClose->Name.c_str()));
    for (TWinControl* c : {static_cast<TWinControl*>(form.edFolder), static_cast<TWinControl*>(form.btnClose)}) {
        c->SetFocus();
        press(VK_ESCAPE);
        EXPECT_TRUE(alive(&form) && alive(c)) << UnicodeString(c->Name).toUtf8();
    }
    press(VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(form.Handle())) << "\"close\" was pressed";
}

// The log viewer: Escape closes it as its "close" button does, from its text as from a
// button (the text's frame is not destroyed on its own); Return on "close" closes it too.
TEST(LogViewerKeys, EscapeClosesTheViewerAsCloseDoes)
{
    ScriptedModalUI ui;
    UnicodeString folder = testfiles::scratchFolder(L"log viewer keys");
    UnicodeString log = folder + _D("app.log");
    ASSERT_TRUE(fileio::writeAll(log, "one\r\ntwo\r\n"));
    struct Case {
        const char* what;
        UINT key;
        std::function<TWinControl*(TshowLogDlg&)> focus;
    };
    const Case cases[] = {
        {"Escape in the text", VK_ESCAPE, [](TshowLogDlg& d) -> TWinControl* { return d.Memo1; }},
        {"Escape on \"save as ...\"", VK_ESCAPE, [](TshowLogDlg& d) -> TWinControl* { return d.btnSAveAs; }},
        {"Return on \"close\"", VK_RETURN, [](TshowLogDlg& d) -> TWinControl* { return d.Button1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TshowLogDlg* dialog = openLogForm(log, 0);
        Application->ProcessMessages();
        c.focus(*dialog)->SetFocus();
        EXPECT_EQ(logFormMapList.count(log), 1u);
        press(c.key);
        EXPECT_TRUE(ui.messages.empty()) << "no box asks anything";
        Application->ProcessMessages();  // the dialog frees itself after its close
        EXPECT_EQ(logFormMapList.count(log), 0u) << "closed";
        while (!logFormMapList.empty()) delete logFormMapList.begin()->second.dialog;
    }
    removeTree(folder);
}
