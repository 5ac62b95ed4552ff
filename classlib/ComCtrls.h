// Common controls: the status bar with its panels.
#pragma once

#include "Controls.h"

#include <memory>
#include <vector>

class TStatusBar;

// One part of a status bar: its text and its width in pixels.
class TStatusPanel {
public:
    UnicodeString Text() const { return text_; }
    void SetText(const UnicodeString& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    int Index() const { return index_; }

private:
    friend class TStatusPanels;
    TStatusPanel(TStatusBar& owner, int index) : owner_(owner), index_(index) {}
    TStatusBar& owner_;
    int index_;
    UnicodeString text_;
    int width_ = 50;
};

// The panels of a status bar, left to right.
class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar& owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(panels_.size()); }
    // ERangeError outside 0..Count-1.
    TStatusPanel* Items(int index) const;
    TStatusPanel* Add();
    void Clear();

private:
    TStatusBar& owner_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// Lies along the bottom of its parent and follows its width. Shows either its simple
// text across the whole bar (SimplePanel true, the start) or its panels.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);
    bool SizeGrip = true;
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simple);
    UnicodeString SimpleText() const { return simpleText_; }
    void SetSimpleText(const UnicodeString& text);
    TStatusPanels& Panels() { return panels_; }

protected:
    void createParams(CreateParams& params) const override;
    void afterCreate() override;
    void parentResized(int clientWidth, int clientHeight) override;

private:
    friend class TStatusPanel;
    friend class TStatusPanels;
    // The parts' right edges from the panels' widths; the last panel reaches the bar's end.
    void writeParts();
    void writePanelText(const TStatusPanel& panel);

    bool simplePanel_ = true;
    UnicodeString simpleText_;
    TStatusPanels panels_;
};
