// A link: a label's text in a window of its own, so that it takes the focus.
#pragma once

#include "StdCtrls.h"

#include <memory>

// Painted exactly as a transparent label with the same font and caption (the same label
// paints it, on the link's colour, which should be what lies beneath it), sized to its text
// as a label is. Unlike a label it is a Tab stop: Return or Space raise OnClick as a click
// does, the focus shows as a dotted frame, and accessibility clients read it as a link.
class TLinkLabel : public TWinControl {
public:
    explicit TLinkLabel(TComponent* owner);
    ~TLinkLabel() override;
    // The text follows the link's size (AutoSize): called by the text when it measured itself.
    void followText(int width, int height);

protected:
    void createParams(CreateParams& params) const override;
    LRESULT wndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paintBackground(HDC dc) override;
    void textChanged() override;
    void fontChanged() override;

private:
    std::unique_ptr<TLabel> label_;
};
