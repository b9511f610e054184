// The hue-luminance-saturation conversion of the controls' shades, on the 0-240 scale.
#include "uColors.h"

#include <algorithm>

namespace tnx {
namespace {
// Lightens and darkens colours by shifting their luminance. Lighten and Darken resolve the colour
// with ColorToRGB, take it apart with RgbToHls, move l and put it together again with HlsToRgb.
// The arithmetic is in integers, with half the divisor added before many of the divisions to round
// to the nearest value.
constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;
constexpr int UNDEFINED_HUE = HLSMAX * 2 / 3;

// On the 240-step circle a channel climbs from n1 to n2 over the first 40 steps, holds n2 up to
// 120, falls back by 160 and stays at n1. HlsToRgb asks with h + 80, h and h - 80, so the hue is
// wrapped first.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += HLSMAX;
  if (hue > HLSMAX) hue -= HLSMAX;
  if (hue < HLSMAX / 6) return n1 + (((n2 - n1) * hue + (HLSMAX / 12)) / (HLSMAX / 6));
  if (hue < HLSMAX / 2) return n2;
  if (hue < (HLSMAX * 2) / 3) return n1 + (((n2 - n1) * (((HLSMAX * 2) / 3) - hue) + (HLSMAX / 12)) / (HLSMAX / 6));
  return n1;
}
}  // namespace

COLORREF ColorToRGB(TColor c, TColor fallback) {
  // The swap comes before the checks because clDefault itself would fail them and throw; a system
  // colour as fallback is resolved below.
  if (c == clDefault) c = fallback;
  if ((c & 0xFF000000u) == 0xFF000000u) {
    const int index = static_cast<int>(c & 0xFFu);
    if (index > COLOR_MENUBAR || (c & 0x00FFFF00u) != 0) throw EColorRange();
    return ::GetSysColor(index);
  }
  if ((c & 0xFF000000u) != 0) throw EColorRange();
  return c;
}

THls RgbToHls(COLORREF rgb) {
  const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  THls out{};
  out.l = (((cMax + cMin) * HLSMAX) + RGBMAX) / (2 * RGBMAX);
  if (cMax == cMin) {
    out.s = 0;
    // A grey has no hue; HlsToRgb ignores h when s is 0, so this value does not affect the colour.
    out.h = UNDEFINED_HUE;
    return out;
  }
  const int delta = cMax - cMin;
  if (out.l <= HLSMAX / 2)
    out.s = ((delta * HLSMAX) + ((cMax + cMin) / 2)) / (cMax + cMin);
  else
    out.s = ((delta * HLSMAX) + ((2 * RGBMAX - cMax - cMin) / 2)) / (2 * RGBMAX - cMax - cMin);
  const int rd = (((cMax - r) * (HLSMAX / 6)) + (delta / 2)) / delta;
  const int gd = (((cMax - g) * (HLSMAX / 6)) + (delta / 2)) / delta;
  const int bd = (((cMax - b) * (HLSMAX / 6)) + (delta / 2)) / delta;
  if (r == cMax)
    out.h = bd - gd;
  else if (g == cMax)
    out.h = (HLSMAX / 3) + rd - bd;
  else
    out.h = ((2 * HLSMAX) / 3) + gd - rd;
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
  const int m1 = 2 * l - m2;
  const int r = clamp((HueToRgb(m1, m2, h + (HLSMAX / 3)) * RGBMAX + (HLSMAX / 2)) / HLSMAX);
  const int g = clamp((HueToRgb(m1, m2, h) * RGBMAX + (HLSMAX / 2)) / HLSMAX);
  const int b = clamp((HueToRgb(m1, m2, h - (HLSMAX / 3)) * RGBMAX + (HLSMAX / 2)) / HLSMAX);
  return RGB(r, g, b);
}

COLORREF Lighten(TColor c, int d) {
  // The conversion does not round-trip every colour exactly; a step of 0 is the colour itself.
  if (d == 0) return ColorToRGB(c);
  const THls hls = RgbToHls(ColorToRGB(c));
  return HlsToRgb(hls.h, std::min(hls.l + d, 255), hls.s);
}

COLORREF Darken(TColor c, int d) {
  // Grey 128 has luminance 120, which converts back to 127, so a step of 0 must not go through the
  // conversion.
  if (d == 0) return ColorToRGB(c);
  const THls hls = RgbToHls(ColorToRGB(c));
  return HlsToRgb(hls.h, std::max(hls.l - d, 0), hls.s);
}

}  // namespace tnx
