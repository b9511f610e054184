// TImageList: an owned image list of equal-sized images (32x32 for the top bar, 16x16 for
// list rows), filled from bitmaps with a transparent key colour.
#pragma once

#include "uGuiObjects.h"

namespace tnx {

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
