// Tests of both forms of the group box: the caption-height clamp and the pixels of each look.
#include "GroupBoxEx.h"

#include <gtest/gtest.h>

#include "uColors.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

using test::PaintControl;
using test::Rgb;

// Unlike the box's own colour, so that a corner pixel tells whether the form or the box shows
// there.
const COLORREF kParent = RGB(0x50, 0x90, 0x50);
const COLORREF kBack = RGB(0xF8, 0xF8, 0xF0);

// Serves two classes of the same name, tnx::TGroupBoxEx and tnx::updater::TGroupBoxEx. The fixture
// owns only the form; each test declares its own box and, where it needs a window, passes it to
// Make or creates it itself. Most checks then set properties, paint, and read single pixels.
class GroupBoxTest : public ::testing::Test {
 protected:
  test::THostForm form{400, 300};
  void SetUp() override { form.SetColor(kParent); }
  // A template lets both box classes share the setup: it needs only SetText, Create, SetFont and
  // SetColor from them.
  template <typename G>
  void Make(G& g, int w, int h, const char* caption) {
    g.SetText(caption);
    ASSERT_TRUE(g.Create(form.Handle(), 10, RECT{10, 10, 10 + w, 10 + h}));
    g.SetFont(form.FormFont());
    g.SetColor(kBack);
  }
  // Pixels of a row that are neither of the given colours: the caption's text, if any.
  static int Foreign(const TPixels& p, int y0, int y1, int x0, int x1, uint32_t a, uint32_t b) {
    // Counts within rows y0 to y1 - 1 and columns x0 to x1 - 1; the upper bounds are left out.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t v = p.At(x, y);
        if (v != a && v != b) ++n;
      }
    return n;
  }
};

// A box of the given height is asked for one caption height and must store the smaller of that and
// a quarter of its height, rounded to a whole number.
struct TClamp {
  int height, asked, stored;
};
class CaptionHeightTest : public GroupBoxTest, public ::testing::WithParamInterface<TClamp> {};
TEST_P(CaptionHeightTest, IsAtMostAQuarterOfTheHeight) {
  TGroupBoxEx g;
  Make(g, 150, GetParam().height, "Group");
  g.SetCaptionHeight(GetParam().asked);
  EXPECT_EQ(g.CaptionHeight(), GetParam().stored);
  // The second class must follow the same rule, so it runs through the same rows.
  updater::TGroupBoxEx u;
  Make(u, 150, GetParam().height, "Group");
  u.SetCaptionHeight(GetParam().asked);
  EXPECT_EQ(u.CaptionHeight(), GetParam().stored);
}
// 77 / 4 = 19.25 gives a limit of 19, so 19 is kept and 24 is cut. 96 / 4 is exactly 24, so 24 is
// kept and 25 is cut. The last two rows fix the rounding: rounding halves up would store 23 and 25
// instead.
INSTANTIATE_TEST_SUITE_P(Cases, CaptionHeightTest,
                         ::testing::Values(TClamp{77, 19, 19}, TClamp{77, 24, 19}, TClamp{96, 24, 24},
                                           TClamp{96, 25, 24}, TClamp{90, 30, 22},  // 22.5 -> 22
                                           TClamp{98, 30, 24}));                     // 24.5 -> 24

TEST_F(GroupBoxTest, CaptionHeightSetBeforeCreationIsClampedThen) {
  TGroupBoxEx g;
  g.SetCaptionHeight(22);
  // Without a window there is no height to measure against, so the value is kept as given.
  EXPECT_EQ(g.CaptionHeight(), 22);
  Make(g, 150, 77, "Group");
  // Creation at 77 pixels applies the limit of 19 by itself, with no further call of
  // SetCaptionHeight.
  EXPECT_EQ(g.CaptionHeight(), 19);
}

TEST_F(GroupBoxTest, Defaults) {
  TGroupBoxEx g;
  EXPECT_EQ(g.BorderColor(), clBtnShadow);
  EXPECT_EQ(g.CaptionColor(), clBtnHighlight);
  EXPECT_EQ(g.CaptionFade(), clBtnFace);
  EXPECT_EQ(g.CaptionHeight(), 24);
  EXPECT_EQ(g.CaptionGradient(), gdHorizontal);
  EXPECT_EQ(g.Style(), gbsGradientCustom);
  updater::TGroupBoxEx u;
  EXPECT_EQ(u.CaptionHeight(), 24);
  EXPECT_EQ(u.CaptionGradient(), updater::cgHorizontal);
  // The two classes differ in their default look, so a test that needs a certain style in the
  // updater class has to set it.
  EXPECT_EQ(u.Style(), updater::gbsNormal);
}

TEST_F(GroupBoxTest, GradientCustomBandSeparatorAndCorners) {
  TGroupBoxEx g;
  Make(g, 200, 120, "");
  // Three colours unlike each other and unlike kBack and kParent, so that a pixel shows which part
  // of the box drew it.
  const COLORREF caption = RGB(0x20, 0x40, 0xC0), fade = RGB(0xE0, 0xE0, 0xE0), border = RGB(0x80, 0, 0);
  g.SetCaptionColor(caption);
  g.SetCaptionFade(fade);
  g.SetBorderColor(border);
  const TPixels p = PaintControl(g);
  const int ch = g.CaptionHeight();
  // Horizontal: the caption colour at the left, the fade at the right.
  EXPECT_EQ(p.At(1, ch / 2), Rgb(caption));
  // Column 198 is the last one inside the frame of a box 200 pixels wide. The gradient may stop
  // just short of its end colour there, hence the tolerance of 4.
  const uint32_t right = p.At(198, ch / 2);
  // Pixels are held as 0xRRGGBB, so the low byte is blue and bits 16 to 23 are red. A COLORREF has
  // them the other way round, which is why GetBValue and GetRValue pick the partners.
  EXPECT_NEAR(static_cast<int>(right & 0xFF), GetBValue(fade), 4);
  EXPECT_NEAR(static_cast<int>((right >> 16) & 0xFF), GetRValue(fade), 4);
  EXPECT_EQ(p.At(100, ch), Rgb(caption));      // the separator
  EXPECT_EQ(p.At(0, 60), Rgb(border));         // the frame
  EXPECT_EQ(p.At(100, 60), Rgb(kBack));        // inside
  // Three pixels at the top left and three at the bottom right must show the form, which proves
  // that the corners are rounded.
  for (POINT c : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{199, 119}, POINT{198, 119}, POINT{199, 118}})
    EXPECT_EQ(p.At(c.x, c.y), Rgb(kParent)) << c.x << "," << c.y;
  // No caption: nothing but the band's shades between the separator's ends.
  int dark = 0;
  // Red runs from 0x20 to 0xE0 along the band, so a value below 0x18 cannot be one of its shades.
  for (int x = 8; x < 120; ++x)
    for (int y = 3; y < ch; ++y) {
      const uint32_t v = p.At(x, y);
      if (((v >> 16) & 0xFF) < 0x18) ++dark;  // darker than either end of the band
    }
  EXPECT_EQ(dark, 0);
}

TEST_F(GroupBoxTest, CaptionIsDrawnInTheBandAtEightPixels) {
  TGroupBoxEx g;
  Make(g, 200, 120, "Cookies");
  // With both ends of the gradient white the band is flat, and the black text stands out by its
  // exact colour.
  g.SetCaptionColor(RGB(255, 255, 255));
  g.SetCaptionFade(RGB(255, 255, 255));
  g.SetFontColor(RGB(0, 0, 0));
  const TPixels p = PaintControl(g);
  const int ch = g.CaptionHeight();
  int firstX = -1, text = 0;
  // Columns form the outer loop, so the first black pixel met is the leftmost one.
  for (int x = 0; x < 200; ++x)
    for (int y = 2; y < ch; ++y)
      if (p.At(x, y) == 0) {
        ++text;
        if (firstX < 0) firstX = x;
      }
  EXPECT_GT(text, 20);
  // The text starts at x = 8. Two more columns are allowed for the blank space before the first
  // letter's stroke.
  EXPECT_GE(firstX, 8);
  EXPECT_LE(firstX, 10);
}

TEST_F(GroupBoxTest, VerticalGradientRunsTopToBottom) {
  TGroupBoxEx g;
  Make(g, 200, 120, "");
  g.SetCaptionColor(RGB(0, 0, 0));
  // Only blue changes, so the low byte of a pixel tells how far the gradient has come.
  g.SetCaptionFade(RGB(0, 0, 250));
  g.SetCaptionGradient(gdVertical);
  const TPixels p = PaintControl(g);
  // The caption is 24 high here, as a quarter of 120 would allow 30. An even run from 0 to 250
  // gives about 21 in row 2 and 240 in row 23, well within the limits below.
  const uint32_t top = p.At(100, 2), bottom = p.At(100, g.CaptionHeight() - 1);
  EXPECT_LT(top & 0xFF, 30u);
  EXPECT_GT(bottom & 0xFF, 200u);
  EXPECT_EQ(p.At(10, 10), p.At(150, 10));  // the same shade across a row
}

TEST_F(GroupBoxTest, VistaLooksLightenTheCaptionColour) {
  const COLORREF caption = RGB(0x30, 0x60, 0x90);
  TGroupBoxEx g;
  Make(g, 200, 120, "");
  g.SetCaptionColor(caption);
  g.SetStyle(gbsVista);
  TPixels p = PaintControl(g);
  // With a caption height of 24 this is 12: the upper half is lightened by 140 and the lower by 5.
  // Rows 13 and 23 must match exactly, since the lower half is flat.
  const int half = g.CaptionHeight() / 2;
  EXPECT_EQ(p.At(100, 1), Rgb(Lighten(caption, 140)));
  EXPECT_EQ(p.At(100, half + 1), Rgb(Lighten(caption, 5)));
  EXPECT_EQ(p.At(100, g.CaptionHeight() - 1), Rgb(Lighten(caption, 5)));
  g.SetStyle(gbsGradientVista);
  g.SetCaptionFade(RGB(0x10, 0x10, 0x10));
  p = PaintControl(g);
  // In this style the upper half starts from the border colour, not from the caption colour.
  EXPECT_EQ(p.At(100, 1), Rgb(Lighten(g.BorderColor(), 50)));
  EXPECT_EQ(p.At(100, half), Rgb(caption));  // the lower gradient starts at the caption colour
}

TEST_F(GroupBoxTest, XPWithoutThe3DLookIsOneShadowFrame) {
  TGroupBoxEx g;
  Make(g, 200, 120, "");
  g.SetStyle(gbsXP);
  g.SetCtl3D(false);
  TPixels p = PaintControl(g);
  const uint32_t shadow = Rgb(::GetSysColor(COLOR_BTNSHADOW)), hi = Rgb(::GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(p.At(0, 60), shadow);
  EXPECT_EQ(p.At(1, 60), Rgb(kBack));
  EXPECT_EQ(p.At(199, 60), shadow);
  // With no caption and no 3-D look, the whole 200x120 image may hold just two colours.
  EXPECT_EQ(Foreign(p, 0, 120, 0, 200, shadow, Rgb(kBack)), 0) << "only the frame and the inside";
  g.SetCtl3D(true);
  p = PaintControl(g);
  EXPECT_EQ(p.At(0, 60), shadow);
  EXPECT_EQ(p.At(1, 60), hi);  // the highlight frame one pixel in
}

TEST_F(GroupBoxTest, XPCaptionInterruptsTheFrameLine) {
  TGroupBoxEx g;
  Make(g, 200, 120, "Options");
  g.SetStyle(gbsXP);
  g.SetCtl3D(false);
  const TPixels p = PaintControl(g);
  SIZE zero{};
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, form.FormFont());
  ::GetTextExtentPoint32W(dc, L"0", 1, &zero);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // The frame's top line runs through the middle of the caption. The measured height depends on
  // the font, not on the character: a height of 13 puts the line in row 13 / 2 - 1 = 5.
  const int lineY = zero.cy / 2 - 1;
  const uint32_t shadow = Rgb(::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(p.At(150, lineY), shadow);  // the frame line past the caption
  EXPECT_NE(p.At(20, lineY), shadow);   // under the caption: its own background
}

TEST_F(GroupBoxTest, NormalStyleAndValuesOutsideTheEnumerationPaintTheSame) {
  TGroupBoxEx g;
  Make(g, 200, 120, "Normal");
  g.SetStyle(gbsNormal);
  const TPixels normal = PaintControl(g);
  // A value with no enumerator must be painted like gbsNormal.
  g.SetStyle(static_cast<TGroupBoxExStyle>(42));
  const TPixels other = PaintControl(g);
  EXPECT_EQ(normal.rgb, other.rgb);
  g.SetStyle(gbsGradientCustom);
  // Shows that the style does change the picture; without this, the equality above would also hold
  // for a paint that ignores the style.
  EXPECT_NE(PaintControl(g).rgb, normal.rgb);
}

TEST_F(GroupBoxTest, UpdaterCustomLookFadesToTheControlColour) {
  updater::TGroupBoxEx u;
  Make(u, 247, 96, "");
  const COLORREF caption = RGB(0, 0, 0);
  u.SetColor(RGB(255, 255, 255));
  u.SetCaptionColor(caption);
  u.SetBorderColor(RGB(0x80, 0x80, 0x80));
  // A quarter of 96 is 24, so 22 is kept and the separator lies in row 22.
  u.SetCaptionHeight(22);
  u.SetStyle(updater::gbsCustom);
  u.SetCaptionGradient(updater::cgVertical);
  TPixels p = PaintControl(u);
  // This class runs from the control's own colour to the caption colour, while the gradient of the
  // other class starts at the caption colour.
  EXPECT_GT(p.At(120, 2) & 0xFF, 200u);   // the control's white at the top
  EXPECT_LT(p.At(120, 21) & 0xFF, 40u);   // the caption colour at the bottom
  EXPECT_EQ(p.At(0, 22), 0x808080u);      // the separator runs from x = 0
  EXPECT_EQ(p.At(246, 22), 0x808080u);
  // Turned horizontal, the order is reversed: the caption colour is at the left and the control's
  // white at the right.
  u.SetCaptionGradient(updater::cgHorizontal);
  u.Invalidate();
  p = PaintControl(u);
  EXPECT_LT(p.At(1, 10) & 0xFF, 40u);
  EXPECT_GT(p.At(245, 10) & 0xFF, 200u);
}

TEST_F(GroupBoxTest, Screenshot) {
  TGroupBoxEx a, b, c, d, e;
  updater::TGroupBoxEx f;
  const TGroupBoxExStyle styles[] = {gbsGradientCustom, gbsGradientVista, gbsNormal, gbsVista, gbsXP};
  TGroupBoxEx* boxes[] = {&a, &b, &c, &d, &e};
  for (int i = 0; i < 5; ++i) {
    boxes[i]->SetText(std::string("Style ") + std::to_string(i));
    // Three boxes to a row, 130 pixels apart, with rows 100 apart. Box 4 lands at 138, 108, which
    // leaves the place at 268, 108 for the updater box.
    ASSERT_TRUE(boxes[i]->Create(form.Handle(), 10 + i, RECT{8 + (i % 3) * 130, 8 + (i / 3) * 100, 128 + (i % 3) * 130, 98 + (i / 3) * 100}));
    boxes[i]->SetFont(form.FormFont());
    boxes[i]->SetStyle(styles[i]);
    boxes[i]->SetCaptionColor(RGB(0xE8, 0xE7, 0xE3));
    boxes[i]->SetBorderColor(RGB(0xA0, 0xA0, 0x96));
    // The boxes are 90 high, and 22.5 rounds to 22, so this height is just allowed.
    boxes[i]->SetCaptionHeight(22);
  }
  f.SetText("Updater");
  ASSERT_TRUE(f.Create(form.Handle(), 20, RECT{268, 108, 388, 198}));
  f.SetFont(form.FormFont());
  f.SetColor(clWhite);
  f.SetCaptionHeight(22);
  f.SetStyle(updater::gbsCustom);
  test::Shot(form.Handle(), "groupbox-styles");
}

}  // namespace
}  // namespace tnx
