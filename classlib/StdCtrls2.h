// More standard controls: group boxes, radio buttons, list boxes and buttons with a glyph.
#pragma once

#include "StdCtrls.h"

// A framed, captioned container.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner) : TWinControl(owner) {}

protected:
    void createParams(CreateParams& params) const override;
};

// Checking one radio button unchecks the others of the same parent.
class TRadioButton : public TButtonControl {
public:
    using TButtonControl::TButtonControl;
    // A change raises OnClick.
    void SetChecked(bool checked);

protected:
    void createParams(CreateParams& params) const override;
    void commandNotify(WORD code) override;

private:
    void uncheckSiblings();
};

class TListBox;

// The entries of a list box, kept here and mirrored into the window.
class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TListBox& box) : box_(box) {}
    int Count() const override { return items_.Count(); }
    UnicodeString Get(int index) const override { return items_.Get(index); }
    void Put(int index, const UnicodeString& text) override;
    void Insert(int index, const UnicodeString& text) override;
    void Delete(int index) override;
    void Clear() override;

private:
    friend class TListBox;
    TListBox& box_;
    TStringList items_;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);
    TStrings* Items() { return &items_; }
    // The selected entry, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // OnClick follows a change of selection by the user.

protected:
    void createParams(CreateParams& params) const override;
    void afterCreate() override;
    void commandNotify(WORD code) override;
    HBRUSH controlColor(HDC dc) override;

private:
    friend class TListBoxStrings;
    TListBoxStrings items_;
    int itemIndex_ = -1;
};

// A push button that shows a bitmap beside its caption.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner) : TButton(owner) {}
    TBitmap& Glyph() { return glyph_; }
    // Call after loading the glyph to show it; the caption stays beside it.
    void GlyphChanged();

protected:
    void afterCreate() override { GlyphChanged(); }

private:
    TBitmap glyph_;
};
