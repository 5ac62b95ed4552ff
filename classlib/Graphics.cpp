#include "Graphics.h"

COLORREF ColorToRGB(TColor color)
{
    if ((color & clSystemColor) == clSystemColor) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}

TFont& TFont::operator=(const TFont& other)
{
    if (this != &other) {
        Name_ = other.Name_;
        height_ = other.height_;
        style_ = other.style_;
        color_ = other.color_;
        changed();
    }
    return *this;
}

HFONT TFont::Handle() const
{
    if (!handle_) {
        LOGFONTW lf = {};
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
        lf.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        lstrcpynW(lf.lfFaceName, Name_.c_str(), LF_FACESIZE);
        handle_.reset(CreateFontIndirectW(&lf));
    }
    return handle_.get();
}

HCURSOR cursorHandle(TCursor cursor)
{
    switch (cursor) {
    case crHandPoint: return LoadCursorW(nullptr, IDC_HAND);
    case crHourGlass: return LoadCursorW(nullptr, IDC_WAIT);
    default: return LoadCursorW(nullptr, IDC_ARROW);
    }
}

void TBitmap::adopt(HBITMAP bitmap)
{
    handle_.reset(bitmap);
    BITMAP info = {};
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    } else {
        width_ = height_ = 0;
    }
}

int ScopedWindowless::depth_ = 0;

bool TBitmap::LoadFromResourceName(HINSTANCE instance, const UnicodeString& name)
{
    // Nothing is drawn without the screen: only whether the picture is there counts.
    if (ScopedWindowless::active()) return FindResourceW(instance, name.c_str(), RT_BITMAP) != nullptr;
    adopt(static_cast<HBITMAP>(LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return !Empty();
}

bool TBitmap::LoadFromFile(const UnicodeString& fileName)
{
    adopt(static_cast<HBITMAP>(LoadImageW(nullptr, fileName.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    return !Empty();
}

// ---------------------------------------------------------------- TCanvas

void TCanvas::FillRect(const RECT& r)
{
    if ((BrushColor & clSystemColor) == clSystemColor) {
        ::FillRect(dc_, &r, GetSysColorBrush(BrushColor & 0xFF));
        return;
    }
    unique_hbrush brush(CreateSolidBrush(ColorToRGB(BrushColor)));
    ::FillRect(dc_, &r, brush.get());
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text)
{
    unique_select_object font(dc_, font_.Handle());
    int oldMode = SetBkMode(dc_, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc_, ColorToRGB(font_.Color()));
    ExtTextOutW(dc_, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.Length()), nullptr);
    SetTextColor(dc_, oldColor);
    SetBkMode(dc_, oldMode);
}

SIZE TCanvas::textExtent(const UnicodeString& text)
{
    unique_select_object font(dc_, font_.Handle());
    SIZE size = {};
    GetTextExtentPoint32W(dc_, text.c_str(), text.Length(), &size);
    return size;
}

int TCanvas::TextWidth(const UnicodeString& text) { return textExtent(text).cx; }
int TCanvas::TextHeight(const UnicodeString& text) { return textExtent(text).cy; }
