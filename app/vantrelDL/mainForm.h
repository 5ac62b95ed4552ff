// TMainForm: the main window of the installed application. It shows who it is, its
// version and its folders, offers its log in the log viewer, and hosts the language
// manager's "Language" menu with flag pictures.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "StdCtrls.h"

class TAppLog;

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner);

    TMainMenu* MainMenu1;
    TMenuItem* mnuFile;
    TMenuItem* mnuShowLog;
    TMenuItem* mnuExit;
    TMenuItem* mnuLanguage;
    TMenuItem* mnuHelp;
    TMenuItem* mnuAbout;
    // The menu's pictures; the language manager appends its tick boxes and flags.
    TImageList* ImageList1;

    TLabel* lblProduct;
    TLabel* lblVersionCaption;
    TLabel* lblVersion;
    TLabel* lblFolderCaption;
    TEdit* edFolder;
    TLabel* lblDataFolderCaption;
    TEdit* edDataFolder;
    TButton* btnShowLog;
    TButton* btnClose;
    TStatusBar* StatusBar1;

    // Set by the program before the form is shown; the log may be null.
    UnicodeString dataFolder;
    TAppLog* log = nullptr;

    void FormShow(TObject* Sender);
    void btnCloseClick(TObject* Sender);
    void showLogClick(TObject* Sender);
    void aboutClick(TObject* Sender);
    // The language manager's menu entries: tick box, flag and name.
    void languageItemDraw(TObject* Sender, TCanvas* canvas, const RECT& rect, unsigned state);
    void languageItemMeasure(TObject* Sender, TCanvas* canvas, int& width, int& height);

protected:
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void createMenu();
    void createComponents();
    void showCurrentLanguage();
    // Places the version and the folders right of the widest caption, widening the window
    // when a language's captions need it.
    void arrangeRows();
};

extern TMainForm* MainForm;
