// TAboutForm: the modal "About" box of the installed application.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TAboutForm : public TForm {
public:
    explicit TAboutForm(TComponent* owner);
    ~TAboutForm() override;

    TLabel* lblProduct;
    TLabel* lblVersion;
    TLabel* lblDescription;
    TLabel* lblCopyright;
    TButton* btnOK;
};
