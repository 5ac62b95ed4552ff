// The application without a usable English language file falls back to the English texts
// built into it: every box has its title, text and button captions, the forms their captions.
#include <gtest/gtest.h>

#include "app/vantrelDL/appLanguage.h"
#include "app/vantrelDL/mainForm.h"
#include "language/TLanguageSrc.h"
#include "logviewer/showLogDlg.h"
#include "tests/support/ScriptedModalUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/appLog.h"

#include <memory>
#include <string>

namespace {

class AppFallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testfiles::scratchFolder(L"appfallback");
        settings = folder + _D("vantrelDLSettings.ini");
        log = TAppLog(folder + _D("vantrelDL.log"));
        stringResList.clear();
    }
    void TearDown() override
    {
        while (!logFormMapList.empty()) delete logFormMapList.begin()->second.dialog;
        languageObj = nullptr;
        language.reset();
        form.reset();
        MainForm = nullptr;
        Application->ProcessMessages();
        formsList.clear();
        stringResList.clear();
        testfiles::removeTree(folder);
    }
    void start(unsigned long locale)
    {
        form = std::make_unique<TMainForm>(nullptr);
        MainForm = form.get();
        form->log = &log;
        language = startLanguage(*form, folder, settings, locale);
        languageObj = language.get();
        Application->ProcessMessages();
    }

    UnicodeString folder;
    UnicodeString settings;
    TAppLog log;
    ScriptedModalUI ui;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TLanguage> language;
};

}  // namespace

TEST_F(AppFallback, WithoutAUsableEnglishFileTheBuiltInTextsAreUsed)
{
    const struct Case {
        const char* name;
        bool hasEnglishFile;
        std::string englishFile;
        const char* setting;      // the language chosen earlier; null: none
        unsigned long locale;
    } cases[] = {
        {"no language file at all", false, "", nullptr, 0x0409},
        {"a German system without files", false, "", nullptr, 0x0407},
        {"an English file that is not XML", true, std::string("\xFF\xFE<\0T\0", 6), nullptr, 0x0409},
        {"an empty English file", true, "", nullptr, 0x0409},
        {"French chosen earlier, no files", false, "", "fr", 0x0409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hasEnglishFile) {
            FILE* f = _wfopen((folder + _D("vantrelDL_gb.xml")).c_str(), L"wb");
            ASSERT_NE(f, nullptr);
            fwrite(c.englishFile.data(), 1, c.englishFile.size(), f);
            fclose(f);
        }
        if (c.setting)
            WritePrivateProfileStringW(L"globalSettings", L"Language", UnicodeString::fromUtf8(c.setting).c_str(),
                                       settings.c_str());
        ui.messages.clear();
        ASSERT_NO_THROW(start(c.locale));
        EXPECT_EQ(form->btnClose->Caption(), _D("close"));
        EXPECT_EQ(form->btnShowLog->Caption(), _D("show log"));
        EXPECT_EQ(form->Caption(), _D("vantrel downloader"));
        for (const MessageRequest& box : ui.messages) {
            EXPECT_FALSE(box.title.IsEmpty()) << box.text.toUtf8();
            EXPECT_FALSE(box.text.Trim().IsEmpty());
            ASSERT_FALSE(box.buttonCaptions.empty());
            for (const auto& caption : box.buttonCaptions) EXPECT_FALSE(caption.second.IsEmpty());
        }
        EXPECT_EQ(stringResList[1011], _D("Error"));
        EXPECT_EQ(stringResList[1001], _D("O.K."));
        TearDown();
        SetUp();
    }
}

// The built-in texts are the English file's: every text of its string table.
TEST(AppFallbackTexts, TheBuiltInTableHoldsTheEnglishFilesStrings)
{
    const std::map<int, UnicodeString>& texts = builtInEnglishStrings();
    for (int id : {31, 32, 33, 34, 1001, 1002, 1003, 1004, 1005, 1010, 1011, 1012, 1013, 1014})
        EXPECT_FALSE(texts.count(id) == 0 || texts.at(id).IsEmpty()) << id;
    EXPECT_EQ(texts.at(1004), _D("No"));
}
