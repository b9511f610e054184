// Colours of the controls: values with a system-colour form, and the hue-luminance-saturation
// arithmetic (luminance on a 0-240 scale) behind the lightened and shadowed shades.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>

namespace tnx {

// 0x00BBGGRR like COLORREF, 0xFF0000nn for system colour nn (resolved when drawn), or a colour
// of the program's own that system colour nn stands for in high contrast (OwnColor).
using TColor = uint32_t;

constexpr TColor SysColor(int index) { return 0xFF000000u | static_cast<uint32_t>(index); }
// The program's own colour `rgb`, drawn as system colour `contrastIndex` while high contrast is on.
constexpr TColor OwnColor(COLORREF rgb, int contrastIndex) {
  return ((0x40u | (static_cast<uint32_t>(contrastIndex) & 0x1Fu)) << 24) | (rgb & 0x00FFFFFFu);
}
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

// Whether the system's high-contrast mode is on. The system's answer (SPI_GETHIGHCONTRAST) is
// kept until RefreshHighContrast, which a form calls at WM_SETTINGCHANGE and WM_SYSCOLORCHANGE.
// While it is on the controls paint with the system colours only: window, window text,
// highlight, highlight text, gray text, button face and text, hot light.
bool HighContrastOn();
// Tests set the mode here: Wine answers off whatever its settings say and cannot turn it on.
enum class THighContrast { System, Off, On };
void SetHighContrast(THighContrast mode);
void RefreshHighContrast();
// `normal`, or system colour `contrastIndex` while high contrast is on (a shadow frame becomes
// the text colour, a tint the window colour).
TColor ContrastColor(TColor normal, int contrastIndex);

// A check box drawn in the system colours only, for high contrast (the pictures of the check
// marks are in colours of their own): an empty box, a check mark, or a filled square for mixed.
enum class TContrastCheck { Unchecked, Checked, Mixed };
void DrawContrastCheck(HDC dc, const RECT& box, TContrastCheck state, bool enabled);
// The focus rectangle; in high contrast its dots in `contrast` (DrawFocusRect inverts the
// pixels, which gives colours outside the scheme).
void DrawFocusMark(HDC dc, const RECT& r, COLORREF contrast);

struct THls {
  int h, l, s;  // each 0..240
};
THls RgbToHls(COLORREF rgb);
// Luminance above 240 (Lighten caps at 255) saturates the channels at 255.
COLORREF HlsToRgb(int h, int l, int s);

// Luminance + d, capped at 255. In high contrast there are no shades: both give the colour itself.
COLORREF Lighten(TColor c, int d);
// The shadow shade: luminance - d, not below 0.
COLORREF Darken(TColor c, int d);

}  // namespace tnx
