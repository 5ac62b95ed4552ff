#include "ExtCtrls.h"

#include <algorithm>

void TPanel::createParams(CreateParams& params) const
{
    TWinControl::createParams(params);
    params.ownClassName = L"TPanel";
    // Clipping keeps the panel's own painting off its child windows, and WS_EX_CONTROLPARENT lets
    // dialog keyboard navigation reach the controls inside.
    params.style |= WS_CLIPCHILDREN;
    params.exStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::paintBackground(HDC dc)
{
    // The background comes first, as it would otherwise cover the edge.
    TWinControl::paintBackground(dc);
    if (BevelOuter != bvNone) {
        RECT r = {};
        GetClientRect(handle_, &r);
        DrawEdge(dc, &r, BevelOuter == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
}

void TPanel::boundsChanged()
{
    TWinControl::boundsChanged();
    // The edge moves with the size.
    if (BevelOuter != bvNone) invalidate();
}

// Lays the picture out in pixels at `dpi`. A 400x200 picture in a 200x150 control at 144 DPI,
// Proportional and Center, is 600x300 against 300x225: it is too large, so w = 300 and h = 300 *
// 300 / 600 = 150, and y = (225 - 150) / 2 = 37. Paint repeats these rules for 96 DPI, so a change
// here belongs there too.
RECT TImage::pictureRect(int dpi) const
{
    const int cw = scaleToDpi(width_, dpi), ch = scaleToDpi(height_, dpi);
    const int pw = scaleToDpi(picture_.Width(), dpi), ph = scaleToDpi(picture_.Height(), dpi);
    // An empty picture gives an empty rectangle, which also keeps the divisions below from
    // dividing by zero.
    if (pw <= 0 || ph <= 0) return RECT{};
    const bool tooLarge = pw > cw || ph > ch;
    int w = pw, h = ph;
    if (Proportional && (Stretch || tooLarge)) {
        w = cw;
        h = static_cast<int>(static_cast<long long>(ph) * cw / pw);
        // Fitting the width left it too tall, so the height decides instead.
        if (h > ch) {
            h = ch;
            w = static_cast<int>(static_cast<long long>(pw) * ch / ph);
        }
    } else if (Stretch) {
        w = cw;
        h = ch;
    }
    const bool centred = Center && !(Stretch && !Proportional);
    // A centred picture larger than the control gets a negative offset, which puts its middle in
    // the control's middle.
    const int x = centred ? (cw - w) / 2 : 0, y = centred ? (ch - h) / 2 : 0;
    return RECT{x, y, x + w, y + h};
}

// The copy is reused while both the source handle and the wanted size match, and is made anew
// otherwise. scaled_ owns the returned bitmap: callers must not delete it, and it lasts only until
// the next rebuild.
HBITMAP TImage::scaledPicture(int width, int height)
{
    if (scaled_ && scaledFrom_ == picture_.Handle()) {
        BITMAP info = {};
        if (GetObjectW(scaled_.get(), sizeof info, &info) && info.bmWidth == width && info.bmHeight == height)
            return scaled_.get();
    }
    scaled_.reset(bitmapOf(smoothScaled(pixelsOf(picture_.Handle()), width, height)));
    scaledFrom_ = picture_.Handle();
    return scaled_.get();
}

void TImage::Paint(HDC dc)
{
    if (picture_.Empty()) return;
    const int dpi = PixelsPerInch();
    if (dpi != designDpi) {
        // Scaled once into a picture of the drawn size: StretchBlt would enlarge it blockily.
        const RECT r = pictureRect(dpi);
        HBITMAP picture = scaledPicture(r.right - r.left, r.bottom - r.top);
        if (!picture) return;
        unique_memory_dc memory(CreateCompatibleDC(dc));
        unique_select_object selected(memory.get(), picture);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.get(), 0, 0, SRCCOPY);
        return;
    }
    unique_memory_dc memoryDC(CreateCompatibleDC(dc));
    const HDC memory = memoryDC.get();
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
}

void TShape::Paint(HDC dc)
{
    unique_hbrush brush(CreateSolidBrush(ColorToRGB(BrushColor)));
    // The outline is one design unit wide: at 144 DPI, 1.5 rounds to 2 pixels.
    unique_hpen pen(CreatePen(PS_SOLID, std::max(1, scaled(1)), ColorToRGB(PenColor)));
    // The selections are declared after the brush and pen and so end before them; GDI objects must
    // not be deleted while selected into a DC.
    unique_select_object selectedBrush(dc, brush.get());
    unique_select_object selectedPen(dc, pen.get());
    const RECT bounds = pixelBounds();
    int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // A square takes the shorter side and stays at the top-left corner: 60x40 is drawn as 40x40.
    if (Shape == stSquare) w = h = (w < h ? w : h);
    switch (Shape) {
    case stEllipse: Ellipse(dc, 0, 0, w, h); break;
    // The last two arguments are the full width and height of the corner ellipse: an 80x40 shape
    // gets 20x10, so its corners curve over 10 by 5 pixels.
    case stRoundRect: RoundRect(dc, 0, 0, w, h, w / 4, h / 4); break;
    default: Rectangle(dc, 0, 0, w, h); break;
    }
}
