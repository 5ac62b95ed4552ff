#include "ImgList.h"

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height), list_(ImageList_Create(width, height, ILC_COLOR32, 0, 16))
{
    if (!list_) throw EOSError(_D("ImageList_Create failed: ") + SysErrorMessage(GetLastError()));
}

TImageList::~TImageList() { ImageList_Destroy(list_); }

int TImageList::Count() const { return ImageList_GetImageCount(list_); }

int TImageList::Add(HBITMAP strip)
{
    if (!strip) return -1;
    int before = Count();
    int first = ImageList_Add(list_, strip, nullptr);
    return first < 0 || Count() == before ? -1 : first;
}

int TImageList::AddImages(const TImageList& other)
{
    int added = 0;
    for (int i = 0; i < other.Count(); ++i) {
        unique_hicon icon(ImageList_GetIcon(other.list_, i, ILD_NORMAL));
        if (icon && ImageList_ReplaceIcon(list_, -1, icon.get()) >= 0) ++added;
    }
    return added;
}

bool TImageList::LoadFromResourceName(HINSTANCE instance, const UnicodeString& name)
{
    unique_hbitmap strip(static_cast<HBITMAP>(
        LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return strip && Add(strip.get()) >= 0;
}

void TImageList::Delete(int index) { ImageList_Remove(list_, index); }

void TImageList::Clear() { ImageList_RemoveAll(list_); }

void TImageList::Draw(HDC dc, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count()) return;
    UINT style = ILD_TRANSPARENT | (enabled ? 0u : static_cast<UINT>(ILD_BLEND50));
    ImageList_Draw(list_, index, dc, x, y, style);
}
