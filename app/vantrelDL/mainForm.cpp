#include "app/vantrelDL/mainForm.h"
#include "app/vantrelDL/mainFormNames.h"
#include "app/version.h"

TMainForm* MainForm = nullptr;

namespace {

template <class T>
T* place(TComponent* owner, const wchar_t* name, TWinControl* parent, int left, int top, int width, int height,
         TAnchors anchors = akLeft | akTop)
{
    T* control = makeComponent<T>(owner);
    control->Name = name;
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    control->SetAnchors(anchors);
    return control;
}

}  // namespace

TMainForm::TMainForm(TComponent* owner) : TForm(owner, L"TMainForm")
{
    Name = mainFormNames::form;
    SetCaption(VANTREL_WIDE(VANTREL_PRODUCT_NAME));
    SetBorderStyle(bsSingle);
    SetClientSize(440, 150);
    Position = poScreenCenter;
    OnShow = bindEvent(this, &TMainForm::FormShow);
    createComponents();
}

void TMainForm::createComponents()
{
    lblProduct = place<TLabel>(this, mainFormNames::lblProduct, this, 16, 16, 0, 13);
    lblProduct->Font().SetStyle(fsBold);
    lblProduct->SetCaption(_D("This is the vantrel downloader."));

    lblVersionCaption = place<TLabel>(this, mainFormNames::lblVersionCaption, this, 16, 48, 0, 13);
    lblVersionCaption->SetCaption(_D("Version:"));
    lblVersion = place<TLabel>(this, L"lblVersion", this, 120, 48, 0, 13);
    lblVersion->SetCaption(VANTREL_WIDE(VANTREL_VERSION_TEXT));

    lblFolderCaption = place<TLabel>(this, mainFormNames::lblFolderCaption, this, 16, 77, 0, 13);
    lblFolderCaption->SetCaption(_D("Program folder:"));
    // Read-only edit rather than a label: a long folder can be scrolled and copied.
    edFolder = place<TEdit>(this, L"edFolder", this, 120, 74, 304, 21, akLeft | akTop | akRight);
    edFolder->SetReadOnly(true);

    btnClose = place<TButton>(this, mainFormNames::btnClose, this, 349, 113, 75, 25, akRight | akBottom);
    btnClose->SetCaption(_D("close"));
    btnClose->OnClick = bindEvent(this, &TMainForm::btnCloseClick);
}

void TMainForm::FormShow(TObject*)
{
    edFolder->SetText(ExtractFilePath(Application->ExeName()));
    btnClose->SetFocus();
}

void TMainForm::btnCloseClick(TObject*) { Close(); }
