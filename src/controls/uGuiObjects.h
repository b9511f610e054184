// Owners of the GDI and USER objects the window layer creates, each keeping a live count that a
// test reads back: GetGuiResources answers 0 under Wine, so the layer counts for itself.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <atomic>
#include <cstddef>

#include "uHandles.h"

namespace tnx {

// Live objects made through the owners below (and windows bound to a TWindow).
struct TGuiCounts {
  long GdiObjects;  // brushes, pens, fonts, bitmaps, regions, memory DCs, image lists
  long UserObjects; // menus, icons
  long Windows;     // windows bound to a TWindow object
  bool operator==(const TGuiCounts& o) const {
    return GdiObjects == o.GdiObjects && UserObjects == o.UserObjects && Windows == o.Windows;
  }
  bool operator!=(const TGuiCounts& o) const { return !(*this == o); }
};
TGuiCounts GuiCounts();

namespace gui_detail {
extern std::atomic<long> gGdi, gUser, gWindows;
}

// The layer's owners are the shared handle owner (uHandles.h) with traits that count: a null
// handle is none and is not counted.
struct TCountedNullTraits {
  static std::nullptr_t Invalid() { return nullptr; }
  static bool IsValid(const void* h) { return h != nullptr; }
};

struct TGdiDeleteTraits : TCountedNullTraits {
  static void Close(HGDIOBJ h) { ::DeleteObject(h); }
  static std::atomic<long>& Counter() { return gui_detail::gGdi; }
};
struct TDcDeleteTraits : TCountedNullTraits {
  static void Close(HDC h) { ::DeleteDC(h); }
  static std::atomic<long>& Counter() { return gui_detail::gGdi; }
};
struct TImageListTraits : TCountedNullTraits {
  static void Close(HIMAGELIST h) { ::ImageList_Destroy(h); }
  static std::atomic<long>& Counter() { return gui_detail::gGdi; }
};
struct TMenuTraits : TCountedNullTraits {
  static void Close(HMENU h) { ::DestroyMenu(h); }
  static std::atomic<long>& Counter() { return gui_detail::gUser; }
};
struct TIconTraits : TCountedNullTraits {
  static void Close(HICON h) { ::DestroyIcon(h); }
  static std::atomic<long>& Counter() { return gui_detail::gUser; }
};

using TBrush = TUniqueHandle<HBRUSH, TGdiDeleteTraits>;
using TPen = TUniqueHandle<HPEN, TGdiDeleteTraits>;
using TFont = TUniqueHandle<HFONT, TGdiDeleteTraits>;
using TBitmap = TUniqueHandle<HBITMAP, TGdiDeleteTraits>;
using TRegion = TUniqueHandle<HRGN, TGdiDeleteTraits>;
using TMemoryDC = TUniqueHandle<HDC, TDcDeleteTraits>;
using TImageListHandle = TUniqueHandle<HIMAGELIST, TImageListTraits>;
using TMenuHandle = TUniqueHandle<HMENU, TMenuTraits>;
using TIconHandle = TUniqueHandle<HICON, TIconTraits>;

// A visual-styles theme of one window (OpenThemeData), closed with it; not a GDI object.
struct TThemeTraits {
  static HTHEME Invalid() { return nullptr; }
  static bool IsValid(HTHEME h) { return h != nullptr; }
  static void Close(HTHEME h) { ::CloseThemeData(h); }
};
using TThemeHandle = TUniqueHandle<HTHEME, TThemeTraits>;

// Selects an object into a DC for one scope and puts the previous one back.
class TSelect {
 public:
  TSelect(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? ::SelectObject(dc, obj) : nullptr) {}
  ~TSelect() {
    if (old_) ::SelectObject(dc_, old_);
  }
  TSelect(const TSelect&) = delete;
  TSelect& operator=(const TSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A memory DC with a bitmap compatible with a reference DC (the screen when none): the
// off-screen surface of every double-buffered paint, and the canvas tests paint into.
class TBufferCanvas {
 public:
  TBufferCanvas() = default;
  TBufferCanvas(int width, int height, HDC reference = nullptr) { Resize(width, height, reference); }
  ~TBufferCanvas() { Release(); }
  TBufferCanvas(const TBufferCanvas&) = delete;
  TBufferCanvas& operator=(const TBufferCanvas&) = delete;
  // Keeps the surface when the size is unchanged; returns false when GDI refused to make one.
  bool Resize(int width, int height, HDC reference = nullptr);
  HDC DC() const { return dc_.Get(); }
  HBITMAP Bitmap() const { return bmp_.Get(); }
  int Width() const { return w_; }
  int Height() const { return h_; }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(dc_.Get(), x, y); }

 private:
  void Release();
  TMemoryDC dc_;
  TBitmap bmp_;
  HGDIOBJ oldBmp_ = nullptr;
  int w_ = 0, h_ = 0;
};

// The off-screen surface a double-buffered paint draws in: one per GUI thread, shared by every
// paint of the thread and grown to the largest asked for, so that no window keeps a picture of
// its own between paints. The DC's state is restored at the end of each use. A paint within
// another one (a control painted while its parent paints) gets a surface of its own. The
// shared surface lives as long as its thread and is not in the live counts.
class TPaintSurface {
 public:
  TPaintSurface(int width, int height, HDC reference);
  ~TPaintSurface();
  TPaintSurface(const TPaintSurface&) = delete;
  TPaintSurface& operator=(const TPaintSurface&) = delete;
  // Null when GDI refused a surface.
  HDC DC() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  int saved_ = 0;
  bool shared_ = false;
  TBufferCanvas own_;
};

}  // namespace tnx
