#include "app/vantrelDL/aboutForm.h"

#include "app/vantrelDL/mainFormNames.h"
#include "product/version.h"
#include "language/TLanguageSrc.h"

namespace {

TLabel* label(TForm* form, const wchar_t* name, int top, const UnicodeString& caption)
{
    TLabel* l = placeControl<TLabel>(form, name, form, 16, top, 0, 13);
    l->SetCaption(caption);
    return l;
}

}  // namespace

TAboutForm::TAboutForm(TComponent* owner) : TForm(owner, L"TAboutForm")
{
    Name = aboutFormNames::form;
    SetCaption(_D("About vantrel downloader"));
    Font().SetName(_D("Tahoma"));
    Font().SetHeight(-11);
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    // The button placed below ends at 249 + 75 = 324, which leaves the same margin of 16 on the
    // right as the labels have on the left.
    SetClientSize(340, 150);
    Position = poMainFormCenter;

    lblProduct = label(this, aboutFormNames::lblProduct, 16, VANTREL_WIDE(VANTREL_PRODUCT_NAME));
    lblProduct->Font().SetStyle(fsBold);
    lblVersion = label(this, L"lblVersion", 36, VANTREL_WIDE(VANTREL_VERSION_TEXT));
    lblDescription = label(this, aboutFormNames::lblDescription, 60, _D("Downloads files for you."));
    lblCopyright = label(this, L"lblCopyright", 84, VANTREL_WIDE(VANTREL_COPYRIGHT));

    // A box: Return and Escape close it as its one button does.
    btnOK = placeControl<TButton>(this, aboutFormNames::btnOK, this, 249, 113, 75, 25, akLeft | akTop, [](TButton* b) {
        b->Default = true;
        b->Cancel = true;
    });
    btnOK->SetCaption(_D("OK"));
    btnOK->OnClick = [this](TObject*) { SetModalResult(mrOk); };

    // Has to follow the creation of the controls; without a language object the captions set above
    // stay.
    if (languageObj) languageObj->setFormLanguageStrings(this);
}

// formsList is left through the language manager's destroy listener, as every form leaves it.
TAboutForm::~TAboutForm() = default;
