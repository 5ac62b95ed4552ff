// The text items of a control: status-bar panels, header sections. Each item has a text,
// a width and its position; every change is handed to the control, which shows it in its
// window. The control type provides:
//   static const wchar_t* itemKindName();          ("panels", "sections") for errors
//   void itemTextChanged(const TTextItem<C>&);
//   void itemWidthChanged(const TTextItem<C>&);
//   void itemAdded(const TTextItem<C>&);
//   void itemsCleared();                            after the list was emptied
#pragma once

#include "SysUtils.h"
#include "UString.h"

#include <memory>
#include <vector>

template <class Control>
class TTextItems;

template <class Control>
class TTextItem {
public:
    UnicodeString Text() const { return text_; }
    void SetText(const UnicodeString& text)
    {
        text_ = text;
        owner_.itemTextChanged(*this);
    }
    int Width() const { return width_; }
    void SetWidth(int width)
    {
        width_ = width;
        owner_.itemWidthChanged(*this);
    }
    int Index() const { return index_; }

private:
    friend class TTextItems<Control>;
    TTextItem(Control& owner, int index) : owner_(owner), index_(index) {}
    Control& owner_;
    int index_;
    UnicodeString text_;
    int width_ = 50;
};

template <class Control>
class TTextItems {
public:
    explicit TTextItems(Control& owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(items_.size()); }
    // ERangeError outside 0..Count-1.
    TTextItem<Control>* Items(int index) const
    {
        if (index < 0 || index >= Count())
            throw ERangeError(_D("Index ") + IntToStr(index) + _D(" is outside the ") + IntToStr(Count()) + _D(" ") +
                              Control::itemKindName());
        return items_[static_cast<size_t>(index)].get();
    }
    TTextItem<Control>* Add()
    {
        items_.push_back(std::unique_ptr<TTextItem<Control>>(new TTextItem<Control>(owner_, Count())));
        owner_.itemAdded(*items_.back());
        return items_.back().get();
    }
    void Clear()
    {
        items_.clear();
        owner_.itemsCleared();
    }

private:
    Control& owner_;
    std::vector<std::unique_ptr<TTextItem<Control>>> items_;
};
