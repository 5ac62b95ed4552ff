#include "MessageForm.h"
#include "Dpi.h"

#include <algorithm>
#include <iterator>

namespace {

struct KindInfo {
    TMsgDlgBtn kind;
    int result;
    const wchar_t* english;
    const wchar_t* german;
};

// In the order the dialog shows them.
const KindInfo kinds[] = {
    {mbYes, mrYes, L"&Yes", L"&Ja"},
    {mbNo, mrNo, L"&No", L"&Nein"},
    {mbOK, mrOk, L"OK", L"OK"},
    {mbCancel, mrCancel, L"Cancel", L"Abbrechen"},
    {mbAbort, mrAbort, L"&Abort", L"Ab&brechen"},
    {mbRetry, mrRetry, L"&Retry", L"&Wiederholen"},
    {mbIgnore, mrIgnore, L"&Ignore", L"&Ignorieren"},
    {mbAll, mrAll, L"&All", L"&Alle"},
    {mbNoToAll, mrNoToAll, L"N&o to All", L"Alle N&ein"},
    {mbYesToAll, mrYesToAll, L"Yes to &All", L"Alle &Ja"},
    {mbHelp, mrHelp, L"&Help", L"&Hilfe"},
    {mbClose, mrClose, L"&Close", L"&Schlie\u00DFen"},
};

const KindInfo& infoOf(TMsgDlgBtn kind)
{
    for (const KindInfo& info : kinds)
        if (info.kind == kind) return info;
    return kinds[2];
}

constexpr int textId = 0xFFFF;
constexpr int iconId = 0xFFFE;

// Sizes in pixels for a 13-pixel font; scaled by the dialog font's height.
constexpr int margin = 11;
constexpr int gap = 6;
constexpr int buttonHeight = 23;
constexpr int buttonMinWidth = 75;
constexpr int buttonPadding = 10;

const wchar_t* iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return IDI_WARNING;
    case mtError: return IDI_ERROR;
    case mtInformation: return IDI_INFORMATION;
    case mtConfirmation: return IDI_QUESTION;
    default: return nullptr;
    }
}

// Pixels designed for a 13-pixel font, for a font `fontHeight` high (never smaller).
int scaledFor(int fontHeight, int pixels) { return MulDiv(pixels, std::max(fontHeight, 13), 13); }

// The text's left edge: beside the picture when there is one.
int textLeftFor(int fontHeight, bool icon, int iconSize)
{
    return scaledFor(fontHeight, margin) + (icon ? iconSize + scaledFor(fontHeight, margin) : 0);
}

// One showing of the dialog: what it was asked, and the font its controls use.
class MessageDialog {
public:
    explicit MessageDialog(const MessageRequest& request) : request_(request), shown_(messageDialogButtons(request.buttons))
    {
    }

    // Creates and places the controls; false when one of them could not be made.
    bool build(HWND dialog);
    // The result for a command of the dialog; mrNone: not one that closes it.
    int resultOf(int id) const;

private:
    UnicodeString captionOf(TMsgDlgBtn kind) const;
    bool shows(TMsgDlgBtn kind) const { return std::find(shown_.begin(), shown_.end(), kind) != shown_.end(); }
    HWND child(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id) const;
    // The steps of build: the sizes measured with the font selected into `dc`, then the
    // picture, the text and the buttons (the default one returned, null on failure).
    MessageLayout measure(HDC dc, int dpi) const;
    bool createIcon(HWND dialog, const MessageLayout& layout, int dpi) const;
    bool createText(HWND dialog, const MessageLayout& layout) const;
    HWND createButtons(HWND dialog, const MessageLayout& layout) const;

    const MessageRequest& request_;
    std::vector<TMsgDlgBtn> shown_;
    unique_hfont font_;
};

UnicodeString MessageDialog::captionOf(TMsgDlgBtn kind) const
{
    for (const auto& entry : request_.buttonCaptions)
        if (entry.first == kind) return entry.second;
    return messageDialogCaption(kind, GetUserDefaultUILanguage());
}

HWND MessageDialog::child(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id) const
{
    HWND window = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (window && font_) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return window;
}

MessageLayout MessageDialog::measure(HDC dc, int dpi) const
{
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);

    // The picture of the type, then the text beside it, wrapped at three fifths of the screen.
    const bool icon = iconOf(request_.type) != nullptr;
    const int iconSize = icon ? systemMetricForDpi(SM_CXICON, dpi) : 0;
    const int textLeft = textLeftFor(tm.tmHeight, icon, iconSize);
    RECT textRect = {0, 0, std::max(scaledFor(tm.tmHeight, 200), static_cast<int>(work.right - work.left) * 3 / 5 - textLeft), 0};
    DrawTextW(dc, request_.text.c_str(), request_.text.Length(), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);

    std::vector<int> captionWidths;
    for (TMsgDlgBtn kind : shown_) {
        UnicodeString caption = captionOf(kind);
        RECT r = {0, 0, 0, 0};
        DrawTextW(dc, caption.c_str(), caption.Length(), &r, DT_CALCRECT | DT_SINGLELINE);
        captionWidths.push_back(r.right);
    }
    MessageLayout layout = layOutMessage(tm.tmHeight, icon, iconSize, textRect.right, textRect.bottom, captionWidths);
    layout.workArea = work;
    return layout;
}

bool MessageDialog::createIcon(HWND dialog, const MessageLayout& layout, int dpi) const
{
    const wchar_t* iconName = iconOf(request_.type);
    if (!iconName) return true;
    HWND icon = child(dialog, L"STATIC", nullptr, SS_ICON, iconId);
    if (!icon) return false;
    // The system's picture in the size for the dialog's DPI (shared: never freed).
    HICON picture = dpi == designDpi ? LoadIconW(nullptr, iconName)
                                     : static_cast<HICON>(LoadImageW(nullptr, iconName, IMAGE_ICON, layout.iconSize,
                                                                     layout.iconSize, LR_SHARED));
    SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(picture ? picture : LoadIconW(nullptr, iconName)), 0);
    SetWindowPos(icon, nullptr, layout.iconLeft, layout.iconTop, layout.iconSize, layout.iconSize, SWP_NOZORDER);
    return true;
}

bool MessageDialog::createText(HWND dialog, const MessageLayout& layout) const
{
    HWND text = child(dialog, L"STATIC", request_.text.c_str(), SS_LEFT | SS_NOPREFIX, textId);
    if (!text) return false;
    SetWindowPos(text, nullptr, layout.textLeft, layout.textTop, layout.textWidth, layout.textHeight, SWP_NOZORDER);
    return true;
}

HWND MessageDialog::createButtons(HWND dialog, const MessageLayout& layout) const
{
    // The default: the requested kind when it is shown, else the first button.
    TMsgDlgBtn defaultKind = shows(request_.defaultButton) ? request_.defaultButton : shown_.front();
    HWND defaultButton = nullptr;
    for (size_t i = 0; i < shown_.size(); ++i) {
        const bool isDefault = shown_[i] == defaultKind;
        HWND button = child(dialog, L"BUTTON", captionOf(shown_[i]).c_str(),
                            WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                            messageDialogResult(shown_[i]));
        if (!button) return nullptr;
        SetWindowPos(button, nullptr, layout.buttonLefts[i], layout.buttonTop, layout.buttonWidths[i],
                     layout.buttonHeight, SWP_NOZORDER);
        if (isDefault) defaultButton = button;
    }
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(messageDialogResult(defaultKind)), 0);
    return defaultButton;
}

// The window around the layout's client area, centred on the owner (or the work area) and
// kept on screen.
void placeWindow(HWND dialog, const MessageLayout& layout)
{
    const RECT& work = layout.workArea;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    RECT frame = {0, 0, layout.clientWidth, layout.clientHeight};
    adjustWindowRectForDpi(frame, style, false, exStyle, frameDpi(dialog));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT around = work;
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
    top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MessageDialog::build(HWND dialog)
{
    SetWindowTextW(dialog, request_.title.c_str());
    // The system's message font at the DPI of the dialog's screen; every size follows it.
    const int dpi = windowDpi(dialog);
    NONCLIENTMETRICSW metrics = {};
    if (nonClientMetricsForDpi(metrics, dpi)) font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
    const unique_window_dc dialogDC(dialog);
    if (!dialogDC) return false;
    const HDC dc = dialogDC.get();
    unique_select_object selected(dc, font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT));

    const MessageLayout layout = measure(dc, dpi);
    if (!createIcon(dialog, layout, dpi) || !createText(dialog, layout)) return false;
    HWND defaultButton = createButtons(dialog, layout);
    if (!defaultButton) return false;
    placeWindow(dialog, layout);
    // Through the dialog manager, which keeps it as the focus to restore on activation.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(defaultButton), TRUE);
    return true;
}

int MessageDialog::resultOf(int id) const
{
    for (TMsgDlgBtn kind : shown_)
        if (messageDialogResult(kind) == id) return id;
    if (id != IDCANCEL) return mrNone;
    // Escape or the close box without a Cancel button.
    if (shows(mbNo)) return mrNo;
    if (shows(mbOK)) return mrOk;
    return mrCancel;
}

INT_PTR CALLBACK messageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    auto* self = reinterpret_cast<MessageDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self = reinterpret_cast<MessageDialog*>(lParam);
        try {
            if (!self->build(dialog)) EndDialog(dialog, -1);
        } catch (...) {
            EndDialog(dialog, -1);
        }
        return FALSE;  // the focus is set
    case WM_COMMAND:
        if (self && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
            int result = self->resultOf(LOWORD(wParam));
            if (result != mrNone) EndDialog(dialog, result);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// The dialog's window as a template: no controls (they are made when it starts), no font
// (the controls get the system's message font).
struct alignas(DWORD) EmptyDialogTemplate {
    DLGTEMPLATE dialog;
    WORD menu;
    WORD windowClass;
    WORD title;
};

// Disables the thread's other top-level windows while a dialog without owner is shown.
BOOL CALLBACK disableWindow(HWND window, LPARAM list) noexcept
{
    if (IsWindowVisible(window) && IsWindowEnabled(window)) {
        try {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        } catch (...) {
            return FALSE;
        }
        EnableWindow(window, FALSE);
    }
    return TRUE;
}

}  // namespace

MessageLayout layOutMessage(int fontHeight, bool icon, int iconSize, int textWidth, int textHeight,
                            const std::vector<int>& captionWidths)
{
    auto scaled = [fontHeight](int pixels) { return scaledFor(fontHeight, pixels); };
    MessageLayout layout;
    layout.iconLeft = layout.iconTop = scaled(margin);
    layout.iconSize = iconSize;
    layout.textLeft = textLeftFor(fontHeight, icon, iconSize);
    layout.textWidth = textWidth;
    layout.textHeight = std::max(textHeight, fontHeight);

    // Each button as wide as its caption needs, at least the usual width.
    int rowWidth = 0;
    for (int captionWidth : captionWidths) {
        layout.buttonWidths.push_back(std::max(scaled(buttonMinWidth), captionWidth + 2 * scaled(buttonPadding)));
        rowWidth += layout.buttonWidths.back() + (layout.buttonWidths.size() > 1 ? scaled(gap) : 0);
    }

    const int contentHeight = std::max(iconSize, layout.textHeight);
    layout.clientWidth = std::max(layout.textLeft + textWidth + scaled(margin), rowWidth + 2 * scaled(margin));
    layout.textTop = scaled(margin) + (contentHeight - layout.textHeight) / 2;
    layout.buttonTop = scaled(margin) + contentHeight + scaled(margin);
    layout.buttonHeight = scaled(buttonHeight);
    layout.clientHeight = layout.buttonTop + layout.buttonHeight + scaled(margin);
    int x = (layout.clientWidth - rowWidth) / 2;
    for (int width : layout.buttonWidths) {
        layout.buttonLefts.push_back(x);
        x += width + scaled(gap);
    }
    return layout;
}

std::vector<TMsgDlgBtn> messageDialogButtons(const TMsgDlgButtons& buttons)
{
    std::vector<TMsgDlgBtn> shown;
    for (const KindInfo& info : kinds)
        if (buttons.Contains(info.kind)) shown.push_back(info.kind);
    if (shown.empty()) shown.push_back(mbOK);
    return shown;
}

int messageDialogResult(TMsgDlgBtn kind) { return infoOf(kind).result; }

UnicodeString messageDialogCaption(TMsgDlgBtn kind, LANGID uiLanguage)
{
    const KindInfo& info = infoOf(kind);
    return UnicodeString(PRIMARYLANGID(uiLanguage) == LANG_GERMAN ? info.german : info.english);
}

int showMessageDialog(const MessageRequest& request, HWND owner)
{
    ScopedFocusReturn keys;
    EmptyDialogTemplate form = {};
    form.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    form.dialog.dwExtendedStyle = WS_EX_DLGMODALFRAME | (owner ? 0 : WS_EX_TOPMOST);

    std::vector<HWND> disabled;
    if (!owner) EnumThreadWindows(GetCurrentThreadId(), disableWindow, reinterpret_cast<LPARAM>(&disabled));
    scope_exit enable([&] {
        for (HWND window : disabled)
            if (IsWindow(window)) EnableWindow(window, TRUE);
    });

    MessageDialog dialog(request);
    INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &form.dialog, owner, messageDialogProc,
                                             reinterpret_cast<LPARAM>(&dialog));
    return result > 0 ? static_cast<int>(result) : mrNone;
}
