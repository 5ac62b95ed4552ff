// High contrast: in a high-contrast scheme every form paints its texts in the system's
// colours, and every text keeps a contrast of at least 4.5:1 against what it is painted on,
// in the black and in the white scheme. Wine cannot switch the system's flag on, so the
// tests set the override the program reads for this (VANTREL_HIGH_CONTRAST) and the
// scheme's colours themselves (SetSysColors, put back afterwards; the test runs alone).
#include <gtest/gtest.h>

#include "app/vantrelDL/aboutForm.h"
#include "app/vantrelDL/mainForm.h"
#include "HighContrast.h"
#include "language/stringRes.h"
#include "tests/support/ScriptedModalUI.h"
#include "wizard/mainDlg.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(COLORREF c)
{
    auto channel = [](int v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

double contrast(COLORREF a, COLORREF b)
{
    double la = luminance(a), lb = luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

struct Scheme {
    const char* name;
    COLORREF window, windowText, hotLight, buttonFace, buttonText;
};
const Scheme black = {"high contrast black", RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 0, 0),
                      RGB(255, 255, 255)};
const Scheme white = {"high contrast white", RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 159), RGB(255, 255, 255),
                      RGB(0, 0, 0)};

const INT schemeElements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HOTLIGHT, COLOR_BTNFACE, COLOR_BTNTEXT};

// One text as it is painted: its colour and the colour beneath it.
struct PaintedText {
    std::string name;
    COLORREF text, background;
};

// The texts of a form's labels and links, with the colours their painting takes: a
// transparent label shows the shape it lies on, or its parent's colour.
std::vector<PaintedText> paintedTexts(TForm& form)
{
    std::vector<PaintedText> texts;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(form.Components(i));
        if (!c || !c->Showing() || c->Caption().IsEmpty()) continue;
        TColor beneath = c->Parent() ? c->Parent()->Color() : form.Color();
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            if (!label->Transparent) beneath = label->Color();
            else if (label->Parent())
                for (int j = 0; j < label->Parent()->ControlCount(); ++j)
                    if (auto* shape = dynamic_cast<TShape*>(label->Parent()->Controls(j))) {
                        RECT both = {}, a = label->pixelBounds(), b = shape->pixelBounds();
                        if (IntersectRect(&both, &a, &b)) beneath = shape->BrushColor;
                    }
        } else if (dynamic_cast<TLinkLabel*>(c)) {
            beneath = c->Color();
        } else {
            continue;
        }
        texts.push_back({c->Name.toUtf8(), ColorToRGB(c->Font().Color()), ColorToRGB(beneath)});
    }
    return texts;
}

class HighContrast : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (INT element : schemeElements) saved.push_back(GetSysColor(element));
        createStringResFor(0x0409);
    }
    void TearDown() override
    {
        SetSysColors(static_cast<int>(saved.size()), schemeElements, saved.data());
        SetEnvironmentVariableW(L"VANTREL_HIGH_CONTRAST", nullptr);
    }
    void use(const Scheme& s)
    {
        const COLORREF colours[] = {s.window, s.windowText, s.hotLight, s.buttonFace, s.buttonText};
        ASSERT_TRUE(SetSysColors(5, schemeElements, colours));
        SetEnvironmentVariableW(L"VANTREL_HIGH_CONTRAST", L"1");
        ASSERT_TRUE(highContrastActive());
    }
    void expectReadable(TForm& form, const char* what)
    {
        std::vector<PaintedText> texts = paintedTexts(form);
        EXPECT_FALSE(texts.empty()) << what;
        for (const PaintedText& t : texts)
            EXPECT_GE(contrast(t.text, t.background), 4.5)
                << what << ": " << t.name << " text " << std::hex << t.text << " on " << t.background;
    }
    std::vector<COLORREF> saved;
    ScriptedModalUI ui;
};

}  // namespace

// Every form in both schemes: each text readable against what it is painted on, the left
// area in the scheme's window colours, and the pictures still there.
TEST_F(HighContrast, EveryTextKeepsItsContrastInBothSchemes)
{
    for (const Scheme* scheme : {&black, &white}) {
        SCOPED_TRACE(scheme->name);
        use(*scheme);
        auto dlg = std::make_unique<TmainDlg>(nullptr);
        dlg->Show();
        Application->ProcessMessages();
        expectReadable(*dlg, "wizard, first page");
        EXPECT_EQ(ColorToRGB(dlg->Shape1->BrushColor), scheme->window) << "the left area";
        EXPECT_EQ(ColorToRGB(dlg->Label6->Font().Color()), scheme->hotLight) << "a link";
        EXPECT_GT(dlg->Image2->Picture().Width(), 0) << "the pictures stay";
        SendMessageW(dlg->cbAgree->Handle(), BM_CLICK, 0, 0);
        SendMessageW(dlg->btnOK->Handle(), BM_CLICK, 0, 0);
        expectReadable(*dlg, "wizard, second page");
        dlg.reset();

        TMainForm form(nullptr);
        form.Show();
        Application->ProcessMessages();
        expectReadable(form, "application");
        TAboutForm about(&form);
        about.Show();
        expectReadable(about, "About box");
        about.Hide();
        form.Hide();
    }
}

// Without a high-contrast scheme the left area keeps its fixed white and its blue links.
TEST_F(HighContrast, TheOrdinarySchemeKeepsTheDesignedColours)
{
    SetEnvironmentVariableW(L"VANTREL_HIGH_CONTRAST", nullptr);
    if (highContrastActive()) GTEST_SKIP() << "the system has a high-contrast scheme on";
    TmainDlg dlg(nullptr);
    EXPECT_EQ(dlg.Shape1->BrushColor, clWhite);
    EXPECT_EQ(dlg.STATIC_PROGNAME->Color(), clWhite);
    EXPECT_EQ(dlg.Label6->Font().Color(), clBlue);
    EXPECT_EQ(dlg.Label7->Color(), clWhite);
}

// A scheme switched on while the wizard is open, and off again, takes effect at once.
TEST_F(HighContrast, ASchemeSwitchedMeanwhileTakesEffect)
{
    SetEnvironmentVariableW(L"VANTREL_HIGH_CONTRAST", nullptr);
    if (highContrastActive()) GTEST_SKIP() << "the system has a high-contrast scheme on";
    TmainDlg dlg(nullptr);
    dlg.Show();
    Application->ProcessMessages();
    use(black);
    SendMessageW(dlg.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_EQ(ColorToRGB(dlg.Shape1->BrushColor), black.window);
    EXPECT_EQ(ColorToRGB(dlg.Label7->Font().Color()), black.hotLight);
    expectReadable(dlg, "after the switch");
    SetEnvironmentVariableW(L"VANTREL_HIGH_CONTRAST", nullptr);
    SendMessageW(dlg.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(dlg.Shape1->BrushColor, clWhite);
    EXPECT_EQ(dlg.Label7->Font().Color(), clBlue);
    dlg.Hide();
}
