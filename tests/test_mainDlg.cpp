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

TEST(MainDlg, LinksOfTheLeftAreaAreClickedWithTheMouse)
{
    auto dlg = shownWizard(privNormalUser);
    int clicks = 0;
    dlg->Label6->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, dlg->Label6);
        ++clicks;
    };
    // A click is a press and a release on the link's text, which its window passes on.
    HWND link = dlg->Label6->Handle();
    LPARAM at = MAKELPARAM(2, 2);
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(link, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 1);
    // Pressed on the link, released elsewhere: no click.
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(500, 300));
    EXPECT_EQ(clicks, 1);
}

// The scalings the forms are checked at: 100, 125, 150 and 200 per cent.
const int everyDpi[] = {96, 120, 144, 192};

// Every caption is measured with the font it is drawn with: the left area's notice line
// was once cut after "Solu" because its fixed width had been chosen for another font.
// The same at every scaling: the summary's " !" was cut at 120 DPI.
TEST(MainDlg, EveryTextFitsItsControlInBothLanguages)
{
    for (int dpi : everyDpi)
    for (LCID locale : {0x0409, 0x0407}) {
        SCOPED_TRACE("dpi " + std::to_string(dpi));
        ScopedFormDpi scaling(dpi);
        createStringResFor(locale);
        TmainDlg dlg(nullptr);
        dlg.privilegeLevel = privAllUsers;
        dlg.Show();
        dlg.cbAgree->SetChecked(true);
        std::vector<std::string> clipped = textsThatDoNotFit(dlg);
        EXPECT_TRUE(clipped.empty()) << "locale " << std::hex << locale << ": "
                                     << ::testing::PrintToString(clipped);
        // No text runs under a neighbour, on either page ("Installationsverzeichnis :" once
        // ran under the folder edit).
        for (int page = 1; page <= 2; ++page) {
            dlg.PanelFirstStep->SetVisible(page == 1);
            dlg.PanelSecondStep->SetVisible(page == 2);
            EXPECT_EQ(labelsOverOtherControls(dlg), std::vector<std::string>{})
                << "locale " << std::hex << locale << " page " << page;
        }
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

// A control's window is its design rectangle times DPI/96, each of left, top, width and
// height rounded to the nearest pixel (halves away from zero); fonts scale the same way.
TEST(MainDlg, EveryControlIsItsDesignRectangleScaled)
{
    struct Case {
        int dpi;
        RECT client;  // width and height of the client area
        RECT btnOK;   // left, top, width, height
        RECT edProgramPath;
        RECT Shape1;
        int fontHeight;
    } cases[] = {
        {96, {0, 0, 1017, 391}, {926, 341, 75, 25}, {144, 13, 535, 21}, {8, 10, 265, 307}, -11},
        {120, {0, 0, 1271, 489}, {1158, 426, 94, 31}, {180, 16, 669, 26}, {10, 13, 331, 384}, -14},
        {144, {0, 0, 1526, 587}, {1389, 512, 113, 38}, {216, 20, 803, 32}, {12, 15, 398, 461}, -17},
        {192, {0, 0, 2034, 782}, {1852, 682, 150, 50}, {288, 26, 1070, 42}, {16, 20, 530, 614}, -22},
    };
    createStringResFor(0x0409);
    for (const Case& c : cases) {
        SCOPED_TRACE("dpi " + std::to_string(c.dpi));
        ScopedFormDpi scaling(c.dpi);
        TmainDlg dlg(nullptr);
        RECT client = {};
        GetClientRect(dlg.Handle(), &client);
        EXPECT_EQ(client.right, c.client.right);
        EXPECT_EQ(client.bottom, c.client.bottom);
        auto windowRect = [](TWinControl* control) {
            RECT r = {};
            GetWindowRect(control->Handle(), &r);
            MapWindowPoints(nullptr, GetParent(control->Handle()), reinterpret_cast<POINT*>(&r), 2);
            return RECT{r.left, r.top, r.right - r.left, r.bottom - r.top};
        };
        auto expectRect = [](RECT actual, RECT expected, const char* name) {
            EXPECT_EQ(actual.left, expected.left) << name;
            EXPECT_EQ(actual.top, expected.top) << name;
            EXPECT_EQ(actual.right, expected.right) << name << " width";
            EXPECT_EQ(actual.bottom, expected.bottom) << name << " height";
        };
        expectRect(windowRect(dlg.btnOK), c.btnOK, "btnOK");
        expectRect(windowRect(dlg.edProgramPath), c.edProgramPath, "edProgramPath");
        RECT shape = dlg.Shape1->pixelBounds();
        expectRect(RECT{shape.left, shape.top, shape.right - shape.left, shape.bottom - shape.top}, c.Shape1, "Shape1");
        LOGFONTW font = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dlg.btnOK->Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(font.lfHeight, c.fontHeight);

        // Every windowed control, by the same rule; the design units read back unchanged.
        for (int i = 0; i < dlg.ComponentCount(); ++i) {
            auto* control = dynamic_cast<TWinControl*>(dlg.Components(i));
            if (!control || dynamic_cast<TStatusBar*>(control)) continue;  // the bar takes its own height
            SCOPED_TRACE(control->Name.toUtf8());
            RECT r = windowRect(control);
            EXPECT_EQ(r.left, MulDiv(control->Left(), c.dpi, 96));
            EXPECT_EQ(r.top, MulDiv(control->Top(), c.dpi, 96));
            EXPECT_EQ(r.right, MulDiv(control->Width(), c.dpi, 96));
            EXPECT_EQ(r.bottom, MulDiv(control->Height(), c.dpi, 96));
        }
        EXPECT_EQ(dlg.btnOK->Left(), 926);
        EXPECT_EQ(dlg.ClientWidth(), 1017);
    }
}

// Moved to a monitor of another DPI, the form takes the rectangle the system suggests and
// scales its controls and fonts anew from the design.
TEST(MainDlg, AMoveToAnotherDpiScalesTheFormInTheSuggestedRectangle)
{
    createStringResFor(0x0409);
    ScopedFormDpi scaling(96);
    TmainDlg dlg(nullptr);
    RECT suggested = {40, 30, 40 + 1560, 30 + 640};
    {
        ScopedFormDpi moved(144);
        SendMessageW(dlg.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    }
    RECT window = {};
    GetWindowRect(dlg.Handle(), &window);
    EXPECT_EQ(window.left, suggested.left);
    EXPECT_EQ(window.top, suggested.top);
    EXPECT_EQ(window.right - window.left, suggested.right - suggested.left);
    EXPECT_EQ(dlg.PixelsPerInch(), 144);
    RECT button = {};
    GetWindowRect(dlg.btnGetInstallFolder->Handle(), &button);
    EXPECT_EQ(button.right - button.left, 38);  // 25 at 150 %
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dlg.btnOK->Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -17);
    // Anchored to the right and bottom, the buttons keep their design distance to the corner
    // (within the rounding of the scaled client size and of the button's own place).
    RECT client = {};
    GetClientRect(dlg.Handle(), &client);
    RECT ok = {};
    GetWindowRect(dlg.btnOK->Handle(), &ok);
    MapWindowPoints(nullptr, dlg.Handle(), reinterpret_cast<POINT*>(&ok), 2);
    EXPECT_NEAR(client.right - ok.right, MulDiv(16, 144, 96), 2);
    EXPECT_NEAR(client.bottom - ok.bottom, MulDiv(25, 144, 96), 2);
}
