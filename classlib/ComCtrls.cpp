#include "ComCtrls.h"

#include <commctrl.h>

#include <vector>

// ---------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(*this)
{
    align_ = alBottom;
}

void TStatusBar::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = STATUSCLASSNAMEW;
    params.style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (SizeGrip) params.style |= SBARS_SIZEGRIP;
}

void TStatusBar::afterCreate()
{
    // What was set before the window existed.
    writeParts();
    for (int i = 0; i < panels_.Count(); ++i) writePanelText(*panels_.Items(i));
    SendMessageW(handle_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
    SendMessageW(handle_, SB_SIMPLE, simplePanel_ ? TRUE : FALSE, 0);
}

void TStatusBar::SetSimplePanel(bool simple)
{
    simplePanel_ = simple;
    if (handle_) SendMessageW(handle_, SB_SIMPLE, simple ? TRUE : FALSE, 0);
}

void TStatusBar::SetSimpleText(const UnicodeString& text)
{
    simpleText_ = text;
    if (handle_) SendMessageW(handle_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
}

void TStatusBar::itemAdded(const TStatusPanel& panel)
{
    writeParts();
    writePanelText(panel);
}

void TStatusBar::writeParts()
{
    if (!handle_) return;
    std::vector<int> edges;
    int edge = 0;
    for (int i = 0; i < panels_.Count(); ++i) {
        edge += scaled(panels_.Items(i)->Width());  // design units, as every width
        edges.push_back(edge);
    }
    // The control needs at least one part; the last one runs to the end of the bar.
    if (edges.empty()) edges.push_back(-1);
    else edges.back() = -1;
    SendMessageW(handle_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Without panels the one part left would keep the text of the former first panel.
    if (panels_.Count() == 0) SendMessageW(handle_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
}

void TStatusBar::writePanelText(const TStatusPanel& panel)
{
    if (!handle_) return;
    UnicodeString text = panel.Text();
    SendMessageW(handle_, SB_SETTEXTW, static_cast<WPARAM>(panel.Index()), reinterpret_cast<LPARAM>(text.c_str()));
}

void TStatusBar::parentResized(int clientWidth, int clientHeight)
{
    SetBounds(0, clientHeight - height_, clientWidth, height_);
}
