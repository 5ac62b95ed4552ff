// Entry of the installed application.
#include "app/vantrelDL/mainForm.h"
#include "app/version.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->SetTitle(VANTREL_WIDE(VANTREL_PRODUCT_NAME));
        Application->CreateForm(MainForm);
        Application->Run();
    } catch (...) {
        Application->HandleException();
        return 1;
    }
    return 0;
}
