// What accessibility clients read of the log view (see logViewAccessible.h).
#include "logviewer/logViewAccessible.h"

#include <oleacc.h>
#include <wrl/client.h>

#include <atomic>
#include <new>

using Microsoft::WRL::ComPtr;

namespace {

// The type is tested first because lVal means something only when vt is VT_I4. A child that fails
// this test, whether another number or another type, goes to the standard object in the methods
// below.
bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A window's text as a new BSTR; null with E_OUTOFMEMORY when there is no memory for it.
HRESULT windowText(HWND window, BSTR* out)
{
    *out = nullptr;
    if (!IsWindow(window)) return E_FAIL;  // the window has gone; the client still holds us
    // Text is read by sent messages, so the window's own procedure answers on the window's own
    // thread, and the same code serves the view's log and the form's caption.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // The length has to fit the UINT cast below with one unit to spare for the terminator.
    if (length < 0 || length >= 0x7FFFFFFF) return E_OUTOFMEMORY;
    *out = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!*out) return E_OUTOFMEMORY;
    // WM_GETTEXT counts the terminator: for a text of 5 units the call passes 6, and
    // SysAllocStringLen has made room for 5 and the terminator. A text that grew since its length
    // was asked is cut to the buffer rather than written past it.
    const LRESULT got = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(*out));
    (*out)[got >= 0 && got <= length ? got : 0] = L'\0';
    return S_OK;
}

// oleacc's standard object of the view's client area, with the view's own role, state,
// name and value; everything else (place, parent, focus, navigation) is the standard one's.
class TLogViewAccessible final : public IAccessible {
public:
    // The standard object must not be null, since the forwarding methods use it unchecked. The new
    // object already counts one reference, which belongs to its creator.
    TLogViewAccessible(HWND view, ComPtr<IAccessible> standard) : view_(view), standard_(std::move(standard)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three. Answering them here keeps the client on this object; passed on, they would yield
        // the standard object with its own role, name and value.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(iid, out);  // IOleWindow, IEnumVARIANT
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is lowered and read in one atomic step, so when two threads release together
        // just one of them sees zero and deletes. The result is kept in a local because the member
        // is gone after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: no type information; clients call the methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible: what the view says of itself.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (!name) return E_POINTER;
        // Once the view's window is destroyed, GetAncestor returns null, and windowText turns that
        // into E_FAIL.
        if (!isSelf(child)) return standard_->get_accName(child, name);
        // The form's caption names the view: the standard object would read the log itself.
        return windowText(GetAncestor(view_, GA_ROOT), name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (!value) return E_POINTER;
        if (!isSelf(child)) return standard_->get_accValue(child, value);
        // Each call builds a new BSTR of the whole log, which the client has to free.
        return windowText(view_, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!role) return E_POINTER;
        if (!isSelf(child)) return standard_->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_TEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!state) return E_POINTER;
        // The standard object fills in the state first, so the bits it reports, such as focus, are
        // kept and the view's own are added to them.
        const HRESULT hr = standard_->get_accState(child, state);
        // Failures, children and a state that isn't a VT_I4 are handed back as they came: lVal
        // holds state bits only under that type.
        if (FAILED(hr) || !isSelf(child) || state->vt != VT_I4) return hr;
        state->lVal |= STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE;
        return S_OK;
    }

    // IAccessible: the standard object's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        return standard_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return standard_->get_accHelp(child, text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override
    {
        return standard_->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override
    {
        return standard_->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    // Read-only: neither its name nor its text can be set.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that the object can't live on the stack or be deleted from outside; Release is
    // the one way to end it.
    ~TLogViewAccessible() = default;
    HWND view_;
    ComPtr<IAccessible> standard_;
    // Starts at 1 for the creator, which answerLogViewGetObject gives up with its Release.
    std::atomic<ULONG> references_{1};
};

}  // namespace

LRESULT answerLogViewGetObject(HWND view, WPARAM wParam, LPARAM lParam)
{
    // The object id is a 32-bit number, OBJID_CLIENT being -4. In a 64-bit lParam it may arrive as
    // 0xFFFFFFFC with the upper half zero or sign-extended; cut to a LONG, both are -4 and match.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return 0;
    ComPtr<IAccessible> standard;
    if (FAILED(CreateStdAccessibleObject(view, OBJID_CLIENT, IID_IAccessible,
                                         reinterpret_cast<void**>(standard.GetAddressOf()))))
        return 0;
    // The nothrow form turns a lack of memory into the answer 0, which keeps the promise that no
    // exception leaves this function.
    auto* object = new (std::nothrow) TLogViewAccessible(view, std::move(standard));
    if (!object) return 0;
    const LRESULT result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(object));
    // When LresultFromObject fails it keeps no reference, so this call takes the count from 1 to 0
    // and frees the object along with the standard one it holds.
    object->Release();  // the result holds its own reference
    // A failure comes back as a negative HRESULT. As 0 it makes wndProc pass the message to the
    // base class instead of returning the error as if it were an object.
    return result < 0 ? 0 : result;
}

// The event names only the window and OBJID_CLIENT; a client that wants details asks with
// WM_GETOBJECT and so reaches answerLogViewGetObject.
void notifyLogViewFocus(HWND view) { NotifyWinEvent(EVENT_OBJECT_FOCUS, view, OBJID_CLIENT, CHILDID_SELF); }
// No text travels with the event: the client reads the new value through get_accValue.
void notifyLogViewValue(HWND view) { NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, view, OBJID_CLIENT, CHILDID_SELF); }
void notifyLogViewSelection(HWND view)
{
    NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, view, OBJID_CLIENT, CHILDID_SELF);
}
