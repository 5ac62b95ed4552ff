#include "Graphics.h"

#include <algorithm>
#include <cmath>

COLORREF ColorToRGB(TColor color)
{
    // The whole top byte must be 0xFF: 0xFF000005 asks the system for colour 5. clNone
    // (0x1FFFFFFF) fails this test and is masked below to 0xFFFFFF.
    if ((color & clSystemColor) == clSystemColor) return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}

TFont& TFont::operator=(const TFont& other)
{
    // Self-assignment must neither drop the cached handle nor fire OnChange.
    if (this != &other) {
        Name_ = other.Name_;
        height_ = other.height_;
        style_ = other.style_;
        color_ = other.color_;
        pixelsPerInch_ = other.pixelsPerInch_;
        // Comes after the last field, so that OnChange sees the complete new font.
        changed();
    }
    return *this;
}

HFONT TFont::Handle() const
{
    // The font keeps ownership of the cached handle; any later change deletes it, so callers
    // should fetch it again rather than store it.
    if (!handle_) {
        LOGFONTW lf = {};
        // The sign survives scaling, and a negative lfHeight means character height rather than
        // cell height: -16 at 144 DPI becomes -24.
        lf.lfHeight = scaleToDpi(height_, pixelsPerInch_);
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
        lf.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        // Copies at most LF_FACESIZE - 1 characters and the terminator; a longer name is cut.
        lstrcpynW(lf.lfFaceName, Name_.c_str(), LF_FACESIZE);
        handle_.reset(CreateFontIndirectW(&lf));
    }
    return handle_.get();
}

// With a null instance these are shared system cursors, which callers must not destroy.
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
    // Takes ownership and frees the previous bitmap even when the new one is null, so a failed
    // load leaves the picture empty with size 0 by 0.
    handle_.reset(bitmap);
    BITMAP info = {};
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    } else {
        width_ = height_ = 0;
    }
}

// A count rather than a flag, so that an inner scope's end does not switch the mode off for an
// outer one.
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
    // System brushes belong to the system and are not deleted here, unlike the solid brush made
    // for a plain colour.
    if ((BrushColor & clSystemColor) == clSystemColor) {
        ::FillRect(dc_, &r, GetSysColorBrush(BrushColor & 0xFF));
        return;
    }
    unique_hbrush brush(CreateSolidBrush(ColorToRGB(BrushColor)));
    ::FillRect(dc_, &r, brush.get());
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text)
{
    // Stays selected until the end of the method, when the previous font goes back into the
    // borrowed device context.
    unique_select_object font(dc_, font_.Handle());
    int oldMode = SetBkMode(dc_, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc_, ColorToRGB(font_.Color()));
    ExtTextOutW(dc_, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.Length()), nullptr);
    SetTextColor(dc_, oldColor);
    SetBkMode(dc_, oldMode);
}

SIZE TCanvas::textExtent(const UnicodeString& text)
{
    // Measures with the font that TextOut draws with; if the call fails, the size stays 0 by 0.
    unique_select_object font(dc_, font_.Handle());
    SIZE size = {};
    GetTextExtentPoint32W(dc_, text.c_str(), text.Length(), &size);
    return size;
}

int TCanvas::TextWidth(const UnicodeString& text) { return textExtent(text).cx; }
int TCanvas::TextHeight(const UnicodeString& text) { return textExtent(text).cy; }

// ---------------------------------------------------------------- smooth scaling

namespace {
BITMAPINFO topDownInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the top row come first. At 32 bits a row needs no padding, so the
    // layout matches TPixels exactly.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// For each pixel of a row (or column) of `to` pixels, the source pixels it takes and their weights.
struct Tap {
    int first;
    std::vector<double> weights;
};
// The weights of each tap add up to 1, so scaling keeps the overall brightness.
std::vector<Tap> tapsFor(int from, int to)
{
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double ratio = static_cast<double>(from) / to;
    for (int d = 0; d < to; ++d) {
        Tap& tap = taps[static_cast<size_t>(d)];
        if (to >= from) {
            // Enlarging: between the two nearest source pixels.
            double centre = (d + 0.5) * ratio - 0.5;
            int i = static_cast<int>(std::floor(centre));
            double f = centre - i;
            // From 2 to 4 pixels, d = 1 has its centre at 0.25 and takes weights 0.75 and 0.25.
            // For d = 0 the centre is -0.25, both neighbours clamp to pixel 0, and that pixel gets
            // the full weight.
            int a = std::clamp(i, 0, from - 1), b = std::clamp(i + 1, 0, from - 1);
            tap.first = a;
            if (a == b) tap.weights = {1.0};
            else tap.weights = {1.0 - f, f};
        } else {
            // Reducing: the share of each source pixel within the area the new one covers.
            double start = d * ratio, end = (d + 1) * ratio;
            // From 5 to 2 pixels, the first new pixel covers 0 to 2.5 and takes pixels 0, 1 and 2
            // with weights 0.4, 0.4 and 0.2. The limit from - 1 keeps a rounding error in the end
            // from reaching past the source.
            int first = static_cast<int>(std::floor(start)), last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
            tap.first = first;
            for (int i = first; i <= last; ++i)
                tap.weights.push_back((std::min(end, i + 1.0) - std::max(start, static_cast<double>(i))) / ratio);
        }
    }
    return taps;
}

// Alpha runs from 0 to 1; the colours are 0 to 255 already multiplied by it.
struct Premultiplied {
    double a, r, g, b;
};
}  // namespace

TPixels pixelsOf(HBITMAP bitmap)
{
    TPixels out;
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return out;
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    DIBSECTION section = {};
    if (GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBits &&
        section.dsBm.bmBitsPixel == 32) {
        // Read in place: a DIB section may be selected into a device context (an image list's is).
        const auto* bits = static_cast<const unsigned char*>(section.dsBm.bmBits);
        const bool bottomUp = section.dsBmih.biHeight > 0;
        for (int y = 0; y < out.height; ++y) {
            const unsigned char* row = bits + static_cast<size_t>(bottomUp ? out.height - 1 - y : y) * section.dsBm.bmWidthBytes;
            memcpy(&out.pixels[static_cast<size_t>(y) * out.width], row, static_cast<size_t>(out.width) * 4);
        }
    } else {
        BITMAPINFO request = topDownInfo(out.width, out.height);
        const unique_window_dc screen(nullptr);
        int lines = GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(out.height), out.pixels.data(), &request,
                              DIB_RGB_COLORS);
        if (lines != out.height) return TPixels{};
    }
    if (info.bmBitsPixel < 32 || std::all_of(out.pixels.begin(), out.pixels.end(), [](unsigned p) { return (p >> 24) == 0; }))
        for (unsigned& p : out.pixels) p |= 0xFF000000u;
    return out;
}

TPixels smoothScaled(const TPixels& source, int width, int height)
{
    TPixels out;
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return out;
    auto expand = [](unsigned p) {
        double a = (p >> 24) / 255.0;
        return Premultiplied{a, ((p >> 16) & 0xFF) * a, ((p >> 8) & 0xFF) * a, (p & 0xFF) * a};
    };
    // Along the rows, then down the columns.
    const std::vector<Tap> across = tapsFor(source.width, width), down = tapsFor(source.height, height);
    // Holds the new width but still the old height. Two passes need only the sum of the horizontal
    // and vertical taps per pixel, not their product.
    std::vector<Premultiplied> rows(static_cast<size_t>(width) * source.height);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<size_t>(x)];
            Premultiplied sum = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                Premultiplied p = expand(source.pixels[static_cast<size_t>(y) * source.width + tap.first + k]);
                double w = tap.weights[k];
                sum = {sum.a + p.a * w, sum.r + p.r * w, sum.g + p.g * w, sum.b + p.b * w};
            }
            rows[static_cast<size_t>(y) * width + x] = sum;
        }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    auto channel = [](double v) { return static_cast<unsigned>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Tap& tap = down[static_cast<size_t>(y)];
            Premultiplied sum = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const Premultiplied& p = rows[(static_cast<size_t>(tap.first) + k) * width + x];
                double w = tap.weights[k];
                sum = {sum.a + p.a * w, sum.r + p.r * w, sum.g + p.g * w, sum.b + p.b * w};
            }
            unsigned pixel = 0;
            // Divides the alpha out again, which is impossible at zero. Opaque red mixed equally
            // with a clear pixel gives alpha 0.5 and red 127.5, hence full red 255 at alpha 128,
            // not a darkened red.
            if (sum.a > 0) {
                pixel = channel(sum.a * 255) << 24 | channel(sum.r / sum.a) << 16 | channel(sum.g / sum.a) << 8 |
                        channel(sum.b / sum.a);
            }
            out.pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    return out;
}

HBITMAP bitmapOf(const TPixels& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
    BITMAPINFO info = topDownInfo(pixels.width, pixels.height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // One copy suffices because neither side has row padding; the vector must hold exactly width *
    // height pixels.
    if (bitmap && bits) memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof(unsigned));
    return bitmap;
}
