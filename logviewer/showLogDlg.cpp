#include "logviewer/showLogDlg.h"

#include "language/TLanguageSrc.h"
#include "logviewer/logText.h"
#include "winutil/hostFiles.h"
#include "winutil/iniFile.h"
#include "winutil/process.h"
#include "winutil/registry.h"
#include "WinHandle.h"

#include <algorithm>
#include <climits>
#include <cstdio>

std::map<UnicodeString, formMap> logFormMapList;

namespace {

const wchar_t* const geometrySection = L"showLogDlgDefaults";
const wchar_t* const logFilter = L"logfiles (*.log)|*.log|All files (*.*)|*.*";
const wchar_t* const errorMarker = L"!ERROR!";

void showBox(const UnicodeString& text, TMsgDlgType type, TMsgDlgButtons buttons = TMsgDlgButtons{mbOK})
{
    TLanguage::MessageDlg(text, type, buttons, mbOK);
}

// A log of at most this size is loaded at once; a bigger one in pieces: a small first one,
// so that the log's start is shown at once, then each twice as big, up to a 32nd of the
// log but at most 1 MB. Every piece costs the edit control a walk through all the lines it
// holds, so their number stays small; each costs it the layout of its own lines, the time
// in which the window does not answer.
constexpr long long loadAtOnceBytes = 256 * 1024;
constexpr std::size_t pieceBytes = 64 * 1024;
std::size_t largestPiece(long long fileBytes)
{
    return std::clamp<std::size_t>(static_cast<std::size_t>(fileBytes / 32), pieceBytes, 1 << 20);
}
// The memo takes its pieces when the worker posts that one is ready, and at a timer's tick
// besides; one turn takes pieces for at most this long before the window's other messages.
constexpr UINT_PTR loadTimer = 0x4C6F;
constexpr UINT pieceReadyMessage = WM_APP + 0x4C6;
constexpr DWORD tickMilliseconds = 30;

// The bytes of a saved log: ANSI when the code page has every character (best-fit letters
// do not count), otherwise UTF-16 with its mark; saving never turns letters into question
// marks. Made straight from the memo's text, which is not copied; every line ends with a
// line break, the last one too.
std::string savedBytes(const WideChar* text, std::size_t length)
{
    std::string bytes;
    if (length == 0) return bytes;
    const bool endLine = text[length - 1] != L'\n' && text[length - 1] != L'\r';
    // The conversion counts in int: a text of any length goes in steps, a pair of surrogates
    // never cut.
    constexpr std::size_t step = 1 << 26;
    auto inSteps = [&](auto&& convert) {
        for (std::size_t at = 0; at < length;) {
            std::size_t count = std::min(step, length - at);
            if (at + count < length && text[at + count - 1] >= 0xD800 && text[at + count - 1] < 0xDC00) --count;
            if (!convert(text + at, static_cast<int>(count))) return false;
            at += count;
        }
        return true;
    };
    std::size_t total = 0;
    const bool ansi = inSteps([&](const WideChar* from, int count) {
        BOOL lost = FALSE;
        const int made = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, count, nullptr, 0, nullptr, &lost);
        total += static_cast<std::size_t>(std::max(made, 0));
        return made > 0 && !lost;
    });
    if (ansi) {
        bytes.resize(total);
        std::size_t at = 0;
        const bool made = inSteps([&](const WideChar* from, int count) {
            BOOL lost = FALSE;
            const int got = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, count, &bytes[at],
                                                static_cast<int>(std::min<std::size_t>(total - at, INT_MAX)), nullptr, &lost);
            at += static_cast<std::size_t>(std::max(got, 0));
            return got > 0 && !lost;
        });
        if (made && at == total) {
            if (endLine) bytes += "\r\n";
            return bytes;
        }
    }
    bytes.assign("\xFF\xFE");
    bytes.resize(2 + length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[2 + 2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[3 + 2 * i] = static_cast<char>((text[i] >> 8) & 0xFF);
    }
    if (endLine) bytes.append("\r\0\n\0", 4);
    return bytes;
}

UnicodeString systemNotepad()
{
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return _D("notepad.exe");
    return IncludeTrailingPathDelimiter(UnicodeString(folder)) + _D("notepad.exe");
}

TLogEditorLauncher systemLauncher()
{
    TLogEditorLauncher launcher;
    launcher.findExecutable = FindExecutableEx;
    launcher.start = [](const UnicodeString& program, const UnicodeString& commandLine) {
        mCreateProcess::createProcess(program, commandLine, UnicodeString(), mCreateProcess::crProcShow, false);
    };
    return launcher;
}

// The restored rectangle of a window placement is in workspace coordinates: relative to the
// work area of its monitor, which differs from the screen when a task bar sits left or top.
RECT workspaceToScreen(RECT rect)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), &monitor))
        OffsetRect(&rect, monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top);
    return rect;
}

// The stored geometry is in 96-DPI units, so that a settings file means the same on every
// screen; the window's own rectangles are in the pixels of its DPI.
RECT designUnits(const RECT& pixels, int dpi)
{
    return RECT{scaleFromDpi(pixels.left, dpi), scaleFromDpi(pixels.top, dpi), scaleFromDpi(pixels.right, dpi),
                scaleFromDpi(pixels.bottom, dpi)};
}
RECT pixelRect(const RECT& design, int dpi)
{
    return RECT{scaleToDpi(design.left, dpi), scaleToDpi(design.top, dpi), scaleToDpi(design.right, dpi),
                scaleToDpi(design.bottom, dpi)};
}

}  // namespace

RECT clampToWorkArea(RECT window, RECT work)
{
    // 64 bits: no stored value can overflow a sum or a difference.
    const long long workWidth = std::max(0LL, static_cast<long long>(work.right) - work.left);
    const long long workHeight = std::max(0LL, static_cast<long long>(work.bottom) - work.top);
    const long long width = std::clamp(static_cast<long long>(window.right) - window.left, 0LL, workWidth);
    const long long height = std::clamp(static_cast<long long>(window.bottom) - window.top, 0LL, workHeight);
    const long long left = std::clamp(static_cast<long long>(window.left), static_cast<long long>(work.left),
                                      static_cast<long long>(work.right) - width);
    const long long top = std::clamp(static_cast<long long>(window.top), static_cast<long long>(work.top),
                                     static_cast<long long>(work.bottom) - height);
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                static_cast<LONG>(top + height)};
}

RECT windowOnScreen(RECT window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        RECT work = {};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return window;
        return clampToWorkArea(window, work);
    }
    return clampToWorkArea(window, monitor.rcWork);
}

RECT storedWindowRect(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    left = std::min(left, INT_MAX - width);
    top = std::min(top, INT_MAX - height);
    return RECT{left, top, left + width, top + height};
}

TLogEditorLauncher& logEditorLauncher()
{
    static TLogEditorLauncher launcher = systemLauncher();
    if (!launcher.findExecutable || !launcher.start) launcher = systemLauncher();
    return launcher;
}

long long FileSizeByName(UnicodeString fileName)
{
    FILE* file = _wfopen(fileName.c_str(), L"rb");
    if (!file) return 0;
    long long size = 0;
    if (_fseeki64(file, 0, SEEK_END) == 0) size = _ftelli64(file);
    fclose(file);
    return size < 0 ? 0 : size;
}

TshowLogDlg* openLogForm(UnicodeString fileName, unsigned short options)
{
    auto found = logFormMapList.find(fileName);
    if (found != logFormMapList.end()) {
        found->second.dialog->BringToFront();
        return found->second.dialog;
    }
    auto* dialog = new TshowLogDlg(nullptr, options);
    dialog->logFileName = fileName;
    dialog->SetCaption(fileName);
    logFormMapList[fileName] = formMap{-1, dialog};
    try {
        dialog->Show();
    } catch (...) {
        delete dialog;  // takes its entry out
        throw;
    }
    return dialog;
}

void closeAllLogForms()
{
    while (!logFormMapList.empty()) {
        TshowLogDlg* dialog = logFormMapList.begin()->second.dialog;
        if (dialog->freeOnClose) dialog->saveDefaults();
        delete dialog;  // takes its entry out
    }
}

// ---------------------------------------------------------------- TshowLogDlg

TshowLogDlg::TshowLogDlg(TComponent* owner, unsigned short options)
    : TForm(owner, L"TshowLogDlg"), dlgOptions(options), freeOnClose(true), notifyWindow(nullptr), minWidth(500),
      minHeight(200)
{
    Name = _D("showLogDlg");
    SetCaption(_D("showLogDlg"));
    Tag = 1;
    Font().SetName(_D("Tahoma"));
    Font().SetHeight(-11);
    SetBounds(332, 334, Width(), Height());
    SetClientSize(1199, 341);
    Position = poDesigned;
    createComponents();
    if (languageObj) languageObj->setFormLanguageStrings(this);
    OnShow = bindEvent(this, &TshowLogDlg::FormShow);
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnCanResize = [this](TObject* sender, int& w, int& h, bool& resize) { FormCanResize(sender, w, h, resize); };
    FormCreate(this);
}

TshowLogDlg::~TshowLogDlg() { FormDestroy(this); }

void TshowLogDlg::createComponents()
{
    const TAnchors all = akLeft | akTop | akRight | akBottom;
    const TAnchors rightBottom = akRight | akBottom;
    Panel1 = placeControl<TPanel>(this, L"Panel1", this, 8, 8, 1177, 274, all);
    Panel1->SetCaption(_D("Panel1"));
    // The text view paints only the lines in view, so a log of any size is held once and
    // shown at once; it is read-only.
    Memo1 = placeControl<TLogView>(this, L"Memo1", Panel1, 8, 8, 899, 258, all);
    Memo1->OnChange = bindEvent(this, &TshowLogDlg::Memo1Change);
    panelImage = placeControl<TPanel>(this, L"panelImage", Panel1, 913, 8, 253, 258, akTop | akRight);
    panelImage->BevelOuter = bvNone;
    panelImage->SetColor(clWhite);
    Image1 = placeControl<TImage>(this, L"Image1", panelImage, 6, 8, 241, 241, akTop | akRight);
    Image1->Proportional = true;

    lblBytes = placeControl<TLabel>(this, L"lblBytes", this, 492, 288, 0, 13, rightBottom);
    lblBytes->SetCaption(_D("lblBytes"));
    lblBytesInfo = placeControl<TLabel>(this, L"lblBytesInfo", this, 629, 288, 0, 13, rightBottom);
    lblBytesInfo->SetCaption(_D("bytes"));
    lblNumOfDownloadsInfo = placeControl<TLabel>(this, L"lblNumOfDownloadsInfo", this, 492, 307, 0, 13, rightBottom);
    lblNumOfDownloadsInfo->SetCaption(_D("processing :"));
    lblNumOfDownloads = placeControl<TLabel>(this, L"lblNumOfDownloads", this, 573, 307, 0, 13, rightBottom);
    lblNumOfDownloads->SetCaption(_D("0/0"));
    ProgressBar1 = placeControl<TProgressBar>(this, L"ProgressBar1", this, 8, 295, 467, 16, akLeft | akRight | akBottom);

    // The buttons in a row from the left, each 75 wide with 6 between them.
    auto button = [&](auto* created, const wchar_t* caption, void (TshowLogDlg::*handler)(TObject*)) {
        created->SetCaption(caption);
        created->OnClick = bindEvent(this, handler);
        return created;
    };
    btnSAveAs = button(placeControl<TBitBtn>(this, L"btnSAveAs", this, 705, 291, 75, 25, rightBottom), L"save as ...",
                       &TshowLogDlg::btnSAveAsClick);
    btnClearLog = button(placeControl<TBitBtn>(this, L"btnClearLog", this, 786, 291, 75, 25, rightBottom),
                         L"clear log", &TshowLogDlg::btnClearLogClick);
    btnClearScreen = button(placeControl<TBitBtn>(this, L"btnClearScreen", this, 867, 291, 75, 25, rightBottom),
                            L"clear screen", &TshowLogDlg::btnClearScreenClick);
    btnShowErrors = button(placeControl<TBitBtn>(this, L"btnShowErrors", this, 948, 291, 75, 25, rightBottom),
                           L"show errors", &TshowLogDlg::btnShowErrorsClick);
    btnShowLog = button(placeControl<TButton>(this, L"btnShowLog", this, 1029, 291, 75, 25, rightBottom), L"show log",
                        &TshowLogDlg::btnShowLogClick);
    Button1 = button(placeControl<TButton>(this, L"Button1", this, 1110, 291, 75, 25, rightBottom), L"close",
                     &TshowLogDlg::Button1Click);

    StatusBar1 = placeControl<TStatusBar>(this, L"StatusBar1", this, 0, 322, 1199, 19, akLeft | akBottom);
    StatusBar1->SetSimplePanel(true);
    SaveDialog1 = makeComponent<TSaveDialog>(this);
    SaveDialog1->Name = _D("SaveDialog1");
    OpenDialog1 = makeComponent<TOpenDialog>(this);
    OpenDialog1->Name = _D("OpenDialog1");
}

void TshowLogDlg::FormCreate(TObject*)
{
    using namespace logDlgOptions;
    ProgressBar1->SetVisible((dlgOptions & showProgress) != 0);
    for (TLabel* label : {lblBytes, lblBytesInfo, lblNumOfDownloads, lblNumOfDownloadsInfo})
        label->SetVisible((dlgOptions & showCounters) != 0);
    if (dlgOptions & fixedPitchFont) Memo1->Font().SetName(_D("Courier new"));

    if (dlgOptions & showImage) {
        panelImage->Show();
        Memo1->SetWidth(panelImage->Left() - Memo1->Left() - 6);
        minWidth = 900;
        minHeight = 370;
    } else {
        panelImage->Hide();
        Memo1->SetWidth(panelImage->Left() + panelImage->Width() - Memo1->Left());
        minWidth = 500;
        minHeight = 200;
    }
    hideButtons();
    minWidth = std::max(minWidth, widthForButtons());
    applyStoredGeometry();
}

void TshowLogDlg::hideButtons()
{
    // Left to right; a hidden button's place is taken by the buttons to its left, so the
    // remaining ones stay packed against the right edge.
    const std::pair<unsigned short, TButton*> order[] = {
        {logDlgOptions::hideSaveAs, btnSAveAs},         {logDlgOptions::hideClearLog, btnClearLog},
        {logDlgOptions::hideClearScreen, btnClearScreen}, {logDlgOptions::hideShowErrors, btnShowErrors},
        {logDlgOptions::hideShowLog, btnShowLog},
    };
    for (size_t i = 0; i < std::size(order); ++i) {
        if (!(dlgOptions & order[i].first)) continue;
        TButton* hidden = order[i].second;
        hidden->SetEnabled(false);
        hidden->Hide();
        for (size_t left = 0; left < i; ++left)
            order[left].second->SetLeft(order[left].second->Left() + hidden->Width() + 6);
    }
}

int TshowLogDlg::widthForButtons() const
{
    int leftmost = Button1->Left();
    for (TButton* button : {static_cast<TButton*>(btnSAveAs), static_cast<TButton*>(btnClearLog),
                            static_cast<TButton*>(btnClearScreen), static_cast<TButton*>(btnShowErrors), btnShowLog})
        if (button->Visible()) leftmost = std::min(leftmost, button->Left());
    // The row keeps its distance from the right edge; on its left it keeps the panel's margin.
    return (ClientWidth() - leftmost) + Panel1->Left() + (Width() - ClientWidth());
}

void TshowLogDlg::applyStoredGeometry()
{
    const int dpi = PixelsPerInch();
    const int screenWidth = scaleFromDpi(GetSystemMetrics(SM_CXSCREEN), dpi);
    const int screenHeight = scaleFromDpi(GetSystemMetrics(SM_CYSCREEN), dpi);
    if (!cfgfile.IsEmpty() && FileExists(cfgfile)) {
        TReadStringListFromIniFile ini(cfgfile, geometrySection, false);
        // Never smaller than the dialog allows (a minimised window's size is no size to keep).
        const int width = std::max(ini.readIntFromIni(_D("width"), minWidth), minWidth);
        const int height = std::max(ini.readIntFromIni(_D("height"), minHeight), minHeight);
        const int top = ini.readIntFromIni(_D("top"), screenHeight / 2 - height / 2);
        const int left = ini.readIntFromIni(_D("left"), screenWidth / 2 - width / 2);
        // Always wholly on a screen: the size is cut to the work area, then the place moved.
        const RECT shown =
            designUnits(windowOnScreen(pixelRect(storedWindowRect(left, top, width, height), dpi)), dpi);
        SetBounds(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
        showMaximized = ini.readIntFromIni(_D("maximized"), 0) != 0;
        Position = poDesigned;
    } else {
        SetWidth(std::min(minWidth, screenWidth));
        SetHeight(std::min(minHeight, screenHeight));
        Position = poMainFormCenter;
    }
}

void TshowLogDlg::SetText(const UnicodeString& text)
{
    if (logFileName.IsEmpty() || text == logFileName) TForm::SetText(text);
    else TForm::SetText(text + _D(" - ") + logFileName);
}

UnicodeString TshowLogDlg::shownFileName() const { return logFileName.IsEmpty() ? Caption() : logFileName; }

void TshowLogDlg::FormShow(TObject*)
{
    // Maximised as it was closed, once: later shows keep what the user made of it.
    if (showMaximized && HandleAllocated()) ShowWindow(Handle(), SW_SHOWMAXIMIZED);
    showMaximized = false;
    startLoading(shownFileName());
}

void TshowLogDlg::startLoading(const UnicodeString& fileName)
{
    unique_hfile file(openLogForReading(fileName));
    if (!file) {
        // The memo keeps what it showed.
        if (dlgOptions & logDlgOptions::reportLoadError) showBox(stringResList[idLogFileNotOpened] + fileName, mtError);
        return;
    }
    stopLoading();
    afterLoading_.clear();  // the memo's lines are replaced: what waited for them goes too
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size)) size.QuadPart = 0;
    if (size.QuadPart <= loadAtOnceBytes || !HandleAllocated()) {
        // Small: read and shown at once, as one text.
        WideStdString text;
        text.reserve(static_cast<std::size_t>(size.QuadPart) + 64);
        const bool read = readLogPieces(file.get(), pieceBytes, [&text](WideStdString&& piece) { text += piece; });
        Memo1->Clear();
        const bool shown = Memo1->Append(text.data(), text.size());
        if ((!read || !shown) && (dlgOptions & logDlgOptions::reportLoadError))
            showBox(stringResList[idLogFileNotOpened] + fileName, mtError);
        return;
    }
    // Big: the memo gets room for the whole text once (a UTF-16 unit per byte at most, and a
    // little for lone line breaks), then the pieces as they come.
    const auto bytes = static_cast<std::size_t>(size.QuadPart);
    Memo1->Clear();
    Memo1->Reserve(bytes + bytes / 16 + 4);
    loadingFile_ = fileName;
    const HWND window = Handle();
    loader_ = std::make_unique<TLogLoader>(file.release(), pieceBytes, largestPiece(size.QuadPart),
                                           [window] { PostMessageW(window, pieceReadyMessage, 0, 0); });
    SetTimer(Handle(), loadTimer, USER_TIMER_MINIMUM, nullptr);
}

void TshowLogDlg::feedMemo()
{
    if (!loader_) return;
    const DWORD start = GetTickCount();
    const bool readToTheEnd = loader_->finished();
    WideStdString piece;
    while (loader_->next(piece)) {
        if (!Memo1->Append(piece.data(), piece.size())) {
            memoFull_ = true;  // no memory for more: what is shown stays, the rest is reported
            endLoading();
            return;
        }
        loader_->recycle(std::move(piece));
        if (GetTickCount() - start >= tickMilliseconds) return;  // the rest at the next tick
    }
    if (readToTheEnd) endLoading();
}

void TshowLogDlg::finishLoading()
{
    if (!loader_) return;
    WideStdString piece;
    while (loader_->waitNext(piece)) {
        if (!Memo1->Append(piece.data(), piece.size())) {
            memoFull_ = true;
            break;
        }
        loader_->recycle(std::move(piece));
    }
    endLoading();
}

void TshowLogDlg::endLoading()
{
    const bool complete = loader_->finished() && loader_->succeeded() && !memoFull_;
    const UnicodeString fileName = loadingFile_;
    stopLoading();
    std::vector<UnicodeString> blocks;
    blocks.swap(afterLoading_);
    for (const UnicodeString& block : blocks) appendBlock(block);
    if (!complete && (dlgOptions & logDlgOptions::reportLoadError)) showBox(stringResList[idLogFileNotOpened] + fileName, mtError);
}

void TshowLogDlg::stopLoading()
{
    if (!loader_) return;
    if (HandleAllocated()) KillTimer(Handle(), loadTimer);
    loader_.reset();
    loadingFile_ = UnicodeString();
    memoFull_ = false;
}

LRESULT TshowLogDlg::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_TIMER && wParam == loadTimer) || message == pieceReadyMessage) {
        feedMemo();
        return 0;
    }
    return TForm::wndProc(message, wParam, lParam);
}

// Lines added after the memo's text, on a line of their own.
void TshowLogDlg::appendBlock(const UnicodeString& block)
{
    if (loader_) {
        afterLoading_.push_back(block);  // after the whole log
        return;
    }
    if (Memo1->LastLineOpen()) Memo1->Append(_D("\r\n"));
    Memo1->Append(block);
}

void TshowLogDlg::FormCanResize(TObject*, int& newWidth, int& newHeight, bool& resize)
{
    if (newWidth < minWidth) newWidth = minWidth;
    if (newHeight < minHeight) newHeight = minHeight;
    resize = true;
}

void TshowLogDlg::FormClose(TObject*, TCloseAction& action)
{
    if (freeOnClose) {
        saveDefaults();
        action = caFree;
        return;
    }
    if (notifyWindow)
        PostMessageW(notifyWindow, WM_LOGDLG_CLOSED, static_cast<WPARAM>(Tag), reinterpret_cast<LPARAM>(this));
    action = caNone;
}

void TshowLogDlg::FormDestroy(TObject*)
{
    // By dialog rather than by caption: a change of language may have re-translated it.
    for (auto entry = logFormMapList.begin(); entry != logFormMapList.end();) {
        if (entry->second.dialog == this) entry = logFormMapList.erase(entry);
        else ++entry;
    }
    formsList.erase(this);
}

void TshowLogDlg::saveDefaults()
{
    // The restored place and size, also when the window is minimised or maximised now.
    RECT normal = {Left(), Top(), Left() + Width(), Top() + Height()};
    bool maximized = false;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (HandleAllocated() && GetWindowPlacement(Handle(), &placement)) {
        normal = designUnits(workspaceToScreen(placement.rcNormalPosition), PixelsPerInch());
        maximized = IsZoomed(Handle()) ||
                    (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
    }
    TReadStringListFromIniFile ini(cfgfile, geometrySection, false);
    ini.writeInt(_D("top"), normal.top);
    ini.writeInt(_D("left"), normal.left);
    ini.writeInt(_D("width"), normal.right - normal.left);
    ini.writeInt(_D("height"), normal.bottom - normal.top);
    ini.writeInt(_D("maximized"), maximized ? 1 : 0);
}

void TshowLogDlg::readDefaults() {}

void TshowLogDlg::Memo1Change(TObject*) {}

void TshowLogDlg::btnSAveAsClick(TObject*)
{
    SaveDialog1->InitialDir = ExtractFilePath(ErrLogFileName);
    SaveDialog1->Filter = logFilter;
    SaveDialog1->FilterIndex = 1;
    SaveDialog1->DefaultExt = _D("log");
    SaveDialog1->EnableSizing = true;
    if (!SaveDialog1->Execute(Handle())) return;
    finishLoading();  // what the memo holds once the whole log is in
    const TLineBuffer& text = Memo1->Buffer();
    if (!fileio::writeAll(SaveDialog1->FileName, savedBytes(text.data(), text.length())))
        showBox(stringResList[idSaveFailed] + SaveDialog1->FileName, mtError);
}

void TshowLogDlg::btnClearLogClick(TObject*)
{
    if (TLanguage::MessageDlg(stringResList[idClearErrorLogQuestion], mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbOK) != mrYes) return;
    if (!ErrLogFileName.IsEmpty() && DeleteFileW(ErrLogFileName.c_str()))
        showBox(stringResList[idErrorLogCleared], mtInformation);
    else
        showBox(stringResList[idErrorLogNotClearedHead] + ErrLogFileName + stringResList[idErrorLogNotClearedTail], mtInformation);
}

void TshowLogDlg::btnClearScreenClick(TObject*)
{
    stopLoading();
    afterLoading_.clear();
    Memo1->Clear();
}

void TshowLogDlg::btnShowErrorsClick(TObject*)
{
    // One pass over the error log in pieces: only the error lines are kept.
    unique_hfile file(openLogForReading(ErrLogFileName));
    if (!file) {
        showBox(stringResList[idErrorLogNotOpened] + ErrLogFileName, mtError);
        return;
    }
    const WideStdString marker(errorMarker);
    WideStdString block(74, L'-');
    block += L"\r\n";
    WideStdString line;  // a line that runs on into the next piece
    int errors = 0;
    auto takeLine = [&](const WideChar* text, std::size_t length) {
        if (std::search(text, text + length, marker.begin(), marker.end()) != text + length) {
            block.append(text, length);
            block += L"\r\n";
            ++errors;
        }
    };
    readLogPieces(file.get(), 1 << 20, [&](WideStdString&& piece) {
        std::size_t start = 0;
        for (std::size_t end; (end = piece.find(L'\n', start)) != WideStdString::npos; start = end + 1) {
            // Every line of a piece ends in CR LF.
            const std::size_t length = end - start - (end > start && piece[end - 1] == L'\r' ? 1 : 0);
            if (line.empty()) {
                takeLine(piece.data() + start, length);
            } else {
                line.append(piece, start, length);
                if (!line.empty() && line.back() == L'\r') line.pop_back();  // a CR LF cut between pieces
                takeLine(line.data(), line.size());
                line.clear();
            }
        }
        line.append(piece, start, WideStdString::npos);
    });
    block += (stringResList[idErrorsFound] + UnicodeString(errors) + _D(" --------------------------")).str();
    appendBlock(UnicodeString(std::move(block)));
}

void TshowLogDlg::btnShowLogClick(TObject*)
{
    OpenDialog1->Filter = logFilter;
    OpenDialog1->FilterIndex = 1;
    OpenDialog1->DefaultExt = _D("log");
    OpenDialog1->FileName = ErrLogFileName;
    OpenDialog1->EnableSizing = true;
    if (!OpenDialog1->Execute(Handle())) return;

    TLogEditorLauncher& launcher = logEditorLauncher();
    UnicodeString editor;
    launcher.findExecutable(_D(".TXT"), editor);
    if (editor.IsEmpty()) editor = systemNotepad();
    // Both in quotes: blanks in either path cannot make another program run or split the file name.
    launcher.start(editor, _D("\"") + editor + _D("\" \"") + OpenDialog1->FileName + _D("\""));
}

void TshowLogDlg::Button1Click(TObject*) { Close(); }
