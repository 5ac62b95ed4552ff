// Runs without windows: the silent modal UI answers every message with its default
// button and hands its text to the log.
#include <gtest/gtest.h>

#include "SilentUI.h"
#include "tests/support/TestFiles.h"
#include "winutil/appLog.h"

#include <utility>
#include <vector>

TEST(SilentModalUI, AnswersTheDefaultButtonAndLogsEachMessageOnOneLine)
{
    std::vector<std::pair<bool, UnicodeString>> logged;
    TSilentModalUI ui([&](bool error, const UnicodeString& text) { logged.emplace_back(error, text); });
    ScopedModalUI scope(&ui);

    struct {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        TMsgDlgBtn defaultButton;
        int result;
    } cases[] = {
        {mtInformation, {mbOK}, mbOK, mrOk},
        {mtConfirmation, {mbYes, mbNo}, mbNo, mrNo},
        {mtConfirmation, {mbYes, mbNo}, mbYes, mrYes},
        {mtError, {mbAbort, mbIgnore}, mbOK, mrAbort},  // a default that is not there: the first button
        {mtWarning, {mbRetry, mbCancel}, mbCancel, mrCancel},
    };
    for (const auto& c : cases) {
        MessageRequest request;
        request.title = _D("Title");
        request.text = _D("unable to create directory \r\nC:\\x\nplease restart");
        request.type = c.type;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        EXPECT_EQ(modalUI().messageBox(request), c.result);
    }
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[0].second, UnicodeString(_D("Title: unable to create directory C:\\x please restart")));
    EXPECT_FALSE(logged[0].first);
    EXPECT_TRUE(logged[3].first);
    EXPECT_EQ(ui.errorMessages(), 2);
    UnicodeString folder;
    EXPECT_FALSE(SelectDirectory(_D("select folder"), UnicodeString(), folder, 0));
}

// The log of an elevated silent run lies in the user's temporary folder: a name that
// another program linked to some other file is refused, and that file stays as it was.
TEST(SilentLog, NeverWritesThroughALink)
{
    UnicodeString folder = testfiles::scratchFolder(L"silent log");
    UnicodeString target = folder + _D("precious.txt"), linked = folder + _D("vantrelDLSetup.log");
    {
        TAppLog precious(target);
        ASSERT_TRUE(precious.info(_D("keep")));
    }
    std::string before = testfiles::readAll(target);
    ASSERT_TRUE(CreateHardLinkW(linked.c_str(), target.c_str(), nullptr));
    TAppLog log(linked);
    EXPECT_FALSE(log.entry(true, _D("unable to create directory \r\nC:\\x")));
    EXPECT_EQ(testfiles::readAll(target), before);

    TAppLog plain(folder + _D("plain.log"));
    EXPECT_TRUE(plain.entry(true, _D("unable to create directory \r\nC:\\x")));
    EXPECT_NE(testfiles::readAll(folder + _D("plain.log")).find("!ERROR! unable to create directory C:\\x\r\n"), std::string::npos);
    testfiles::removeTree(folder);
}
