// Live counts of the layer's GDI and USER objects, and the off-screen canvas.
#include "uGuiObjects.h"

#include <algorithm>
#include <optional>

namespace tnx {
namespace gui_detail {
// Keeps the live counters that the owning handles raise and lower, and supplies the off-screen
// bitmaps that painting draws into. A TBufferCanvas owns one DC and bitmap pair. A TPaintSurface
// borrows the thread's shared pair while nobody else holds it, and otherwise falls back to a
// canvas of its own. Both kinds keep the DC's first bitmap so that it can go back before anything
// is deleted.
std::atomic<long> gGdi{0}, gUser{0}, gWindows{0};
}

TGuiCounts GuiCounts() {
  return TGuiCounts{gui_detail::gGdi.load(), gui_detail::gUser.load(), gui_detail::gWindows.load()};
}

void TBufferCanvas::Release() {
  // GDI does not delete a bitmap that is still selected into a DC, so the first one returns before
  // bmp_ and dc_ are reset.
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
  // The screen is asked for its DC only when no reference is given.
  std::optional<TWindowDC> own;
  HDC screen = reference ? reference : own.emplace().Get();
  dc_.Reset(::CreateCompatibleDC(screen));
  bmp_.Reset(::CreateCompatibleBitmap(screen, width, height));
  if (!dc_ || !bmp_) {
    Release();
    return false;
  }
  oldBmp_ = ::SelectObject(dc_.Get(), bmp_.Get());
  w_ = width;
  h_ = height;
  return true;
}

namespace {
struct TThreadSurface {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  int w = 0, h = 0;
  bool busy = false;
  ~TThreadSurface() { Release(); }
  void Release() {
    if (dc && old) ::SelectObject(dc, old);
    if (bmp) ::DeleteObject(bmp);
    if (dc) ::DeleteDC(dc);
    dc = nullptr;
    bmp = nullptr;
    old = nullptr;
    w = h = 0;
  }
  bool Fit(int width, int height, HDC reference) {
    if (dc && width <= w && height <= h) return true;
    width = std::max(width, w);
    height = std::max(height, h);
    Release();
    std::optional<TWindowDC> own;
    HDC screen = reference ? reference : own.emplace().Get();
    dc = ::CreateCompatibleDC(screen);
    bmp = ::CreateCompatibleBitmap(screen, width, height);
    if (!dc || !bmp) {
      Release();
      return false;
    }
    old = ::SelectObject(dc, bmp);
    w = width;
    h = height;
    return true;
  }
};
thread_local TThreadSurface tSurface;
}  // namespace

TPaintSurface::TPaintSurface(int width, int height, HDC reference) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // If the enlarged shared surface is refused, own_ still tries with just the size asked for.
  if (!tSurface.busy && tSurface.Fit(width, height, reference)) {
    tSurface.busy = shared_ = true;
    dc_ = tSurface.dc;
    saved_ = ::SaveDC(dc_);
  } else if (own_.Resize(width, height, reference)) {
    dc_ = own_.DC();
  }
}

TPaintSurface::~TPaintSurface() {
  // Only a borrowed surface needs restoring and handing back; own_ frees itself.
  if (!shared_) return;
  if (saved_) ::RestoreDC(dc_, saved_);
  tSurface.busy = false;
}

}  // namespace tnx
