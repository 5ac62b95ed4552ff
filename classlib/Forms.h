// Forms and the application object with its message loop.
#pragma once

#include "StdCtrls.h"

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

using TCanResizeEvent = std::function<void(TObject* sender, int& newWidth, int& newHeight, bool& resize)>;
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

class TMainMenu;

// A top-level window. Its window class is named after the form class.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner, const wchar_t* windowClassName = L"TForm");
    ~TForm() override;

    void SetClientSize(int width, int height);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TPosition Position = poDesigned;

    // OnShow runs before the window appears, every time it is shown.
    void Show();
    // Asks OnClose; the main form's close ends the application. caFree frees another
    // form once the current message has been handled; in ShowModal it sets mrCancel.
    void Close();
    // Shows the form and runs messages until ModalResult is set and OnClose agrees;
    // other forms of the program are disabled meanwhile. Returns the ModalResult.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Frees the form (made with new) after the message being handled and its handlers returned.
    void Release();
    void BringToFront();
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TColor DefaultColor() const { return clBtnFace; }
    // The DPI the form is shown at: the start DPI, then its monitor's after each move to
    // another one (WM_DPICHANGED). The design is scaled from 96 to it.
    int PixelsPerInch() const override { return dpi_; }
    // Shows the form at another DPI: fonts, controls and pictures are scaled from the design
    // again and the window takes `window` (screen pixels) or, without one, keeps its place
    // and gets the scaled size.
    void ScaleForPPI(int dpi, const RECT* window = nullptr);

    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    // Before a size change; may change the proposed size or refuse it.
    TCanResizeEvent OnCanResize;

    // The menu bar shown by the form (not owned); nullptr removes it.
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // The form that has the keyboard focus, for dialog keys and message-box owners.
    static TForm* activeForm();
    // Called with every form that is being destroyed (before its components go), so that
    // registries of forms can forget it. Each listener once; they stay for the process.
    using DestroyListener = void (*)(TForm* form);
    static void addDestroyListener(DestroyListener listener);

protected:
    void createParams(CreateParams& params) const override;
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void visibleChanged() override;
    void boundsChanged() override;

public:
    // The keys a form answers as a dialog does: Return on a focused button presses it, on
    // other controls the Default button; Escape presses the Cancel button (nothing without
    // one); the focus starts on the first Tab stop. True when the key was used.
    bool dialogKey(const MSG& msg);
    // The first Tab stop takes the focus unless a control of the form has it already.
    void focusFirstTabStop();

private:
    TButton* findButton(bool TButton::*role) const;
    // The control that had the focus when the form was deactivated; it gets it back.
    HWND lastFocus_ = nullptr;
    // The work area of the form's monitor, in design units at the form's DPI.
    RECT workArea() const;
    void centerOnScreen();
    // Centred on the application's main form (on the screen without one), kept on the work area.
    void centerOnMainForm();
    const wchar_t* windowClassName_;
    int dpi_;
    TFormStyle formStyle_ = fsNormal;
    TBorderStyle borderStyle_ = bsSizeable;
    bool shownOnce_ = false;
    TMainMenu* menu_ = nullptr;
    int modalResult_ = 0;
    bool inModal_ = false;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Loads the common controls (version 6 through the manifest).
    void Initialize();
    bool MainFormOnTaskBar = false;
    UnicodeString Title() const;
    void SetTitle(const UnicodeString& title) { title_ = title; }
    UnicodeString ExeName() const;

    // Creates a form owned by the application; the first one becomes the main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T(this);
        reference = form;
        if (!mainForm_) mainForm_ = form;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches messages until Terminate or WM_QUIT.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Dispatches the messages that wait, without blocking.
    void ProcessMessages();

    // The exception box: the message (with a final full stop) under the application's title.
    void ShowException(const Exception* e);
    // Shows the exception that is being handled (call inside a catch block).
    void HandleException() noexcept;

private:
    friend class TForm;
    bool processMessage(MSG& msg);
    bool handleTabKey(const MSG& msg);
    void formDestroyed(TForm* form);
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    UnicodeString title_;
};

extern TApplication* Application;
