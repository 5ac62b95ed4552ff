#include "ExtCtrls.h"

void TPanel::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.ownClassName = L"TPanel";
    params.style |= WS_CLIPCHILDREN;
    params.exStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::paintBackground(HDC dc)
{
    TWinControl::paintBackground(dc);
    if (BevelOuter != bvNone) {
        RECT r = {0, 0, ClientWidth(), ClientHeight()};
        DrawEdge(dc, &r, BevelOuter == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
}

void TPanel::boundsChanged()
{
    TWinControl::boundsChanged();
    // The edge moves with the size.
    if (BevelOuter != bvNone) invalidate();
}

void TImage::Paint(HDC dc)
{
    if (picture_.Empty()) return;
    HDC memory = CreateCompatibleDC(dc);
    {
        unique_select_object selected(memory, picture_.Handle());
        const int pw = picture_.Width(), ph = picture_.Height();
        const bool tooLarge = pw > width_ || ph > height_;
        if (Proportional && (Stretch || tooLarge) && pw > 0 && ph > 0) {
            // The largest size of the picture's shape that fits the control.
            int w = width_, h = static_cast<int>(static_cast<long long>(ph) * width_ / pw);
            if (h > height_) {
                h = height_;
                w = static_cast<int>(static_cast<long long>(pw) * height_ / ph);
            }
            int x = Center ? (width_ - w) / 2 : 0;
            int y = Center ? (height_ - h) / 2 : 0;
            SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, x, y, w, h, memory, 0, 0, pw, ph, SRCCOPY);
        } else if (Stretch) {
            SetStretchBltMode(dc, HALFTONE);
            StretchBlt(dc, 0, 0, width_, height_, memory, 0, 0, pw, ph, SRCCOPY);
        } else {
            int x = Center ? (width_ - picture_.Width()) / 2 : 0;
            int y = Center ? (height_ - picture_.Height()) / 2 : 0;
            BitBlt(dc, x, y, picture_.Width(), picture_.Height(), memory, 0, 0, SRCCOPY);
        }
    }
    DeleteDC(memory);
}

void TShape::Paint(HDC dc)
{
    unique_hbrush brush(CreateSolidBrush(ColorToRGB(BrushColor)));
    unique_hpen pen(CreatePen(PS_SOLID, 1, ColorToRGB(PenColor)));
    unique_select_object selectedBrush(dc, brush.get());
    unique_select_object selectedPen(dc, pen.get());
    int w = width_, h = height_;
    if (Shape == stSquare) w = h = (w < h ? w : h);
    switch (Shape) {
    case stEllipse: Ellipse(dc, 0, 0, w, h); break;
    case stRoundRect: RoundRect(dc, 0, 0, w, h, w / 4, h / 4); break;
    default: Rectangle(dc, 0, 0, w, h); break;
    }
}
