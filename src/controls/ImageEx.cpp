// The image control with an image list index.
#include "ImageEx.h"

#include <oleacc.h>

#include <algorithm>

#include "uImageList.h"

namespace tnx {

// Keeps a bitmap of its own and paints it in place, centred or stretched, optionally with a key
// colour left out. SetPicture copies a caller's bitmap and SetImageIndex renders a list image;
// both keep picW_ and picH_ in step with the bitmap, as Paint relies on them.
TImageEx::~TImageEx() { DestroyHandle(); }

bool TImageEx::Create(HWND parent, int id, const RECT& r) {
  return CreateOwn(L"TnxImageEx", parent, WS_CHILD | WS_VISIBLE, 0, id, r, InitialText());
}

void TImageEx::ClearPicture() {
  picture_.Reset();
  picW_ = picH_ = 0;
  Invalidate();
}

void TImageEx::SetPicture(HBITMAP bitmap) {
  picture_.Reset();
  picW_ = picH_ = 0;
  BITMAP bm{};
  // A null or invalid handle leaves the control without a picture.
  if (bitmap && ::GetObjectW(bitmap, sizeof bm, &bm)) {
    picture_.Reset(static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (picture_) {
      picW_ = bm.bmWidth;
      picH_ = bm.bmHeight;
    }
  }
  Invalidate();
}

void TImageEx::SetImageIndex(int index) {
  if (index == -1) {
    index_ = -1;
    ClearPicture();
    return;
  }
  const int last = images_ ? images_->Count() - 1 : 0;
  index_ = std::min(std::max(index, -1), std::max(last, -1));
  if (!images_) return;
  // A new bitmap of the list's image size, in the background colour, with the image on it.
  const int w = images_->ImageWidth(), h = images_->ImageHeight();
  TBitmap bmp(::CreateCompatibleBitmap(TWindowDC().Get(), std::max(w, 1), std::max(h, 1)));
  {
    TMemoryDC dc(::CreateCompatibleDC(nullptr));
    TSelect sel(dc.Get(), bmp.Get());
    bakedBack_ = ColorToRGB(Color());
    TBrush bg(::CreateSolidBrush(bakedBack_));
    const RECT r{0, 0, w, h};
    ::FillRect(dc.Get(), &r, bg.Get());
    if (index_ >= 0) images_->Draw(dc.Get(), index_, 0, 0);
  }
  picture_ = std::move(bmp);
  picW_ = w;
  picH_ = h;
  Invalidate();
}

void TImageEx::Paint(HDC dc, const RECT& client) {
  // A list's image lies on the background of when it was chosen: a change of the colours (high
  // contrast) lays it on the new one (and asks one paint more, which finds it laid).
  if (images_ && index_ >= 0 && picture_ && bakedBack_ != ColorToRGB(Color())) SetImageIndex(index_);
  TBrush bg(::CreateSolidBrush(ColorToRGB(Color())));
  ::FillRect(dc, &client, bg.Get());
  if (!picture_) return;
  TMemoryDC src(::CreateCompatibleDC(dc));
  TSelect sel(src.Get(), picture_.Get());
  int x = 0, y = 0, w = picW_, h = picH_;
  if (stretch_) {
    w = client.right;
    h = client.bottom;
  } else if (center_) {
    x = (client.right - w) / 2;
    y = (client.bottom - h) / 2;
  }
  if (transparent_) {
    const COLORREF key = ::GetPixel(src.Get(), 0, picH_ - 1);
    ::TransparentBlt(dc, x, y, w, h, src.Get(), 0, 0, picW_, picH_, key);
  } else {
    ::StretchBlt(dc, x, y, w, h, src.Get(), 0, 0, picW_, picH_, SRCCOPY);
  }
}

bool TImageEx::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName();
  item.Role = ROLE_SYSTEM_GRAPHIC;
  item.State = STATE_SYSTEM_READONLY;
  return true;
}

}  // namespace tnx
