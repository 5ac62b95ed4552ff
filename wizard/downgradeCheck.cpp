#include "wizard/downgradeCheck.h"
#include "language/stringRes.h"
#include "product/version.h"
#include "winutil/installedProgramEntry.h"

#include "Dialogs.h"

#include <string>

bool parseVersionNumbers(const UnicodeString& text, VersionNumbers& numbers)
{
    numbers = {0, 0, 0, 0};
    const std::wstring line(text.Trim().c_str());
    if (line.empty()) return false;
    size_t part = 0;
    unsigned long long value = 0;
    bool digits = false;
    for (wchar_t c : line) {
        if (c >= L'0' && c <= L'9') {
            value = value * 10 + static_cast<unsigned>(c - L'0');
            if (value > 0xFFFFFFFFull) return false;
            digits = true;
        } else if (c == L'.' && digits && part < 3) {
            numbers[part++] = static_cast<unsigned>(value);
            value = 0;
            digits = false;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    numbers[part] = static_cast<unsigned>(value);
    return true;
}

InstalledVersion compareInstalledVersion(const UnicodeString& installed, const UnicodeString& own)
{
    VersionNumbers theirs, ours;
    if (!parseVersionNumbers(installed, theirs) || !parseVersionNumbers(own, ours)) return InstalledVersion::none;
    if (theirs == ours) return InstalledVersion::same;
    return theirs > ours ? InstalledVersion::newer : InstalledVersion::older;
}

UnicodeString ownVersionText() { return UnicodeString(VANTREL_WIDE(VANTREL_VERSION_TEXT)); }

UnicodeString newerInstalledVersion(bool allUsers)
{
    const UnicodeString installed =
        readEntryValue(allUsers ? EntryScope::AllUsers : EntryScope::CurrentUser, L"DisplayVersion");
    return compareInstalledVersion(installed, ownVersionText()) == InstalledVersion::newer ? installed.Trim()
                                                                                          : UnicodeString();
}

bool askReplaceNewerVersion(const UnicodeString& installedVersion)
{
    MessageRequest request;
    request.title = messageDlgTitle(mtConfirmation);
    request.text = stringResList[idDowngradeQuestion] + installedVersion + stringResList[idDowngradeQuestionTail];
    request.type = mtConfirmation;
    request.buttons = TMsgDlgButtons{mbYes, mbNo};
    request.defaultButton = mbNo;
    return modalUI().messageBox(request) == mrYes;
}
