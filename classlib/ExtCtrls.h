// Panels, images and shapes.
#pragma once

#include "StdCtrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A container window with an optional raised or lowered edge.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner) : TWinControl(owner) {}
    TBevelCut BevelOuter = bvRaised;

protected:
    void createParams(CreateParams& params) const override;
    void paintBackground(HDC dc) override;
    void boundsChanged() override;
};

// A picture painted by its parent, stretched to the control's size when Stretch is on.
// Proportional scales a picture larger than the control down, keeping its shape. The
// picture is designed at 96 DPI like the form: at another DPI it is drawn scaled, smoothly.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner) : TGraphicControl(owner) {}
    TBitmap& Picture() { return picture_; }
    bool Stretch = false;
    bool Proportional = false;
    bool Center = false;
    void Paint(HDC dc) override;
    // Where the picture goes within the control at `dpi`, in pixels.
    RECT pictureRect(int dpi) const;

private:
    TBitmap picture_;
    // The picture smoothly scaled to the size last drawn at another DPI.
    HBITMAP scaledPicture(int width, int height);
    unique_hbitmap scaled_;
    HBITMAP scaledFrom_ = nullptr;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stEllipse };

// A rectangle with the default white brush and black pen.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner) : TGraphicControl(owner) {}
    TShapeType Shape = stRectangle;
    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;
    void Paint(HDC dc) override;
};
