// Common controls: the status bar.
#pragma once

#include "Controls.h"

// Lies along the bottom of its parent and follows its width.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);
    bool SizeGrip = true;
    bool SimplePanel = true;
    UnicodeString SimpleText() const { return simpleText_; }
    void SetSimpleText(const UnicodeString& text);

protected:
    void createParams(CreateParams& params) const override;
    void parentResized(int clientWidth, int clientHeight) override;

private:
    UnicodeString simpleText_;
};
