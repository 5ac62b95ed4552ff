// The log viewer's dialog: its controls, buttons, stored geometry, and the loading of its
// log through TLogLoading.
#include "logviewer/showLogDlg.h"

#include "language/TLanguageSrc.h"
#include "logviewer/logLoading.h"
#include "logviewer/logText.h"
#include "winutil/hostFiles.h"
#include "winutil/iniFile.h"
#include "WinHandle.h"

#include <algorithm>
#include <cstdio>

namespace {

const wchar_t* const geometrySection = L"showLogDlgDefaults";
const wchar_t* const logFilter = L"logfiles (*.log)|*.log|All files (*.*)|*.*";
const wchar_t* const errorMarker = L"!ERROR!";

void showBox(const UnicodeString& text, TMsgDlgType type, TMsgDlgButtons buttons = TMsgDlgButtons{mbOK})
{
    TLanguage::MessageDlg(text, type, buttons, mbOK);
}

// The view takes its pieces when the worker posts that one is ready, and at a timer's tick
// besides; one turn takes pieces for at most this long before the window's other messages.
constexpr UINT_PTR loadTimer = 0x4C6F;
constexpr UINT pieceReadyMessage = WM_APP + 0x4C6;
constexpr unsigned tickMilliseconds = 30;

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

// The loaded log goes into the dialog's text view.
class TViewTarget : public TLogTextTarget {
public:
    explicit TViewTarget(TLogView& view) : view_(view) {}
    void clear() override { view_.Clear(); }
    void reserve(std::size_t units) override { view_.Reserve(units); }
    bool append(const WideChar* text, std::size_t length) override { return view_.Append(text, length); }
    bool lastLineOpen() const override { return view_.LastLineOpen(); }
    std::size_t length() const override { return view_.Buffer().length(); }

private:
    TLogView& view_;
};

}  // namespace

long long FileSizeByName(UnicodeString fileName)
{
    FILE* file = _wfopen(fileName.c_str(), L"rb");
    if (!file) return 0;
    long long size = 0;
    if (_fseeki64(file, 0, SEEK_END) == 0) size = _ftelli64(file);
    fclose(file);
    return size < 0 ? 0 : size;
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
    viewTarget_ = std::make_unique<TViewTarget>(*Memo1);
    loading_ = std::make_unique<TLogLoading>(*viewTarget_);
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
    Button1->Cancel = true;  // Escape closes the viewer as "close" does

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

bool TshowLogDlg::loading() const { return loading_ && loading_->loading(); }

void TshowLogDlg::reportNotLoaded(const UnicodeString& fileName)
{
    if (dlgOptions & logDlgOptions::reportLoadError) showBox(stringResList[idLogFileNotOpened] + fileName, mtError);
}

void TshowLogDlg::startLoading(const UnicodeString& fileName)
{
    const HWND window = HandleAllocated() ? Handle() : nullptr;
    const TLogLoading::Start started =
        loading_->start(fileName, window != nullptr, [window] { PostMessageW(window, pieceReadyMessage, 0, 0); });
    if (started == TLogLoading::Start::NotOpened) {
        reportNotLoaded(fileName);  // the view keeps what it showed, a loading goes on
        return;
    }
    if (window) KillTimer(window, loadTimer);
    if (started == TLogLoading::Start::InPieces) SetTimer(window, loadTimer, USER_TIMER_MINIMUM, nullptr);
    if (started == TLogLoading::Start::Failed) reportNotLoaded(fileName);
}

void TshowLogDlg::loadingProgressed(bool ended, bool complete, std::size_t blockAt)
{
    if (!ended) return;
    if (HandleAllocated()) KillTimer(Handle(), loadTimer);
    if (blockAt != TLogLoading::npos) Memo1->ShowFrom(blockAt);
    if (!complete) reportNotLoaded(loading_->fileName());
}

void TshowLogDlg::feedView()
{
    const TLogLoading::Progress progress = loading_->feed(tickMilliseconds);
    loadingProgressed(progress.ended, progress.complete, progress.blockAt);
}

void TshowLogDlg::finishLoading()
{
    const TLogLoading::Progress progress = loading_->finish();
    loadingProgressed(progress.ended, progress.complete, progress.blockAt);
}

LRESULT TshowLogDlg::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_TIMER && wParam == loadTimer) || message == pieceReadyMessage) {
        if (loading()) feedView();
        return 0;
    }
    return TForm::wndProc(message, wParam, lParam);
}

// Lines added after the view's text, on a line of their own; the view shows them.
void TshowLogDlg::appendBlock(const UnicodeString& block)
{
    const std::size_t at = loading_->appendBlock(block);
    if (at != TLogLoading::npos) Memo1->ShowFrom(at);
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
    if (HandleAllocated()) KillTimer(Handle(), loadTimer);
    loading_->stop();
    // formsList is left by the language manager's destroy listener.
    forgetLogForm(this);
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
    finishLoading();  // what the view holds once the whole log is in
    const TLineBuffer& text = Memo1->Buffer();
    if (!fileio::writeAll(SaveDialog1->FileName, savedLogBytes(text.data(), text.length())))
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
    if (HandleAllocated()) KillTimer(Handle(), loadTimer);
    loading_->stop();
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
    openLogInEditor(OpenDialog1->FileName);
}

void TshowLogDlg::Button1Click(TObject*) { Close(); }
