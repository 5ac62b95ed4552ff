/*
 * Answers a screen reader's request for a control's accessible object with a wrapper around the
 * system's own. answerGetObject works out a name, a role and, for windows of the library's own
 * class, a list of children, and hands them to an AccessibleWindow. That object replies from these
 * values where it has them and passes the rest to the system's object. The list is taken once,
 * when the object is made, and its order gives the child ids. A client may keep the object longer
 * than the form lives, so a painted control is looked up again before it is touched.
 */
#include "Accessible.h"
#include "ExtCtrls.h"
#include "LinkLabel.h"
#include "StdCtrls.h"

#include <commctrl.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// One child as a client sees it: a window, or a text its parent paints.
struct Child {
    HWND window = nullptr;         // a child window; nullptr: a painted element
    TControl* control = nullptr;   // the painted element (checked against its parent before use)
    // Name and role are filled in for painted elements only; a child window gives its own through
    // its own object.
    std::wstring name;
    long role = ROLE_SYSTEM_STATICTEXT;
};

// The length is passed along, so the text needs no terminator. The receiver of the BSTR frees it.
BSTR toBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// AccessibleName wins over the caption; the result is empty when both are.
std::wstring textOf(const TControl& c)
{
    UnicodeString name = c.AccessibleName.IsEmpty() ? c.Caption() : c.AccessibleName;
    return std::wstring(name.c_str(), static_cast<size_t>(name.Length()));
}

// A label's caption as a name: "install into :" names the edit "install into".
std::wstring nameFromLabel(const TControl& label)
{
    // Trailing characters go one at a time, so "install into :" loses the colon and then the
    // space. A caption made of nothing else ends up empty, and the system's name is then kept.
    std::wstring name = textOf(label);
    while (!name.empty() && (name.back() == L' ' || name.back() == L':' || name.back() == L'\u00a0')) name.pop_back();
    return name;
}

// Window class names ignore case, so the comparison does too. A name longer than 31 characters is
// cut to fit the buffer, so this serves for short names only.
bool isClass(HWND window, const wchar_t* name)
{
    wchar_t found[32] = {};
    return GetClassNameW(window, found, 32) && lstrcmpiW(found, name) == 0;
}

// The role of a system control whose proxy has only "client" for it (Wine's has no button
// or status bar roles); 0: the system's role stands.
long roleOfSystemControl(HWND window)
{
    if (isClass(window, L"Button")) {
        // The button kind is a number in the low bits, not a set of flags, so it is masked and
        // compared whole. BS_AUTOCHECKBOX (3), for example, contains the bit of BS_DEFPUSHBUTTON
        // (1).
        switch (GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return ROLE_SYSTEM_CHECKBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return ROLE_SYSTEM_RADIOBUTTON;
        case BS_GROUPBOX:
            return ROLE_SYSTEM_GROUPING;
        default:
            return ROLE_SYSTEM_PUSHBUTTON;
        }
    }
    if (isClass(window, STATUSCLASSNAMEW)) return ROLE_SYSTEM_STATUSBAR;
    return 0;
}

// A status bar reads as the texts of its parts.
std::wstring statusBarText(HWND bar)
{
    std::wstring text;
    int parts = static_cast<int>(SendMessageW(bar, SB_GETPARTS, 0, 0));
    for (int i = 0; i < parts; ++i) {
        // The low word is the length; the high word tells how the part is drawn and would spoil
        // the number.
        int length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0));
        if (length == 0) continue;
        // One character more than the length, because SB_GETTEXTW also writes a terminator; the
        // resize below cuts it off again.
        std::wstring part(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&part[0]));
        part.resize(wcslen(part.c_str()));
        // Empty parts leave no stray separator: "Ready", "" and "3 files" read as "Ready, 3
        // files".
        if (!text.empty() && !part.empty()) text += L", ";
        text += part;
    }
    return text;
}

// The name that replaces the system's for `c`; empty: the system's stands.
std::wstring givenName(const TControl& c)
{
    // The order decides: an explicit name first, then the label that names the control, then a
    // status bar's texts. A control with a label never gets as far as the status bar test, even if
    // the label's text is empty.
    if (!c.AccessibleName.IsEmpty()) return textOf(c);
    if (c.LabelledBy) return nameFromLabel(*c.LabelledBy);
    if (c.IsWindowed()) {
        // The cast relies on the IsWindowed test just above.
        const auto& w = static_cast<const TWinControl&>(c);
        if (w.HandleAllocated() && isClass(w.Handle(), STATUSCLASSNAMEW)) return statusBarText(w.Handle());
    }
    return std::wstring();
}

// The painted controls that a sighted person reads: labels with a text, and pictures that
// are links and carry a name.
bool describePainted(TControl& c, Child& child)
{
    // A label with a click handler is announced as a link; one without text is left out of the
    // list.
    if (auto* label = dynamic_cast<TLabel*>(&c)) {
        child.name = textOf(*label);
        child.role = label->OnClick ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT;
        return !child.name.empty();
    }
    if (auto* image = dynamic_cast<TImage*>(&c)) {
        // Without an explicit name there is nothing useful to read out for a picture, so it is
        // treated as decoration and skipped.
        if (image->AccessibleName.IsEmpty()) return false;
        child.name = textOf(*image);
        child.role = image->OnClick ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_GRAPHIC;
        return true;
    }
    return false;
}

// A later sibling window that is shown and covers all of `c` hides it (a page over "I agree").
bool coveredByLaterSibling(const TWinControl& parent, int index)
{
    // Siblings with a higher index count as lying on top. One of them must cover the control
    // entirely; two that cover half each do not count. Shared edges are enough: a control at 10,10
    // of size 100 x 20 is hidden by a page at 10,10 of size 300 x 200.
    const TControl* c = parent.Controls(index);
    for (int j = index + 1; j < parent.ControlCount(); ++j) {
        const TControl* s = parent.Controls(j);
        if (!s->IsWindowed() || !s->Visible()) continue;
        if (s->Left() <= c->Left() && s->Top() <= c->Top() && s->Left() + s->Width() >= c->Left() + c->Width() &&
            s->Top() + s->Height() >= c->Top() + c->Height())
            return true;
    }
    return false;
}

// Lists what a user can perceive at this moment, in control order. Painted elements and child
// windows share one numbering, so a client's child id n means entry n - 1.
std::vector<Child> childrenOf(const TWinControl& parent)
{
    std::vector<Child> children;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (!c->Visible()) continue;
        Child child;
        if (c->IsWindowed()) {
            auto* w = static_cast<TWinControl*>(c);
            // IsWindowVisible is asked besides Visible() because it is also false when a parent
            // window is hidden.
            if (!w->HandleAllocated() || !IsWindowVisible(w->Handle()) || coveredByLaterSibling(parent, i)) continue;
            child.window = w->Handle();
        } else {
            child.control = c;
            if (!describePainted(*c, child)) continue;
        }
        children.push_back(std::move(child));
    }
    return children;
}

// The system's object for the window with our changes: a name in place of the system's,
// and for our own windows the children listed above. Everything else goes to the system's.
class AccessibleWindow : public IAccessible {
public:
    // The caller starts out owning one reference. An empty name and a role of 0 both mean that the
    // system's answer is used.
    AccessibleWindow(HWND window, ComPtr<IAccessible> system, std::wstring name, long role, std::vector<Child> children,
                     bool listsChildren)
        : window_(window), system_(std::move(system)), name_(std::move(name)), role_(role), children_(std::move(children)),
          listsChildren_(listsChildren)
    {
    }
    virtual ~AccessibleWindow() = default;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        // The three interfaces form a single inheritance chain, so one pointer serves for all of
        // them, and a client comparing IUnknown pointers sees one identity.
        if (iid == IID_IUnknown || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: clients call IAccessible directly; the system's object answers the rest.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return system_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return system_->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return system_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT* argError) override
    {
        return system_->Invoke(id, iid, lcid, flags, params, result, info, argError);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return system_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        // For system controls the children are the system's business; only the library's own
        // windows count from the list.
        if (!listsChildren_) return system_->get_accChildCount(count);
        if (!count) return E_POINTER;
        *count = static_cast<long>(children_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override
    {
        if (!listsChildren_) return system_->get_accChild(id, child);
        if (!child) return E_POINTER;
        *child = nullptr;
        // Cleared first, so the client holds a null pointer on the paths that find no object.
        const Child* c = childAt(id);
        if (!c) return E_INVALIDARG;
        if (!c->window) return S_FALSE;  // a simple element of this object
        // This sends the child window its own request, so a child that is one of our controls can
        // answer with its own wrapper. Name and role of a child window are therefore not kept
        // here.
        return AccessibleObjectFromWindow(c->window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(child));
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override
    {
        if (!name) return E_POINTER;
        if (isSelf(id)) {
            if (name_.empty()) return system_->get_accName(id, name);
            *name = toBstr(name_);
            return S_OK;
        }
        // An id that belongs to a child window is refused here as well: the client has to ask that
        // window's object.
        const Child* c = element(id);
        if (!c) return E_INVALIDARG;
        *name = toBstr(c->name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override
    {
        if (isSelf(id)) return system_->get_accValue(id, value);
        if (!value) return E_POINTER;
        *value = nullptr;
        // S_FALSE with a null string says that the element exists but has no value; an unknown id
        // is an error. Description, help and keyboard shortcut follow the same pattern.
        return element(id) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* text) override
    {
        if (isSelf(id)) return system_->get_accDescription(id, text);
        if (!text) return E_POINTER;
        *text = nullptr;
        return element(id) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override
    {
        // With a role of 0, or no place to store the answer, the call falls through to the
        // system's object.
        if (isSelf(id) && role_ && role) {
            role->vt = VT_I4;
            role->lVal = role_;
            return S_OK;
        }
        if (isSelf(id)) return system_->get_accRole(id, role);
        const Child* c = element(id);
        if (!c) return E_INVALIDARG;
        if (!role) return E_POINTER;
        role->vt = VT_I4;
        role->lVal = c->role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override
    {
        if (isSelf(id)) {
            // The system's state is the base and bits are only added to it, so what it reports
            // about visibility or availability is kept.
            HRESULT hr = system_->get_accState(id, state);
            // With the system's role replaced, its state may lack the check mark, so the button
            // itself is asked.
            if (SUCCEEDED(hr) && state && state->vt == VT_I4 && role_ == ROLE_SYSTEM_CHECKBUTTON &&
                SendMessageW(window_, BM_GETCHECK, 0, 0) == BST_CHECKED)
                state->lVal |= STATE_SYSTEM_CHECKED;
            if (SUCCEEDED(hr) && state && state->vt == VT_I4 && role_ == ROLE_SYSTEM_LINK)
                state->lVal |= STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE | (GetFocus() == window_ ? STATE_SYSTEM_FOCUSED : 0);
            return hr;
        }
        const Child* c = element(id);
        if (!c) return E_INVALIDARG;
        if (!state) return E_POINTER;
        state->vt = VT_I4;
        // Painted elements take no input of their own, hence read-only; those with a click handler
        // are marked as links too.
        state->lVal = STATE_SYSTEM_READONLY | (c->role == ROLE_SYSTEM_LINK ? STATE_SYSTEM_LINKED : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* help) override
    {
        if (isSelf(id)) return system_->get_accHelp(id, help);
        if (!help) return E_POINTER;
        *help = nullptr;
        return element(id) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id, long* topic) override
    {
        if (isSelf(id)) return system_->get_accHelpTopic(file, id, topic);
        return element(id) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* keys) override
    {
        if (isSelf(id)) return system_->get_accKeyboardShortcut(id, keys);
        if (!keys) return E_POINTER;
        *keys = nullptr;
        return element(id) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return system_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return system_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override
    {
        // A link names its action "Jump"; accDoDefaultAction below carries it out.
        if (isSelf(id) && role_ == ROLE_SYSTEM_LINK && action) {
            *action = SysAllocString(L"Jump");
            return S_OK;
        }
        if (isSelf(id)) return system_->get_accDefaultAction(id, action);
        const Child* c = element(id);
        if (!c) return E_INVALIDARG;
        if (!action) return E_POINTER;
        *action = c->role == ROLE_SYSTEM_LINK ? SysAllocString(L"Jump") : nullptr;
        return *action ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT id) override
    {
        if (isSelf(id)) return system_->accSelect(flags, id);
        // A painted element can be neither selected nor focused, so a valid id gets "not
        // supported" rather than "bad argument".
        return element(id) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT id) override
    {
        if (isSelf(id)) return system_->accLocation(left, top, width, height, id);
        const Child* c = element(id);
        if (!c) return E_INVALIDARG;
        if (!left || !top || !width || !height) return E_POINTER;
        // The position is read from the control at the time of the call, so it follows a moved
        // control; if the control is gone the call fails.
        TControl* control = live(*c);
        if (!control) return E_FAIL;
        RECT r = control->pixelBounds();
        // Passing 2 points converts both corners of the rectangle from the window's coordinates to
        // the screen's. With the client area at 200,100, a control at 10,20 to 60,40 is reported
        // as left 210, top 120, width 50, height 20.
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return system_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override { return system_->accHitTest(x, y, hit); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override
    {
        if (isSelf(id) && role_ == ROLE_SYSTEM_LINK) {
            // Posted: a client's call may come from another thread or process.
            if (!IsWindow(window_) || !IsWindowEnabled(window_)) return E_FAIL;
            // Works the link the way the space bar does. S_OK means that the key is queued, not
            // that the link has been followed.
            PostMessageW(window_, WM_KEYDOWN, VK_SPACE, 0);
            return S_OK;
        }
        if (isSelf(id)) return system_->accDoDefaultAction(id);
        const Child* c = element(id);
        if (!c) return E_INVALIDARG;
        if (c->role != ROLE_SYSTEM_LINK) return DISP_E_MEMBERNOTFOUND;
        // The lookup comes before Enabled() and Click(), because the stored pointer may outlive
        // its control.
        TControl* control = live(*c);
        if (!control || !control->Enabled()) return E_FAIL;
        // An exception must not leave a COM method, so it goes to the library's handler; the
        // client still gets S_OK, since the click was made.
        try {
            control->Click();
        } catch (...) {
            handleCallbackException();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT id, BSTR value) override
    {
        // The name cannot be changed by a client; a value can, but only that of the window itself,
        // and the system's object decides about it.
        return isSelf(id) ? system_->put_accValue(id, value) : E_NOTIMPL;
    }

private:
    // An id of another variant type is neither the object itself nor a child, so such calls end in
    // E_INVALIDARG wherever the list is consulted.
    static bool isSelf(const VARIANT& id) { return id.vt == VT_I4 && id.lVal == CHILDID_SELF; }
    const Child* childAt(const VARIANT& id) const
    {
        // Ids start at 1 because 0 is CHILDID_SELF: with two children, 1 and 2 give entries 0 and
        // 1, and 3 gives nullptr.
        if (id.vt != VT_I4 || id.lVal < 1 || id.lVal > static_cast<long>(children_.size())) return nullptr;
        return &children_[static_cast<size_t>(id.lVal - 1)];
    }
    // A painted element of this object (a child window answers for itself).
    const Child* element(const VARIANT& id) const
    {
        // Null for three reasons: this object lists no children, the id is out of range, or it
        // belongs to a child window.
        const Child* c = listsChildren_ ? childAt(id) : nullptr;
        return c && !c->window ? c : nullptr;
    }
    // The element's control while it is still on this window (a client may keep the object
    // after the form is gone).
    TControl* live(const Child& c) const
    {
        // The stored pointer is merely compared with the parent's present controls and not
        // followed until it has been found among them.
        TWinControl* parent = TWinControl::fromHandle(window_);
        if (!parent || !IsWindow(window_)) return nullptr;
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (parent->Controls(i) == c.control) return c.control;
        return nullptr;
    }

    // Starts at 1 for the creator, which must take that reference over without adding another.
    LONG refs_ = 1;
    HWND window_;
    ComPtr<IAccessible> system_;
    std::wstring name_;
    long role_;  // 0: the system's
    // Not changed after construction, so ids stay stable and pointers into it hold for the
    // object's lifetime.
    std::vector<Child> children_;
    // Tells a window of ours with an empty list (0 children) from a system control, whose children
    // the system reports.
    bool listsChildren_;
};

}  // namespace

// A result of 0 means that nothing is replaced and the system's object is used; every failure ends
// there, and no exception gets out.
LRESULT answerGetObject(TWinControl& control, WPARAM wParam, LPARAM lParam) noexcept
{
    // OBJID_CLIENT is a negative 32-bit number. The cast drops the upper half of a 64-bit lParam,
    // which may arrive without the sign extended and would then not compare equal.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || !control.HandleAllocated()) return 0;
    try {
        const bool link = dynamic_cast<TLinkLabel*>(&control) != nullptr;
        // A link label is kept apart from the other own windows: it gets a link role and a name,
        // but no child list.
        const bool ownWindow = control.usesOwnClass() && !link;
        std::wstring name = link ? textOf(control) : givenName(control);
        const long role = link ? ROLE_SYSTEM_LINK : ownWindow ? 0 : roleOfSystemControl(control.Handle());
        // For a system control without a name or role of ours the wrapper would change nothing.
        // Own windows go on even without a name, for the sake of their children.
        if (!ownWindow && name.empty() && !role) return 0;
        // Handing an object to a client in another process marshals it: the window thread
        // joins an apartment once, for its lifetime.
        thread_local com_apartment apartment;
        // Created directly for the window. Asking through AccessibleObjectFromWindow would send
        // the same request back to this function.
        ComPtr<IAccessible> system;
        if (FAILED(CreateStdAccessibleObject(control.Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(system.GetAddressOf()))))
            return 0;
        ComPtr<IAccessible> ours;
        // Attach takes over the reference the object is born with; a plain assignment would add a
        // second one and the object would never be freed.
        ours.Attach(new AccessibleWindow(control.Handle(), system, std::move(name), role,
                                         ownWindow ? childrenOf(control) : std::vector<Child>(), ownWindow));
        // wParam comes from the client's request and has to be passed on unchanged. The returned
        // number stands for the object, which stays alive for the client after `ours` lets go of
        // it.
        LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, ours.Get());
        return answer > 0 ? answer : 0;  // a failure: the system's own object stands
    } catch (...) {
        return 0;
    }
}
