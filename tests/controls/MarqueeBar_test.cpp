// Tests of the marquee bar: block geometry and shading, the train's slots, the animation cycle,
// deactivation and the frame, read from the pixels it paints.
#include "MarqueeBar.h"

#include <gtest/gtest.h>

#include "uColors.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

using test::PaintControl;
using test::Rgb;

// The value to round is the fraction num / den, so that halves can be given exactly.
struct TRounding {
  int num, den, expected;
};
class RoundHalfEvenTest : public ::testing::TestWithParam<TRounding> {};
TEST_P(RoundHalfEvenTest, RoundsHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(GetParam().num, GetParam().den), GetParam().expected);
}
// The halves go to the even neighbour: 6.5 to 6, 5.5 to 6, 7.5 to 8, 2.5 to 2 and -2.5 to -2. The
// others go to the nearest number, such as 217 / 8 = 27.125 to 27.
INSTANTIATE_TEST_SUITE_P(Cases, RoundHalfEvenTest,
                         ::testing::Values(TRounding{13, 2, 6}, TRounding{11, 2, 6}, TRounding{16, 2, 8},
                                           TRounding{15, 2, 8}, TRounding{217, 8, 27}, TRounding{141, 10, 14},
                                           TRounding{77, 4, 19}, TRounding{10, 4, 2}, TRounding{-5, 2, -2}));

// Make creates the bar in either look. The pixel tests then move the train with Step, so that its
// position is known exactly, and read one pixel per slot from the painted image.
class MarqueeTest : public ::testing::Test {
 protected:
  test::THostForm form{400, 200};
  TMarqueeBar bar;
  // The geometry tests read block sizes and slots right after this, with no paint between, so
  // Prepare must have worked them out by then.
  void Make(int w, int h, bool styled) {
    bar.SetDefaultStyled(styled);
    ASSERT_TRUE(bar.Create(form.Handle(), 10, RECT{10, 10, 10 + w, 10 + h}));
    bar.Prepare();
  }
  // The classic look is what a system without visual styles shows.
  MarqueeTest() { SetClassicLook(true); }
  // The look is switched by a free function and not by a property of the bar, so it has to be
  // switched back for the tests that follow.
  ~MarqueeTest() override { SetClassicLook(false); }
  static bool ClassicAvailable() { return !VisualStylesOn(); }
  // The colour in the middle of slot s.
  uint32_t SlotPixel(const TPixels& p, int s) const {
    // Blocks start 3 pixels in from the edge when themed and 2 otherwise.
    const int o = bar.WantsThemed() ? 3 : 2;
    // Slots repeat every block width plus 2. For classic blocks 8 wide, slot 2 is read at x = 2 +
    // 2 * 10 + 4 = 26 and y = 3.
    return p.At(o + s * (bar.BlockWidth() + 2) + bar.BlockWidth() / 2, o + 1);
  }
};

// The width asked for and the width the bar ends up with differ, because the bar adjusts itself to
// hold whole slots.
struct TGeometry {
  int width, height;
  bool themed;
  int blockW, blockH, slots, finalWidth;
};
class MarqueeGeometryTest : public MarqueeTest, public ::testing::WithParamInterface<TGeometry> {};
TEST_P(MarqueeGeometryTest, BlocksAndWholeSlots) {
  const TGeometry g = GetParam();
  if (!g.themed && !ClassicAvailable()) GTEST_SKIP() << "visual styles are on: no classic mode";
  Make(g.width, g.height, g.themed);
  EXPECT_EQ(bar.BlockWidth(), g.blockW);
  EXPECT_EQ(bar.BlockHeight(), g.blockH);
  EXPECT_EQ(bar.BlockCount(), g.slots);
  EXPECT_EQ(bar.Width(), g.finalWidth);
  EXPECT_EQ(bar.Height(), g.height);
}
// The final width is slots times (block width + 2), plus 4. Classic: 145 - 4 = 141 gives 14 slots
// and 14 * 10 + 4 = 144. Themed: 141 / 8 rounds up to 18 slots, so the bar grows to 18 * 8 + 4 =
// 148. With no slot, only the 4 pixels remain.
INSTANTIATE_TEST_SUITE_P(Cases, MarqueeGeometryTest,
                         ::testing::Values(TGeometry{145, 17, false, 8, 13, 14, 144},  // 141 / 10 = 14.1
                                           TGeometry{145, 17, true, 6, 11, 18, 148},   // 6.5 -> 6, 141 / 8 = 17.6
                                           TGeometry{221, 15, true, 6, 9, 27, 220},    // 5.5 -> 6, 217 / 8 = 27.1
                                           TGeometry{9, 17, false, 8, 13, 0, 4}));     // no whole slot

TEST_F(MarqueeTest, NewControlDefaults) {
  EXPECT_FALSE(bar.Active());
  EXPECT_EQ(bar.AnimationSpeed(), 60);
  EXPECT_EQ(bar.BackColor(), clBtnFace);
  EXPECT_EQ(bar.BarColor(), clActiveCaption);
  EXPECT_EQ(bar.BorderColor(), clDefault);
  EXPECT_EQ(bar.BorderStyle(), bsFlat);
  EXPECT_EQ(bar.GradientStyle(), gsRightToLeft);
  EXPECT_FALSE(bar.DefaultStyled());
  EXPECT_FALSE(bar.Parented());
  EXPECT_EQ(bar.Position(), 0);
}

// The amounts by which the seven blocks are lightened, starting with the leading block.
struct TShading {
  TGradientStyle style;
  int steps[7];
};
class MarqueeShadingTest : public MarqueeTest, public ::testing::WithParamInterface<TShading> {};
TEST_P(MarqueeShadingTest, BlocksLightenByTheirStep) {
  bar.SetBarColor(RGB(0x20, 0x40, 0xA0));
  bar.SetGradientStyle(GetParam().style);
  Make(145, 17, true);
  // The expected colour comes from Lighten itself, so this fixes the step of each block and not
  // the arithmetic of Lighten.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(bar.BlockColor(i), Lighten(RGB(0x20, 0x40, 0xA0), GetParam().steps[i])) << i;
}
// gsRightToLeft adds 16 per block behind the leading one. gsCenter adds 32 per block of distance
// from block 3, so block 0 gets 3 * 32 = 96.
INSTANTIATE_TEST_SUITE_P(Cases, MarqueeShadingTest,
                         ::testing::Values(TShading{gsNone, {0, 0, 0, 0, 0, 0, 0}},
                                           TShading{gsRightToLeft, {0, 16, 32, 48, 64, 80, 96}},
                                           TShading{gsCenter, {96, 64, 32, 0, 32, 64, 96}}));

TEST_F(MarqueeTest, CenterShadingKeepsTheBarColourInTheFourthBlock) {
  bar.SetBarColor(RGB(0x31, 0x6A, 0xC5));
  bar.SetGradientStyle(gsCenter);
  Make(145, 17, true);
  EXPECT_EQ(bar.BlockColor(3), RGB(0x31, 0x6A, 0xC5));
  EXPECT_NE(bar.BlockColor(0), RGB(0x31, 0x6A, 0xC5));
}

TEST_F(MarqueeTest, TrainEntersCrossesAndLeaves) {
  if (!ClassicAvailable()) GTEST_SKIP() << "visual styles are on";
  bar.SetBarColor(RGB(0, 0, 200));
  bar.SetBackColor(RGB(240, 240, 240));
  Make(145, 17, false);
  const uint32_t inside = 0xF0F0F0;
  // Empty at position 0.
  TPixels p = PaintControl(bar);
  for (int s = 0; s < bar.BlockCount(); ++s) EXPECT_EQ(SlotPixel(p, s), inside) << s;
  // Position 3: slots 2, 1, 0 hold blocks 1, 2, 3 (the leading block is the rightmost).
  for (int i = 0; i < 3; ++i) bar.Step();
  p = PaintControl(bar);
  // Block i sits in slot position - 1 - i: at position 3, block 0 is in slot 2 and block 2 in slot
  // 0.
  EXPECT_EQ(SlotPixel(p, 2), Rgb(bar.BlockColor(0)));
  EXPECT_EQ(SlotPixel(p, 1), Rgb(bar.BlockColor(1)));
  EXPECT_EQ(SlotPixel(p, 0), Rgb(bar.BlockColor(2)));
  EXPECT_EQ(SlotPixel(p, 3), inside);
  // Leaving at the right: only the last blocks remain in the last slots.
  while (bar.Position() < bar.BlockCount() + 5) bar.Step();
  p = PaintControl(bar);
  // With 14 slots the position is 19, so block 5 is in slot 13 and block 6 in slot 12. Blocks 0 to
  // 4 have passed the end, and slot 11 is empty because the train has only seven blocks.
  EXPECT_EQ(SlotPixel(p, bar.BlockCount() - 1), Rgb(bar.BlockColor(5)));
  EXPECT_EQ(SlotPixel(p, bar.BlockCount() - 2), Rgb(bar.BlockColor(6)));
  EXPECT_EQ(SlotPixel(p, bar.BlockCount() - 3), inside);
  // One step past BlockCount + 7 is the empty frame again.
  while (bar.Position() != bar.BlockCount() + 7) bar.Step();
  // With 14 slots the position runs from 0 to 21, and the next step goes back to 0.
  bar.Step();
  EXPECT_EQ(bar.Position(), 0);
}

TEST_F(MarqueeTest, DeactivatingMidPassClearsTheStripAtOnce) {
  Make(145, 17, true);
  bar.SetActive(true);
  for (int i = 0; i < 9; ++i) bar.Step();
  // After nine steps the train covers slots 2 to 8. This makes sure that slot 5 really held a
  // block, so that the white found later means it was cleared.
  ASSERT_NE(SlotPixel(PaintControl(bar), 5), 0xFFFFFFu);
  bar.SetActive(false);
  EXPECT_EQ(bar.Position(), 0);
  const TPixels p = PaintControl(bar);
  for (int s = 0; s < bar.BlockCount(); ++s) EXPECT_EQ(SlotPixel(p, s), 0xFFFFFFu) << s;
}

TEST_F(MarqueeTest, NegativeSpeedIsStoredAsItsAbsoluteValueAndDrivesTheTimer) {
  Make(145, 17, true);
  bar.SetAnimationSpeed(-30);
  EXPECT_EQ(bar.AnimationSpeed(), 30);
  // No Step call follows, so only the timer can raise the position.
  bar.SetActive(true);
  // The timer moves the train: three steps arrive (at 30 ms each) well within the deadline.
  EXPECT_TRUE(app::WaitUntil([&] { return bar.Position() >= 3; }, 5000));
  bar.SetActive(false);
}

TEST_F(MarqueeTest, DefaultStyledFrameAndParentCorners) {
  Make(145, 17, true);
  // Set after the bar was created, so the corners must take the form's colour when the bar paints.
  form.SetColor(RGB(10, 120, 30));
  const TPixels p = PaintControl(bar);
  // Read from the bar, because a requested width of 145 has become 148.
  const int w = bar.Width(), h = bar.Height();
  for (POINT c : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{w - 1, h - 1}, POINT{w - 2, h - 1}, POINT{w - 1, 0}})
    EXPECT_EQ(p.At(c.x, c.y), 0x0A781Eu) << c.x << "," << c.y;
  EXPECT_EQ(p.At(w / 2, 0), Rgb(Darken(clWhite, 160)));  // the grey frame
  EXPECT_EQ(p.At(w - 2, h / 2), 0xFFFFFFu);               // white inside
}

struct TFrame {
  TMarqueeBorderStyle style;
  bool parented;
};
class MarqueeClassicFrameTest : public MarqueeTest, public ::testing::WithParamInterface<TFrame> {};
TEST_P(MarqueeClassicFrameTest, FrameColours) {
  if (!ClassicAvailable()) GTEST_SKIP() << "visual styles are on";
  const COLORREF back = RGB(200, 210, 220), border = RGB(90, 0, 0), parent = RGB(180, 180, 100);
  form.SetColor(parent);
  bar.SetBackColor(back);
  bar.SetBorderColor(border);
  bar.SetBorderStyle(GetParam().style);
  bar.SetParented(GetParam().parented);
  Make(145, 17, false);
  const TPixels p = PaintControl(bar);
  // A parented bar is filled with the parent's colour, and its own BackColor is not used.
  const COLORREF inside = GetParam().parented ? parent : back;
  const int w = bar.Width(), h = bar.Height();
  EXPECT_EQ(p.At(w / 2, h / 2), Rgb(inside));
  switch (GetParam().style) {
    case bsNone:
      EXPECT_EQ(p.At(w / 2, 0), Rgb(inside));
      break;
    case bsFlat:
      // A flat frame uses BorderColor only when the bar is not parented; otherwise it is the
      // parent's colour darkened by 64.
      EXPECT_EQ(p.At(w / 2, 0), Rgb(GetParam().parented ? Darken(parent, 64) : border));
      EXPECT_EQ(p.At(w / 2, h - 1), Rgb(GetParam().parented ? Darken(parent, 64) : border));
      break;
    case bs3D:
      EXPECT_EQ(p.At(w / 2, 0), Rgb(Darken(inside, 64)));     // top line: shadow
      EXPECT_EQ(p.At(0, h / 2), Rgb(Darken(inside, 64)));     // left line: shadow
      EXPECT_EQ(p.At(w / 2, h - 1), Rgb(Lighten(inside, 64))); // bottom: light outline
      EXPECT_EQ(p.At(w - 1, h / 2), Rgb(Lighten(inside, 64)));
      break;
  }
}
// bsFlat appears twice because Parented changes where its frame colour comes from.
INSTANTIATE_TEST_SUITE_P(Cases, MarqueeClassicFrameTest,
                         ::testing::Values(TFrame{bsNone, false}, TFrame{bsFlat, false}, TFrame{bsFlat, true},
                                           TFrame{bs3D, false}));

TEST_F(MarqueeTest, ThemedBlocksAreGlossy) {
  bar.SetBarColor(RGB(0, 80, 160));
  // Without shading the blocks share one colour. After four steps slot 2 holds block 1, and it can
  // still be compared with BlockColor(0).
  bar.SetGradientStyle(gsNone);
  Make(145, 17, true);
  for (int i = 0; i < 4; ++i) bar.Step();
  const TPixels p = PaintControl(bar);
  // Blocks are 6 wide here, so this is 3 + 2 * 8 + 2 = 21, inside slot 2, which covers columns 19
  // to 24. With blocks 11 high, the rows read below are 3, 8 and 13.
  const int x = 3 + 2 * (bar.BlockWidth() + 2) + 2;
  // The top row is the block's colour, the glossy middle lighter, the bottom neither.
  EXPECT_EQ(p.At(x, 3), Rgb(bar.BlockColor(0)));
  EXPECT_NE(p.At(x, 3 + bar.BlockHeight() / 2), p.At(x, 3));
  EXPECT_NE(p.At(x, 3 + bar.BlockHeight() - 1), p.At(x, 3));
}

}  // namespace
}  // namespace tnx
