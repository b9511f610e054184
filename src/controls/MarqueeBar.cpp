// The marquee bar: blocks built once per size, mode and colour, every frame composed off screen.
#include "MarqueeBar.h"

#include <cstdlib>

namespace tnx {
namespace {
// Animates and paints a busy strip. While the bar is active a window timer drives it:
// HandleMessage passes each tick to Step, which moves position_ on and invalidates, and Paint
// places the blocks from that number. Paint first calls Prepare, which rebuilds the block bitmaps
// when size, mode, bar colour or gradient differ from the built fields, so the setters for the
// look only store a value and invalidate. Frame and blocks are drawn into buffer_ and reach the
// window in one blit.
const int kSteps[3][TMarqueeBar::BLOCKS] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 16, 32, 48, 64, 80, 96},
    {96, 64, 32, 0, 32, 64, 96},
};

void FillRectColor(HDC dc, const RECT& r, COLORREF c) {
  TBrush b(::CreateSolidBrush(c));
  ::FillRect(dc, &r, b.Get());
}

// A vertical gradient over rows [top, bottom) of width w.
void VerticalGradient(HDC dc, int w, int top, int bottom, COLORREF from, COLORREF to) {
  if (bottom <= top) return;
  TRIVERTEX v[2] = {{0, static_cast<LONG>(top), static_cast<COLOR16>(GetRValue(from) << 8),
                     static_cast<COLOR16>(GetGValue(from) << 8), static_cast<COLOR16>(GetBValue(from) << 8), 0},
                    {static_cast<LONG>(w), static_cast<LONG>(bottom), static_cast<COLOR16>(GetRValue(to) << 8),
                     static_cast<COLOR16>(GetGValue(to) << 8), static_cast<COLOR16>(GetBValue(to) << 8), 0}};
  GRADIENT_RECT gr{0, 1};
  ::GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}
}  // namespace

int RoundHalfEven(int num, int den) {
  const bool neg = (num < 0);
  const int a = std::abs(num);
  // Works on the magnitude and puts the sign back: 13 / 2 stays at 6 because 6 is even, 15 / 2
  // goes from 7 to 8, and -15 / 2 gives -8.
  int q = a / den;
  const int rem2 = 2 * (a % den);
  if (rem2 > den || (rem2 == den && (q & 1))) ++q;
  return neg ? -q : q;
}

TMarqueeBar::TMarqueeBar() = default;

TMarqueeBar::~TMarqueeBar() {
  if (Exists()) ::KillTimer(Handle(), kTimerId);
  DestroyHandle();
}

bool TMarqueeBar::Create(HWND parent, int id, const RECT& r) {
  if (!CreateOwn(L"TnxMarqueeBar", parent, WS_CHILD | WS_VISIBLE, 0, id, r, InitialText())) return false;
  Prepare();
  if (active_) ::SetTimer(Handle(), kTimerId, static_cast<UINT>(speed_), nullptr);
  return true;
}

bool TMarqueeBar::WantsThemed() const { return defaultStyled_ || VisualStylesOn(); }

void TMarqueeBar::SetActive(bool on) {
  active_ = on;
  if (Exists()) {
    if (on)
      ::SetTimer(Handle(), kTimerId, static_cast<UINT>(speed_), nullptr);
    else
      ::KillTimer(Handle(), kTimerId);
  }
  if (!on) {
    // Position 0 is the frame without blocks, so a stopped bar is an empty strip and the next
    // start brings the train in from the left.
    position_ = 0;
    Invalidate();
  }
}

void TMarqueeBar::SetAnimationSpeed(int ms) {
  speed_ = std::abs(ms);
  if (active_ && Exists()) ::SetTimer(Handle(), kTimerId, static_cast<UINT>(speed_), nullptr);
}

void TMarqueeBar::SetBackColor(TColor c) { backColor_ = c; Invalidate(); }
void TMarqueeBar::SetBarColor(TColor c) { barColor_ = c; Invalidate(); }
void TMarqueeBar::SetBorderColor(TColor c) { borderColor_ = c; Invalidate(); }
void TMarqueeBar::SetBorderStyle(TMarqueeBorderStyle s) { borderStyle_ = s; Invalidate(); }
void TMarqueeBar::SetGradientStyle(TGradientStyle s) { gradient_ = s; Invalidate(); }
void TMarqueeBar::SetParented(bool on) { parented_ = on; Invalidate(); }

void TMarqueeBar::Step() {
  ++position_;
  // The top value is the step at which the last block, BLOCKS slots behind position_, has passed
  // the right end. With 14 slots the count runs from 0 to 21, then starts over.
  if (position_ > blockCount_ + BLOCKS) position_ = 0;
  Invalidate();
}

void TMarqueeBar::FillGlossy(HDC dc, int w, int h, COLORREF c) {
  const int m = RoundHalfEven(h, 2);
  VerticalGradient(dc, w, 0, m + 1, c, Lighten(c, 48));
  VerticalGradient(dc, w, m + 1, m + 3, Lighten(c, 40), Darken(c, 8));
  VerticalGradient(dc, w, m + 3, h, Darken(c, 8), Lighten(c, 16));
}

void TMarqueeBar::BuildBlocks(int width, int height, bool themed) {
  if (themed) {
    blockW_ = RoundHalfEven(height - 4, 2);
    blockH_ = height - 6;
  } else {
    blockW_ = RoundHalfEven(height - 1, 2);
    blockH_ = height - 4;
  }
  const COLORREF bar = ColorToRGB(ContrastColor(barColor_, COLOR_HIGHLIGHT));
  TMemoryDC dc(::CreateCompatibleDC(nullptr));
  TWindowDC screen;
  for (int i = 0; i < BLOCKS; ++i) {
    blockColor_[i] = Lighten(bar, kSteps[gradient_][i]);
    blocks_[i].Reset(::CreateCompatibleBitmap(screen.Get(), std::max(blockW_, 1), std::max(blockH_, 1)));
    TSelect sel(dc.Get(), blocks_[i].Get());
    if (themed)
      FillGlossy(dc.Get(), blockW_, blockH_, blockColor_[i]);
    else
      FillRectColor(dc.Get(), RECT{0, 0, blockW_, blockH_}, blockColor_[i]);
  }
  blockCount_ = RoundHalfEven(width - 4, blockW_ + 2);
  builtW_ = (blockW_ + 2) * blockCount_ + 4;
  builtH_ = height;
  builtThemed_ = themed;
  builtBar_ = bar;
  builtGradient_ = gradient_;
}

void TMarqueeBar::Prepare() {
  if (!Exists()) return;
  const int w = Width(), h = Height();
  const bool themed = WantsThemed();
  if (w != builtW_ || h != builtH_ || themed != builtThemed_ ||
      ColorToRGB(ContrastColor(barColor_, COLOR_HIGHLIGHT)) != builtBar_ ||
      gradient_ != builtGradient_) {
    BuildBlocks(w, h, themed);
    if (builtW_ != w) {
      const RECT b = Bounds();
      TControl::SetBounds(b.left, b.top, builtW_, h);
    }
  }
}

void TMarqueeBar::Paint(HDC dc, const RECT& client) {
  if (!Exists() || !Showing()) return;
  themed_ = WantsThemed();
  Prepare();
  const int w = client.right, h = client.bottom;
  if (!buffer_.Resize(w, h, dc)) return;
  HDC b = buffer_.DC();
  const COLORREF parent = ParentRgb();
  COLORREF inside = parented_ ? parent : ColorToRGB(backColor_);
  COLORREF frame = parented_ ? Darken(parent, 64) : ColorToRGB(borderColor_, clBtnShadow);
  if (HighContrastOn()) {
    // The window's colours with a frame in its text colour; the blocks in the highlight.
    inside = ::GetSysColor(COLOR_WINDOW);
    frame = ::GetSysColor(COLOR_WINDOWTEXT);
  } else if (themed_ && defaultStyled_) {
    inside = RGB(255, 255, 255);
    frame = Darken(clWhite, 160);
  }
  TBrush fill(::CreateSolidBrush(inside));
  const RECT all{0, 0, w, h};
  if (borderStyle_ == bsNone) {
    ::FillRect(b, &all, fill.Get());
  } else if (!themed_) {
    TPen pen(::CreatePen(PS_SOLID, 1, borderStyle_ == bs3D && !HighContrastOn() ? Lighten(inside, 64) : frame));
    TSelect sp(b, pen.Get());
    TSelect sb(b, fill.Get());
    ::Rectangle(b, 0, 0, w, h);
    if (borderStyle_ == bs3D) {
      TPen dark(::CreatePen(PS_SOLID, 1, Darken(inside, 64)));
      TSelect sd(b, dark.Get());
      ::MoveToEx(b, 0, h - 2, nullptr);
      ::LineTo(b, 0, 0);
      ::LineTo(b, w - 1, 0);
    }
  } else {
    TPen pen(::CreatePen(PS_SOLID, 1, frame));
    TSelect sp(b, pen.Get());
    TSelect sb(b, fill.Get());
    ::RoundRect(b, 0, 0, w, h, 4, 6);
    if (borderStyle_ == bs3D) {
      TPen hi(::CreatePen(PS_SOLID, 1, Lighten(inside, 64)));
      TSelect sh(b, hi.Get());
      Line(b, w - 3, 1, 1, 1);
      Line(b, 1, 2, 1, h - 2);
    }
  }
  if (position_ > 0) {
    const int o = themed_ ? 3 : 2;
    TMemoryDC src(::CreateCompatibleDC(b));
    for (int i = 0; i < BLOCKS; ++i) {
      const int s = position_ - (i + 1);
      if (s < 0) break;
      if (s < blockCount_) {
        TSelect sel(src.Get(), blocks_[i].Get());
        ::BitBlt(b, o + s * (blockW_ + 2), o, blockW_, blockH_, src.Get(), 0, 0, SRCCOPY);
      }
    }
  }
  const POINT corners[] = {{0, 0},     {0, 1},     {1, 0},     {w - 2, 0},     {w - 1, 0},     {w - 1, 1},
                           {0, h - 2}, {0, h - 1}, {1, h - 1}, {w - 2, h - 1}, {w - 1, h - 2}, {w - 1, h - 1}};
  for (const POINT& p : corners) ::SetPixelV(b, p.x, p.y, parent);
  ::BitBlt(dc, 0, 0, w, h, b, 0, 0, SRCCOPY);
}

LRESULT TMarqueeBar::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kTimerId) {
    Step();
    return 0;
  }
  return TControl::HandleMessage(msg, wp, lp);
}

}  // namespace tnx
