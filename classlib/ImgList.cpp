/*
 * Keeps equal-sized images in a common-controls image list and draws them at the design DPI or
 * scaled to another. Additions and removals act on the original list alone. Drawing at another DPI
 * goes through scaledList, which cuts the images out of the original, resizes them and caches the
 * resulting list for later draws. Both lists belong to the object and are destroyed with it.
 */
#include "ImgList.h"

#include <algorithm>

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height), list_(ImageList_Create(width, height, ILC_COLOR32, 0, 16))
{
    // The destructor does not run after a throw here, but no list exists yet to be freed.
    if (!list_) throw EOSError(_D("ImageList_Create failed: ") + SysErrorMessage(GetLastError()));
}

TImageList::~TImageList()
{
    if (scaled_) ImageList_Destroy(scaled_);
    ImageList_Destroy(list_);
}

int TImageList::Count() const { return ImageList_GetImageCount(list_); }

int TImageList::Add(HBITMAP strip)
{
    if (!strip) return -1;
    int before = Count();
    int first = ImageList_Add(list_, strip, nullptr);
    // The count is compared too, so a call that appends no image reports -1.
    return first < 0 || Count() == before ? -1 : first;
}

int TImageList::AddImages(const TImageList& other)
{
    int added = 0;
    for (int i = 0; i < other.Count(); ++i) {
        // Each icon is a temporary copy, freed after its image is appended; index -1 below means
        // append.
        unique_hicon icon(ImageList_GetIcon(other.list_, i, ILD_NORMAL));
        if (icon && ImageList_ReplaceIcon(list_, -1, icon.get()) >= 0) ++added;
    }
    return added;
}

bool TImageList::LoadFromResourceName(HINSTANCE instance, const UnicodeString& name)
{
    // The image list copies the pixels, so the strip can be freed on return.
    unique_hbitmap strip(static_cast<HBITMAP>(
        LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return strip && Add(strip.get()) >= 0;
}

// Later images move down by one index; -1 removes them all.
void TImageList::Delete(int index) { ImageList_Remove(list_, index); }

void TImageList::Clear() { ImageList_RemoveAll(list_); }

void TImageList::Draw(HDC dc, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count()) return;
    UINT style = ILD_TRANSPARENT | (enabled ? 0u : static_cast<UINT>(ILD_BLEND50));
    ImageList_Draw(list_, index, dc, x, y, style);
}

HIMAGELIST TImageList::scaledList(int dpi) const
{
    const int count = Count();
    // The cache is keyed by DPI and image count. The returned list stays owned by this object.
    if (scaled_ && scaledDpi_ == dpi && scaledCount_ == count) return scaled_;
    if (scaled_) ImageList_Destroy(scaled_);
    // Cleared before the new list is made, so a failed creation leaves no dangling handle for the
    // destructor.
    scaled_ = nullptr;
    const int width = scaleToDpi(width_, dpi), height = scaleToDpi(height_, dpi);
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32, count, 16);
    if (!list) return nullptr;
    // The whole strip of the list's images in one piece, each image scaled on its own.
    IMAGEINFO info = {};
    TPixels strip;
    // The bitmap belongs to the image list and must not be deleted here.
    if (count > 0 && ImageList_GetImageInfo(list_, 0, &info)) strip = pixelsOf(info.hbmImage);
    // Images may lie in several rows: with a 64-pixel strip and 16-pixel images, perRow is 4 and
    // image 6 starts at left 32, top 16. An unreadable strip gives 0 and skips the loop.
    const int perRow = strip.width / std::max(1, width_);
    for (int i = 0; i < count && perRow > 0; ++i) {
        TPixels image;
        image.width = width_;
        image.height = height_;
        image.pixels.resize(static_cast<size_t>(width_) * height_);
        const int left = (i % perRow) * width_, top = (i / perRow) * height_;
        if (top + height_ > strip.height) break;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                image.pixels[static_cast<size_t>(y) * width_ + x] = strip.pixels[static_cast<size_t>(top + y) * strip.width + left + x];
        // Cutting each image out first keeps its neighbours' colours from blending into its edges.
        unique_hbitmap scaledImage(bitmapOf(smoothScaled(image, width, height)));
        ImageList_Add(list, scaledImage.get(), nullptr);
    }
    scaled_ = list;
    scaledDpi_ = dpi;
    scaledCount_ = count;
    return scaled_;
}

void TImageList::Draw(HDC dc, int x, int y, int index, bool enabled, int dpi) const
{
    if (dpi == designDpi) {
        Draw(dc, x, y, index, enabled);
        return;
    }
    // Checked before scaledList, so a bad index does not cause a rebuild.
    if (index < 0 || index >= Count()) return;
    HIMAGELIST list = scaledList(dpi);
    if (!list) return;
    UINT style = ILD_TRANSPARENT | (enabled ? 0u : static_cast<UINT>(ILD_BLEND50));
    ImageList_Draw(list, index, dc, x, y, style);
}
