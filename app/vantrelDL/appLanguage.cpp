/*
 * Builds the language manager on the main form's menu and image list, has it translate the form,
 * and hands ownership to the caller.
 */
#include "app/vantrelDL/appLanguage.h"

#include "app/vantrelDL/mainForm.h"
#include "language/TLanguageSrc.h"
#include "product/names.h"

std::unique_ptr<TLanguage> startLanguage(TMainForm& form, const UnicodeString& programFolder,
                                         const UnicodeString& settingsFile, unsigned long systemLocale)
{
    // Both drawing callbacks keep this raw pointer, so the form must exist whenever the manager
    // calls them.
    TMainForm* host = &form;
    std::unique_ptr<TLanguage> language(new TLanguage(
        systemLocale, settingsFile, programFolder, product::programName, _D("Forms"), host, host->MainMenu1,
        host->ImageList1,
        [host](TObject* s, TCanvas* c, const RECT& r, unsigned state) { host->languageItemDraw(s, c, r, state); },
        [host](TObject* s, TCanvas* c, int& w, int& h) { host->languageItemMeasure(s, c, w, h); }, nullptr));
    language->setFormLanguageStrings(host);
    language->setMenuLanguageItemImage();
    return language;
}
