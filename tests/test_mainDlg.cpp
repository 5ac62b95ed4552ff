// The wizard form: components against the designer table, the licence page as the
// user first sees it, anchors, and the clicks that the first page handles itself.
#include <gtest/gtest.h>

#include "language/stringRes.h"
#include "tests/support/FormDump.h"
#include "tests/support/ScriptedModalUI.h"
#include "wizard/mainDlg.h"
#include "winutil/folders.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::string goldenPath(const char* name)
{
    const char* root = std::getenv("TEST_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/golden/" + name;
}

// Compares with the golden file; UPDATE_GOLDEN=1 writes it instead.
void expectGolden(const std::string& actual, const char* name)
{
    std::string path = goldenPath(name);
    if (std::getenv("UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "golden file " << path;
}

std::unique_ptr<TmainDlg> shownWizard(privileges level)
{
    createStringResFor(0x0409);
    auto dlg = std::make_unique<TmainDlg>(nullptr);
    dlg->privilegeLevel = level;
    dlg->Show();
    return dlg;
}

}  // namespace

TEST(MainDlg, ComponentsMatchTheDesignerTable)
{
    createStringResFor(0x0409);
    TmainDlg dlg(nullptr);
    EXPECT_EQ(dlg.ClientWidth(), 1017);
    EXPECT_EQ(dlg.ClientHeight(), 391);
    EXPECT_EQ(dlg.FormStyle(), fsStayOnTop);
    EXPECT_TRUE(GetWindowLongPtrW(dlg.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongPtrW(dlg.Handle(), GWL_STYLE) & WS_THICKFRAME);
    EXPECT_EQ(dlg.Position, poScreenCenter);
    EXPECT_EQ(dlg.Font().Name(), UnicodeString(_D("Tahoma")));
    EXPECT_EQ(dlg.Font().Height(), -11);
    EXPECT_EQ(dlg.currentStep, 1);
    EXPECT_EQ(dlg.errorCount, 0);
    EXPECT_TRUE(dlg.programPath.IsEmpty());
    EXPECT_EQ(dlg.FindComponent(_D("btnok")), dlg.btnOK);
    expectGolden(dumpForm(dlg), "mainDlg-created.txt");
}

TEST(MainDlg, LicencePageAsTheUserFirstSeesIt)
{
    auto dlg = shownWizard(privNormalUser);
    EXPECT_TRUE(dlg->Memo1->Text() == stringResList[0]) << "the licence text is the memo's whole text";
    EXPECT_GT(dlg->Memo1->Lines()->Count(), 50);
    EXPECT_TRUE(IsWindowVisible(dlg->Memo1->Handle()));
    EXPECT_FALSE(dlg->cbAgree->Checked());
    EXPECT_FALSE(IsWindowEnabled(dlg->btnOK->Handle()));
    EXPECT_TRUE(IsWindowEnabled(dlg->btnCancel->Handle()));
    EXPECT_FALSE(IsWindowVisible(dlg->btnBack->Handle()));
    EXPECT_FALSE(IsWindowVisible(dlg->edProgramPath->Handle()));

    // Level 0: a sibling of the program files folder named after the user.
    wchar_t user[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(user, &size));
    UnicodeString expected = ExcludeTrailingPathDelimiter(getProgramPath()) + _D("_") + user + _D("\\");
    EXPECT_EQ(dlg->edProgramPath->Text(), expected);
    EXPECT_EQ(dlg->programPath, expected + _D("Tarnwick IT Solutions LTD\\vantrelDL\\"));
    EXPECT_FALSE(dlg->cbInstallForAllUsers->Checked());

    // The golden file is the same for every user.
    std::string dump = dumpForm(*dlg);
    std::string name = UnicodeString(user).toUtf8();
    for (size_t at; (at = dump.find("_" + name + "\\")) != std::string::npos;) dump.replace(at + 1, name.size(), "<user>");
    expectGolden(dump, "mainDlg-shown.txt");
}

TEST(MainDlg, CaptionsComeFromTheStringTable)
{
    createStringResFor(0x0407);
    TmainDlg dlg(nullptr);
    dlg.Show();
    struct {
        TControl* control;
        int id;
    } captions[] = {
        {dlg.Label1, 1}, {dlg.cbCreateDesktopIcon, 3}, {dlg.cbCreateStartMenuItem, 4},
        {dlg.cbStartProgAfterInstall, 5}, {dlg.btnBack, 6}, {dlg.btnCancel, 7}, {dlg.btnOK, 8},
        {dlg.cbAgree, 9}, {dlg.cbInstallForAllUsers, 32},
    };
    for (const auto& c : captions) EXPECT_EQ(c.control->Caption(), stringResList[c.id]) << c.control->Name;
    EXPECT_EQ(dlg.btnBack->Caption(), UnicodeString(_D("zur\u00fcck")));
    createStringResFor(0x0409);
}

TEST(MainDlg, AllUsersLevelProposesTheProgramFilesFolder)
{
    auto dlg = shownWizard(privAllUsers);
    EXPECT_EQ(dlg->edProgramPath->Text(), getProgramPath());
    EXPECT_TRUE(dlg->cbInstallForAllUsers->Checked());
}

TEST(MainDlg, AnchorsFollowTheFormSize)
{
    auto dlg = shownWizard(privNormalUser);
    struct Before {
        TControl* control;
        int left, top, width, height;
    } before[] = {
        {dlg->Panel1, 0, 0, 0, 0}, {dlg->Shape1, 0, 0, 0, 0}, {dlg->Memo1, 0, 0, 0, 0}, {dlg->cbAgree, 0, 0, 0, 0},
        {dlg->edProgramPath, 0, 0, 0, 0}, {dlg->btnGetInstallFolder, 0, 0, 0, 0}, {dlg->btnOK, 0, 0, 0, 0},
        {dlg->StatusBar1, 0, 0, 0, 0}, {dlg->Label7, 0, 0, 0, 0},
    };
    for (auto& b : before) b = {b.control, b.control->Left(), b.control->Top(), b.control->Width(), b.control->Height()};
    dlg->SetClientSize(917, 341);  // 100 narrower, 50 lower (a window may not outgrow the screen)
    struct Growth {
        int left, top, width, height;
    } growth[] = {
        {0, 0, -100, -50},  // Panel1: all sides
        {0, 0, 0, -50},     // Shape1: left, top, bottom
        {0, 0, -100, -50},  // Memo1 inside the first page: all sides
        {0, -50, 0, 0},     // cbAgree: left, bottom
        {0, 0, -100, 0},    // edProgramPath: left, top, right
        {-100, 0, 0, 0},    // btnGetInstallFolder: top, right
        {-100, -50, 0, 0},  // btnOK: right, bottom
        {0, -50, -100, 0},  // StatusBar1: along the bottom
        {0, 0, 0, 0},       // Label7: left, top
    };
    for (size_t i = 0; i < std::size(before); ++i) {
        const auto& b = before[i];
        SCOPED_TRACE(b.control->Name.toUtf8());
        EXPECT_EQ(b.control->Left() - b.left, growth[i].left);
        EXPECT_EQ(b.control->Top() - b.top, growth[i].top);
        EXPECT_EQ(b.control->Width() - b.width, growth[i].width);
        EXPECT_EQ(b.control->Height() - b.height, growth[i].height);
    }
    // The window itself moved, not only our record of it.
    RECT r = {};
    GetWindowRect(dlg->btnOK->Handle(), &r);
    MapWindowPoints(nullptr, dlg->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, dlg->btnOK->Left());
    EXPECT_EQ(r.top, dlg->btnOK->Top());
}

TEST(MainDlg, IAgreeEnablesContinueAndUncheckingDisablesItAgain)
{
    auto dlg = shownWizard(privNormalUser);
    SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(dlg->cbAgree->Checked());
    EXPECT_TRUE(IsWindowEnabled(dlg->btnOK->Handle()));
    SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(dlg->btnOK->Handle()));
}

TEST(MainDlg, LinksOfTheLeftAreaAreClickedThroughTheirPanel)
{
    auto dlg = shownWizard(privNormalUser);
    int clicks = 0;
    dlg->Label6->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, dlg->Label6);
        ++clicks;
    };
    // A click is a press and a release on the label, which has no window of its own.
    LPARAM at = MAKELPARAM(dlg->Label6->Left() + 2, dlg->Label6->Top() + 2);
    SendMessageW(dlg->Panel1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(dlg->Panel1->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 1);
    // Pressed on the label, released elsewhere: no click.
    SendMessageW(dlg->Panel1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(dlg->Panel1->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 300));
    EXPECT_EQ(clicks, 1);
}

// Every caption is measured with the font it is drawn with: the left area's notice line
// was once cut after "Solu" because its fixed width had been chosen for another font.
TEST(MainDlg, EveryTextFitsItsControlInBothLanguages)
{
    for (LCID locale : {0x0409, 0x0407}) {
        createStringResFor(locale);
        TmainDlg dlg(nullptr);
        dlg.privilegeLevel = privAllUsers;
        dlg.Show();
        dlg.cbAgree->SetChecked(true);
        std::vector<std::string> clipped = textsThatDoNotFit(dlg);
        EXPECT_TRUE(clipped.empty()) << "locale " << std::hex << locale << ": "
                                     << ::testing::PrintToString(clipped);
        // The options stay inside the page, apart from each other and above the memo.
        TCheckBox* row[] = {dlg.cbCreateDesktopIcon, dlg.cbCreateStartMenuItem, dlg.cbInstallForAllUsers,
                            dlg.cbStartProgAfterInstall};
        for (TCheckBox* box : row) {
            EXPECT_LE(box->Left() + box->Width(), dlg.Memo2->Left() + dlg.Memo2->Width()) << box->Name.toUtf8();
            EXPECT_LE(box->Top() + box->Height(), dlg.Memo2->Top()) << box->Name.toUtf8();
            for (TCheckBox* other : row) {
                if (other == box) continue;
                bool apart = box->Left() + box->Width() <= other->Left() || other->Left() + other->Width() <= box->Left() ||
                             box->Top() + box->Height() <= other->Top() || other->Top() + other->Height() <= box->Top();
                EXPECT_TRUE(apart) << box->Name.toUtf8() << " overlaps " << other->Name.toUtf8();
            }
        }
    }
    createStringResFor(0x0409);
}
