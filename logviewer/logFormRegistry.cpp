// The open log viewers by the file they show (see logFormRegistry.h).
#include "logviewer/logFormRegistry.h"

#include "logviewer/showLogDlg.h"

std::map<UnicodeString, formMap> logFormMapList;

TshowLogDlg* openLogForm(UnicodeString fileName, unsigned short options)
{
    auto found = logFormMapList.find(fileName);
    if (found != logFormMapList.end()) {
        found->second.dialog->BringToFront();
        return found->second.dialog;
    }
    auto* dialog = new TshowLogDlg(nullptr, options);
    dialog->logFileName = fileName;
    dialog->SetCaption(fileName);
    logFormMapList[fileName] = formMap{-1, dialog};
    try {
        dialog->Show();
    } catch (...) {
        delete dialog;  // takes its entry out
        throw;
    }
    return dialog;
}

void closeAllLogForms()
{
    while (!logFormMapList.empty()) {
        TshowLogDlg* dialog = logFormMapList.begin()->second.dialog;
        if (dialog->freeOnClose) dialog->saveDefaults();
        delete dialog;  // takes its entry out
    }
}

void forgetLogForm(const TshowLogDlg* dialog)
{
    for (auto entry = logFormMapList.begin(); entry != logFormMapList.end();) {
        if (entry->second.dialog == dialog) entry = logFormMapList.erase(entry);
        else ++entry;
    }
}
