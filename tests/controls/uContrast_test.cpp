// Tests of high contrast in the window layer: the program's own colours and shades against the
// mode, the mode asked of the system unless set, every owner-drawn control painted in a
// high-contrast scheme with nothing in colours of its own, and the share bars' and the bar
// chart's layout from tables of sizes.
#include <oleacc.h>
#include <uxtheme.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "LabelEx.h"
#include "MarqueeBar.h"
#include "uBarChart.h"
#include "uContrastTest.h"
#include "uLinkLabel.h"
#include "uPanels.h"
#include "uStdControls.h"
#include "uTreeList.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

TEST(ContrastColors, OwnColorsAndShadesFollowTheMode) {
  const COLORREF own = RGB(0xF4, 0xF3, 0xEF);
  const TColor c = OwnColor(own, COLOR_WINDOW);
  struct TCase {
    THighContrast mode;
    COLORREF resolved;
  } cases[] = {{THighContrast::Off, own}, {THighContrast::On, ::GetSysColor(COLOR_WINDOW)}};
  for (const TCase& k : cases) {
    SetHighContrast(k.mode);
    EXPECT_EQ(ColorToRGB(c), k.resolved);
    EXPECT_EQ(ColorToRGB(ContrastColor(RGB(1, 2, 3), COLOR_HOTLIGHT)),
              k.mode == THighContrast::On ? ::GetSysColor(COLOR_HOTLIGHT) : RGB(1, 2, 3));
    // High contrast has no shades: a lightened or darkened colour is the colour itself.
    EXPECT_EQ(Lighten(c, 40) == k.resolved, k.mode == THighContrast::On);
    EXPECT_EQ(Darken(c, 40) == k.resolved, k.mode == THighContrast::On);
  }
  SetHighContrast(THighContrast::System);
  // A system colour number past the last is no colour in either form.
  EXPECT_THROW(ColorToRGB(OwnColor(own, 31)), EColorRange);
}

TEST(ContrastColors, TheSystemIsAskedUnlessATestSetTheMode) {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
  const bool system = (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
  SetHighContrast(THighContrast::On);
  EXPECT_TRUE(HighContrastOn());
  SetHighContrast(THighContrast::Off);
  EXPECT_FALSE(HighContrastOn());
  SetHighContrast(THighContrast::System);
  EXPECT_EQ(HighContrastOn(), system);
  RefreshHighContrast();
  EXPECT_EQ(HighContrastOn(), system);
}

TEST(ShareBar, EachCategoryShowsItsPartOfTheTotal) {
  // A cell of 108 pixels with margins of 4: 100 of room.
  const RECT cell{10, 0, 118, 31};
  struct TCase {
    int64_t part, total;
    int width;
  } cases[] = {
      {50, 100, 50},  {1, 3, 33},    {2, 3, 67},   {100, 100, 100}, {0, 100, 0},
      {1, 1000000, 1},  // a part of anything shows a pixel
      {300, 100, 100},  // a figure above the total fills the room, no more
      {5, 0, 0},     {-5, 100, 0},
  };
  for (const TCase& k : cases) {
    const RECT r = ShareBarRect(cell, k.part, k.total, 4, 3);
    EXPECT_EQ(r.left, 14) << k.part << "/" << k.total;
    EXPECT_EQ(r.right - r.left, k.width) << k.part << "/" << k.total;
    EXPECT_EQ(r.bottom, 29) << "above the row's last pixels";
    EXPECT_EQ(r.bottom - r.top, 3);
  }
}

TEST(BarChartLayout, BarsFromATableOfSizes) {
  // 100 wide: names 20, sizes 20, gaps 5: bars from 25 to 75, 50 pixels for the largest.
  const RECT client{0, 0, 100, 60};
  struct TCase {
    std::vector<TBar> bars;
    std::vector<std::string> names;
    std::vector<int> widths;
  } cases[] = {
      {{{"a", 400}, {"b", 200}, {"c", 100}}, {"a", "b", "c"}, {50, 25, 13}},
      // Largest first, equal ones in their order; nothing freed shows no bar.
      {{{"x", 10}, {"y", 0}, {"z", 30}, {"w", 30}}, {"z", "w", "x"}, {50, 50, 17}},
      // Six rows do not fit in three: the last stands for the rest, and may be the largest.
      {{{"a", 10}, {"b", 9}, {"c", 8}, {"d", 7}, {"e", 6}}, {"a", "b", "Others"}, {24, 21, 50}},
      {{}, {}, {}},
      {{{"tiny", 1}, {"huge", 1000000}}, {"huge", "tiny"}, {50, 1}},
  };
  for (const TCase& k : cases) {
    const std::vector<TBarRow> rows = LayoutBars(k.bars, client, 20, 20, 20, 5, "Others");
    ASSERT_EQ(rows.size(), k.names.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].Name, k.names[i]);
      EXPECT_EQ(rows[i].BarRect.left, 25);
      EXPECT_EQ(rows[i].BarRect.right - rows[i].BarRect.left, k.widths[i]) << rows[i].Name;
      EXPECT_EQ(rows[i].NameRect.top, static_cast<LONG>(20 * i));
      EXPECT_LE(rows[i].BarRect.right, rows[i].SizeRect.left) << "no bar over its size";
      EXPECT_EQ(rows[i].SizeRect.right, 100);
    }
  }
  EXPECT_TRUE(LayoutBars({{"a", 1}}, RECT{0, 0, 100, 10}, 20, 20, 20, 5, "Others").empty()) << "no room for a row";
}

// A report of two categories whose sizes the bars show.
class TTwoCategories : public ITreeListSource {
 public:
  int GroupCount() override { return 2; }
  int ItemCount(int group) override { return group == 0 ? 2 : 0; }
  std::string CellText(const TTreeRow& row, int column) override {
    if (column == 0) return row.IsGroup() ? (row.Group == 0 ? "Temporary files" : "Cookies") : "C:\\temp\\x.tmp";
    if (column == 1) return row.IsGroup() ? "12" : "1";
    return row.IsGroup() ? (row.Group == 0 ? "300 KB" : "100 KB") : "10 KB";
  }
  bool ItemChecked(int, int item) override { return item == 0; }
  void SetItemChecked(int, int, bool) override {}
  bool GroupChecked(int group) override { return group == 1; }
  void SetGroupChecked(int, bool) override {}
  bool GroupShare(int group, int column, int64_t& part, int64_t& total) override {
    if (column != 2) return false;
    part = group == 0 ? 300 : 100;
    total = 400;
    return true;
  }
};

// A form with every owner-drawn control in colours of the program's own, each with its stand-in.
class ContrastFormTest : public ::testing::Test {
 protected:
  test::THostForm form{560, 400, "Contrast"};
  TPanel panel;
  TGroupBoxEx band, plain;
  TCheckBoxEx checked, unchecked, grayed, disabled;
  TLabelEx heading;
  TLabel label;
  TLinkLabel link;
  TMarqueeBar marquee;
  TTreeList tree;
  TBarChart chart;
  TTwoCategories source;

  void SetUp() override {
    const TColor page = OwnColor(RGB(0xF4, 0xF3, 0xEF), COLOR_WINDOW);
    form.SetColor(page);
    ASSERT_TRUE(form.Build({
        {&panel, nullptr, 0, 0, 560, 400, "panel"},
        {&band, &panel, 8, 8, 270, 150, "band", "Result"},
        {&checked, &band, 16, 40, 200, 17, "checked", "Checked"},
        {&unchecked, &band, 16, 62, 200, 17, "unchecked", "Unchecked"},
        {&grayed, &band, 16, 84, 200, 17, "grayed", "Grayed"},
        {&disabled, &band, 16, 106, 200, 17, "disabled", "Disabled"},
        {&plain, &panel, 286, 8, 266, 150, "plain", "Plain"},
        {&heading, &plain, 12, 24, 240, 17, "heading", "Heading"},
        {&label, &plain, 12, 48, 240, 17, "label", "A label"},
        {&link, &plain, 12, 72, 240, 17, "link", "A link"},
        {&marquee, &plain, 12, 100, 240, 17, "marquee"},
        {&tree, &panel, 8, 166, 544, 110, "tree"},
        {&chart, &panel, 8, 284, 544, 108, "chart"},
    }));
    panel.SetColor(page);
    band.SetStyle(gbsGradientCustom);
    band.SetCaptionHeight(24);
    band.SetColor(page);
    band.SetCaptionColor(OwnColor(RGB(0x22, 0xBB, 0x00), COLOR_WINDOW));
    band.SetBorderColor(OwnColor(RGB(0x22, 0x99, 0x00), COLOR_WINDOWTEXT));
    band.SetCaptionFade(page);
    plain.SetStyle(gbsNormal);
    plain.SetColor(page);
    // Text colours of the program's own, which high contrast must not show.
    for (TCheckBoxEx* c : {&checked, &unchecked, &grayed, &disabled}) c->SetFontColor(RGB(0x80, 0x00, 0x00));
    checked.SetChecked(true);
    grayed.SetState(cbGrayed);
    disabled.SetEnabled(false);
    heading.SetShowLine(true);
    heading.SetLineColor(RGB(0xA0, 0xA0, 0x96));
    heading.SetFontColor(RGB(0x00, 0x40, 0x80));
    label.SetFontColor(RGB(0x00, 0x40, 0x80));
    link.SetFontColor(RGB(0x00, 0x58, 0xB8));
    marquee.SetBarColor(RGB(0x22, 0xBB, 0x00));
    marquee.SetActive(true);
    for (int i = 0; i < 6; ++i) marquee.Step();
    marquee.SetActive(false);
    tree.SetSource(&source);
    tree.SetColumns({{"Name", 300, HDF_LEFT}, {"Count", 100, HDF_RIGHT}, {"Size", 120, HDF_RIGHT}});
    tree.SetColor(OwnColor(RGB(0xE8, 0xE7, 0xE3), COLOR_WINDOW));
    tree.SetGridColor(OwnColor(RGB(0xD6, 0xD4, 0xCC), COLOR_GRAYTEXT));
    tree.SetLineColor(OwnColor(RGB(0x9C, 0x9A, 0x92), COLOR_GRAYTEXT));
    tree.SetShareColor(OwnColor(RGB(0x8F, 0xB0, 0xD8), COLOR_HIGHLIGHT));
    tree.SetRowHeights(32, 17);
    tree.Reset();
    tree.SetExpanded(0, true);
    tree.Select(TTreeRow{0, 0});
    tree.SetFocus();
    chart.SetBarColor(OwnColor(RGB(0x8F, 0xB0, 0xD8), COLOR_HIGHLIGHT));
    chart.SetBars({{"Temporary files", 3 << 20}, {"Cookies", 1 << 20}, {"Recent documents", 200 << 10},
                   {"Nothing", 0}});
    test::Pump();
  }
  // The form's client area as the screen shows it.
  TPixels Client(const std::string& shot) {
    test::Shot(form.Handle(), shot);
    RECT r;
    ::GetClientRect(form.Handle(), &r);
    ::MapWindowPoints(form.Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return CaptureScreen(r);
  }
};

TEST_F(ContrastFormTest, EveryOwnDrawnControlPaintsInTheSchemeOnly) {
  // The same form without the mode shows the program's colours, which the check finds.
  EXPECT_NE(test::OffSchemePixels(Client("contrast-controls-normal")), "");
  {
    test::TContrastScope scope;
    // As the system tells a change of the colours: only the form hears it.
    ::SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
    test::Pump();
    // The common controls go without their theme, whose faces are in colours of their own.
    EXPECT_EQ(::GetWindowTheme(::FindWindowExW(tree.Handle(), nullptr, WC_HEADERW, nullptr)), nullptr);
    const TPixels shot = Client("contrast-controls-high");
    EXPECT_EQ(test::OffSchemePixels(shot), "");
    // Each control shows something: its text or its frame in the text colour.
    const uint32_t white = 0xFFFFFF;
    for (TWindow* w : std::vector<TWindow*>{&checked, &unchecked, &heading, &label, &tree, &chart}) {
      const RECT b = w->Bounds();
      POINT tl{b.left, b.top};
      ::MapWindowPoints(::GetParent(w->Handle()), form.Handle(), &tl, 1);
      int text = 0;
      for (int y = tl.y; y < tl.y + (b.bottom - b.top); ++y)
        for (int x = tl.x; x < tl.x + (b.right - b.left); ++x)
          if (x < shot.width && y < shot.height && shot.At(x, y) == white) ++text;
      EXPECT_GT(text, 0) << w->Name();
    }
  }
  ::SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
  test::Pump();
  EXPECT_NE(test::OffSchemePixels(Client("contrast-controls-after")), "") << "the program's colours again";
}

TEST_F(ContrastFormTest, TheChartSaysWhatItShows) {
  chart.SetSizeText([](int64_t b) { return std::to_string(static_cast<long long>(b >> 10)) + " KB"; });
  chart.SetAccessibleName("Space freed by category");
  TAccItem self;
  ASSERT_TRUE(chart.AccDescribe(0, self));
  EXPECT_EQ(self.Name, "Space freed by category: Temporary files: 3072 KB; Cookies: 1024 KB; Recent documents: 200 KB");
  EXPECT_EQ(self.Role, ROLE_SYSTEM_CHART);
  ASSERT_EQ(chart.AccPartCount(), 3);
  TAccItem second;
  ASSERT_TRUE(chart.AccDescribe(2, second));
  EXPECT_EQ(second.Name, "Cookies: 1024 KB");
  // Every row's text cells lie in the chart, the bars between them.
  for (const TBarRow& r : chart.Rows()) {
    EXPECT_LE(r.SizeRect.right, chart.ClientWidth());
    EXPECT_LE(r.SizeRect.bottom, chart.ClientHeight());
    EXPECT_LT(r.NameRect.right, r.BarRect.left);
    EXPECT_LT(r.BarRect.right, r.SizeRect.left);
  }
  // More bars than rows: the chart shows the rest as one row, a reader hears each of them.
  std::vector<TBar> many;
  for (int i = 0; i < 12; ++i) many.push_back({"Category " + std::to_string(i), static_cast<int64_t>(12 - i) << 10});
  chart.SetBars(many);
  const std::vector<TBarRow> rows = chart.Rows();
  ASSERT_GE(rows.size(), 2u);
  ASSERT_LT(rows.size(), many.size());
  EXPECT_EQ(rows.back().Name, "Others");
  ASSERT_TRUE(chart.AccDescribe(0, self));
  EXPECT_NE(self.Name.find("; Category 11: 1 KB"), std::string::npos) << self.Name;
  EXPECT_EQ(self.Name.find("Others"), std::string::npos) << self.Name;
  test::Shot(form.Handle(), "contrast-chart-many");
  chart.SetBars({{"Temporary files", 3 << 20}, {"Cookies", 1 << 20}, {"Recent documents", 200 << 10}});
  test::Shot(form.Handle(), "contrast-chart-normal");
  test::TContrastScope scope;
  ::SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
  test::Pump();
  test::Shot(form.Handle(), "contrast-chart-high");
}

}  // namespace
}  // namespace tnx
