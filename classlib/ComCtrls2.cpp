/*
 * Wraps the Windows progress bar, tab and header controls, and draws the captions of tool buttons.
 * Values are kept in members, so the classes work before a window exists; afterCreate then sends
 * them to the new window. A page control and its sheets point at each other without ownership:
 * SetPageControl on the sheet joins them through insertPage and removePage, and arrangePages gives
 * the sheets the display area and shows only the one at active_. A tab chosen by the user comes in
 * through notify, which updates active_ and arranges again.
 */
#include "ComCtrls2.h"

#include <commctrl.h>

#include <algorithm>

// ---------------------------------------------------------------- TProgressBar

void TProgressBar::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = PROGRESS_CLASSW;
}

void TProgressBar::afterCreate()
{
    // The range goes first, because the control limits a position to the range it has at that
    // moment.
    SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetRange(int min, int max)
{
    min_ = min;
    // An inverted range collapses to its minimum, as std::clamp needs min <= max: SetRange(10, 5)
    // gives 10..10 and moves the position to 10.
    max_ = max < min ? min : max;
    position_ = std::clamp(position_, min_, max_);
    if (handle_) afterCreate();
}

int TProgressBar::Position() const
{
    if (handle_) return static_cast<int>(SendMessageW(handle_, PBM_GETPOS, 0, 0));
    return position_;
}

void TProgressBar::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    if (handle_) SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

// ---------------------------------------------------------------- TTabSheet

TTabSheet::~TTabSheet()
{
    // Only a sheet still linked reports its end; a page control destroyed earlier has already
    // cleared this pointer.
    if (pageControl_) pageControl_->removePage(this);
}

void TTabSheet::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.ownClassName = L"TTabSheet";
}

void TTabSheet::SetPageControl(TPageControl* control)
{
    if (control == pageControl_) return;
    if (pageControl_) pageControl_->removePage(this);
    // The link and the parent are set before insertPage, so that arrangePages there places the
    // sheet inside its new parent.
    pageControl_ = control;
    SetParent(control);
    if (control) control->insertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    // A linked sheet is not yet in the list until insertPage runs; the -1 then makes updateTab do
    // nothing.
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TTabSheet::textChanged()
{
    TWinControl::textChanged();
    if (pageControl_) pageControl_->updateTab(PageIndex());
}

// ---------------------------------------------------------------- TPageControl

TPageControl::~TPageControl()
{
    // Sheets may outlive the control, and their destructors would otherwise call removePage on a
    // dead object.
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

void TPageControl::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_TABCONTROLW;
    params.style |= WS_CLIPCHILDREN;
}

void TPageControl::afterCreate()
{
    // Tabs are inserted in the order of pages_, so a tab's index is also its page's index. The
    // sheets' windows do not exist yet: createHandle makes them after this method, at the bounds
    // set by arrangePages.
    for (int i = 0; i < PageCount(); ++i) {
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        UnicodeString text = pages_[static_cast<size_t>(i)]->Caption();
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(handle_, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(handle_, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
    arrangePages();
}

TTabSheet* TPageControl::ActivePage() const { return active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr; }

void TPageControl::SetActivePageIndex(int index)
{
    // An index of -1 is allowed and hides all sheets. OnChange is not called for a change made in
    // code.
    if (index < -1 || index >= PageCount()) return;
    active_ = index;
    if (handle_) SendMessageW(handle_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    arrangePages();
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end()) SetActivePageIndex(static_cast<int>(it - pages_.begin()));
}

void TPageControl::insertPage(TTabSheet* page)
{
    pages_.push_back(page);
    if (handle_) {
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        UnicodeString text = page->Caption();
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(handle_, TCM_INSERTITEMW, pages_.size() - 1, reinterpret_cast<LPARAM>(&item));
    }
    if (active_ < 0) SetActivePageIndex(0);
    else arrangePages();
}

void TPageControl::removePage(TTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (handle_) SendMessageW(handle_, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    // Keeps the same page active where possible. With three pages and page 1 active, removing page
    // 0 makes active_ 0; removing page 1 itself leaves 1, now the following page. Removing the
    // last remaining page gives -1.
    if (active_ >= PageCount()) active_ = PageCount() - 1;
    else if (index < active_) --active_;
    if (handle_) SendMessageW(handle_, TCM_SETCURSEL, static_cast<WPARAM>(active_), 0);
    arrangePages();
}

void TPageControl::updateTab(int index)
{
    if (!handle_ || index < 0) return;
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    UnicodeString text = pages_[static_cast<size_t>(index)]->Caption();
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(handle_, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void TPageControl::arrangePages()
{
    RECT r = {0, 0, width_, height_};
    if (handle_) {
        GetClientRect(handle_, &r);
        // Shrinks the client rectangle to the area below and inside the tabs.
        SendMessageW(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        // The pages' place in design units, as every control's.
        const int dpi = PixelsPerInch();
        r = RECT{scaleFromDpi(r.left, dpi), scaleFromDpi(r.top, dpi), scaleFromDpi(r.right, dpi), scaleFromDpi(r.bottom, dpi)};
    } else {
        // Without a window the area is estimated: a 200 by 100 control gives sheets at (4, 24),
        // 192 wide and 72 high.
        InflateRect(&r, -4, -4);
        r.top += 20;
    }
    for (int i = 0; i < PageCount(); ++i) {
        TTabSheet* page = pages_[static_cast<size_t>(i)];
        page->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        page->SetVisible(i == active_);
    }
}

void TPageControl::boundsChanged()
{
    // The base moves the window first, so that arrangePages measures the new client area.
    TWinControl::boundsChanged();
    arrangePages();
}

bool TPageControl::notify(NMHDR* header, LRESULT& result)
{
    if (header->code != TCN_SELCHANGE) return false;
    active_ = static_cast<int>(SendMessageW(handle_, TCM_GETCURSEL, 0, 0));
    arrangePages();
    // Called last, so a handler already finds the new page active and visible.
    if (OnChange) OnChange(this);
    result = 0;
    return true;
}

// ---------------------------------------------------------------- THeaderControl

void THeaderControl::itemsCleared()
{
    if (HandleAllocated())
        while (SendMessageW(Handle(), HDM_DELETEITEM, 0, 0)) {}
}

void THeaderControl::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_HEADERW;
    params.style |= HDS_HORZ | HDS_BUTTONS;
}

void THeaderControl::afterCreate()
{
    // Sections added before the window existed were skipped by writeSection, so they are inserted
    // now.
    for (int i = 0; i < sections_.Count(); ++i) writeSection(*sections_.Items(i), true);
}

void THeaderControl::writeSection(const THeaderSection& section, bool insert)
{
    if (!handle_) return;
    HDITEMW item = {};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.fmt = HDF_LEFT | HDF_STRING;
    item.cxy = scaled(section.Width());
    UnicodeString text = section.Text();
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.cchTextMax = text.Length();
    SendMessageW(handle_, insert ? HDM_INSERTITEMW : HDM_SETITEMW, static_cast<WPARAM>(section.Index()),
                 reinterpret_cast<LPARAM>(&item));
}

// ---------------------------------------------------------------- TToolButton

void TToolButton::Paint(HDC dc)
{
    const RECT bounds = pixelBounds();
    // The parent's WM_PAINT code has moved the origin to this button's corner, so drawing starts
    // at 0, 0.
    RECT r = {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    unique_select_object font(dc, Font().Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? ColorToRGB(Font().Color()) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text_.c_str(), text_.Length(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
