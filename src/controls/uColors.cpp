// The controls' colours: their RGB values, the high-contrast mode and the hue-luminance-saturation
// conversion of the shades, on the 0-240 scale.
#include "uColors.h"

#include <algorithm>

#include "uGuiObjects.h"

namespace tnx {
namespace {
// Resolves the controls' colour values to RGB, swaps them for system colours in high contrast, and
// makes lighter and darker shades. A TColor stays symbolic until ColorToRGB decodes it at drawing
// time; Lighten and Darken then go through RgbToHls and HlsToRgb in integer arithmetic. Whether
// high contrast is on comes from two shared variables, a forced mode and a cached system answer.
// After the system setting changes, RefreshHighContrast has to run before the next question, or
// the old answer is used.
constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;
// The hue given to grays, 160. It has no effect on the way back, since HlsToRgb returns early when
// the saturation is 0.
constexpr int UNDEFINED_HUE = HLSMAX * 2 / 3;

int HueToRgb(int n1, int n2, int hue) {
  // One wrap is enough: for a hue of 0..240 HlsToRgb passes values from -80 to 320.
  if (hue < 0) hue += HLSMAX;
  if (hue > HLSMAX) hue -= HLSMAX;
  // Rises from n1 to n2 over the first sixth, 40 steps, with 20 added for rounding: n1 = 0, n2 =
  // 240 and hue 20 give 4820 / 40 = 120.
  if (hue < HLSMAX / 6) return n1 + (((n2 - n1) * hue + (HLSMAX / 12)) / (HLSMAX / 6));
  if (hue < HLSMAX / 2) return n2;
  if (hue < (HLSMAX * 2) / 3) return n1 + (((n2 - n1) * (((HLSMAX * 2) / 3) - hue) + (HLSMAX / 12)) / (HLSMAX / 6));
  return n1;
}
// The mode a test set, and the system's answer of the last ask (-1: to ask).
THighContrast gMode = THighContrast::System;
int gSystemOn = -1;
}  // namespace

bool HighContrastOn() {
  if (gMode != THighContrast::System) return gMode == THighContrast::On;
  if (gSystemOn < 0) {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    // A failed call is kept as "off" too, and is not retried until the next refresh.
    gSystemOn = ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON) ? 1 : 0;
  }
  return gSystemOn == 1;
}

void SetHighContrast(THighContrast mode) {
  gMode = mode;
  gSystemOn = -1;
}

void RefreshHighContrast() { gSystemOn = -1; }

TColor ContrastColor(TColor normal, int contrastIndex) {
  return HighContrastOn() ? SysColor(contrastIndex) : normal;
}

COLORREF ColorToRGB(TColor c, TColor fallback) {
  // Replaced before the decoding, so the fallback may itself be a system colour. A fallback of
  // clDefault ends in the throw at the bottom.
  if (c == clDefault) c = fallback;
  // The top three bits 010 mark an OwnColor, and the five below them hold the index: 0x4D123456 is
  // RGB value 0x123456 with index 13. The index is checked even while high contrast is off.
  if ((c & 0xE0000000u) == 0x40000000u) {
    const int index = static_cast<int>((c >> 24) & 0x1Fu);
    if (index > COLOR_MENUBAR) throw EColorRange();
    return HighContrastOn() ? ::GetSysColor(index) : (c & 0x00FFFFFFu);
  }
  if ((c & 0xFF000000u) == 0xFF000000u) {
    const int index = static_cast<int>(c & 0xFFu);
    if (index > COLOR_MENUBAR || (c & 0x00FFFF00u) != 0) throw EColorRange();
    return ::GetSysColor(index);
  }
  if ((c & 0xFF000000u) != 0) throw EColorRange();
  return c;
}

void DrawContrastCheck(HDC dc, const RECT& box, TContrastCheck state, bool enabled) {
  const COLORREF fore = ::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const int w = box.right - box.left, h = box.bottom - box.top;
  const int side = std::min(w, h);
  if (side < 5) return;
  // The largest square, centred in the box: in 20 by 13 it is 13 wide and starts 3 pixels in.
  const RECT r{box.left + (w - side) / 2, box.top + (h - side) / 2, box.left + (w - side) / 2 + side,
               box.top + (h - side) / 2 + side};
  TBrush back(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW))), frame(::CreateSolidBrush(fore));
  ::FillRect(dc, &r, back.Get());
  ::FrameRect(dc, &r, frame.Get());
  if (state == TContrastCheck::Mixed) {
    RECT in = r;
    ::InflateRect(&in, -side / 4, -side / 4);
    ::FillRect(dc, &in, frame.Get());
  } else if (state == TContrastCheck::Checked) {
    // The mark of the system's check box: a short stroke down, a long one up, two pixels thick.
    const int x0 = r.left + side / 4, y0 = r.top + side / 2, x1 = r.left + side * 5 / 12, y1 = r.bottom - side / 4 - 1,
              x2 = r.right - side / 4 - 1, y2 = r.top + side / 4;
    TPen pen(::CreatePen(PS_SOLID, 1, fore));
    // Declared after the pen, so it is destroyed first and the pen is no longer selected when it
    // goes.
    TSelect sel(dc, pen.Get());
    // The stroke is repeated one pixel lower each time: twice at side 13, three times at side 21.
    // LineTo leaves out its end point, hence the extra step at the tip.
    for (int d = 0; d < std::max(2, side / 7); ++d) {
      ::MoveToEx(dc, x0, y0 + d, nullptr);
      ::LineTo(dc, x1, y1 + d);
      ::LineTo(dc, x2 + 1, y2 + d - 1);
    }
  }
}

void DrawFocusMark(HDC dc, const RECT& r, COLORREF contrast) {
  if (!HighContrastOn()) {
    ::DrawFocusRect(dc, &r);
    return;
  }
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  for (int x = r.left; x < r.right; x += 2) {
    ::SetPixelV(dc, x, r.top, contrast);
    ::SetPixelV(dc, x, r.bottom - 1, contrast);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    ::SetPixelV(dc, r.left, y, contrast);
    ::SetPixelV(dc, r.right - 1, y, contrast);
  }
}

THls RgbToHls(COLORREF rgb) {
  const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  THls out{};
  out.l = (((cMax + cMin) * HLSMAX) + RGBMAX) / (2 * RGBMAX);
  // Grays leave here, because the hue formulas below divide by the difference of the channels.
  if (cMax == cMin) {
    out.s = 0;
    out.h = UNDEFINED_HUE;
    return out;
  }
  const int delta = cMax - cMin;
  if (out.l <= HLSMAX / 2)
    out.s = ((delta * HLSMAX) + ((cMax + cMin) / 2)) / (cMax + cMin);
  else
    out.s = ((delta * HLSMAX) + ((2 * RGBMAX - cMax - cMin) / 2)) / (2 * RGBMAX - cMax - cMin);
  // Each channel's distance from the largest one, scaled to 0..40; the largest itself gets 0.
  const int rd = (((cMax - r) * (HLSMAX / 6)) + (delta / 2)) / delta;
  const int gd = (((cMax - g) * (HLSMAX / 6)) + (delta / 2)) / delta;
  const int bd = (((cMax - b) * (HLSMAX / 6)) + (delta / 2)) / delta;
  if (r == cMax)
    out.h = bd - gd;
  else if (g == cMax)
    out.h = (HLSMAX / 3) + rd - bd;
  else
    out.h = ((2 * HLSMAX) / 3) + gd - rd;
  // Reds leaning to blue come out negative: (255, 0, 128) gives 20 - 40 = -20, which becomes 220.
  if (out.h < 0) out.h += HLSMAX;
  if (out.h > HLSMAX) out.h -= HLSMAX;
  return out;
}

COLORREF HlsToRgb(int h, int l, int s) {
  auto clamp = [](int v) { return std::min(std::max(v, 0), RGBMAX); };
  if (s == 0) {
    const int v = clamp((l * RGBMAX) / HLSMAX);
    return RGB(v, v, v);
  }
  const int m2 = l <= HLSMAX / 2 ? (l * (HLSMAX + s) + (HLSMAX / 2)) / HLSMAX
                                 : l + s - ((l * s) + (HLSMAX / 2)) / HLSMAX;
  // m1 and m2 are the lowest and highest channel levels. Pure red, with luminance 120 and
  // saturation 240, gives m2 = 240 and m1 = 0.
  const int m1 = 2 * l - m2;
  // The three channels read the same curve a third of the circle, 80 steps, apart.
  const int r = clamp((HueToRgb(m1, m2, h + (HLSMAX / 3)) * RGBMAX + (HLSMAX / 2)) / HLSMAX);
  const int g = clamp((HueToRgb(m1, m2, h) * RGBMAX + (HLSMAX / 2)) / HLSMAX);
  const int b = clamp((HueToRgb(m1, m2, h - (HLSMAX / 3)) * RGBMAX + (HLSMAX / 2)) / HLSMAX);
  return RGB(r, g, b);
}

COLORREF Lighten(TColor c, int d) {
  // The conversion does not round-trip every colour exactly; a step of 0 is the colour itself.
  if (d == 0 || HighContrastOn()) return ColorToRGB(c);
  const THls hls = RgbToHls(ColorToRGB(c));
  // Black lightened by 60 has luminance 60 and saturation 0, so each channel becomes 60 * 255 /
  // 240 = 63.
  return HlsToRgb(hls.h, std::min(hls.l + d, 255), hls.s);
}

COLORREF Darken(TColor c, int d) {
  if (d == 0 || HighContrastOn()) return ColorToRGB(c);
  const THls hls = RgbToHls(ColorToRGB(c));
  // At luminance 0 the result is black, whatever the hue and saturation.
  return HlsToRgb(hls.h, std::max(hls.l - d, 0), hls.s);
}

}  // namespace tnx
