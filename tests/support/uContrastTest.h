// High contrast in window tests: the prefix's system colours set to a high-contrast scheme and the
// layer's mode on for as long as a scope lasts, and the check that a picture holds only the
// scheme's colours or the anti-aliased mixes of two of them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "uColors.h"
#include "uScreenshot.h"
#include "uStrUtils.h"

namespace tnx {
namespace test {

// A high-contrast scheme of its own (white on black, cyan selection, green gray text, yellow
// links): none of it is a colour the program picks for itself.
struct TSchemeColor {
  int index;
  COLORREF rgb;
};
inline const std::vector<TSchemeColor>& ContrastScheme() {
  static const std::vector<TSchemeColor> scheme = {
      {COLOR_WINDOW, RGB(0, 0, 0)},           {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
      {COLOR_HIGHLIGHT, RGB(0x1A, 0xEB, 0xFF)}, {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},
      {COLOR_GRAYTEXT, RGB(0x3F, 0xF2, 0x3F)},  {COLOR_BTNFACE, RGB(0, 0, 0)},
      {COLOR_BTNTEXT, RGB(255, 255, 255)},      {COLOR_HOTLIGHT, RGB(0xFF, 0xFF, 0x00)},
      // What the common controls draw their edges, bars and menus with.
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DLIGHT, RGB(255, 255, 255)},
      {COLOR_BTNSHADOW, RGB(255, 255, 255)},    {COLOR_3DDKSHADOW, RGB(255, 255, 255)},
      {COLOR_SCROLLBAR, RGB(0, 0, 0)},          {COLOR_WINDOWFRAME, RGB(255, 255, 255)},
      {COLOR_MENU, RGB(0, 0, 0)},               {COLOR_MENUTEXT, RGB(255, 255, 255)},
      {COLOR_INFOBK, RGB(0, 0, 0)},             {COLOR_INFOTEXT, RGB(255, 255, 255)},
      {COLOR_ACTIVECAPTION, RGB(0x1A, 0xEB, 0xFF)}, {COLOR_APPWORKSPACE, RGB(0, 0, 0)},
  };
  return scheme;
}

// The scheme's distinct colours as 0x00RRGGBB.
inline std::vector<uint32_t> SchemeRgb() {
  std::vector<uint32_t> out;
  for (const TSchemeColor& c : ContrastScheme()) {
    const uint32_t v = (GetRValue(c.rgb) << 16) | (GetGValue(c.rgb) << 8) | GetBValue(c.rgb);
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

// The scheme in the system's colours and the layer's mode on; both as they were afterwards.
class TContrastScope {
 public:
  TContrastScope() {
    for (const TSchemeColor& c : ContrastScheme()) {
      indices_.push_back(c.index);
      saved_.push_back(::GetSysColor(c.index));
      colors_.push_back(c.rgb);
    }
    EXPECT_TRUE(::SetSysColors(static_cast<int>(indices_.size()), indices_.data(), colors_.data()));
    SetHighContrast(THighContrast::On);
  }
  ~TContrastScope() {
    ::SetSysColors(static_cast<int>(indices_.size()), indices_.data(), saved_.data());
    SetHighContrast(THighContrast::System);
  }
  TContrastScope(const TContrastScope&) = delete;
  TContrastScope& operator=(const TContrastScope&) = delete;

 private:
  std::vector<int> indices_;
  std::vector<COLORREF> saved_, colors_;
};

// Whether `p` is a colour of `scheme` or lies between two of them (anti-aliased text, a
// blended edge), within a few steps of each channel.
inline bool SchemeMix(uint32_t p, const std::vector<uint32_t>& scheme) {
  const int tol = 24;
  auto ch = [](uint32_t v, int s) { return static_cast<int>((v >> s) & 0xFF); };
  for (size_t i = 0; i < scheme.size(); ++i)
    for (size_t j = i; j < scheme.size(); ++j) {
      const uint32_t a = scheme[i], b = scheme[j];
      // The point of the segment a-b nearest p, then its distance channel by channel.
      double num = 0, den = 0;
      for (int s : {16, 8, 0}) {
        const double d = ch(b, s) - ch(a, s);
        num += (ch(p, s) - ch(a, s)) * d;
        den += d * d;
      }
      const double t = den > 0 ? std::min(1.0, std::max(0.0, num / den)) : 0.0;
      bool onSegment = true;
      for (int s : {16, 8, 0}) {
        const double q = ch(a, s) + t * (ch(b, s) - ch(a, s));
        if (std::abs(ch(p, s) - q) > tol) onSegment = false;
      }
      if (onSegment) return true;
    }
  return false;
}

// The pixels of `shot` outside `skip` (pictures, in picture coordinates) that are no colour of
// the scheme nor a mix of two: a count and the first few, for the failure message.
inline std::string OffSchemePixels(const TPixels& shot, const std::vector<RECT>& skip = {}) {
  const std::vector<uint32_t> scheme = SchemeRgb();
  int count = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const POINT pt{x, y};
      if (std::any_of(skip.begin(), skip.end(), [&](const RECT& r) { return ::PtInRect(&r, pt) != FALSE; })) continue;
      const uint32_t p = shot.At(x, y);
      if (SchemeMix(p, scheme)) continue;
      if (++count <= 5) first += StrFormat(" (%d,%d)=%06X", x, y, p);
    }
  return count == 0 ? std::string() : StrFormat("%d pixels off the scheme:", count) + first;
}

}  // namespace test
}  // namespace tnx
