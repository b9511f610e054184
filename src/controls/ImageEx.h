// TImageEx: a picture control that shows a bitmap of its own, or one image of an image list
// chosen by ImageIndex.
#pragma once

#include "uControl.h"

namespace tnx {

class TImageList;

class TImageEx : public TControl {
 public:
  // A reader reads its text (a picture: the name it was given for what it shows).
  bool AccDescribe(int part, TAccItem& item) override;
  TImageEx() { SetParentColor(true); }
  ~TImageEx() override;
  bool Create(HWND parent, int id, const RECT& r) override;

  // Does not refresh the picture.
  void SetImages(const TImageList* images) { images_ = images; }
  const TImageList* Images() const { return images_; }
  // -1 clears the picture; others are clamped to [-1, last index] (to at most 0 without a list)
  // and, with a list, that image becomes the picture.
  void SetImageIndex(int index);
  int ImageIndex() const { return index_; }

  // A copy of `bitmap` becomes the picture (the caller keeps its own).
  void SetPicture(HBITMAP bitmap);
  void ClearPicture();
  HBITMAP Picture() const { return picture_.Get(); }
  bool HasPicture() const { return static_cast<bool>(picture_); }
  void SetCenter(bool on) { center_ = on; Invalidate(); }
  void SetStretch(bool on) { stretch_ = on; Invalidate(); }
  // The picture's key colour (its bottom-left pixel) shows the background.
  void SetTransparent(bool on) { transparent_ = on; Invalidate(); }

  void Paint(HDC dc, const RECT& client) override;

 protected:
  bool AccOwn() const override { return true; }

 private:
  const TImageList* images_ = nullptr;
  int index_ = 0;
  TBitmap picture_;
  int picW_ = 0, picH_ = 0;
  COLORREF bakedBack_ = 0;  // the background a list's image was laid on
  bool center_ = false, stretch_ = false, transparent_ = false;
};

}  // namespace tnx
