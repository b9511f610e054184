// TImageList: an owned image list of equal-sized images (32x32 for the top bar, 16x16 for
// list rows), filled from bitmaps with a transparent key colour; and the choice of the pictures'
// scale for a DPI.
#pragma once

#include <string>

#include "uGuiObjects.h"

namespace tnx {

// Every bitmap resource comes drawn at 100, 150 and 200 %: the 100 % one under its own name, the
// others under that name with "_150" or "_200" after it ("TBHOME", "TBHOME_150", "TBHOME_200").
// The scale for a DPI is the nearest of 96, 144 and 192 (a tie takes the larger); above 192 the
// 200 % one, which is sharper stretched by nothing than a smaller one would be.
int PictureScale(int dpi);
// The resource name of `name` at `scale` percent.
std::wstring ScaledPictureName(const std::wstring& name, int scale);
// A 100 % length at `scale` percent.
inline int ScaledPixels(int px100, int scale) { return px100 * scale / 100; }
// The bitmap resource `name` of `module` at `scale` as a DIB section the caller owns; the 100 %
// one where the module holds no picture of that scale; nullptr without either.
HBITMAP LoadScaledBitmap(HMODULE module, const std::wstring& name, int scale);

class TImageList {
 public:
  TImageList() = default;
  TImageList(int width, int height) { Create(width, height); }
  bool Create(int width, int height);
  // Adds a bitmap holding one image, or a strip of several side by side; `key` is transparent.
  // The bitmap stays the caller's. Returns the index of the first image added, -1 on failure.
  int Add(HBITMAP bitmap, COLORREF key = RGB(255, 0, 255));
  void Clear();
  int Count() const;
  int ImageWidth() const { return w_; }
  int ImageHeight() const { return h_; }
  HIMAGELIST Handle() const { return list_.Get(); }
  bool Draw(HDC dc, int index, int x, int y, bool disabled = false) const;

 private:
  TImageListHandle list_;
  int w_ = 0, h_ = 0;
};

}  // namespace tnx
