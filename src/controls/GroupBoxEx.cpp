// Group box painting in every look of both forms.
#include "GroupBoxEx.h"

#include <oleacc.h>

#include <string>

#include "MarqueeBar.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Paints the group boxes of both forms. Each Paint picks a look by style: the plain looks come
// from the shared PaintNormal and PaintXP, while the band looks are built in layers, from
// background and rounded frame through rule and gradient band to the caption text. The order
// matters, since a later layer covers an earlier one.
COLOR16 Channel16(BYTE v) { return static_cast<COLOR16>(v << 8); }

// LineTo leaves out its end point, so the line covers x1 to x2 - 1.
void HLine(HDC dc, int x1, int x2, int y, COLORREF c) {
  TPen pen(::CreatePen(PS_SOLID, 1, c));
  TSelect sel(dc, pen.Get());
  ::MoveToEx(dc, x1, y, nullptr);
  ::LineTo(dc, x2, y);
}

void FillColor(HDC dc, const RECT& r, COLORREF c) {
  TBrush b(::CreateSolidBrush(c));
  ::FillRect(dc, &r, b.Get());
}

// Sets three pixels at each corner, outside the rounding of the frame. For 100 by 50 the bottom
// right ones are (98, 49), (99, 48) and (99, 49).
void ParentCorners(HDC dc, int w, int h, COLORREF c) {
  const POINT pts[] = {{0, 0},     {0, 1},     {1, 0},     {w - 2, 0},     {w - 1, 0},     {w - 1, 1},
                       {0, h - 2}, {0, h - 1}, {1, h - 1}, {w - 2, h - 1}, {w - 1, h - 2}, {w - 1, h - 1}};
  for (const POINT& p : pts) ::SetPixelV(dc, p.x, p.y, c);
}

}  // namespace

void GradientRect(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical) {
  // Low captions lead here: with a caption height of 2 the main band would run from row 2 to row
  // 2.
  if (r.right <= r.left || r.bottom <= r.top) return;
  // GradientFill takes 16-bit channels, so each byte moves to the high half: 0x80 becomes 0x8000.
  TRIVERTEX v[2] = {{r.left, r.top, Channel16(GetRValue(from)), Channel16(GetGValue(from)), Channel16(GetBValue(from)), 0},
                    {r.right, r.bottom, Channel16(GetRValue(to)), Channel16(GetGValue(to)), Channel16(GetBValue(to)), 0}};
  GRADIENT_RECT gr{0, 1};
  ::GradientFill(dc, v, 2, &gr, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

bool TGroupBoxBase::Create(HWND parent, int id, const RECT& r) {
  if (!CreateOwn(L"TnxGroupBoxEx", parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                 WS_EX_CONTROLPARENT, id, r, InitialText()))
    return false;
  // A caption height set before the window existed meets its clamp now.
  SetCaptionHeight(askedCaption_);
  return true;
}

void TGroupBoxBase::SetCaptionColor(TColor c) {
  captionColor_ = c;
  Invalidate();
}

void TGroupBoxBase::SetFormDpi(int dpi) {
  TControl::SetFormDpi(dpi);
  SetCaptionHeight(askedCaption_);
}

void TGroupBoxBase::SetCaptionHeight(int h) {
  askedCaption_ = h;
  if (formDpi_) h = ::MulDiv(h, formDpi_, 96);
  if (Exists()) {
    const int quarter = RoundHalfEven(Height(), 4);
    if (h > quarter) h = quarter;
  }
  captionHeight_ = h;
  Invalidate();
}

// Measures with the font selected in the DC, so the caller must select it first. A fixed character
// keeps the result independent of the caption, even an empty one.
int TGroupBoxBase::TextZeroHeight(HDC dc) const {
  SIZE s{};
  ::GetTextExtentPoint32W(dc, L"0", 1, &s);
  return s.cy;
}

void TGroupBoxBase::DrawCaption(HDC dc, const RECT& client, int y, bool opaque, bool padded) {
  std::wstring text = Widen(Text());
  if (text.empty()) return;
  if (padded) text = L" " + text + L" ";
  RECT tr{0, 0, 0, 0};
  const UINT flags = DT_SINGLELINE | (rtl_ ? DT_RTLREADING : 0);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags | DT_CALCRECT);
  const int w = tr.right - tr.left, h = tr.bottom - tr.top;
  tr.left = rtl_ ? client.right - w - 8 : 8;
  tr.right = tr.left + w;
  tr.top = y;
  tr.bottom = y + h;
  ::SetTextColor(dc, ColorToRGB(ContrastColor(fontColor_, COLOR_WINDOWTEXT)));
  if (opaque) {
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ColorToRGB(Color()));
  } else {
    ::SetBkMode(dc, TRANSPARENT);
  }
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
}

bool TGroupBoxBase::PaintContrast(HDC dc, const RECT& client, bool band) {
  if (!HighContrastOn()) return false;
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const int h = TextZeroHeight(dc);
  const COLORREF fore = ::GetSysColor(COLOR_WINDOWTEXT);
  FillColor(dc, client, band ? ParentRgb() : Background());
  {
    TBrush fill(::CreateSolidBrush(Background()));
    TPen pen(::CreatePen(PS_SOLID, 1, fore));
    TSelect sb(dc, fill.Get());
    TSelect sp(dc, pen.Get());
    const int top = band ? client.top : h / 2;
    ::RoundRect(dc, client.left, top, client.right, client.bottom, 6, 6);
  }
  if (band) {
    HLine(dc, client.left + 1, client.right - 1, captionHeight_, fore);
    DrawCaption(dc, client, (captionHeight_ - h) / 2, false, false);
  } else {
    DrawCaption(dc, client, 0, true, true);
  }
  return true;
}

void TGroupBoxBase::PaintNormal(HDC dc, const RECT& client) {
  if (PaintContrast(dc, client, false)) return;
  FillColor(dc, client, Background());
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const int h = TextZeroHeight(dc);
  RECT frame{0, h / 2, client.right, client.bottom};
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  DrawCaption(dc, client, 0, true, true);
}

void TGroupBoxBase::PaintXP(HDC dc, const RECT& client) {
  if (PaintContrast(dc, client, false)) return;
  FillColor(dc, client, Background());
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const int h = TextZeroHeight(dc);
  RECT r{0, h / 2 - 1, client.right, client.bottom};
  TSelect hollow(dc, ::GetStockObject(NULL_BRUSH));
  if (ctl3D_) {
    r.left += 1;
    r.top += 1;
    TPen hi(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
    TSelect sp(dc, hi.Get());
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
    ::OffsetRect(&r, -1, -1);
  }
  {
    TPen sh(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
    TSelect sp(dc, sh.Get());
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
  }
  DrawCaption(dc, client, 0, true, true);
}

// Fills rows 1 to ch - 1, inside the border and above the rule that Paint draws at ch. Row 1 is
// inset one pixel more to follow the rounded corners: for W = 100 it spans 2 to 97, the rows below
// 1 to 98.
void TGroupBoxEx::PaintBand(HDC dc, const RECT& client) {
  const int W = client.right, ch = captionHeight_, half = ch / 2;
  const COLORREF caption = ColorToRGB(captionColor_);
  switch (style_) {
    case gbsGradientCustom: {
      const COLORREF fade = ColorToRGB(captionFade_);
      const bool v = gradient_ == gdVertical;
      GradientRect(dc, RECT{1, 2, W - 1, ch}, caption, fade, v);
      GradientRect(dc, RECT{2, 1, W - 2, 2}, caption, fade, v);
      break;
    }
    case gbsGradientVista: {
      const COLORREF c = Lighten(borderColor_, 50);
      // The two halves meet at half without overlap: a height of 24 gives rows 2 to 11 and 12 to
      // 23.
      GradientRect(dc, RECT{1, 2, W - 1, half}, c, Lighten(caption, 40), true);
      HLine(dc, 2, W - 2, 1, c);
      GradientRect(dc, RECT{1, half, W - 1, ch}, caption, ColorToRGB(captionFade_), true);
      break;
    }
    default: {  // gbsVista
      GradientRect(dc, RECT{1, 2, W - 1, half}, Lighten(caption, 100), Lighten(caption, 30), true);
      HLine(dc, 2, W - 2, 1, Lighten(caption, 140));
      FillColor(dc, RECT{1, half, W - 1, ch}, Lighten(caption, 5));
      break;
    }
  }
}

void TGroupBoxEx::Paint(HDC dc, const RECT& client) {
  switch (style_) {
    case gbsGradientCustom:
    case gbsGradientVista:
    case gbsVista:
      break;
    case gbsXP:
      PaintXP(dc, client);
      return;
    default:
      PaintNormal(dc, client);
      return;
  }
  if (PaintContrast(dc, client, true)) return;
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const COLORREF bg = Background();
  const int h = TextZeroHeight(dc);
  {
    // Outside the rounded frame the parent shows; inside, the group's own colour.
    FillColor(dc, client, ParentRgb());
    TBrush fill(::CreateSolidBrush(bg));
    TPen pen(::CreatePen(PS_SOLID, 1, ColorToRGB(borderColor_)));
    TSelect sb(dc, fill.Get());
    TSelect sp(dc, pen.Get());
    ::RoundRect(dc, client.left, client.top, client.right, client.bottom, 6, 6);
  }
  HLine(dc, client.left + 1, client.right - 1, captionHeight_, ColorToRGB(captionColor_));
  PaintBand(dc, client);
  ParentCorners(dc, client.right, client.bottom, ParentRgb());
  DrawCaption(dc, client, (captionHeight_ - h) / 2, false, false);
}

namespace updater {

void TGroupBoxEx::Paint(HDC dc, const RECT& client) {
  switch (style_) {
    case gbsXP:
      PaintXP(dc, client);
      return;
    case gbsCustom:
      break;
    default:
      PaintNormal(dc, client);
      return;
  }
  if (PaintContrast(dc, client, true)) return;
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const COLORREF bg = Background(), border = ColorToRGB(borderColor_), caption = ColorToRGB(captionColor_);
  const int W = client.right, ch = captionHeight_;
  FillColor(dc, client, ParentRgb());
  {
    TBrush fill(::CreateSolidBrush(bg));
    TPen pen(::CreatePen(PS_SOLID, 1, border));
    TSelect sb(dc, fill.Get());
    TSelect sp(dc, pen.Get());
    ::RoundRect(dc, 0, 0, W, client.bottom, 6, 6);
  }
  HLine(dc, 0, W, ch, border);
  if (gradient_ == cgHorizontal) {
    GradientRect(dc, RECT{1, 2, W - 1, ch}, caption, bg, false);
    GradientRect(dc, RECT{2, 1, W - 2, 2}, caption, bg, false);
  } else {
    GradientRect(dc, RECT{1, 2, W - 1, ch}, bg, caption, true);
    GradientRect(dc, RECT{2, 1, W - 2, 2}, bg, caption, true);
  }
  DrawCaption(dc, client, (ch - TextZeroHeight(dc)) / 2, false, false);
}

}  // namespace updater
bool TGroupBoxBase::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName().empty() ? StripAccelerator(Text()) : AccessibleName();
  item.Role = ROLE_SYSTEM_GROUPING;
  item.State = 0;
  return true;
}

}  // namespace tnx
