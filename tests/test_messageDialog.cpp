// The localised message box: titles and button captions from the string table, line
// breaks in the message, and the answer handed back.
#include <gtest/gtest.h>

#include "language/TLanguageSrc.h"

#include "tests/support/ScriptedModalUI.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using Captions = std::vector<std::pair<TMsgDlgBtn, UnicodeString>>;

const MessageRequest& onlyMessage(const ScriptedModalUI& ui)
{
    EXPECT_EQ(ui.messages.size(), 1u);
    static const MessageRequest none;
    return ui.messages.empty() ? none : ui.messages.back();
}

}  // namespace

TEST(MessageDialog, TitlesByTypeInEnglishAndGerman)
{
    struct Case {
        TMsgDlgType type;
        const WideChar* title;
    };
    const Case cases[] = {
        {mtWarning, _D("Warning")},         {mtError, _D("Error")},
        {mtInformation, _D("Information")}, {mtConfirmation, _D("Confirmation")},
        {mtCustom, _D("Hint")},             {static_cast<TMsgDlgType>(9), _D("Hint")},
    };
    // The German table carries the English words under these ids.
    for (unsigned long locale : {0x0409ul, 0x0407ul}) {
        createStringResFor(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            ScriptedModalUI ui;
            TLanguage::MessageDlg(_D("text"), c.type, TMsgDlgButtons{mbOK}, mbOK);
            EXPECT_EQ(onlyMessage(ui).title, c.title) << "locale " << locale;
            EXPECT_EQ(onlyMessage(ui).type, c.type);
        }
    }
}

TEST(MessageDialog, CaptionsOfTheButtonsThatAreShown)
{
    createStringResFor(0x0409);
    struct Case {
        TMsgDlgButtons buttons;
        Captions captions;
    };
    const Case cases[] = {
        {{mbOK}, {{mbOK, _D("O.K.")}}},
        {{mbOK, mbCancel}, {{mbOK, _D("O.K.")}, {mbCancel, _D("Cancel")}}},
        {{mbYes, mbNo}, {{mbYes, _D("Yes")}, {mbNo, _D("No")}}},
        {{mbRetry, mbCancel}, {{mbCancel, _D("Cancel")}, {mbRetry, _D("Retry")}}},
        // Abort and Ignore keep the system's captions.
        {{mbAbort, mbRetry, mbIgnore}, {{mbRetry, _D("Retry")}}},
        {{mbHelp, mbClose}, {}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        ScriptedModalUI ui;
        TLanguage::MessageDlg(_D("text"), mtError, cases[i].buttons, mbOK);
        const MessageRequest& m = onlyMessage(ui);
        EXPECT_EQ(m.buttons, cases[i].buttons);
        EXPECT_EQ(m.buttonCaptions, cases[i].captions);
    }
}

TEST(MessageDialog, CaptionsFollowTheTable)
{
    stringResList.clear();
    stringResList[1001] = _D("Einverstanden");
    stringResList[1011] = _D("Fehler");
    ScriptedModalUI ui;
    TLanguage::MessageDlg(_D("text"), mtError, TMsgDlgButtons{mbOK, mbCancel}, mbOK);
    const MessageRequest& m = onlyMessage(ui);
    EXPECT_EQ(m.title, _D("Fehler"));
    EXPECT_EQ(m.buttonCaptions, (Captions{{mbOK, _D("Einverstanden")}, {mbCancel, _D("")}}));
    // Missing ids were looked up and so added with empty text; no other id was.
    EXPECT_EQ(stringResList.size(), 3u);
    EXPECT_EQ(stringResList.count(1002), 1u);
}

TEST(MessageDialog, NewlineMarkersBecomeLineBreaks)
{
    struct Case {
        const WideChar* message;
        const WideChar* shown;
    };
    const Case cases[] = {
        {_D("Unable to open logfile : [newline]C:\\log.txt"), _D("Unable to open logfile : \r\nC:\\log.txt")},
        {_D("[newline][newline]"), _D("\r\n\r\n")},
        {_D("no marker"), _D("no marker")},
        {_D("[Newline] [newline"), _D("[Newline] [newline")},
        {_D(""), _D("")},
    };
    createStringResFor(0x0409);
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.message));
        ScriptedModalUI ui;
        TLanguage::MessageDlg(c.message, mtInformation, TMsgDlgButtons{mbOK}, 0);
        EXPECT_EQ(onlyMessage(ui).text, c.shown);
    }
}

TEST(MessageDialog, ReturnsTheAnswer)
{
    createStringResFor(0x0409);
    ScriptedModalUI ui;
    ui.answers = {mrCancel, mrNo, mrYes};
    EXPECT_EQ(TLanguage::MessageDlg(_D("q"), mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, mbCancel), mrCancel);
    EXPECT_EQ(TLanguage::MessageDlg(_D("q"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), mrNo);
    EXPECT_EQ(TLanguage::MessageDlg(_D("q"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, mbNo), mrYes);
    ASSERT_EQ(ui.messages.size(), 3u);
    // The default button as asked; the integer overload makes it OK (the box then takes
    // its first button where OK is not shown).
    EXPECT_EQ(ui.messages[0].defaultButton, mbCancel);
    EXPECT_EQ(ui.messages[1].defaultButton, mbOK);
    EXPECT_EQ(ui.messages[2].defaultButton, mbNo);
    // The integer overload asks exactly what the first one asks.
    EXPECT_EQ(ui.messages[1].buttonCaptions, (Captions{{mbYes, _D("Yes")}, {mbNo, _D("No")}}));
    EXPECT_EQ(ui.messages[1].title, _D("Confirmation"));
}

TEST(MessageDialog, CallableThroughAManager)
{
    createStringResFor(0x0409);
    TForm mainForm(nullptr);
    std::unique_ptr<TLanguage> manager;
    {
        // Its start-up reports the missing language file; not part of this test.
        ScriptedModalUI quiet;
        manager = std::make_unique<TLanguage>(0x0409, UnicodeString(), UnicodeString(_D("Z:\\no such folder")),
                                              _D("vantrelDL"), _D("Forms"), &mainForm, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
    }
    TLanguage& lang = *manager;
    ScriptedModalUI ui;
    EXPECT_EQ(lang.MessageDlg(_D("x"), mtWarning, TMsgDlgButtons{mbOK}, mbOK), mrOk);
    EXPECT_EQ(onlyMessage(ui).title, _D("Warning"));
}
