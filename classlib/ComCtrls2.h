// More common controls: progress bars, page controls with tab sheets, header controls
// and tool buttons.
#pragma once

#include "Controls.h"
#include "TextItems.h"

#include <memory>
#include <vector>

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner) : TWinControl(owner) {}
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    // Kept within Min..Max.
    int Position() const;
    void SetPosition(int position);

protected:
    void createParams(CreateParams& params) const override;
    void afterCreate() override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
};

class TPageControl;

// One page of a page control; its caption is the tab's text.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner) : TWinControl(owner) {}
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* control);
    int PageIndex() const;

protected:
    void createParams(CreateParams& params) const override;
    void textChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
};

// Tabs over a stack of sheets; only the active sheet is shown.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner) : TWinControl(owner) { TabStop = true; }
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const;
    int ActivePageIndex() const { return active_; }
    void SetActivePageIndex(int index);
    void SetActivePage(TTabSheet* page);
    // After the user chose another tab.
    TNotifyEvent OnChange;

protected:
    void createParams(CreateParams& params) const override;
    void afterCreate() override;
    bool notify(NMHDR* header, LRESULT& result) override;
    void boundsChanged() override;

private:
    friend class TTabSheet;
    void insertPage(TTabSheet* page);
    void removePage(TTabSheet* page);
    void updateTab(int index);
    void arrangePages();
    std::vector<TTabSheet*> pages_;
    int active_ = -1;
};

class THeaderControl;
// A column heading: its text and its width in pixels; the sections left to right.
using THeaderSection = TTextItem<THeaderControl>;
using THeaderSections = TTextItems<THeaderControl>;

// Column headings.
class THeaderControl : public TWinControl {
public:
    explicit THeaderControl(TComponent* owner) : TWinControl(owner), sections_(*this) {}
    THeaderSections& Sections() { return sections_; }

protected:
    void createParams(CreateParams& params) const override;
    void afterCreate() override;

private:
    friend THeaderSection;
    friend THeaderSections;
    static const wchar_t* itemKindName() { return L"sections"; }
    void itemTextChanged(const THeaderSection& section) { writeSection(section, false); }
    void itemWidthChanged(const THeaderSection& section) { writeSection(section, false); }
    void itemAdded(const THeaderSection& section) { writeSection(section, true); }
    void itemsCleared();
    void writeSection(const THeaderSection& section, bool insert);
    THeaderSections sections_;
};

// A button of a tool bar, painted by its parent: its image, or its caption without one.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner) : TGraphicControl(owner) {}
    int ImageIndex = -1;
    void Paint(HDC dc) override;
};
