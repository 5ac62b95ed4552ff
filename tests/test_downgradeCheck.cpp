// An older setup over a newer installation: the version texts, the entry that is read and
// the wizard's question.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "tests/support/ScriptedModalUI.h"
#include "winutil/installedProgramEntry.h"
#include "wizard/downgradeCheck.h"

TEST(DowngradeCheck, VersionTexts)
{
    const struct Case {
        const wchar_t* text;
        bool valid;
        VersionNumbers numbers;
    } cases[] = {
        {L"0.1.0.0", true, {0, 1, 0, 0}},
        {L"9.9.9.9", true, {9, 9, 9, 9}},
        {L" 10.2.33.4 ", true, {10, 2, 33, 4}},
        {L"2", true, {2, 0, 0, 0}},
        {L"1.2", true, {1, 2, 0, 0}},
        {L"4294967295.0.0.0", true, {4294967295u, 0, 0, 0}},
        {L"", false, {}},
        {L"1.2.3.4.5", false, {}},
        {L"1..2", false, {}},
        {L"1.2.", false, {}},
        {L".1", false, {}},
        {L"v1.2", false, {}},
        {L"1.2-beta", false, {}},
        {L"4294967296.0.0.0", false, {}},
    };
    for (const Case& c : cases) {
        VersionNumbers numbers;
        EXPECT_EQ(parseVersionNumbers(c.text, numbers), c.valid) << UnicodeString(c.text).toUtf8();
        if (c.valid) {
            EXPECT_EQ(numbers, c.numbers) << UnicodeString(c.text).toUtf8();
        }
    }
}

// Each of the four numbers counts, as a number (10 after 9), the first that differs decides.
TEST(DowngradeCheck, TheInstalledVersionAgainstOurs)
{
    const struct Case {
        const wchar_t* installed;
        const wchar_t* own;
        InstalledVersion expected;
    } cases[] = {
        {L"9.9.9.9", L"0.1.0.0", InstalledVersion::newer},
        {L"0.1.0.1", L"0.1.0.0", InstalledVersion::newer},
        {L"0.10.0.0", L"0.9.0.0", InstalledVersion::newer},
        {L"1", L"0.9.9.9", InstalledVersion::newer},
        {L"0.1.0.0", L"0.1.0.0", InstalledVersion::same},
        {L"0.1", L"0.1.0.0", InstalledVersion::same},
        {L"0.0.9.9", L"0.1.0.0", InstalledVersion::older},
        {L"0.9.0.0", L"0.10.0.0", InstalledVersion::older},
        {L"", L"0.1.0.0", InstalledVersion::none},
        {L"newest", L"0.1.0.0", InstalledVersion::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareInstalledVersion(c.installed, c.own), c.expected)
            << UnicodeString(c.installed).toUtf8() << " against " << UnicodeString(c.own).toUtf8();
}

// The entry of the scope that the run replaces is read; only a newer one is named.
TEST(DowngradeCheck, ReadsTheEntryOfTheScope)
{
    ASSERT_EQ(ownVersionText(), UnicodeString(_D("0.1.0.0")));
    InstalledProgramEntry entry;
    entry.displayName = _D("vantrelDL");
    entry.installLocation = _D("C:\\downgrade test\\Tarnwick IT Solutions LTD\\vantrelDL\\");
    for (const wchar_t* version : {L"9.9.9.9", L"0.1.0.0", L"0.0.1.0", L"unreadable"}) {
        entry.displayVersion = version;
        ASSERT_TRUE(writeInstalledProgramEntry(EntryScope::CurrentUser, entry));
        const bool newer = UnicodeString(version) == _D("9.9.9.9");
        EXPECT_EQ(newerInstalledVersion(false), UnicodeString(newer ? version : L"")) << UnicodeString(version).toUtf8();
    }
    removeInstalledProgramEntry(EntryScope::CurrentUser, entry.installLocation);
    EXPECT_TRUE(newerInstalledVersion(false).IsEmpty()) << "no entry, no downgrade";
}

// The wizard's question names the installed version, offers yes and no, and Enter says no.
TEST(DowngradeCheck, TheWizardAsksWithNoAsTheDefault)
{
    for (unsigned long locale : {0x0409ul, 0x0407ul}) {
        createStringResFor(locale);
        for (int answer : {mrYes, mrNo}) {
            ScriptedModalUI ui;
            ui.answers.push_back(answer);
            EXPECT_EQ(askReplaceNewerVersion(_D("9.9.9.9")), answer == mrYes);
            ASSERT_EQ(ui.messages.size(), 1u);
            const MessageRequest& box = ui.messages[0];
            EXPECT_GT(box.text.Pos(_D("9.9.9.9")), 0);
            EXPECT_GT(box.text.Pos(stringResList[idDowngradeQuestionTail].Trim()), 0);
            EXPECT_TRUE(box.buttons.Contains(mbYes) && box.buttons.Contains(mbNo) && !box.buttons.Contains(mbOK));
            EXPECT_EQ(box.defaultButton, mbNo);
        }
    }
    createStringResFor(0x0409);
}
