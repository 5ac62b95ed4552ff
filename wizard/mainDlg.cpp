#include "wizard/mainDlg.h"
#include "HighContrast.h"
#include "wizard/installJournal.h"
#include "product/productSettings.h"
#include "wizard/silentRun.h"
#include "language/stringRes.h"
#include "winutil/folders.h"
#include "product/names.h"

#include <lmcons.h>

#include <algorithm>

TmainDlg* mainDlg = nullptr;
// The product's folder levels (product/names.h).
const UnicodeString compID = product::companyName;
const UnicodeString progID = product::programName;

namespace {

// The left area's colours: a fixed white with blue links, or in a high-contrast scheme the
// system's window colours (its text and hot-light colours on its window colour).
struct AreaColours {
    TColor background, text, link;
};
AreaColours areaColours()
{
    if (highContrastActive()) return {clWindow, clWindowText, clHotLight};
    return {clWhite, clWindowText, clBlue};
}

void makeLink(TLinkLabel* link)
{
    link->Font().SetStyle(fsBold | fsUnderline);
    link->SetCursor(crHandPoint);
    // Tab reaches the links after the page, before the wizard's buttons.
    link->TabOrder = 1;
}

// The logged-on user's name, read with a buffer as large as the system allows.
UnicodeString userName()
{
    // UNLEN does not count the terminating null, hence the extra element. The size passed in is in
    // characters, and a failed call yields "user", so the folder name FormShow builds from it
    // still has an ending.
    wchar_t buffer[UNLEN + 1] = {};
    DWORD size = UNLEN + 1;
    if (!::GetUserNameW(buffer, &size)) return _D("user");
    return UnicodeString(buffer);
}

// The row of options on the second page, as designed.
struct OptionPlace {
    // A pointer to member lets the table exist before any dialog does: createOptionsPage assigns
    // the boxes through it and fitCaptions reads them back.
    TCheckBox* TmainDlg::*box;
    const wchar_t* name;
    int left, width;
};
const OptionPlace optionRow[] = {
    {&TmainDlg::cbCreateDesktopIcon, L"cbCreateDesktopIcon", 14, 128},
    {&TmainDlg::cbCreateStartMenuItem, L"cbCreateStartMenuItem", 154, 162},
    {&TmainDlg::cbInstallForAllUsers, L"cbInstallForAllUsers", 322, 166},
    {&TmainDlg::cbStartProgAfterInstall, L"cbStartProgAfterInstall", 493, 211},
};
const int optionTop = 48, optionHeight = 17, optionGap = 4, memoTop = 80;
// Between a caption and the control it names.
const int captionGap = 4;

}  // namespace

TmainDlg::TmainDlg(TComponent* owner) : TForm(owner, L"TmainDlg")
{
    Name = _D("mainDlg");
    SetCaption(productSettings::windowTitle);
    Font().SetName(_D("Tahoma"));
    Font().SetHeight(-11);
    SetClientSize(1017, 391);
    SetFormStyle(fsStayOnTop);
    Position = poScreenCenter;
    OnShow = bindEvent(this, &TmainDlg::FormShow);
    // Outside a run this leaves the action as it is; during one it turns the close into a cancel
    // request.
    OnClose = [this](TObject* sender, TCloseAction& action) { closeDuringRun(sender, action); };
    createComponents();
}

TmainDlg::~TmainDlg() { programPath = UnicodeString(); }

// createInformationArea has to come first: it makes Panel1, which is the parent of both pages.
void TmainDlg::createComponents()
{
    // In the designer's order, which is also the order of the tab stops.
    createInformationArea();
    createLicencePage();
    createOptionsPage();
    createButtons();

    BalloonHint1 = makeComponent<TBalloonHint>(this);
    BalloonHint1->Name = _D("BalloonHint1");
    OpenDialog1 = makeComponent<TOpenDialog>(this);
    OpenDialog1->Name = _D("OpenDialog1");
}

void TmainDlg::createInformationArea()
{
    Panel1 = placeControl<TPanel>(this, L"Panel1", this, 8, 8, 1001, 327, akAll);

    Shape1 = placeControl<TShape>(this, L"Shape1", Panel1, 8, 10, 265, 307, akLeft | akTop | akBottom);

    STATIC_PROGNAME = placeControl<TLabel>(this, L"STATIC_PROGNAME", Panel1, 29, 26, 151, 13);
    STATIC_PROGNAME->Font().SetStyle(fsBold);
    STATIC_PROGNAME->Transparent = false;
    STATIC_PROGNAME->SetCaption(productSettings::productName);

    Label2 = placeControl<TLabel>(this, L"Label2", Panel1, 29, 45, 167, 13, akLeft | akTop,
                           [](TLabel* label) { label->SetAutoSize(false); });
    Label2->SetCaption(productSettings::noticeLine);

    Image2 = placeControl<TImage>(this, L"Image2", Panel1, 15, 64, 137, 54);
    Image2->Stretch = true;
    Image2->Picture().LoadFromResourceName(GetModuleHandleW(nullptr), productSettings::logoResource);
    Image2->SetCursor(crHandPoint);
    Image2->OnClick = bindEvent(this, &TmainDlg::Image2Click);

    Image3 = placeControl<TImage>(this, L"Image3", Panel1, 92, 116, 161, 33);
    Image3->Picture().LoadFromResourceName(GetModuleHandleW(nullptr), productSettings::bannerResource);
    Image3->SetCursor(crHandPoint);
    Image3->OnClick = bindEvent(this, &TmainDlg::Image3Click);

    TLabel** address[3] = {&Label3, &Label4, &Label5};
    const wchar_t* addressNames[3] = {L"Label3", L"Label4", L"Label5"};
    for (int i = 0; i < 3; ++i) {
        *address[i] = placeControl<TLabel>(this, addressNames[i], Panel1, 29, 163 + 19 * i, 0, 13);
        (*address[i])->Font().SetStyle(fsBold);
        (*address[i])->SetCaption(productSettings::addressLines[i]);
    }

    Label6 = placeControl<TLinkLabel>(this, L"Label6", Panel1, 29, 241, 79, 13);
    makeLink(Label6);
    Label6->SetCaption(productSettings::mailAddress);
    Label6->OnClick = bindEvent(this, &TmainDlg::Label6Click);

    Label7 = placeControl<TLinkLabel>(this, L"Label7", Panel1, 29, 260, 81, 13);
    makeLink(Label7);
    Label7->SetCaption(productSettings::webAddress);
    Label7->OnClick = bindEvent(this, &TmainDlg::Label7Click);
    applyAreaColours();
}

void TmainDlg::applyAreaColours()
{
    const AreaColours colours = areaColours();
    Shape1->BrushColor = colours.background;
    Shape1->PenColor = highContrastActive() ? clWindowText : clBlack;
    STATIC_PROGNAME->SetColor(colours.background);
    for (TLinkLabel* link : {Label6, Label7}) {
        link->Font().SetColor(colours.link);
        link->SetColor(colours.background);  // painted on the area it lies on
    }
    if (Panel1->HandleAllocated()) RedrawWindow(Panel1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// A scheme switched on or off while the wizard is open takes effect at once.
LRESULT TmainDlg::wndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOLORCHANGE || (message == WM_SETTINGCHANGE && wParam == SPI_SETHIGHCONTRAST))
        applyAreaColours();
    return TForm::wndProc(message, wParam, lParam);
}

void TmainDlg::createLicencePage()
{
    PanelFirstStep = placeControl<TPanel>(this, L"PanelFirstStep", Panel1, 279, 10, 714, 307, akAll,
                                   [](TPanel* panel) { panel->BevelOuter = bvNone; });
    Memo1 = placeControl<TMemo>(this, L"Memo1", PanelFirstStep, 0, 0, 714, 285, akAll, [](TMemo* memo) {
        memo->ScrollBars = ssBoth;
        memo->SetReadOnly(true);
        // A Tab stop, so that the keyboard alone can scroll to the end of what one agrees to.
        memo->TabStop = true;
    });

    cbAgree = placeControl<TCheckBox>(this, L"cbAgree", Panel1, 282, 298, 511, 17, akLeft | akBottom);
    // "I agree" stays the page's first stop, before the licence it lies on.
    cbAgree->TabOrder = -1;
    cbAgree->SetCaption(_D("I agree"));
    cbAgree->OnClick = bindEvent(this, &TmainDlg::cbAgreeClick);
}

void TmainDlg::createOptionsPage()
{
    PanelSecondStep = placeControl<TPanel>(this, L"PanelSecondStep", Panel1, 279, 10, 714, 307, akAll, [](TPanel* panel) {
        panel->BevelOuter = bvNone;
        panel->SetVisible(false);
    });

    Label1 = placeControl<TLabel>(this, L"Label1", PanelSecondStep, 14, 16, 55, 13);
    edProgramPath = placeControl<TEdit>(this, L"edProgramPath", PanelSecondStep, 144, 13, 535, 21, akLeft | akTop | akRight);
    edProgramPath->LabelledBy = Label1;
    btnGetInstallFolder = placeControl<TButton>(this, L"btnGetInstallFolder", PanelSecondStep, 685, 11, 25, 25, akTop | akRight);
    btnGetInstallFolder->SetCaption(_D("..."));
    btnGetInstallFolder->OnClick = bindEvent(this, &TmainDlg::btnGetInstallFolderClick);

    for (const OptionPlace& o : optionRow) {
        this->*o.box = placeControl<TCheckBox>(this, o.name, PanelSecondStep, o.left, optionTop, o.width, optionHeight);
        (this->*o.box)->SetChecked(true);
    }

    Memo2 = placeControl<TMemo>(this, L"Memo2", PanelSecondStep, 14, memoTop, 696, 224, akAll, [](TMemo* memo) {
        memo->BorderStyle = bsNone;
        memo->ScrollBars = ssBoth;
    });
}

void TmainDlg::createButtons()
{
    // The buttons are made from right to left, 81 apart (75 wide and a gap of 6), so the tab order
    // runs continue, cancel, back.
    btnOK = placeControl<TButton>(this, L"btnOK", this, 926, 341, 75, 25, akRight | akBottom,
                           [](TButton* button) { button->SetEnabled(false); });
    btnOK->SetCaption(_D("continue"));
    btnOK->OnClick = bindEvent(this, &TmainDlg::btnOKClick);

    btnCancel = placeControl<TButton>(this, L"btnCancel", this, 845, 341, 75, 25, akRight | akBottom);
    btnCancel->SetCaption(_D("cancel"));
    btnCancel->OnClick = bindEvent(this, &TmainDlg::btnCancelClick);

    btnBack = placeControl<TButton>(this, L"btnBack", this, 764, 341, 75, 25, akRight | akBottom, [](TButton* button) {
        button->SetVisible(false);
        button->SetEnabled(false);
    });
    btnBack->SetCaption(_D("back"));
    btnBack->OnClick = bindEvent(this, &TmainDlg::btnBackClick);

    StatusBar1 = placeControl<TStatusBar>(this, L"StatusBar1", this, 0, 372, 1017, 19);
}

void TmainDlg::FormShow(TObject*)
{
    UnicodeString user = userName();
    if (privilegeLevel == privAllUsers)
        edProgramPath->SetText(getProgramPath());
    else
        edProgramPath->SetText(ExcludeTrailingPathDelimiter(getProgramPath()) + _D("_") + user + _D("\\"));
    programPath = IncludeTrailingPathDelimiter(edProgramPath->Text()) + compID + _D("\\") + progID + _D("\\");
    cbInstallForAllUsers->SetChecked(privilegeLevel == privAllUsers);
    Memo1->Lines()->SetText(stringResList[idLicence]);
    Memo1->AccessibleName = stringResList[idLicenceName];
    Memo2->AccessibleName = stringResList[idProgressName];

    Label1->SetCaption(stringResList[idInstallInto]);
    cbCreateDesktopIcon->SetCaption(stringResList[idCreateDesktopIcon]);
    cbCreateStartMenuItem->SetCaption(stringResList[idCreateStartMenuItem]);
    cbStartProgAfterInstall->SetCaption(stringResList[idStartAfterInstall]);
    btnBack->SetCaption(stringResList[idBack]);
    btnCancel->SetCaption(stringResList[idCancel]);
    btnOK->SetCaption(stringResList[idContinue]);
    cbAgree->SetCaption(stringResList[idIAgree]);
    cbInstallForAllUsers->SetCaption(stringResList[idInstallForAllUsers]);
    applyWizardDefaults(*this);
    fitCaptions();
}

// Texts are measured with the font they are drawn with. Where one needs more room than
// the designed place gives (another font, a longer translation), its control grows; the
// option row then packs its boxes and, when they still do not fit, breaks into a second
// line above the memo. Captions that fit keep the designed places.
void TmainDlg::fitCaptions()
{
    Label2->SetWidth(std::max(Label2->Width(), singleLineTextWidth(Label2->Font(), Label2->Caption())));
    // The folder edit starts right of its caption ("Installationsverzeichnis :" is longer than
    // the designed room); its right edge stays.
    const int folderLeft = std::max(edProgramPath->Left(), Label1->Left() + Label1->Width() + captionGap);
    if (folderLeft != edProgramPath->Left()) {
        const int right = edProgramPath->Left() + edProgramPath->Width();
        edProgramPath->SetBounds(folderLeft, edProgramPath->Top(), right - folderLeft, edProgramPath->Height());
    }

    const int right = Memo2->Left() + Memo2->Width();
    int left = 0, top = optionTop;
    bool wrapped = false;
    for (const OptionPlace& o : optionRow) {
        TCheckBox* box = this->*o.box;
        int width = std::max(o.width, box->CaptionWidth());
        int at = wrapped ? left : std::max(o.left, left);
        if (at + width > right && left > 0) {
            top += optionHeight + 2;
            at = optionRow[0].left;
            wrapped = true;
        }
        box->SetBounds(at, top, width, optionHeight);
        left = at + width + optionGap;
    }
    int memoBottom = Memo2->Top() + Memo2->Height();
    int memoAt = memoTop + (top - optionTop);
    Memo2->SetBounds(Memo2->Left(), memoAt, Memo2->Width(), memoBottom - memoAt);
}
