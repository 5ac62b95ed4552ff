#include "app/vantrelDL/mainForm.h"

#include "app/vantrelDL/aboutForm.h"
#include "winutil/appLog.h"
#include "app/vantrelDL/mainFormNames.h"
#include "product/version.h"
#include "language/TLanguageSrc.h"
#include "logviewer/showLogDlg.h"

TMainForm* MainForm = nullptr;

namespace {

TMenuItem* menuItem(TComponent* owner, TMenuItem* parent, const wchar_t* name, const wchar_t* caption)
{
    TMenuItem* item = makeComponent<TMenuItem>(owner);
    item->Name = name;
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// The log viewer shows the program's log in a fixed-pitch font and says when it cannot be read.
constexpr unsigned short logViewerOptions = logDlgOptions::reportLoadError | logDlgOptions::fixedPitchFont;

// The form as designed: captions at the left margin, values from x = 140 on.
constexpr int margin = 16;
constexpr int designedClientWidth = 460;
constexpr int designedValueLeft = 140;
constexpr int captionGap = 8;
constexpr int minimumValueWidth = 240;

constexpr int menuPicture = 16;
constexpr int menuGap = 4;

}  // namespace

TMainForm::TMainForm(TComponent* owner) : TForm(owner, L"TMainForm")
{
    Name = mainFormNames::form;
    SetCaption(VANTREL_WIDE(VANTREL_PRODUCT_NAME));
    Font().SetName(_D("Tahoma"));
    Font().SetHeight(-11);
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    Position = poScreenCenter;
    OnShow = bindEvent(this, &TMainForm::FormShow);
    createMenu();
    // After the menu bar: it takes its height from the window, not from the client area.
    SetClientSize(designedClientWidth, 214);
    createComponents();
}

void TMainForm::createMenu()
{
    ImageList1 = makeComponent<TImageList>(this);
    ImageList1->Name = _D("ImageList1");
    MainMenu1 = makeComponent<TMainMenu>(this);
    MainMenu1->Name = _D("MainMenu1");
    MainMenu1->Images = ImageList1;
    TMenuItem* root = MainMenu1->Items();

    mnuFile = menuItem(this, root, mainFormNames::mnuFile, L"&File");
    mnuShowLog = menuItem(this, mnuFile, mainFormNames::mnuShowLog, L"Show &log ...");
    mnuShowLog->OnClick = bindEvent(this, &TMainForm::showLogClick);
    mnuExit = menuItem(this, mnuFile, mainFormNames::mnuExit, L"E&xit");
    mnuExit->OnClick = bindEvent(this, &TMainForm::btnCloseClick);
    mnuLanguage = menuItem(this, root, mainFormNames::mnuLanguage, L"&Language");
    mnuHelp = menuItem(this, root, mainFormNames::mnuHelp, L"&Help");
    mnuAbout = menuItem(this, mnuHelp, mainFormNames::mnuAbout, L"&About ...");
    mnuAbout->OnClick = bindEvent(this, &TMainForm::aboutClick);
    SetMenu(MainMenu1);
}

void TMainForm::createComponents()
{
    using namespace mainFormNames;
    lblProduct = placeControl<TLabel>(this, mainFormNames::lblProduct, this, 16, 16, 0, 13);
    lblProduct->Font().SetStyle(fsBold);
    lblProduct->SetCaption(_D("This is the vantrel downloader."));

    lblVersionCaption = placeControl<TLabel>(this, mainFormNames::lblVersionCaption, this, 16, 48, 0, 13);
    lblVersionCaption->SetCaption(_D("Version:"));
    lblVersion = placeControl<TLabel>(this, L"lblVersion", this, 140, 48, 0, 13);
    lblVersion->SetCaption(VANTREL_WIDE(VANTREL_VERSION_TEXT));

    lblFolderCaption = placeControl<TLabel>(this, mainFormNames::lblFolderCaption, this, 16, 77, 0, 13);
    lblFolderCaption->SetCaption(_D("Program folder:"));
    // Read-only edits rather than labels: a long folder can be scrolled and copied.
    edFolder = placeControl<TEdit>(this, L"edFolder", this, 140, 74, 304, 21, akLeft | akTop | akRight);
    edFolder->SetReadOnly(true);
    edFolder->LabelledBy = lblFolderCaption;

    lblDataFolderCaption = placeControl<TLabel>(this, mainFormNames::lblDataFolderCaption, this, 16, 106, 0, 13);
    lblDataFolderCaption->SetCaption(_D("Data folder:"));
    edDataFolder = placeControl<TEdit>(this, L"edDataFolder", this, 140, 103, 304, 21, akLeft | akTop | akRight);
    edDataFolder->SetReadOnly(true);
    edDataFolder->LabelledBy = lblDataFolderCaption;

    btnShowLog = placeControl<TButton>(this, mainFormNames::btnShowLog, this, 238, 150, 105, 25, akRight | akBottom);
    btnShowLog->SetCaption(_D("show log"));
    btnShowLog->OnClick = bindEvent(this, &TMainForm::showLogClick);
    btnClose = placeControl<TButton>(this, mainFormNames::btnClose, this, 349, 150, 95, 25, akRight | akBottom);
    btnClose->SetCaption(_D("close"));
    btnClose->OnClick = bindEvent(this, &TMainForm::btnCloseClick);

    // The language on the left, the program's state beside it. No size grip (a window
    // style, so set before the bar gets its window): the window keeps its size.
    StatusBar1 = placeControl<TStatusBar>(this, mainFormNames::StatusBar1, this, 0, 195, 460, 19, akLeft | akBottom,
                                          [](TStatusBar* bar) { bar->SizeGrip = false; });
    StatusBar1->SetSimplePanel(false);
    StatusBar1->Panels().Add()->SetWidth(160);
    StatusBar1->Panels().Add()->SetText(_D("ready"));
}

void TMainForm::arrangeRows()
{
    // The values start right of the longest caption, at the designed place when they all fit.
    int captionsRight = 0;
    for (TLabel* caption : {lblVersionCaption, lblFolderCaption, lblDataFolderCaption})
        captionsRight = std::max(captionsRight, caption->Left() + caption->Width());
    const int valueLeft = std::max(designedValueLeft, captionsRight + captionGap);
    // A long caption widens the window rather than squeezing the folders.
    const int clientWidth = std::max(designedClientWidth, valueLeft + minimumValueWidth + margin);
    if (clientWidth != ClientWidth()) {
        SetClientSize(clientWidth, ClientHeight());
        StatusBar1->SetWidth(clientWidth);
    }
    lblVersion->SetLeft(valueLeft);
    for (TEdit* value : {edFolder, edDataFolder})
        value->SetBounds(valueLeft, value->Top(), clientWidth - margin - valueLeft, value->Height());
}

void TMainForm::FormShow(TObject*)
{
    arrangeRows();
    edFolder->SetText(ExtractFilePath(Application->ExeName()));
    edDataFolder->SetText(dataFolder);
    // Without its data folder the program keeps no log to show.
    const bool haveLog = log && !log->fileName().IsEmpty();
    btnShowLog->SetEnabled(haveLog);
    mnuShowLog->SetEnabled(haveLog);
    showCurrentLanguage();
    btnClose->SetFocus();
}

void TMainForm::btnCloseClick(TObject*) { Close(); }

void TMainForm::showLogClick(TObject*)
{
    if (log) log->info(_D("log viewer opened"));
    openLogForm(log ? log->fileName() : UnicodeString(), logViewerOptions);
}

void TMainForm::aboutClick(TObject*)
{
    std::unique_ptr<TAboutForm> about(new TAboutForm(this));
    about->ShowModal();
}

void TMainForm::showCurrentLanguage()
{
    if (!languageObj) return;
    auto name = languageObj->availableLanguages.find(languageObj->currentLanguage);
    StatusBar1->Panels().Items(0)->SetText(name == languageObj->availableLanguages.end() ? languageObj->currentLanguage
                                                                                       : name->second);
}

LRESULT TMainForm::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LANGUAGE_LOADED) {
        // Sent while the language manager switches; it has chosen currentLanguage already.
        if (languageObj && log) log->info(_D("language file loaded: ") + languageObj->xmlFileName);
        if (languageObj) showCurrentLanguage();
        return 0;
    }
    if (message == WM_FORM_TRANSLATED) {
        // Posted after any form was translated: the captions may have a new width.
        arrangeRows();
        return TForm::wndProc(message, wParam, lParam);
    }
    if (message == WM_LANGUAGE_FAILED) {
        // The user has seen the box; the log keeps the reason on one line.
        const auto* text = reinterpret_cast<const UnicodeString*>(lParam);
        if (log && text) log->error(_D("language file not used: ") + SingleLine(*text));
        return 0;
    }
    return TForm::wndProc(message, wParam, lParam);
}

void TMainForm::languageItemMeasure(TObject* Sender, TCanvas* canvas, int& width, int& height)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !canvas) return;
    // In pixels at the menu's DPI: the pictures and gaps are designed for 96.
    const int dpi = canvas->PixelsPerInch();
    const int picture = scaleToDpi(menuPicture, dpi), gap = scaleToDpi(menuGap, dpi);
    width = gap + picture + gap + picture + 2 * gap + canvas->TextWidth(item->Caption()) + gap;
    height = std::max(height, picture + scaleToDpi(6, dpi));
}

void TMainForm::languageItemDraw(TObject* Sender, TCanvas* canvas, const RECT& rect, unsigned state)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !canvas) return;
    HDC dc = canvas->Handle();
    const bool selected = (state & odSelected) != 0;
    FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));

    const int dpi = canvas->PixelsPerInch();
    const int picture = scaleToDpi(menuPicture, dpi), gap = scaleToDpi(menuGap, dpi);
    const int top = rect.top + (rect.bottom - rect.top - picture) / 2;
    int x = rect.left + gap;
    // The tick box the language manager gave the entry, then the flag of its language.
    if (item->ImageIndex() >= 0) ImageList1->Draw(dc, x, top, item->ImageIndex(), true, dpi);
    x += picture + gap;
    if (languageObj && languageObj->countryCodes) {
        UnicodeString name = languageObj->wStringRemove(item->Caption(), _D("&"), UnicodeString());
        auto code = languageObj->languageByName.find(name);
        int flag = code == languageObj->languageByName.end() ? -1 : languageObj->countryCodes->IndexOf(code->second);
        if (flag >= 0) ImageList1->Draw(dc, x, top, languageObj->flagImageOffset + 2 + flag, true, dpi);
    }
    x += picture + 2 * gap;

    RECT text = rect;
    text.left = x;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    UnicodeString caption = item->Caption();
    DrawTextW(dc, caption.c_str(), caption.Length(), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}
