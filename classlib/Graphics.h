// Colours, fonts, cursors and pictures.
#pragma once

#include "Classes.h"
#include "Dpi.h"
#include "WinHandle.h"

#include <functional>
#include <vector>

// 0x00BBGGRR for plain colours; 0xFF0000nn for the system colour nn.
using TColor = int;
constexpr TColor clSystemColor = static_cast<int>(0xFF000000u);
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGray = 0x808080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;

COLORREF ColorToRGB(TColor color);

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A logical font; the GDI font is made on first use and remade after a change.
class TFont {
public:
    TFont() = default;
    TFont(const TFont& other)
        : Name_(other.Name_), height_(other.height_), style_(other.style_), color_(other.color_),
          pixelsPerInch_(other.pixelsPerInch_)
    {
    }
    TFont& operator=(const TFont& other);

    const UnicodeString& Name() const { return Name_; }
    void SetName(const UnicodeString& name) { Name_ = name; changed(); }
    // Negative: character height in pixels, as designed at 96 dots per inch.
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; changed(); }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; changed(); }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; changed(); }
    // The DPI the font is made for: its pixel height is Height scaled from 96 to this.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int dpi)
    {
        if (dpi == pixelsPerInch_) return;
        pixelsPerInch_ = dpi;
        changed();
    }

    HFONT Handle() const;
    // Called after every change; not copied with the font.
    std::function<void()> OnChange;

private:
    void changed()
    {
        handle_.reset();
        if (OnChange) OnChange();
    }
    UnicodeString Name_ = _D("Tahoma");
    int height_ = -11;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    int pixelsPerInch_ = designDpi;
    mutable unique_hfont handle_;
};

enum TCursor { crDefault = 0, crArrow = -2, crHandPoint = -21, crHourGlass = -11 };
HCURSOR cursorHandle(TCursor cursor);

// While one of these lives, new forms get no window until they are shown, and texts and
// pictures are neither measured nor loaded: a run without a person (a silent installation)
// uses a form's logic and state without the screen, which spares starting the window
// system's desktop.
class ScopedWindowless {
public:
    ScopedWindowless() { ++depth_; }
    ~ScopedWindowless() { --depth_; }
    ScopedWindowless(const ScopedWindowless&) = delete;
    ScopedWindowless& operator=(const ScopedWindowless&) = delete;
    static bool active() { return depth_ > 0; }

private:
    static int depth_;
};

// A device-independent bitmap held as a GDI bitmap.
class TBitmap {
public:
    TBitmap() = default;
    // From a BITMAP resource of this module; false when there is none.
    bool LoadFromResourceName(HINSTANCE instance, const UnicodeString& name);
    // From a .bmp file.
    bool LoadFromFile(const UnicodeString& fileName);
    bool Empty() const { return !handle_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    HBITMAP Handle() const { return handle_.get(); }

private:
    void adopt(HBITMAP bitmap);
    unique_hbitmap handle_;
    int width_ = 0;
    int height_ = 0;
};

// The pixels of a picture, top row first, each 0xAARRGGBB.
struct TPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
};
// The pixels of a bitmap; a picture without alpha (every alpha 0) comes back opaque.
TPixels pixelsOf(HBITMAP bitmap);
// The picture at another size, smoothly: each new pixel interpolated between its nearest
// source pixels when enlarging, the average of the source area it covers when reducing;
// colours weighted by their alpha, so transparent edges keep their colour.
TPixels smoothScaled(const TPixels& source, int width, int height);
// A 32-bit DIB section holding the pixels.
HBITMAP bitmapOf(const TPixels& pixels);

// A device context lent to a paint or owner-draw handler; the canvas never frees it.
class TCanvas {
public:
    explicit TCanvas(HDC dc) : dc_(dc) {}
    HDC Handle() const { return dc_; }
    TFont& Font() { return font_; }
    // The DPI the canvas draws for: its font's.
    int PixelsPerInch() const { return font_.PixelsPerInch(); }
    // The colour that FillRect paints with.
    TColor BrushColor = clWindow;

    void FillRect(const RECT& r);
    // Draws in the canvas's font colour on a transparent background.
    void TextOut(int x, int y, const UnicodeString& text);
    int TextWidth(const UnicodeString& text);
    int TextHeight(const UnicodeString& text);

private:
    SIZE textExtent(const UnicodeString& text);
    HDC dc_;
    TFont font_;
};
