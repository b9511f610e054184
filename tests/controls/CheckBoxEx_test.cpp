// Tests of the strip-drawn check box: glyph frames, the painted glyph, self-sizing, the
// accelerator "&", change events and the click, key and mouse rules.
#include "CheckBoxEx.h"

#include <gtest/gtest.h>

#include "uColors.h"
#include "uForm.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

using test::PaintControl;
using test::Rgb;

// The form's colour serves three ends: it fills the form, replaces the strip's magenta in
// ExpectedGlyph, and is the colour that the focus test does not count as a dot. These uses must
// stay on one constant.
const COLORREF kBack = RGB(0xF0, 0xF0, 0xF0);

// A frame of the strip resource `name` (frames of `side` pixels) as the control must show it:
// magenta replaced by the background.
TPixels StripFrame(const std::wstring& name, int frame, int side) {
  HBITMAP strip = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0,
                                                    LR_CREATEDIBSECTION));
  TPixels all = BitmapPixels(strip);
  ::DeleteObject(strip);
  TPixels g;
  g.width = g.height = side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint32_t v = all.At(frame * side + x, y);
      g.rgb.push_back(v == 0xFF00FFu ? Rgb(kBack) : v);
    }
  return g;
}

TPixels Crop(const TPixels& p, int x0, int y0, int side = 16) {
  TPixels g;
  g.width = g.height = side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) g.rgb.push_back(p.At(x0 + x, y0 + y));
  return g;
}

class CheckBoxExTest : public ::testing::Test {
 protected:
  test::THostForm form{400, 200};
  TCheckBoxEx box;
  int changes = 0, clicks = 0;
  void SetUp() override {
    form.SetColor(kBack);
    box.SetText("Check me");
    box.OnChange = [this] { ++changes; };
    box.OnClick = [this] { ++clicks; };
    ASSERT_TRUE(box.Create(form.Handle(), 10, RECT{10, 10, 10 + TCheckBoxEx::DEFAULT_WIDTH, 10 + TCheckBoxEx::DEFAULT_HEIGHT}));
    box.SetFont(form.FormFont());
    test::Pump();
  }
  TPixels ExpectedGlyph(int frame) { return StripFrame(CheckBoxStripName(box.Style()), frame, 16); }
};

TEST_F(CheckBoxExTest, Defaults) {
  TCheckBoxEx fresh;
  EXPECT_EQ(fresh.Alignment(), taRightJustify);
  EXPECT_FALSE(fresh.Checked());
  EXPECT_TRUE(fresh.DrawFocusRect());
  EXPECT_EQ(fresh.State(), cbUnchecked);
  EXPECT_EQ(fresh.Style(), cbsNormal);
  EXPECT_FALSE(fresh.WordBreak());
  EXPECT_TRUE(box.StripLoaded());
  EXPECT_NE(::GetWindowLongW(box.Handle(), GWL_STYLE) & WS_TABSTOP, 0);
}

// One row of the frame table: the situation to set up and the strip frame it must give. The frames
// come in two groups of four, checked 0 to 3 and unchecked 4 to 7, each in the order normal, hot,
// pressed, disabled.
struct TFrameCase {
  TCheckBoxState state;
  bool enabled, hot, pressed;
  int frame;
};
class GlyphFrameTest : public CheckBoxExTest, public ::testing::WithParamInterface<TFrameCase> {};
TEST_P(GlyphFrameTest, FrameFollowsStateAndMouse) {
  const TFrameCase c = GetParam();
  box.SetState(c.state);
  if (c.hot) test::SendMouseMove(box.Handle(), 3, 3);
  // No button-up follows, so the box is still pressed when it is painted. The ReleaseCapture at
  // the end drops a mouse capture that this may leave behind.
  if (c.pressed) ::SendMessageW(box.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // Disabling comes last, so that the rows with hot, pressed and disabled together have the mouse
  // state in place first and still must give frame 3 or 7.
  box.SetEnabled(c.enabled);
  EXPECT_EQ(box.GlyphFrame(), c.frame);
  const TPixels p = PaintControl(box);
  // The glyph is centred vertically: with a client height of 17, (17 - 16) / 2 is 0 and the crop
  // starts at the top row.
  EXPECT_EQ(Crop(p, 0, (box.ClientHeight() - 16) / 2).rgb, ExpectedGlyph(c.frame).rgb) << "painted glyph";
  ::ReleaseCapture();
}
INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphFrameTest,
    ::testing::Values(TFrameCase{cbChecked, true, false, false, 0}, TFrameCase{cbChecked, true, true, false, 1},
                      TFrameCase{cbChecked, true, true, true, 2}, TFrameCase{cbChecked, false, false, false, 3},
                      TFrameCase{cbUnchecked, true, false, false, 4}, TFrameCase{cbUnchecked, true, true, false, 5},
                      TFrameCase{cbUnchecked, true, true, true, 6}, TFrameCase{cbUnchecked, false, false, false, 7},
                      // grayed shows the checked glyph; disabled wins over the mouse
                      TFrameCase{cbGrayed, true, false, false, 0}, TFrameCase{cbGrayed, false, true, true, 3},
                      TFrameCase{cbUnchecked, false, true, true, 7}));

TEST_F(CheckBoxExTest, EveryStyleLoadsItsStrip) {
  // A new style has to be added here and to the equal list in Screenshot.
  for (TCheckBoxStyle s : {cbsAdvance, cbsCross, cbsFlat, cbsNormal, cbsTick, cbsVista, cbsXp}) {
    box.SetStyle(s);
    EXPECT_TRUE(box.StripLoaded()) << s;
    box.SetChecked(true);
    // Frame 0 is the checked, enabled glyph without the mouse. Cropping at row 0 is right while
    // the client height is 16 or 17, where the centring offset is 0.
    EXPECT_EQ(Crop(PaintControl(box), 0, 0).rgb, ExpectedGlyph(0).rgb) << s;
  }
}

// A box of a form takes the strip of the form's DPI, at its making and at each new DPI: the
// glyph is the frame of that scale's strip, drawn whole (not a 16-pixel frame stretched).
TEST(CheckBoxExScale, TheFormsDpiPicksTheStripOfItsScale) {
  class TBoxForm : public TForm {
   public:
    TCheckBoxEx box;
    bool Make() {
      if (!CreateForm(nullptr, "Scaled box", 200, 60)) return false;
      box.SetText("Scaled");
      return Build({{&box, nullptr, 10, 10, 120, 17, "box"}});
    }
  } form;
  ASSERT_TRUE(form.Make());
  form.SetColor(kBack);
  form.Show();
  test::Pump();
  const struct {
    int dpi;
    const wchar_t* strip;
    int side;
  } cases[] = {{144, L"NORMAL_150", 24}, {192, L"NORMAL_200", 32}, {96, L"NORMAL", 16}, {120, L"NORMAL_150", 24},
               {288, L"NORMAL_200", 32}};
  for (const auto& c : cases) {
    RECT r;
    ::GetWindowRect(form.Handle(), &r);
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(form.box.GlyphSize(), c.side) << c.dpi;
    form.box.SetChecked(true);
    PaintControl(form.box);  // the paint that sizes the box to the larger glyph
    const TPixels p = PaintControl(form.box);
    ASSERT_GE(p.height, c.side) << c.dpi;
    EXPECT_EQ(Crop(p, 0, (p.height - c.side) / 2, c.side).rgb, StripFrame(c.strip, 0, c.side).rgb) << c.dpi;
    test::Shot(form.Handle(), "checkbox-" + std::to_string(c.dpi) + "dpi");
  }
}

TEST_F(CheckBoxExTest, CheckedWrittenTwiceFiresTwiceAndRepaintsOnce) {
  // Earlier paints are taken off by comparing with this number. Nothing pumps messages before the
  // count is read again, so the repaint has to happen inside SetChecked.
  const int paints = box.PaintCount();
  box.SetChecked(true);
  box.SetChecked(true);
  // The second write changes nothing, yet it fires OnChange again; only the write that really
  // changed the value painted.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(box.PaintCount(), paints + 1);
  EXPECT_TRUE(box.Checked());
  // Writing State fires nothing.
  box.SetState(cbUnchecked);
  EXPECT_EQ(changes, 2);
}

TEST_F(CheckBoxExTest, GrayedBecomesCheckedOnAClick) {
  box.SetState(cbGrayed);
  test::SendClick(box.Handle(), 4, 4);
  EXPECT_EQ(box.State(), cbChecked);
  // SetState fired nothing, so this one change comes from the click.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box.Focused());
  test::SendClick(box.Handle(), 4, 4);
  EXPECT_EQ(box.State(), cbUnchecked);
}

// The release decides whether a press was a click. At x = 500 it falls far to the right of the
// box, which must drop its pressed state without toggling or firing OnClick.
TEST_F(CheckBoxExTest, ButtonReleasedOutsideIsNoClick) {
  ::SendMessageW(box.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  EXPECT_TRUE(box.Pressed());
  ::SendMessageW(box.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 4));
  EXPECT_FALSE(box.Pressed());
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(box.Checked());
}

TEST_F(CheckBoxExTest, MouseLeaveClearsHotAndPressed) {
  test::SendMouseMove(box.Handle(), 3, 3);
  ::SendMessageW(box.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_TRUE(box.Hot());
  EXPECT_TRUE(box.Pressed());
  // The button is still down here, so the leave message alone has to clear both flags.
  test::SendMouseLeave(box.Handle());
  EXPECT_FALSE(box.Hot());
  EXPECT_FALSE(box.Pressed());
  ::ReleaseCapture();
}

TEST_F(CheckBoxExTest, SpaceKeyClicks) {
  // PressKey takes no window handle, so the focus decides which control gets the key.
  box.SetFocus();
  test::PressKey(VK_SPACE);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(CheckBoxExTest, AcceleratorTogglesWithoutClick) {
  box.SetText("&Cookies");
  // A second box with another letter holds the focus, so that Alt+C has to move it.
  TCheckBoxEx other;
  other.SetText("&Other");
  ASSERT_TRUE(other.Create(form.Handle(), 11, RECT{10, 40, 100, 57}));
  // Alt+C from another control: the box takes the focus and toggles; OnClick is not fired.
  other.SetFocus();
  test::PressAlt(L'c');
  EXPECT_TRUE(box.Focused());
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 0);
  // A disabled box does not take its accelerator.
  box.SetEnabled(false);
  other.SetFocus();
  test::PressAlt(L'c');
  // Still checked from the first Alt+C; a second toggle would have cleared it.
  EXPECT_TRUE(box.Checked());
  EXPECT_TRUE(other.Focused());
}

TEST_F(CheckBoxExTest, SizesItselfToTheText) {
  box.SetText("Check me");
  PaintControl(box);
  HDC dc = ::GetDC(nullptr);
  // The box got this font in SetUp. A fresh DC holds the system font, which would give other
  // widths.
  HGDIOBJ old = ::SelectObject(dc, form.FormFont());
  SIZE text{}, amp{};
  ::GetTextExtentPoint32W(dc, L"Check me", 8, &text);
  ::GetTextExtentPoint32W(dc, L"&", 1, &amp);
  // GetTextExtentPoint32W measures the "&" like an ordinary character, so the nine characters
  // include it and its width is subtracted later.
  SIZE accel{};
  ::GetTextExtentPoint32W(dc, L"Check &me", 9, &accel);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // Glyph left, text right: text width + glyph width + 2.
  EXPECT_EQ(box.Width(), text.cx + 18);
  // The 16-pixel glyph sets the least height; a taller font wins.
  EXPECT_EQ(box.Height(), std::max<int>(16, static_cast<int>(text.cy)));
  EXPECT_EQ(box.TextRect().left, 18);
  EXPECT_EQ(box.TextRect().right - box.TextRect().left, text.cx);
  // An accelerator "&": the text rectangle leaves out the width of the "&".
  box.SetText("Check &me");
  PaintControl(box);
  EXPECT_EQ(box.TextRect().right - box.TextRect().left, accel.cx - amp.cx);
  // Text left, glyph right: text width + 3, and room for the glyph after the text so that it
  // covers none of it.
  box.SetText("Check me");
  box.SetAlignment(taLeftJustify);
  box.SetChecked(true);
  PaintControl(box);  // the paint that sizes the control; the next one draws at the new size
  const TPixels p = PaintControl(box);
  // For a text 50 pixels wide this is 3 + 50 + 18 = 71, where 18 is the glyph's 16 pixels and a
  // gap of 2.
  EXPECT_EQ(box.Width(), text.cx + 3 + 18);
  EXPECT_EQ(box.TextRect().left, 3);
  EXPECT_LE(box.TextRect().right, box.ClientWidth() - 16);
  EXPECT_EQ(Crop(p, box.ClientWidth() - 16, (box.ClientHeight() - 16) / 2).rgb, ExpectedGlyph(0).rgb);
}

TEST_F(CheckBoxExTest, WordBreakKeepsTheWidthAndGrowsTheHeight) {
  box.SetWordBreak(true);
  box.SetText("A caption long enough to need three lines in this box");
  // The glyph and its gap take 18 of the 120 pixels, so the caption cannot fit on one line and has
  // to wrap.
  box.SetBounds(10, 10, 120, 17);
  PaintControl(box);
  EXPECT_EQ(box.Width(), 120);
  EXPECT_GT(box.Height(), 30);
  EXPECT_LE(box.TextRect().right, box.ClientWidth());
}

TEST_F(CheckBoxExTest, FocusRectangleFramesTheTextWhenAsked) {
  // The column two pixels left of the text holds the dotted frame only while focused.
  auto frameDots = [&] {
    const TPixels p = PaintControl(box);
    // With the text at 18 this is column 16, just past the glyph's columns 0 to 15, so glyph
    // pixels are not counted as dots.
    const int x = box.TextRect().left - 2;
    int dots = 0;
    for (int y = 0; y < p.height; ++y)
      if (p.At(x, y) != Rgb(kBack)) ++dots;
    return dots;
  };
  PaintControl(box);  // sized
  EXPECT_EQ(frameDots(), 0);
  box.SetFocus();
  EXPECT_GT(frameDots(), 3);
  // The box keeps the focus here, so the missing dots are due to this setting alone.
  box.SetDrawFocusRect(false);
  EXPECT_EQ(frameDots(), 0);
}

// Wine keeps no UI state (WM_CHANGEUISTATE leaves WM_QUERYUISTATE at 0): a form that answers
// the query as Windows does after mouse work, or after a dialog key, stands in for it.
class TUiStateForm : public test::THostForm {
 public:
  LRESULT uiState = 0;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_QUERYUISTATE) return uiState;
    return THostForm::HandleMessage(msg, wp, lp);
  }
};

TEST(CheckBoxExUiState, TheFocusMarkFollowsTheSystemsRuleToHideIt) {
  TUiStateForm form;
  form.SetColor(kBack);
  TCheckBoxEx box;
  box.SetText("Check me");
  ASSERT_TRUE(box.Create(form.Handle(), 10, RECT{10, 10, 10 + TCheckBoxEx::DEFAULT_WIDTH, 10 + TCheckBoxEx::DEFAULT_HEIGHT}));
  box.SetFont(form.FormFont());
  PaintControl(box);
  box.SetFocus();
  struct {
    LRESULT state;
    bool mark;
  } const states[] = {{UISF_HIDEFOCUS, false}, {0, true}, {UISF_HIDEACCEL, true}, {UISF_HIDEFOCUS | UISF_HIDEACCEL, false}};
  for (const auto& s : states) {
    form.uiState = s.state;
    const TPixels p = PaintControl(box);
    int dots = 0;
    for (int y = 0; y < p.height; ++y)
      if (p.At(box.TextRect().left - 2, y) != Rgb(kBack)) ++dots;
    EXPECT_EQ(dots > 3, s.mark) << s.state;
  }
}

TEST_F(CheckBoxExTest, DisabledTextIsGrey) {
  box.SetEnabled(false);
  const TPixels p = PaintControl(box);
  int grey = 0, white = 0;
  const uint32_t g = Rgb(::GetSysColor(COLOR_GRAYTEXT)), w = Rgb(::GetSysColor(COLOR_BTNHIGHLIGHT));
  // Starting at column 18 leaves out the glyph, whose own grey and white would spoil the counts.
  for (int y = 0; y < p.height; ++y)
    for (int x = 18; x < p.width; ++x) {
      if (p.At(x, y) == g) ++grey;
      if (p.At(x, y) == w) ++white;
    }
  EXPECT_GT(grey, 10);
  EXPECT_GT(white, 10) << "the 3-D look draws a highlight copy";
}

TEST_F(CheckBoxExTest, Screenshot) {
  // The boxes must outlive the loops, because the picture is taken after them. The size is seven
  // styles times three states.
  TCheckBoxEx boxes[7 * 3];
  int i = 0;
  for (TCheckBoxStyle s : {cbsAdvance, cbsCross, cbsFlat, cbsNormal, cbsTick, cbsVista, cbsXp}) {
    for (int k = 0; k < 3; ++k, ++i) {
      TCheckBoxEx& b = boxes[i];
      b.SetText(k == 0 ? "Checked" : k == 1 ? "Unchecked" : "Disabled");
      // The style's numeric value picks the row, 22 pixels apart, and k the column, 120 pixels
      // apart, while i gives the control ids 100 to 120.
      ASSERT_TRUE(b.Create(form.Handle(), 100 + i, RECT{10 + k * 120, 40 + static_cast<int>(s) * 22, 100 + k * 120, 57 + static_cast<int>(s) * 22}));
      b.SetFont(form.FormFont());
      b.SetStyle(s);
      b.SetState(k == 0 ? cbChecked : cbUnchecked);
      b.SetEnabled(k != 2);
    }
  }
  test::Shot(form.Handle(), "checkbox-styles");
}

}  // namespace
}  // namespace tnx
