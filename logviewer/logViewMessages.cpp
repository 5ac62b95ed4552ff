// The log view's window messages: keys, focus and the mouse, the text as a window's text,
// painting and scrolling, the edit control's read messages and WM_GETOBJECT. Each group of
// messages has its handler; what none takes goes to the base class.
#include "logviewer/logView.h"

#include "logviewer/logViewAccessible.h"
#include "WinHandle.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Stores a handled message's result.
bool answer(LRESULT& result, LRESULT value)
{
    result = value;
    return true;
}

// While the mouse selects outside the view, the view scrolls on at this pace.
constexpr UINT_PTR dragTimer = 1;
constexpr UINT dragMilliseconds = 50;

}  // namespace

bool TLogView::keyDown(WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case 'A':
        if (!control) return false;
        SelectAll();
        return true;
    case 'C':
    case VK_INSERT:
        if (!control) return false;
        CopyToClipboard();
        return true;
    default: break;
    }
    const long long page = PageLines();
    const bool selectionWasShown = caret_.hasSelection();
    // The page keys scroll the view by a page as they move the caret.
    const long long scrollBy = key == VK_PRIOR ? -page : key == VK_NEXT ? page : 0;
    if (!caret_.key(static_cast<unsigned>(key), shift, control, page)) return false;
    if (scrollBy != 0) scrollTo(static_cast<long long>(topLine_) + scrollBy, scrollX_);
    caretMoved(selectionWasShown);
    return true;
}

void TLogView::dragTo(int x, int y)
{
    const bool selectionWasShown = caret_.hasSelection();
    caret_.moveTo(positionAt(x, y), true);
    caretMoved(selectionWasShown);
}

// The text as a window's text: read, replaced, and the font it is drawn in.
bool TLogView::textMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_GETTEXTLENGTH: return answer(result, static_cast<LRESULT>(text_.length()));
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam) return answer(result, 0);
        const std::size_t count = std::min<std::size_t>(text_.length(), wParam - 1);
        auto* out = reinterpret_cast<WideChar*>(lParam);
        std::memcpy(out, text_.data(), count * sizeof(WideChar));
        out[count] = L'\0';
        return answer(result, static_cast<LRESULT>(count));
    }
    case WM_SETTEXT:
        SetText(lParam ? UnicodeString(reinterpret_cast<const WideChar*>(lParam)) : UnicodeString());
        return answer(result, TRUE);
    case WM_SETFONT:
        metricsValid_ = false;
        return answer(result, 0);
    case WM_GETFONT: return answer(result, reinterpret_cast<LRESULT>(font_.Handle()));
    default: return false;
    }
}

// Painting, sizing and scrolling.
bool TLogView::windowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND: return answer(result, 1);  // the painting fills every pixel
    case WM_PAINT: {
        const unique_paint_dc dc(handle_);
        if (dc) paint(dc.get(), dc.area());
        return answer(result, 0);
    }
    case WM_SIZE: {
        result = TWinControl::wndProc(message, wParam, lParam);
        updateScrollBars();
        scrollTo(static_cast<long long>(topLine_), scrollX_);
        return true;
    }
    case WM_VSCROLL: scrollBarMessage(SB_VERT, LOWORD(wParam)); return answer(result, 0);
    case WM_HSCROLL: scrollBarMessage(SB_HORZ, LOWORD(wParam)); return answer(result, 0);
    case WM_MOUSEWHEEL: mouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), false); return answer(result, 0);
    case WM_MOUSEHWHEEL: mouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), true); return answer(result, TRUE);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        // Return stays in the text, as in a memo, rather than pressing a default button.
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
        return answer(result, code);
    }
    default: return false;
    }
}

// Keys, focus and the clipboard; the text itself never changes by input.
bool TLogView::inputMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    switch (message) {
    case WM_KEYDOWN:
        if (keyDown(wParam)) return answer(result, 0);
        return false;
    case WM_CHAR: return answer(result, 0);  // read-only: no character changes the text
    case WM_SETFOCUS:
        CreateCaret(handle_, nullptr, 1, metrics().lineHeight);
        caretShown_ = true;
        placeCaret();
        ShowCaret(handle_);
        InvalidateRect(handle_, nullptr, FALSE);
        notifyLogViewFocus(handle_);
        return answer(result, 0);
    case WM_KILLFOCUS:
        caretShown_ = false;
        DestroyCaret();
        InvalidateRect(handle_, nullptr, FALSE);
        return answer(result, 0);
    case WM_COPY: CopyToClipboard(); return answer(result, 0);
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: return answer(result, 0);  // read-only
    default: return false;
    }
}

// The mouse: the caret and the selection by click, drag and double click.
bool TLogView::mouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
            return answer(result, TRUE);
        }
        return false;
    case WM_LBUTTONDOWN:
        ::SetFocus(handle_);
        {
            const bool selectionWasShown = caret_.hasSelection();
            caret_.moveTo(positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), (wParam & MK_SHIFT) != 0);
            caretMoved(selectionWasShown);
        }
        dragging_ = true;
        SetCapture(handle_);
        SetTimer(handle_, dragTimer, dragMilliseconds, nullptr);
        return answer(result, 0);
    case WM_LBUTTONDBLCLK: {
        // The word under the mouse.
        const auto word = caret_.wordAt(positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        SetSelection(word.first, word.second);
        return answer(result, 0);
    }
    case WM_MOUSEMOVE:
        if (dragging_) dragTo(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return answer(result, 0);
    case WM_TIMER:
        if (wParam != dragTimer) return false;
        if (dragging_) {
            // Held outside the view: the selection goes on, and the view with it.
            POINT at;
            RECT client;
            GetCursorPos(&at);
            ScreenToClient(handle_, &at);
            GetClientRect(handle_, &client);
            if (!PtInRect(&client, at)) dragTo(at.x, at.y);
        }
        return answer(result, 0);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (dragging_) {
            dragging_ = false;
            KillTimer(handle_, dragTimer);
            if (message == WM_LBUTTONUP) ReleaseCapture();
        }
        return answer(result, 0);
    default: return false;
    }
}

// The edit control's messages that read the text and the selection, and scroll.
bool TLogView::editMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelStart());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelEnd());
        return answer(result, SelEnd() <= 0xFFFF ? MAKELRESULT(SelStart(), SelEnd()) : -1);
    }
    case EM_SETSEL: {
        const auto from = static_cast<int>(wParam), to = static_cast<int>(lParam);
        if (from < 0) SetSelection(Caret(), Caret());
        else SetSelection(static_cast<std::size_t>(from), to < 0 ? text_.length() : static_cast<std::size_t>(to));
        return answer(result, 0);
    }
    case EM_GETLINECOUNT: return answer(result, static_cast<LRESULT>(text_.lineCount()));
    case EM_GETFIRSTVISIBLELINE: return answer(result, static_cast<LRESULT>(topLine_));
    // A line or position of -1 is the caret's (the parameter is an int of the edit control's).
    case EM_LINEFROMCHAR:
        return answer(result, static_cast<LRESULT>(caret_.lineFromChar(static_cast<int>(wParam) < 0 ? -1 : static_cast<long long>(wParam))));
    case EM_LINEINDEX:
        return answer(result, static_cast<LRESULT>(caret_.lineIndex(static_cast<int>(wParam) < 0 ? -1 : static_cast<long long>(wParam))));
    case EM_LINELENGTH:
        return answer(result, static_cast<LRESULT>(caret_.lineLength(static_cast<int>(wParam) < 0 ? -1 : static_cast<long long>(wParam))));
    case EM_LINESCROLL:
        scrollTo(static_cast<long long>(topLine_) + static_cast<int>(lParam),
                 scrollX_ + static_cast<long long>(static_cast<int>(wParam)) * metrics().charWidth);
        return answer(result, TRUE);
    case EM_SCROLLCARET: ensureCaretVisible(); return answer(result, 0);
    case EM_POSFROMCHAR: {
        if (wParam > text_.length()) return answer(result, -1);
        const std::size_t line = text_.lineOf(wParam);
        const int x = metrics().margin - scrollX_ + xOfColumn(line, wParam - text_.lineStart(line));
        const long long y = (static_cast<long long>(line) - static_cast<long long>(topLine_)) * metrics().lineHeight;
        return answer(result, MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    case EM_CHARFROMPOS: {
        const std::size_t at = positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return answer(result, MAKELRESULT(static_cast<WORD>(at), static_cast<WORD>(text_.lineOf(at))));
    }
    default: return false;
    }
}

LRESULT TLogView::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (textMessage(message, wParam, lParam, result) || windowMessage(message, wParam, lParam, result) ||
        inputMessage(message, wParam, lParam, result) || mouseMessage(message, wParam, lParam, result) ||
        editMessage(message, wParam, lParam, result))
        return result;
    if (message == WM_GETOBJECT) {
        if (const LRESULT object = answerLogViewGetObject(handle_, wParam, lParam)) return object;
    }
    if (message == WM_DESTROY) {
        if (dragging_) KillTimer(handle_, dragTimer);
        dragging_ = false;
    }
    return TWinControl::wndProc(message, wParam, lParam);
}
