// The application object: common controls, its title, the message loop and the exception box.
#include "Forms.h"
#include "Dialogs.h"

#include <commctrl.h>

#include <exception>

namespace {
TApplication theApplication;
}
TApplication* Application = &theApplication;

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

UnicodeString TApplication::ExeName() const { return ParamStr(0); }

UnicodeString TApplication::Title() const
{
    if (!title_.IsEmpty()) return title_;
    UnicodeString name = ExtractFileName(ExeName());
    return ChangeFileExt(name, UnicodeString());
}

void TApplication::formDestroyed(TForm* form)
{
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Terminate()
{
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

bool TApplication::processMessage(MSG& msg)
{
    if (handleTabKey(msg)) return true;
    TForm* form = TForm::activeForm();
    if (form && form->dialogKey(msg)) return true;
    if (form && form->HandleAllocated() && IsDialogMessageW(form->Handle(), &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        processMessage(msg);
    }
}

void TApplication::Run()
{
    if (!mainForm_) return;
    mainForm_->Show();
    MSG msg;
    while (!terminated_) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            terminated_ = true;
            break;
        }
        if (got == -1) throw EOSError(_D("GetMessage failed: ") + SysErrorMessage(GetLastError()));
        processMessage(msg);
    }
}

void TApplication::ShowException(const Exception* e)
{
    UnicodeString text = e ? e->Message : UnicodeString();
    // The class library adds a full stop after any last character that sorts above '.': not
    // after '.', ',', '!' or a blank, but after '?' and ':' too.
    if (!text.IsEmpty() && text[text.Length()] > _D('.')) text += _D('.');
    MessageRequest request;
    request.title = Title();
    request.text = text;
    request.type = mtError;
    request.buttons = TMsgDlgButtons() << mbOK;
    showMessageBox(request);
}

void TApplication::HandleException() noexcept
{
    try {
        try {
            throw;
        } catch (const Exception& e) {
            ShowException(&e);
        } catch (const std::exception& e) {
            Exception wrapped(UnicodeString::fromUtf8(e.what()));
            ShowException(&wrapped);
        } catch (...) {
            Exception wrapped{UnicodeString()};
            ShowException(&wrapped);
        }
    } catch (...) {
        // Showing the box failed too; nothing more can be told.
    }
}

void handleCallbackException() noexcept { Application->HandleException(); }
