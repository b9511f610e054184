// Image lists with a transparent key colour.
#include "uImageList.h"

#include <commctrl.h>

namespace tnx {

int PictureScale(int dpi) {
  // Half-way between 96 and 144 is 120, between 144 and 192 is 168.
  if (dpi >= 168) return 200;
  if (dpi >= 120) return 150;
  return 100;
}

std::wstring ScaledPictureName(const std::wstring& name, int scale) {
  if (scale == 100) return name;
  return name + L"_" + std::to_wstring(scale);
}

HBITMAP LoadScaledBitmap(HMODULE module, const std::wstring& name, int scale) {
  const std::wstring scaled = ScaledPictureName(name, scale);
  auto load = [module](const std::wstring& n) {
    return static_cast<HBITMAP>(::LoadImageW(module, n.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  };
  HBITMAP b = load(scaled);
  if (!b && scale != 100) b = load(name);
  return b;
}

// Wraps a common-controls image list whose 24-bit images carry a mask made from a key colour, so
// that Draw leaves the keyed pixels out. Until Create succeeds, Add gives -1, Count 0 and Draw
// false.
bool TImageList::Create(int width, int height) {
  list_.Reset(::ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 4, 4));
  w_ = width;
  h_ = height;
  return static_cast<bool>(list_);
}

int TImageList::Add(HBITMAP bitmap, COLORREF key) {
  if (!list_ || !bitmap) return -1;
  return ::ImageList_AddMasked(list_.Get(), bitmap, key);
}

void TImageList::Clear() {
  if (list_) ::ImageList_RemoveAll(list_.Get());
}

int TImageList::Count() const { return list_ ? ::ImageList_GetImageCount(list_.Get()) : 0; }

bool TImageList::Draw(HDC dc, int index, int x, int y, bool disabled) const {
  if (!list_ || index < 0 || index >= Count()) return false;
  // ILD_BLEND50 with CLR_DEFAULT mixes a disabled image with the system highlight colour.
  return ::ImageList_DrawEx(list_.Get(), index, dc, x, y, 0, 0, CLR_NONE, CLR_DEFAULT,
                            ILD_TRANSPARENT | (disabled ? ILD_BLEND50 : 0)) != FALSE;
}

}  // namespace tnx
