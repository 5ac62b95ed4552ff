/*
 * Drives group boxes, radio buttons, list boxes and glyph buttons on top of the native Windows
 * controls. The entries of a list box live in a string list and are mirrored by messages once a
 * window handle exists; until then only the stored entries and the stored selection change, and
 * afterCreate replays both into the new window. User actions come back through commandNotify,
 * which updates the stored state before it raises Click.
 */
#include "StdCtrls2.h"

#include <commctrl.h>

// ---------------------------------------------------------------- TGroupBox

void TGroupBox::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_BUTTONW;
    params.style |= BS_GROUPBOX;
}

// ---------------------------------------------------------------- TRadioButton

void TRadioButton::createParams(CreateParams& params) const { createButtonParams(params, BS_AUTORADIOBUTTON); }

void TRadioButton::uncheckSiblings()
{
    if (!parent_) return;
    for (int i = 0; i < parent_->ControlCount(); ++i) {
        auto* other = dynamic_cast<TRadioButton*>(parent_->Controls(i));
        // The cast gives null for siblings that are not radio buttons, so they are passed over.
        if (!other || other == this) continue;
        // Goes around SetChecked, which would raise Click for the sibling as well.
        other->storeChecked(false);
    }
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == Checked()) return;
    storeChecked(checked);
    if (checked) uncheckSiblings();
    Click();
}

void TRadioButton::commandNotify(WORD code)
{
    if (code != BN_CLICKED) return;
    bool now = Checked();
    // A click on a button that is already checked changes nothing and raises no Click.
    if (now == checked_) return;
    checked_ = now;
    if (now) uncheckSiblings();
    Click();
}

// ---------------------------------------------------------------- TListBox

void TListBoxStrings::Put(int index, const UnicodeString& text)
{
    // Read first, because deleting the selected entry drops the selection. A list box has no
    // message to replace a text, hence the delete and insert below.
    int selected = box_.ItemIndex();
    items_.Put(index, text);
    if (HWND h = box_.Handle()) {
        SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SendMessageW(h, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (selected == index) box_.SetItemIndex(index);
}

void TListBoxStrings::Insert(int index, const UnicodeString& text)
{
    items_.Insert(index, text);
    // Without a window the stored selection must follow its entry: with entry 2 selected, an
    // insert at 0 makes it 3.
    if (HWND h = box_.Handle())
        SendMessageW(h, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    else if (box_.itemIndex_ >= index)
        ++box_.itemIndex_;
}

void TListBoxStrings::Delete(int index)
{
    items_.Delete(index);
    if (HWND h = box_.Handle()) SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    else if (box_.itemIndex_ == index) box_.itemIndex_ = -1;
    else if (box_.itemIndex_ > index) --box_.itemIndex_;
}

void TListBoxStrings::Clear()
{
    items_.Clear();
    box_.itemIndex_ = -1;
    if (HWND h = box_.Handle()) SendMessageW(h, LB_RESETCONTENT, 0, 0);
}

TListBox::TListBox(TComponent* owner) : TWinControl(owner), items_(*this)
{
    TabStop = true;
    color_ = clWindow;
    parentColor_ = false;
}

void TListBox::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.className = WC_LISTBOXW;
    // Without LBS_NOTIFY the window would send no LBN_SELCHANGE, and commandNotify would have
    // nothing to act on.
    params.style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    params.exStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::afterCreate()
{
    for (int i = 0; i < items_.Count(); ++i)
        SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_.Get(i).c_str()));
    // Must follow the entries, since an index can be selected only once it exists.
    SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

int TListBox::ItemIndex() const
{
    // LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected, so the result fits
    // without translation.
    if (handle_) return static_cast<int>(SendMessageW(handle_, LB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= items_.Count()) index = -1;
    itemIndex_ = index;
    // LB_SETCURSEL sends no LBN_SELCHANGE, so a selection made by code raises no Click.
    if (handle_) SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::commandNotify(WORD code)
{
    if (code != LBN_SELCHANGE) return;
    itemIndex_ = ItemIndex();
    Click();
}

HBRUSH TListBox::controlColor(HDC dc)
{
    SetTextColor(dc, ColorToRGB(font_.Color()));
    SetBkColor(dc, ColorToRGB(color_));
    return colorBrush();
}

// ---------------------------------------------------------------- TBitBtn

void TBitBtn::GlyphChanged()
{
    if (!handle_) return;
    SendMessageW(handle_, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph_.Handle()));
}
