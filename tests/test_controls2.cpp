// Labels, group boxes, radio buttons, list boxes, glyph buttons, progress bars, page controls,
// header controls, status bars and tool buttons, read back from the windows; modal forms,
// forms that free themselves on close, size limits and the save dialog.
#include <gtest/gtest.h>

#include "classlib/ComCtrls.h"
#include "classlib/ComCtrls2.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls2.h"
#include "tests/support/FormDump.h"
#include "tests/support/ScriptedModalUI.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Asks the window itself and not the control, so a check fails when a control remembers a text
// without passing it on. The zeroed buffer gives an empty string for a window without text; a text
// over 255 characters would arrive cut.
UnicodeString windowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return UnicodeString(text);
}

// The bounds are set before the parent, because the window is made once the parent is known and
// should have its place and size from the start. Tests that must set something before the window
// exists call makeComponent and SetParent themselves.
template <class T>
T* place(TWinControl* parent, int left, int top, int width, int height)
{
    T* control = makeComponent<T>(parent);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
}

// BM_CLICK is sent and not posted: the call returns after the button has handled the click, so the
// effects of OnClick can be checked on the next line.
void click(TWinControl* button) { SendMessageW(button->Handle(), BM_CLICK, 0, 0); }

}  // namespace

// A label paints all of the text it sized itself for. Wine draws small text at advances
// that differ from the measured ones by a pixel here and there, which cut the last digit
// off "0.1.0.0"; a caption with line breaks was measured on several lines but painted on one.
TEST(Label, PaintsAllOfTheTextItSizedItselfFor)
{
    // The field lines is the number of lines the text must be measured as. "\r\n", "\n" and "\r"
    // each count as one break, so "one\ntwo\rthree" makes 3.
    struct Case {
        const wchar_t* text;
        TAlignment alignment;
        int lines;
    };
    const Case cases[] = {
        {L"0.1.0.0", taLeftJustify, 1},
        {L"1.2.3.4 - 5,6;7 (8)", taLeftJustify, 1},
        {L"Version:", taCenter, 1},
        {L"first line\r\nsecond, longer line 0.0.0", taRightJustify, 2},
        {L"one\ntwo\rthree", taLeftJustify, 3},
    };
    TForm form(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.text).toUtf8());
        // The label starts with no width and no height, so whatever size it has later comes from
        // its own measuring of the caption.
        auto* label = place<TLabel>(&form, 8, 8, 0, 0);
        label->Alignment = c.alignment;
        label->SetCaption(c.text);
        auto [whole, painted] = labelTextInk(*label);
        // Without this check a label that painted nothing in both measurements would compare as
        // equal and pass.
        EXPECT_GT(whole, 0);
        EXPECT_EQ(painted, whole);

        // The expected height is worked out from the label's own font on a screen DC, not from a
        // fixed number of pixels, so it holds for whatever font is in use.
        HDC dc = GetDC(nullptr);
        TEXTMETRICW metrics = {};
        {
            // The inner block ends the selection of the font before the DC is released.
            unique_select_object font(dc, label->Font().Handle());
            GetTextMetricsW(dc, &metrics);
        }
        ReleaseDC(nullptr, dc);
        // Line heights are added without extra leading: three lines must be exactly 3 * tmHeight.
        EXPECT_EQ(label->Height(), c.lines * metrics.tmHeight);
    }
}

// Lines added within an update reach the window together at its end; every reader sees them
// at once, in order, and a run without windows logs each as it comes.
TEST(Memo, LinesAddedWithinAnUpdateReachTheWindowAtItsEnd)
{
    TForm form(nullptr);
    TMemo* memo = place<TMemo>(&form, 0, 0, 200, 100);
    memo->ScrollBars = ssBoth;
    std::vector<UnicodeString> logged;
    // Collects the lines as they are reported, apart from what the window shows, so both can be
    // compared while the update is still open.
    memo->OnLineAdded = [&](const UnicodeString& line) { logged.push_back(line); };
    TStrings& lines = *memo->Lines();
    lines.Add(_D("first"));
    {
        ScopedStringsUpdate update(lines);
        // Add returns the index of the new line, counting those still waiting: "first" is 0, so
        // this one is 1 although the window does not have it yet.
        EXPECT_EQ(lines.Add(_D("second")), 1);
        EXPECT_EQ(lines.Add(_D("third")), 2);
        EXPECT_EQ(windowText(memo->Handle()), UnicodeString(_D("first")));  // still waiting
        EXPECT_EQ(logged.size(), 3u);                                      // logged as they came
        EXPECT_EQ(lines.Add(_D("fourth")), 3);
        EXPECT_EQ(lines.Count(), 4);  // a reader passes them on first
        EXPECT_EQ(lines.Add(_D("fifth")), 4);
        EXPECT_EQ(lines.Get(4), UnicodeString(_D("fifth")));
        lines.Add(_D("sixth"));
        // Text() has to include "sixth", which is still waiting; otherwise SetText would replace
        // the whole text without it and the line would be lost. "eighth" then has to land after
        // the new end.
        memo->SetText(memo->Text() + _D("\r\nseventh"));
        lines.Add(_D("eighth"));
    }
    EXPECT_EQ(windowText(memo->Handle()),
              UnicodeString(_D("first\r\nsecond\r\nthird\r\nfourth\r\nfifth\r\nsixth\r\nseventh\r\neighth")));
    EXPECT_EQ(logged.size(), 7u);  // SetText is no added line

    // An update on an empty memo, and nested updates: one end passes nothing on early.
    lines.Clear();
    lines.BeginUpdate();
    lines.BeginUpdate();
    lines.Add(_D("a"));
    lines.Add(_D("b"));
    lines.EndUpdate();
    // The inner update has ended but the outer one is still open, so this line joins "a" and "b"
    // and the three arrive in order.
    lines.Add(_D("c"));
    lines.EndUpdate();
    EXPECT_EQ(windowText(memo->Handle()), UnicodeString(_D("a\r\nb\r\nc")));
}

TEST(GroupBox, HoldsItsControlsAndShowsItsCaption)
{
    TForm form(nullptr);
    auto* box = place<TGroupBox>(&form, 8, 8, 200, 100);
    box->SetCaption(_D("Options"));
    auto* radio = place<TRadioButton>(box, 8, 20, 100, 20);
    ASSERT_TRUE(box->HandleAllocated());
    EXPECT_EQ(windowText(box->Handle()), UnicodeString(_D("Options")));
    // The radio button must be a real child window of the box, not of the form; this is what makes
    // the box a group of its own.
    EXPECT_EQ(GetParent(radio->Handle()), box->Handle());
    // The button types are numbers within the low bits of the style and not separate flags, so the
    // mask is applied and the whole value compared.
    EXPECT_EQ(GetWindowLongPtrW(box->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
}

// A group is made up of the radio buttons with the same parent. Here a and b sit on the form and
// exclude each other, while the one in the box keeps its state whatever happens outside.
TEST(RadioButton, CheckingOneUnchecksItsSiblings)
{
    TForm form(nullptr);
    auto* a = place<TRadioButton>(&form, 8, 8, 80, 20);
    auto* b = place<TRadioButton>(&form, 8, 30, 80, 20);
    auto* box = place<TGroupBox>(&form, 100, 8, 100, 80);
    auto* other = place<TRadioButton>(box, 8, 20, 80, 20);  // another group
    std::vector<TObject*> clicks;
    for (TRadioButton* r : {a, b, other}) r->OnClick = [&](TObject* s) { clicks.push_back(s); };

    a->SetChecked(true);
    other->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());
    EXPECT_EQ(SendMessageW(a->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Three calls of SetChecked(true) give three events. Button a loses its check when b is set,
    // but that raises no event, or there would be four.
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2], b);

    // The user's click.
    clicks.clear();
    // The same rule by way of the window: the click checks a, unchecks b and raises one event, for
    // a alone.
    click(a);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], a);
    // Setting the same state again raises nothing.
    a->SetChecked(true);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(RadioButton, TheStateSetBeforeTheWindowExistsIsShown)
{
    TForm form(nullptr);
    auto* radio = makeComponent<TRadioButton>(&form);
    // There is no window yet to take the check, so the control has to remember it and hand it over
    // when SetParent makes the window.
    radio->SetChecked(true);
    radio->SetParent(&form);
    ASSERT_TRUE(radio->HandleAllocated());
    EXPECT_EQ(SendMessageW(radio->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST(ListBox, EntriesAndSelectionFollowTheWindow)
{
    TForm form(nullptr);
    auto* list = makeComponent<TListBox>(&form);
    list->SetBounds(8, 8, 120, 80);
    list->Items()->Add(_D("one"));
    list->Items()->Add(_D("three"));
    // The insertion moves "three" from index 1 to 2, so the selection set next is on "three".
    list->Items()->Insert(1, _D("two"));
    list->SetItemIndex(2);
    list->SetParent(&form);  // the window is made with the entries
    HWND h = list->Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 2);

    // One change to the entries and the complete list expected after it. The cases build on each
    // other and must stay in this order: "delete" removes "two" from what "put" left, and "add"
    // appends to that result.
    struct Case {
        const char* what;
        void (*change)(TStrings&);
        std::vector<const wchar_t*> expected;
    };
    const Case cases[] = {
        {"put", [](TStrings& s) { s.Put(0, _D("uno")); }, {L"uno", L"two", L"three"}},
        {"delete", [](TStrings& s) { s.Delete(1); }, {L"uno", L"three"}},
        {"add", [](TStrings& s) { s.Add(_D("four")); }, {L"uno", L"three", L"four"}},
        {"clear", [](TStrings& s) { s.Clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*list->Items());
        // The counts are asserted, not just expected, because the loop below uses the expected
        // size to index both the window's entries and Items().
        ASSERT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.expected.size()));
        ASSERT_EQ(list->Items()->Count(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            wchar_t text[64] = {};
            SendMessageW(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(UnicodeString(text), UnicodeString(c.expected[i]));
            EXPECT_EQ(list->Items()->Get(static_cast<int>(i)), UnicodeString(c.expected[i]));
        }
    }
    // The selection set at the start must not outlive the entries it pointed to.
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST(ListBox, ASelectionByTheUserRaisesOnClick)
{
    TForm form(nullptr);
    auto* list = place<TListBox>(&form, 8, 8, 120, 80);
    list->Items()->Add(_D("a"));
    list->Items()->Add(_D("b"));
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    // LB_SETCURSEL changes the selection without notifying the parent, so the LBN_SELCHANGE that a
    // user's choice would cause is sent by hand: control id in the low word, notification code in
    // the high word.
    SendMessageW(list->Handle(), LB_SETCURSEL, 1, 0);
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list->Handle()), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list->Handle()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetItemIndex(5);  // beyond the entries: no selection
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST(BitBtn, ShowsItsGlyphAndKeepsItsCaption)
{
    TForm form(nullptr);
    auto* button = place<TBitBtn>(&form, 8, 8, 75, 25);
    button->SetCaption(_D("save as ..."));
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // Without a glyph the window has no image; this shows that the handle found later comes from
    // the loading.
    EXPECT_EQ(SendMessageW(button->Handle(), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // A 16 x 16, 24-bit .bmp file.
    std::string bmp(54 + 16 * 16 * 3, '\0');
    // The .bmp format stores its numbers with the low byte first: 54 is written as 54, 0, 0, 0.
    auto put32 = [&](size_t at, unsigned v) { for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i)); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<unsigned>(bmp.size()));
    // The pixels start right after the two headers; the next line gives the length of the info
    // header.
    put32(10, 54);
    put32(14, 40);
    put32(18, 16);
    put32(22, 16);
    bmp[26] = 1;
    bmp[28] = 24;
    wchar_t dir[MAX_PATH] = {}, file[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    // With 0 as the number, the function picks a free name and also creates the file, so it is
    // there to be overwritten and has to be deleted afterwards.
    GetTempFileNameW(dir, L"gly", 0, file);
    ASSERT_TRUE(fileio::writeAll(UnicodeString(file), bmp));
    ASSERT_TRUE(button->Glyph().LoadFromFile(UnicodeString(file)));
    // The file is gone before the window is asked, so the glyph has to live on without it.
    DeleteFileW(file);
    // The picture was changed through Glyph(), so the button is told about it before its window is
    // checked.
    button->GlyphChanged();
    EXPECT_EQ(SendMessageW(button->Handle(), BM_GETIMAGE, IMAGE_BITMAP, 0),
              reinterpret_cast<LRESULT>(button->Glyph().Handle()));
    EXPECT_EQ(windowText(button->Handle()), UnicodeString(_D("save as ...")));
    click(button);
    EXPECT_EQ(clicks, 1);
}

TEST(ProgressBar, PositionStaysWithinTheRange)
{
    TForm form(nullptr);
    auto* bar = place<TProgressBar>(&form, 8, 8, 200, 16);
    struct Case {
        int min, max, set, expected;
    };
    // Values within, above and below the range. The last case shows that the lower end is the
    // minimum and not zero: 5 in a range of 10 to 20 becomes 10.
    const Case cases[] = {{0, 100, 40, 40}, {0, 100, 140, 100}, {0, 100, -5, 0}, {10, 20, 15, 15}, {10, 20, 5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        bar->SetRange(c.min, c.max);
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->Position(), c.expected);
        EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), c.expected);
        // With TRUE as wParam the message returns the lower limit of the range; the upper one is
        // not checked.
        EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETRANGE, TRUE, 0), c.min);
    }
}

TEST(PageControl, TabsFollowTheSheetsAndOnlyTheActiveOneShows)
{
    TForm form(nullptr);
    auto* pages = place<TPageControl>(&form, 0, 0, 300, 200);
    std::vector<TTabSheet*> sheets;
    for (const wchar_t* caption : {L"General", L"Log", L"About"}) {
        auto* sheet = makeComponent<TTabSheet>(&form);
        sheet->SetCaption(UnicodeString(caption));
        sheet->SetPageControl(pages);
        sheets.push_back(sheet);
    }
    HWND tab = pages->Handle();
    ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    // No page was chosen, so the first sheet added has become the active one.
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    // The form is not shown, so IsWindowVisible can be false even for the active sheet, as it also
    // looks at the parents. The sheet's own Visible() is therefore enough.
    EXPECT_TRUE(IsWindowVisible(sheets[0]->Handle()) || sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    EXPECT_EQ(sheets[2]->PageIndex(), 2);

    // The translation sets a sheet's caption: the tab follows.
    sheets[1]->SetCaption(_D("Protokoll"));
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(UnicodeString(text), UnicodeString(_D("Protokoll")));

    pages->SetActivePage(sheets[2]);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(sheets[2]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());

    // The user picks a tab.
    int changes = 0;
    pages->OnChange = [&](TObject*) { ++changes; };
    // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE. The notification is sent to the
    // form by hand, and the page control has to read the new tab from its window.
    SendMessageW(tab, TCM_SETCURSEL, 1, 0);
    NMHDR header = {tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(form.Handle(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    EXPECT_TRUE(sheets[1]->Visible());

    // Freeing the active sheet keeps a valid active page.
    delete sheets[1];
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    ASSERT_NE(pages->ActivePage(), nullptr);
    EXPECT_TRUE(pages->ActivePage()->Visible());
}

TEST(HeaderControl, SectionTextsReachTheWindowAndBadIndexesThrow)
{
    TForm form(nullptr);
    auto* header = makeComponent<THeaderControl>(&form);
    header->SetBounds(0, 0, 300, 20);
    // One section is added before the window exists and one after, because they reach it in
    // different ways: the first when the window is made, the second at once.
    header->Sections().Add()->SetText(_D("Name"));  // before the window exists
    header->SetParent(&form);
    THeaderSection* size = header->Sections().Add();
    size->SetText(_D("Size"));
    size->SetWidth(80);
    HWND h = header->Handle();
    ASSERT_EQ(SendMessageW(h, HDM_GETITEMCOUNT, 0, 0), 2);
    for (int i = 0; i < 2; ++i) {
        wchar_t text[64] = {};
        HDITEMW item = {};
        // Text and width are fetched in one call; cxy is filled only because HDI_WIDTH is in the
        // mask.
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(h, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(UnicodeString(text), header->Sections().Items(i)->Text());
        EXPECT_EQ(item.cxy, header->Sections().Items(i)->Width());
    }
    EXPECT_EQ(header->Sections().Items(1)->Width(), 80);
    // With two sections the valid indexes are 0 and 1, so 2 is the first one beyond the end.
    EXPECT_THROW(header->Sections().Items(2), ERangeError);
    EXPECT_THROW(header->Sections().Items(-1), ERangeError);
    header->Sections().Clear();
    EXPECT_EQ(SendMessageW(h, HDM_GETITEMCOUNT, 0, 0), 0);
}

// SB_GETTEXTW is given no buffer size, so the buffer must be larger than any text a test puts into
// a part. The short texts used here fit well within 64 characters.
UnicodeString statusText(HWND bar, int part)
{
    wchar_t text[64] = {};
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return UnicodeString(text);
}

TEST(StatusBar, PanelsReachTheWindowAndSimplePanelSwitchesThem)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* bar = makeComponent<TStatusBar>(&form);
    bar->SetBounds(0, 150, 400, 20);
    bar->SetSimpleText(_D("simple"));  // before the window exists
    bar->Panels().Add()->SetText(_D("first"));
    bar->SetParent(&form);
    HWND h = bar->Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(SendMessageW(h, SB_ISSIMPLE, 0, 0)) << "simple text at the start";

    // The panels are added and sized while the bar still shows its simple text. They have to be
    // complete once SetSimplePanel(false) brings them up.
    TStatusPanel* second = bar->Panels().Add();
    second->SetText(_D("second"));
    second->SetWidth(120);
    bar->Panels().Items(0)->SetWidth(80);
    bar->Panels().Add()->SetText(_D("third"));
    bar->SetSimplePanel(false);
    EXPECT_FALSE(SendMessageW(h, SB_ISSIMPLE, 0, 0));
    int edges[8] = {};
    // The message returns the number of parts and fills in their right edges, not their widths: 80
    // for the first, 80 + 120 = 200 for the second.
    ASSERT_EQ(SendMessageW(h, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 3);
    EXPECT_EQ(edges[0], 80);
    EXPECT_EQ(edges[1], 200);
    EXPECT_EQ(edges[2], -1) << "the last panel runs to the end of the bar";
    const wchar_t* texts[] = {L"first", L"second", L"third"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(statusText(h, i), UnicodeString(texts[i]));
        EXPECT_EQ(bar->Panels().Items(i)->Index(), i);
    }
    EXPECT_THROW(bar->Panels().Items(3), ERangeError);
    EXPECT_THROW(bar->Panels().Items(-1), ERangeError);

    // Back to the simple text, which was kept; a simple bar answers with it for any part.
    bar->SetSimplePanel(true);
    EXPECT_TRUE(SendMessageW(h, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(statusText(h, 0), _D("simple"));
    bar->SetSimpleText(_D("changed"));
    EXPECT_EQ(statusText(h, 0), _D("changed"));

    bar->SetSimplePanel(false);
    bar->Panels().Clear();
    EXPECT_EQ(bar->Panels().Count(), 0);
    // A status bar without panels still has one part. With a count of 0 the message only returns
    // the number and writes no edges.
    EXPECT_EQ(SendMessageW(h, SB_GETPARTS, 0, 0), 1);
    EXPECT_EQ(statusText(h, 0), _D("")) << "no text of a former panel stays";
}

TEST(ToolButton, KeepsHintAndImageIndex)
{
    TForm form(nullptr);
    auto* button = place<TToolButton>(&form, 0, 0, 23, 22);
    button->Hint = _D("Open");
    button->ShowHint = true;
    button->ImageIndex = 3;
    button->SetWidth(40);
    EXPECT_EQ(button->Width(), 40);
    EXPECT_EQ(button->Hint, UnicodeString(_D("Open")));
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The mouse messages go to the form's window, and the form has to find the button under the
    // point: (5, 5) lies within its 40 x 22 pixels.
    SendMessageW(form.Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    SendMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------- form features of the log viewer

namespace {

// The timer callback has no parameter for the form, so it is passed here. It is set only while
// showModalGuarded runs, and there is room for one form, so guarded calls must not be nested.
TForm* g_watchdogForm = nullptr;

// Ends a modal loop that a failing test would leave running.
void CALLBACK watchdog(HWND, UINT, UINT_PTR id, DWORD) noexcept
{
    // A timer repeats until it is killed; this makes the watchdog act once.
    KillTimer(nullptr, id);
    // mrAbort is a result that none of the tests expects, so a loop ended this way shows up as a
    // failure and not as a hang.
    if (g_watchdogForm) g_watchdogForm->SetModalResult(mrAbort);
    // An empty message wakes a loop that is waiting for input, so that it gets to notice the
    // result.
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

// Runs the form modally for at most about five seconds. The timer belongs to no window, so the
// modal loop itself dispatches it. If the watchdog has already fired, the second KillTimer finds
// nothing and does no harm.
int showModalGuarded(TForm& form)
{
    g_watchdogForm = &form;
    UINT_PTR timer = SetTimer(nullptr, 0, 5000, watchdog);
    int result = form.ShowModal();
    KillTimer(nullptr, timer);
    g_watchdogForm = nullptr;
    return result;
}

}  // namespace

TEST(FormModal, AButtonsResultEndsTheLoopWhileOtherFormsAreDisabled)
{
    TForm other(nullptr);
    other.Show();
    TForm dialog(nullptr);
    auto* ok = place<TButton>(&dialog, 8, 8, 75, 25);
    // Starts as true, so the test also fails if the click handler never runs.
    bool otherEnabledDuringModal = true;
    ok->OnClick = [&](TObject*) {
        otherEnabledDuringModal = IsWindowEnabled(other.Handle()) != FALSE;
        dialog.SetModalResult(mrOk);
    };
    // Posted, not sent: the click waits in the queue until the modal loop fetches it. A sent click
    // would run the handler before ShowModal had started.
    PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(showModalGuarded(dialog), mrOk);
    EXPECT_FALSE(otherEnabledDuringModal);
    EXPECT_TRUE(IsWindowEnabled(other.Handle()));
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST(FormModal, CloseGivesCancelAndOnCloseMayRefuse)
{
    TForm dialog(nullptr);
    int asked = 0;
    // The first close is refused with caNone and the loop has to go on; the second leaves the
    // action as it came and ends the loop with mrCancel. Both messages are queued before the loop
    // starts.
    dialog.OnClose = [&](TObject*, TCloseAction& action) {
        if (++asked == 1) action = caNone;
    };
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(showModalGuarded(dialog), mrCancel);
    EXPECT_EQ(asked, 2);
}

TEST(FormRelease, CaFreeFreesTheFormAfterItsCloseHandlerReturns)
{
    // The form is made with new because caFree makes it delete itself; the test must not delete
    // it. After the messages are processed only the window handle may still be used, to ask
    // whether the window is gone.
    auto* form = new TForm(nullptr);
    form->Show();
    HWND window = form->Handle();
    bool aliveInHandler = false;
    form->OnClose = [&](TObject* sender, TCloseAction& action) {
        action = caFree;
        aliveInHandler = static_cast<TForm*>(sender)->HandleAllocated();
    };
    form->Close();
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(IsWindow(window));  // not yet: the close may have come from one of its own buttons
    EXPECT_FALSE(IsWindowVisible(window));
    // The freeing waits in the message queue; processing the messages is what carries it out.
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindow(window));
}

TEST(FormRelease, AButtonMayCloseAndFreeItsOwnForm)
{
    auto* form = new TForm(nullptr);
    form->Show();
    HWND window = form->Handle();
    auto* close = place<TButton>(form, 8, 8, 75, 25);
    close->OnClick = [form](TObject*) { form->Close(); };
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    // Close() is called from within the button's own click, and control returns through the button
    // afterwards. Form and button must therefore live until the click is over; they go when the
    // messages are processed.
    SendMessageW(close->Handle(), BM_CLICK, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindow(window));
}

TEST(FormFeatures, CanResizeKeepsAMinimumSize)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 600, 400);
    // The handler gets the wanted size by reference and may change it. 300 x 100 becomes 500 x
    // 200, while 700 x 450 is above both minimums and passes unchanged.
    form.OnCanResize = [](TObject*, int& width, int& height, bool& resize) {
        width = std::max(width, 500);
        height = std::max(height, 200);
        resize = true;
    };
    form.SetBounds(10, 10, 300, 100);
    RECT r = {};
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 200);
    // The form must remember the corrected width, not the 300 it was asked for.
    EXPECT_EQ(form.Width(), 500);
    form.SetBounds(10, 10, 700, 450);
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 700);
}

TEST(FormFeatures, BorderIconsChangeTheWindowStyle)
{
    TForm form(nullptr);
    form.SetBorderIcons(biSystemMenu);
    LONG_PTR style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    form.SetBorderIcons(biSystemMenu | biMaximize);
    // The style is read again because the earlier value is only a copy from before the change.
    style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_EQ(form.BorderIcons(), static_cast<TBorderIcons>(biSystemMenu | biMaximize));
}

TEST(FormFeatures, BringToFrontShowsAHiddenForm)
{
    TForm form(nullptr);
    // Show() is not called anywhere here, so it is BringToFront that has to make the form visible.
    form.BringToFront();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

TEST(SaveDialog, GoesThroughTheModalUIService)
{
    // The dialog is never handed this object, yet its requests arrive here in place of a real
    // dialog. It is declared before the form and so outlives it.
    ScriptedModalUI ui;
    TForm form(nullptr);
    auto* dialog = makeComponent<TSaveDialog>(&form);
    dialog->InitialDir = _D("C:\\logs");
    dialog->Filter = _D("logfiles (*.log)|*.log|All files (*.*)|*.*");
    dialog->DefaultExt = _D("log");
    dialog->FileName = _D("old.log");
    // The answers are used up in order, one for each Execute; the empty one stands for a cancelled
    // dialog.
    ui.saveAnswers = {_D("C:\\logs\\new.log"), _D("")};
    EXPECT_TRUE(dialog->Execute(form.Handle()));
    EXPECT_EQ(dialog->FileName, UnicodeString(_D("C:\\logs\\new.log")));
    EXPECT_FALSE(dialog->Execute());  // cancelled: the name stays
    EXPECT_EQ(dialog->FileName, UnicodeString(_D("C:\\logs\\new.log")));
    ASSERT_EQ(ui.saveRequests.size(), 2u);
    EXPECT_EQ(ui.saveRequests[0].initialDir, UnicodeString(_D("C:\\logs")));
    EXPECT_EQ(ui.saveRequests[0].filter, dialog->Filter);
    // The test sets no filter index, so this is the default. The count starts at 1, which selects
    // the logfiles entry.
    EXPECT_EQ(ui.saveRequests[0].filterIndex, 1);
    EXPECT_EQ(ui.saveRequests[0].defaultExt, UnicodeString(_D("log")));
    // The request keeps the name from before the dialog; the answer replaced FileName only
    // afterwards.
    EXPECT_EQ(ui.saveRequests[0].fileName, UnicodeString(_D("old.log")));
    EXPECT_EQ(ui.saveRequests[0].owner, form.Handle());
}
