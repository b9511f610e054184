// Live counts of the layer's GDI and USER objects, and the off-screen canvas.
#include "uGuiObjects.h"

namespace tnx {
namespace gui_detail {
std::atomic<long> gGdi{0}, gUser{0}, gWindows{0};
}

TGuiCounts GuiCounts() {
  return TGuiCounts{gui_detail::gGdi.load(), gui_detail::gUser.load(), gui_detail::gWindows.load()};
}

void TBufferCanvas::Release() {
  if (dc_ && oldBmp_) ::SelectObject(dc_.Get(), oldBmp_);
  oldBmp_ = nullptr;
  bmp_.Reset();
  dc_.Reset();
  w_ = h_ = 0;
}

bool TBufferCanvas::Resize(int width, int height, HDC reference) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (dc_ && width == w_ && height == h_) return true;
  Release();
  HDC screen = reference ? reference : ::GetDC(nullptr);
  dc_.Reset(::CreateCompatibleDC(screen));
  bmp_.Reset(::CreateCompatibleBitmap(screen, width, height));
  if (!reference) ::ReleaseDC(nullptr, screen);
  if (!dc_ || !bmp_) {
    Release();
    return false;
  }
  oldBmp_ = ::SelectObject(dc_.Get(), bmp_.Get());
  w_ = width;
  h_ = height;
  return true;
}

}  // namespace tnx
