// Entry of the installed application: finds its data folder, starts its log and the
// language manager, and runs the main window.
#include "app/vantrelDL/appFiles.h"
#include "app/vantrelDL/appLanguage.h"
#include "winutil/appLog.h"
#include "app/vantrelDL/mainForm.h"
#include "product/version.h"
#include "language/TLanguageSrc.h"
#include "logviewer/showLogDlg.h"
#include "winutil/hostFiles.h"

#include "SysUtils.h"

#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->SetTitle(VANTREL_WIDE(VANTREL_PRODUCT_NAME));

        const UnicodeString programFolder = ExtractFilePath(Application->ExeName());
        const UnicodeString dataFolder = appFiles::dataFolder(programFolder);
        // Without its data folder the program still runs; it keeps no settings and no log.
        const bool haveDataFolder = ForceDirectories(dataFolder);
        cfgfile = haveDataFolder ? appFiles::settingsFile(dataFolder) : UnicodeString();
        ErrLogFileName = haveDataFolder ? appFiles::logFile(dataFolder) : UnicodeString();
        // The log grows no further than about 10 MB between starts: a bigger one becomes
        // "vantrelDL.1.log" (one older log is kept) and this start begins a new one.
        rotateLog(ErrLogFileName);
        TAppLog log(ErrLogFileName);
        log.info(VANTREL_WIDE(VANTREL_PRODUCT_NAME " " VANTREL_VERSION_TEXT " started in ") + programFolder);

        std::unique_ptr<TLanguage> language;
        Application->CreateForm(MainForm);
        // On the way out the windows go first, while the language manager and the log that
        // they use still exist: left to static destruction, the main form would be freed
        // after the language globals it takes itself out of.
        scope_exit freeWindows([] {
            closeAllLogForms();
            delete MainForm;
            MainForm = nullptr;
            languageObj = nullptr;
        });
        MainForm->dataFolder = dataFolder;
        MainForm->log = &log;

        // The language files lie beside the program; the choice is kept in the settings file.
        language = startLanguage(*MainForm, programFolder, cfgfile, GetSystemDefaultLCID());
        languageObj = language.get();

        Application->Run();
        log.info(_D("ended"));
    } catch (...) {
        Application->HandleException();
        return 1;
    }
    return 0;
}
