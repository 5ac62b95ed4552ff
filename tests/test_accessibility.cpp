// The forms as a screen reader reads them: the accessibility tree that oleacc gives a client
// (AccessibleObjectFromWindow, then AccessibleChildren down the tree), with every text that a
// sighted person sees as a name and every control with a role and a name.
#include <gtest/gtest.h>

#include "app/vantrelDL/aboutForm.h"
#include "app/vantrelDL/mainForm.h"
#include "language/stringRes.h"
#include "product/productSettings.h"
#include "tests/support/ScriptedModalUI.h"
#include "wizard/mainDlg.h"

#include <oleacc.h>
#include <wrl/client.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// One node of the tree as a client reads it.
struct Node {
    // Empty when the call failed and when the object gave no name; a missing name then shows up in
    // expectReadable as an empty one.
    std::wstring name;
    // 0 when the role could not be read or did not come as a number; expectReadable turns such a
    // node down.
    long role = 0;
    long state = 0;
    // Stays all zero when accLocation fails, so the width check fails as well.
    RECT place = {};  // on the screen
};

// The id is CHILDID_SELF for the object itself, or the number of a simple element that has no
// object of its own and is read through its parent.
std::wstring nameOf(IAccessible* acc, VARIANT id)
{
    BSTR name = nullptr;
    if (FAILED(acc->get_accName(id, &name)) || !name) return std::wstring();
    // The BSTR is the caller's to free, so it is copied by its stored length first.
    std::wstring out(name, SysStringLen(name));
    SysFreeString(name);
    return out;
}

// Each property is asked for separately and a failure leaves the default in place. A node with
// gaps still gets into the list, where the checks can say what it lacks.
Node read(IAccessible* acc, VARIANT id)
{
    Node node;
    node.name = nameOf(acc, id);
    // One VARIANT serves both calls. It is cleared after each, because a role or state may also
    // come as a string, which would leak if overwritten.
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(acc->get_accRole(id, &value)) && value.vt == VT_I4) node.role = value.lVal;
    VariantClear(&value);
    if (SUCCEEDED(acc->get_accState(id, &value)) && value.vt == VT_I4) node.state = value.lVal;
    VariantClear(&value);
    long left = 0, top = 0, width = 0, height = 0;
    // accLocation gives a size, the RECT holds edges: left 100 and width 40 make right 140.
    if (SUCCEEDED(acc->accLocation(&left, &top, &width, &height, id))) node.place = {left, top, left + width, top + height};
    return node;
}

// Every node below `acc`, depth first, as AccessibleChildren hands them out.
void walk(IAccessible* acc, std::vector<Node>& out, int depth = 0)
{
    // The limit ends the walk when a tree leads back into itself. The root's children are read at
    // depth 0, so nodes down to the ninth level below the root are listed.
    long count = 0;
    if (FAILED(acc->get_accChildCount(&count)) || count <= 0 || depth > 8) return;
    std::vector<VARIANT> children(static_cast<size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(acc, 0, count, children.data(), &got))) return;
    // Fewer children than announced may come back; entries from `got` on were not filled in.
    for (long i = 0; i < got; ++i) {
        VARIANT& child = children[static_cast<size_t>(i)];
        // A child comes in one of two forms. With VT_DISPATCH it is an object that is read as
        // CHILDID_SELF and may have children of its own; with VT_I4 it is only a number, read
        // through `acc`, and the walk ends there.
        if (child.vt == VT_DISPATCH && child.pdispVal) {
            ComPtr<IAccessible> sub;
            if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(sub.GetAddressOf())))) {
                VARIANT self;
                self.vt = VT_I4;
                self.lVal = CHILDID_SELF;
                out.push_back(read(sub.Get(), self));
                walk(sub.Get(), out, depth + 1);
            }
        } else if (child.vt == VT_I4) {
            out.push_back(read(acc, child));
        }
        // Releases the reference that came with the VARIANT; `sub` held one of its own from
        // QueryInterface.
        VariantClear(&child);
    }
}

// The window's client object is where the walk starts and is not in the list itself. If it can't
// be had, the failure is recorded and the list is empty, so each later look-up fails too.
std::vector<Node> treeOf(HWND window)
{
    std::vector<Node> nodes;
    ComPtr<IAccessible> root;
    HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(root.GetAddressOf()));
    EXPECT_EQ(hr, S_OK);
    if (root) walk(root.Get(), nodes);
    return nodes;
}

std::string utf8(const std::wstring& text) { return UnicodeString(text.c_str()).toUtf8(); }

// Role number and name, one node a line: a push button named "close" reads `43 "close"`. Goes into
// failure messages, so the whole tree can be seen at once.
std::string listing(const std::vector<Node>& nodes)
{
    std::string out;
    for (const Node& n : nodes) out += "  " + std::to_string(n.role) + " \"" + utf8(n.name) + "\"\n";
    return out;
}

// The first node whose name matches exactly, case included. The pointer leads into `nodes`, which
// must outlive it and not grow meanwhile.
const Node* find(const std::vector<Node>& nodes, const std::wstring& name)
{
    auto at = std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.name == name; });
    return at == nodes.end() ? nullptr : &*at;
}

// What a form must read as: each name with its role.
struct Expected {
    std::wstring name;
    long role;
};

// A missing name ends this function through ASSERT_NE, so the names after it go unchecked; the
// calling test carries on.
void expectReadable(const std::vector<Node>& nodes, const std::vector<Expected>& expected)
{
    for (const Expected& e : expected) {
        const Node* n = find(nodes, e.name);
        ASSERT_NE(n, nullptr) << "\"" << utf8(e.name) << "\" is not in the tree:\n" << listing(nodes);
        EXPECT_EQ(n->role, e.role) << utf8(e.name) << "\n" << listing(nodes);
        EXPECT_GT(n->place.right - n->place.left, 0) << utf8(e.name) << " has a place on the screen";
    }
    // Every node has a role, and every control (not the frames that hold them) a name.
    for (const Node& n : nodes) {
        EXPECT_NE(n.role, 0) << utf8(n.name);
        // A client area such as a panel only groups its children. The status bar is let off here
        // too; the main form's test looks at its name.
        if (n.role != ROLE_SYSTEM_CLIENT && n.role != ROLE_SYSTEM_STATUSBAR) {
            EXPECT_FALSE(n.name.empty()) << "a control of role " << n.role << " without a name:\n" << listing(nodes);
        }
    }
}

// The place of a control on the screen, as the form shows it.
RECT screenPlace(TControl* c)
{
    RECT r = c->pixelBounds();
    // Treats the rectangle as two points and moves both from the parent's client area to the
    // screen. With the client area at 300,200 a control at 10,20 - 90,40 lands at 310,220 -
    // 390,240.
    MapWindowPoints(c->Parent()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class Accessibility : public ::testing::Test {
protected:
    // The accessibility objects are COM objects. The tests keep them in local ComPtrs, which are
    // released when the body ends, before CoUninitialize runs.
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    ScriptedModalUI ui;
};

}  // namespace

// Each page of the wizard, in English and in German: the texts of the left area, the page's
// texts and controls, each edit named by its label.
TEST_F(Accessibility, EveryPageOfTheWizardReadsAsItIsSeen)
{
    // `folderName` is what the folder edit must be called on page 2; page 1 has no such edit and
    // leaves it empty.
    struct Case {
        unsigned long locale;
        int step;
        std::wstring folderName;
    } cases[] = {{0x0409, 1, L""}, {0x0409, 2, L"install into"}, {0x0407, 2, L"Installationsverzeichnis"}, {0x0407, 1, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.locale) + " page " + std::to_string(c.step));
        // The language is set before the dialog is made. The expected names come from its captions
        // and from stringResList, so they follow the locale without being repeated here.
        createStringResFor(c.locale);
        auto dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->Show();
        Application->ProcessMessages();
        if (c.step == 2) {
            // Reaches page 2 as a user does: tick the agreement, then press OK. SendMessageW
            // returns once the click is handled, so currentStep can be checked at once.
            SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
            SendMessageW(dlg->btnOK->Handle(), BM_CLICK, 0, 0);
            ASSERT_EQ(dlg->currentStep, 2);
        }
        std::vector<Node> nodes = treeOf(dlg->Handle());
        std::vector<Expected> expected = {
            {std::wstring(productSettings::productName), ROLE_SYSTEM_STATICTEXT},
            {std::wstring(productSettings::noticeLine), ROLE_SYSTEM_STATICTEXT},
            {std::wstring(productSettings::mailAddress), ROLE_SYSTEM_LINK},
            {std::wstring(productSettings::webAddress), ROLE_SYSTEM_LINK},
            {dlg->btnCancel->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON},
            {dlg->btnOK->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON},
        };
        for (const wchar_t* line : productSettings::addressLines) expected.push_back({line, ROLE_SYSTEM_STATICTEXT});
        if (c.step == 1) {
            expected.push_back({dlg->cbAgree->Caption().c_str(), ROLE_SYSTEM_CHECKBUTTON});
            expected.push_back({stringResList[idLicenceName].c_str(), ROLE_SYSTEM_TEXT});
            EXPECT_EQ(find(nodes, dlg->Label1->Caption().c_str()), nullptr) << "the hidden page is not read";
        } else {
            expected.push_back({dlg->Label1->Caption().c_str(), ROLE_SYSTEM_STATICTEXT});
            expected.push_back({c.folderName, ROLE_SYSTEM_TEXT});
            expected.push_back({dlg->btnGetInstallFolder->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON});
            expected.push_back({dlg->btnBack->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON});
            expected.push_back({stringResList[idProgressName].c_str(), ROLE_SYSTEM_TEXT});
            for (TCheckBox* box : {dlg->cbCreateDesktopIcon, dlg->cbCreateStartMenuItem, dlg->cbInstallForAllUsers,
                                   dlg->cbStartProgAfterInstall})
                expected.push_back({box->Caption().c_str(), ROLE_SYSTEM_CHECKBUTTON});
            EXPECT_EQ(find(nodes, dlg->cbAgree->Caption().c_str()), nullptr) << "\"I agree\" lies under the page";
        }
        expectReadable(nodes, expected);
        // A painted text's rectangle is where it is painted.
        const Node* mail = find(nodes, std::wstring(productSettings::mailAddress));
        ASSERT_NE(mail, nullptr);
        // The cast binds the returned rectangle to a reference so that its address can be taken;
        // it lives until the comparison is done.
        EXPECT_TRUE(EqualRect(&mail->place, &static_cast<const RECT&>(screenPlace(dlg->Label6))));
        EXPECT_TRUE(mail->state & STATE_SYSTEM_LINKED);
    }
}

// A link is a window of its own that reads as a link, takes the focus, and whose default
// action opens it as a click does. A painted text's object kept by a client after the form
// is gone answers without touching it.
TEST_F(Accessibility, ALinkReadsAsALinkAndItsDefaultActionOpensIt)
{
    createStringResFor(0x0409);
    auto dlg = std::make_unique<TmainDlg>(nullptr);
    dlg->Show();
    Application->ProcessMessages();
    int clicks = 0;
    // Takes the place of the form's own handler, so the default action is counted here.
    dlg->Label7->OnClick = [&](TObject*) { ++clicks; };
    ComPtr<IAccessible> link;
    ASSERT_EQ(AccessibleObjectFromWindow(dlg->Label7->Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(link.GetAddressOf())),
              S_OK);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    Node node = read(link.Get(), self);
    EXPECT_EQ(node.name, std::wstring(productSettings::webAddress));
    EXPECT_EQ(node.role, ROLE_SYSTEM_LINK);
    EXPECT_TRUE(node.state & STATE_SYSTEM_FOCUSABLE);
    EXPECT_TRUE(node.state & STATE_SYSTEM_LINKED);
    dlg->Label7->SetFocus();
    // The state is asked for again through the same object, which must follow the window and not
    // keep what it answered first.
    EXPECT_TRUE(read(link.Get(), self).state & STATE_SYSTEM_FOCUSED);
    BSTR action = nullptr;
    EXPECT_EQ(link->get_accDefaultAction(self, &action), S_OK);
    // Only the result code matters here; SysFreeString accepts null, so a failed call needs no
    // branch.
    SysFreeString(action);
    EXPECT_EQ(link->accDoDefaultAction(self), S_OK);
    // Empties the queue before counting, so a click that arrives as a posted message is counted
    // too.
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);

    ComPtr<IAccessible> panel;
    ASSERT_EQ(AccessibleObjectFromWindow(dlg->Panel1->Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(panel.GetAddressOf())),
              S_OK);
    VARIANT first;
    first.vt = VT_I4;
    // Simple elements are numbered from 1; the panel's first is the painted product name.
    first.lVal = 1;
    EXPECT_EQ(nameOf(panel.Get(), first), std::wstring(productSettings::productName));
    long left = 0, top = 0, width = 0, height = 0;
    // The same call has to succeed while the form lives, or its failure after dlg.reset() would
    // prove nothing. `panel` and `link` both outlast the form on purpose.
    EXPECT_EQ(panel->accLocation(&left, &top, &width, &height, first), S_OK);
    dlg.reset();
    EXPECT_NE(panel->accLocation(&left, &top, &width, &height, first), S_OK);
    EXPECT_NE(link->accDoDefaultAction(self), S_OK);
}

// The application's window and its About box.
TEST_F(Accessibility, TheApplicationAndItsAboutBoxReadAsTheyAreSeen)
{
    TMainForm form(nullptr);
    form.Show();
    Application->ProcessMessages();
    std::vector<Node> nodes = treeOf(form.Handle());
    // The two edits need names that differ from the label captions: `find` stops at the first
    // match, so with a shared name one of the two role checks would fail.
    expectReadable(nodes, {
                              {form.lblProduct->Caption().c_str(), ROLE_SYSTEM_STATICTEXT},
                              {form.lblVersionCaption->Caption().c_str(), ROLE_SYSTEM_STATICTEXT},
                              {form.lblFolderCaption->Caption().c_str(), ROLE_SYSTEM_STATICTEXT},
                              {form.lblDataFolderCaption->Caption().c_str(), ROLE_SYSTEM_STATICTEXT},
                              {L"Program folder", ROLE_SYSTEM_TEXT},
                              {L"Data folder", ROLE_SYSTEM_TEXT},
                              {form.btnShowLog->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON},
                              {form.btnClose->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON},
                          });
    // The status bar reads as what its parts show.
    auto bar = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.role == ROLE_SYSTEM_STATUSBAR; });
    // Looked up by role, as expectReadable asks no name of it; "ready" need only be part of the
    // text.
    ASSERT_NE(bar, nodes.end()) << listing(nodes);
    EXPECT_NE(bar->name.find(L"ready"), std::wstring::npos) << utf8(bar->name);

    // Declared after its owner `form`, so it is destroyed first.
    TAboutForm about(&form);
    about.Show();
    Application->ProcessMessages();
    expectReadable(treeOf(about.Handle()), {
                                               {about.lblProduct->Caption().c_str(), ROLE_SYSTEM_STATICTEXT},
                                               {about.lblDescription->Caption().c_str(), ROLE_SYSTEM_STATICTEXT},
                                               {about.btnOK->Caption().c_str(), ROLE_SYSTEM_PUSHBUTTON},
                                           });
    about.Hide();
}
