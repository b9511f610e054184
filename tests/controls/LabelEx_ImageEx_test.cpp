// Tests of the heading label's rule and fitting, and of the image control's index clamping.
#include "ImageEx.h"
#include "LabelEx.h"

#include <gtest/gtest.h>

#include "uImageList.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

using test::PaintControl;
using test::Rgb;

// A label 300 pixels wide with a red rule on a white form, so that the rule can be found by its
// exact colour. TextWidth gives the number from which the tests work out where the rule must begin
// and end, and RuleColumns reads where it really does.
class LabelExTest : public ::testing::Test {
 protected:
  test::THostForm form{400, 200};
  TLabelEx label;
  void SetUp() override {
    form.SetColor(RGB(255, 255, 255));
    label.SetText("Windows");
    ASSERT_TRUE(label.Create(form.Handle(), 10, RECT{20, 20, 320, 38}));
    label.SetFont(form.FormFont());
    label.SetShowLine(true);
    label.SetLineColor(RGB(255, 0, 0));
  }
  // The string and its length of 7 must match the text given in SetUp, and the font must be the
  // label's.
  int TextWidth() {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, form.FormFont());
    SIZE s{};
    ::GetTextExtentPoint32W(dc, L"Windows", 7, &s);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return s.cx;
  }
  // The x range of red pixels on the rule's row.
  std::vector<int> RuleColumns(const TPixels& p) {
    // Reads the middle row only, so a thicker rule still gives one entry per column. A jump
    // between neighbouring entries marks a break in the rule.
    std::vector<int> xs;
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, p.height / 2) == 0xFF0000u) xs.push_back(x);
    return xs;
  }
};

TEST_F(LabelExTest, Defaults) {
  TLabelEx fresh;
  EXPECT_FALSE(fresh.FitToParent());
  EXPECT_EQ(fresh.LineColor(), clBtnShadow);
  EXPECT_EQ(fresh.LineWidth(), 1);
  EXPECT_FALSE(fresh.ShowLine());
}

TEST_F(LabelExTest, LeftRuleStartsFourPixelsAfterTheText) {
  const int w = TextWidth();
  const TPixels p = PaintControl(label);
  const std::vector<int> xs = RuleColumns(p);
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.front(), w + 4);
  EXPECT_EQ(xs.back(), 299);
  // With both ends fixed above, the count proves that no column between them is missing.
  EXPECT_EQ(static_cast<int>(xs.size()), 300 - (w + 4));
  EXPECT_NE(p.At(150, p.height / 2 - 1), 0xFF0000u) << "one pixel wide";
}

TEST_F(LabelExTest, RightAndCentreRules) {
  const int w = TextWidth();
  label.SetAlignment(alRight);
  std::vector<int> xs = RuleColumns(PaintControl(label));
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.front(), 0);
  // The text takes the last w columns, with a gap of 4 before it: for w = 50 the rule ends in
  // column 245.
  EXPECT_EQ(xs.back(), 300 - w - 4 - 1);
  // Black sets the text apart from the red rule and the white ground.
  label.SetFontColor(RGB(0, 0, 0));
  {
    const TPixels p = PaintControl(label);
    for (int x = 0; x < 300 - w - 1; ++x)
      for (int y = 0; y < p.height; ++y) ASSERT_NE(p.At(x, y), 0u) << "right-aligned text at x " << x;
  }
  label.SetAlignment(alCenter);
  xs = RuleColumns(PaintControl(label));
  // The free space on each side of the centred text. For w = 50 it is 125, so the left rule ends
  // in column 120 and the right one starts in column 179.
  const int side = (300 - w) / 2;
  int leftEnd = -1, rightStart = -1;
  // Looks for the one place where the columns jump. If there is none, both values stay -1 and the
  // checks below fail.
  for (size_t i = 1; i < xs.size(); ++i)
    if (xs[i] != xs[i - 1] + 1) {
      leftEnd = xs[i - 1];
      rightStart = xs[i];
    }
  EXPECT_EQ(xs.front(), 0);
  EXPECT_EQ(leftEnd, side - 4 - 1);
  EXPECT_EQ(rightStart, 300 - side + 4);
  EXPECT_EQ(xs.back(), 299);
  // The text sits between the rules, not under one.
  label.SetFontColor(RGB(0, 0, 0));
  const TPixels p = PaintControl(label);
  int first = -1, last = -1;
  for (int x = 0; x < p.width; ++x)
    for (int y = 0; y < p.height; ++y)
      if (p.At(x, y) == 0) {
        if (first < 0) first = x;
        last = x;
      }
  // One column of tolerance on each side allows for the rounding of an odd remainder.
  EXPECT_GE(first, side - 1);
  EXPECT_LE(last, 300 - side + 1);
  // Right-to-left swaps left and right.
  label.SetAlignment(alLeft);
  label.SetRightToLeft(true);
  xs = RuleColumns(PaintControl(label));
  // A rule to the right of the text would start at w + 4, so a start at 0 shows the swap.
  EXPECT_EQ(xs.front(), 0);
}

TEST_F(LabelExTest, LineSettingsWaitForThePaintAndWidthThickens) {
  label.SetLineWidth(3);
  const TPixels p = PaintControl(label);
  // Three pixels cover the middle row and one row on each side of it.
  EXPECT_EQ(p.At(250, p.height / 2 - 1), 0xFF0000u);
  EXPECT_EQ(p.At(250, p.height / 2 + 1), 0xFF0000u);
  label.SetShowLine(false);
  EXPECT_TRUE(RuleColumns(PaintControl(label)).empty());
}

TEST_F(LabelExTest, FitToParentSetsTheBoundsAtOnce) {
  label.SetFitToParent(true);
  // Nothing is painted before this, so the setter itself must move the label: 8 pixels of margin
  // on each side, with the top kept.
  const RECT b = label.Bounds();
  EXPECT_EQ(b.left, 8);
  EXPECT_EQ(b.right - b.left, form.ClientWidth() - 16);
  EXPECT_EQ(b.top, 20);
}

TEST_F(LabelExTest, BottomLayoutMovesTheText) {
  label.SetShowLine(false);
  label.SetBounds(20, 20, 300, 60);
  label.SetFontColor(RGB(0, 0, 0));
  auto firstDarkRow = [](const TPixels& p) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y) == 0) return y;
    return -1;
  };
  const int top = firstDarkRow(PaintControl(label));
  label.SetLayout(tlBottom);
  const int bottom = firstDarkRow(PaintControl(label));
  label.SetLayout(tlCenter);
  const int centre = firstDarkRow(PaintControl(label));
  EXPECT_GT(bottom, top + 30);
  EXPECT_GT(centre, top + 10);
  EXPECT_LT(centre, bottom);
}

// Three 16x16 images, red, green and blue.
class ImageExTest : public ::testing::Test {
 protected:
  test::THostForm form{200, 100};
  // Declared before image, which is given a pointer to it, so the list is destroyed after the
  // image.
  TImageList list{16, 16};
  TImageEx image;
  void SetUp() override {
    for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}) {
      TBufferCanvas canvas(16, 16);
      TBrush b(::CreateSolidBrush(c));
      const RECT r{0, 0, 16, 16};
      ::FillRect(canvas.DC(), &r, b.Get());
      // The list copies the bitmap, which must not be selected into a DC meanwhile.
      TBitmap copy(static_cast<HBITMAP>(::CopyImage(canvas.Bitmap(), IMAGE_BITMAP, 0, 0, 0)));
      ASSERT_GE(list.Add(copy.Get(), RGB(255, 0, 255)), 0);
    }
    ASSERT_EQ(list.Count(), 3);
    ASSERT_TRUE(image.Create(form.Handle(), 10, RECT{10, 10, 58, 58}));
  }
  // The point 8, 8 lies inside a 16x16 list image and also inside the 48x47 picture used below.
  uint32_t PictureColour() { return BitmapPixels(image.Picture()).At(8, 8); }
};

TEST_F(ImageExTest, IndexIsClampedToTheList) {
  image.SetImages(&list);
  // Three images end at index 2, so 7 becomes 2, the blue one.
  image.SetImageIndex(7);
  EXPECT_EQ(image.ImageIndex(), 2);
  EXPECT_EQ(PictureColour(), 0x0000FFu);
  image.SetImageIndex(1);
  EXPECT_EQ(PictureColour(), 0x00FF00u);
  image.SetImageIndex(-5);
  EXPECT_EQ(image.ImageIndex(), -1);
  ASSERT_TRUE(image.HasPicture()) << "clamped to -1: the list draws nothing into a new picture";
  EXPECT_NE(PictureColour(), 0x00FF00u);
  // Writing exactly -1 removes the picture, whereas -5 is also stored as -1 but leaves one.
  image.SetImageIndex(-1);
  EXPECT_EQ(image.ImageIndex(), -1);
  EXPECT_FALSE(image.HasPicture());
}

TEST_F(ImageExTest, WithoutAListThePictureStays) {
  TBufferCanvas canvas(48, 47);
  TBrush b(::CreateSolidBrush(RGB(10, 20, 30)));
  const RECT r{0, 0, 48, 47};
  ::FillRect(canvas.DC(), &r, b.Get());
  TBitmap copy(static_cast<HBITMAP>(::CopyImage(canvas.Bitmap(), IMAGE_BITMAP, 0, 0, 0)));
  image.SetPicture(copy.Get());
  image.SetImageIndex(5);
  // With no list the index is stored as 0, and the picture set by hand is left alone.
  EXPECT_EQ(image.ImageIndex(), 0);
  ASSERT_TRUE(image.HasPicture());
  EXPECT_EQ(PictureColour(), 0x0A141Eu);
  EXPECT_EQ(PaintControl(image).At(20, 20), 0x0A141Eu);
}

TEST_F(ImageExTest, SettingTheListDoesNotRefreshThePicture) {
  image.SetImages(&list);
  image.SetImageIndex(0);
  TImageList other(16, 16);
  image.SetImages(&other);
  // Still the red image from index 0: it is drawn when the index is set, and SetImages only
  // exchanges the list.
  EXPECT_EQ(PictureColour(), 0xFF0000u);
}

}  // namespace
}  // namespace tnx
