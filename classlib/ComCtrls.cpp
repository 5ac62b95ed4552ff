#include "ComCtrls.h"

#include <commctrl.h>

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner)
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

void TStatusBar::SetSimpleText(const UnicodeString& text)
{
    simpleText_ = text;
    if (HandleAllocated()) SendMessageW(Handle(), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
}

void TStatusBar::parentResized(int clientWidth, int clientHeight)
{
    SetBounds(0, clientHeight - height_, clientWidth, height_);
}
