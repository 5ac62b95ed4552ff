// Image lists: equal-sized images with alpha over a common-controls image list.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <commctrl.h>

class TImageList : public TComponent {
public:
    // 32 bits per pixel with alpha; 16 by 16 unless told.
    explicit TImageList(TComponent* owner, int width = 16, int height = 16);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const;
    HIMAGELIST Handle() const { return list_; }

    // Appends the images of a strip (its width a multiple of Width); returns the first
    // new index, or -1 when nothing was added.
    int Add(HBITMAP strip);
    // Appends every image of another list; returns how many were added.
    int AddImages(const TImageList& other);
    // Appends the images of a BITMAP resource strip; false when there is none.
    bool LoadFromResourceName(HINSTANCE instance, const UnicodeString& name);
    void Delete(int index);
    void Clear();
    // Draws image `index` with its alpha; a disabled image is drawn blended.
    void Draw(HDC dc, int x, int y, int index, bool enabled = true) const;
    // The same at `dpi`: the images are designed at 96 DPI and drawn scaled, smoothly
    // (Width and Height scaled as any design length).
    void Draw(HDC dc, int x, int y, int index, bool enabled, int dpi) const;

private:
    int width_;
    int height_;
    HIMAGELIST list_;
    // The images scaled for the DPI last drawn at other than 96; remade when images change.
    HIMAGELIST scaledList(int dpi) const;
    mutable HIMAGELIST scaled_ = nullptr;
    mutable int scaledDpi_ = 0;
    mutable int scaledCount_ = 0;
};
