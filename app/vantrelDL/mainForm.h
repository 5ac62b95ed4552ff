// TMainForm: the main window of the installed application (first version: who it is,
// its version and its folder, and a button that closes it).
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner);

    TLabel* lblProduct;
    TLabel* lblVersionCaption;
    TLabel* lblVersion;
    TLabel* lblFolderCaption;
    TEdit* edFolder;
    TButton* btnClose;

    void FormShow(TObject* Sender);
    void btnCloseClick(TObject* Sender);

private:
    void createComponents();
};

extern TMainForm* MainForm;
