// Colours of the controls: values with a system-colour form, and the hue-luminance-saturation
// arithmetic (luminance on a 0-240 scale) behind the lightened and shadowed shades.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>

namespace tnx {

// 0x00BBGGRR like COLORREF, or 0xFF0000nn for system colour nn (resolved when drawn).
using TColor = uint32_t;

constexpr TColor SysColor(int index) { return 0xFF000000u | static_cast<uint32_t>(index); }
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
// "No colour of its own": the control picks its natural one (the marquee frame: clBtnShadow).
constexpr TColor clDefault = 0x20000000u;
constexpr TColor clBlack = 0x000000u;
constexpr TColor clWhite = 0xFFFFFFu;

// A colour the conversion cannot take (not an RGB value nor a known system colour).
class EColorRange : public std::range_error {
 public:
  EColorRange() : std::range_error("Range check error") {}
};

// The RGB value of a colour; clDefault resolves to `fallback`. Throws EColorRange for others.
COLORREF ColorToRGB(TColor c, TColor fallback = clBtnShadow);

struct THls {
  int h, l, s;  // each 0..240
};
THls RgbToHls(COLORREF rgb);
// Luminance above 240 (Lighten caps at 255) saturates the channels at 255.
COLORREF HlsToRgb(int h, int l, int s);

// Luminance + d, capped at 255.
COLORREF Lighten(TColor c, int d);
// The shadow shade: luminance - d, not below 0.
COLORREF Darken(TColor c, int d);

}  // namespace tnx
