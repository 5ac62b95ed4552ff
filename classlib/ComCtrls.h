// Common controls: the status bar with its panels.
#pragma once

#include "Controls.h"
#include "TextItems.h"


class TStatusBar;
// One part of a status bar: its text and its width in pixels; the panels left to right.
using TStatusPanel = TTextItem<TStatusBar>;
using TStatusPanels = TTextItems<TStatusBar>;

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
    // The panels' widths are design units: scaled anew.
    void dpiChanged() override
    {
        TWinControl::dpiChanged();
        writeParts();
    }

private:
    friend TStatusPanel;
    friend TStatusPanels;
    static const wchar_t* itemKindName() { return L"panels"; }
    void itemTextChanged(const TStatusPanel& panel) { writePanelText(panel); }
    void itemWidthChanged(const TStatusPanel&) { writeParts(); }
    void itemAdded(const TStatusPanel& panel);
    void itemsCleared() { writeParts(); }
    // The parts' right edges from the panels' widths; the last panel reaches the bar's end.
    void writeParts();
    void writePanelText(const TStatusPanel& panel);

    bool simplePanel_ = true;
    UnicodeString simpleText_;
    TStatusPanels panels_;
};
