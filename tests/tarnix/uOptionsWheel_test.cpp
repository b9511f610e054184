// The mouse wheel over the option pages: what scrolls a page, and what is left to the control.
#include <gtest/gtest.h>

#include "uPagesFixture.h"

namespace tnx::test {
namespace {

class WheelTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // The display's pointer rests at the screen's centre, over the window: a tool tip it brings
    // up would be the window under the test's own points.
    ::SetCursorPos(0, 0);
    Pump();
  }
  // The pointer at the control's centre, or at its top-left corner with `corner` (a group box's
  // caption, where none of its check boxes is).
  MSG WheelOver(TWindow& w, int delta, bool corner = false) {
    RECT r;
    ::GetWindowRect(w.Handle(), &r);
    if (corner) r = RECT{r.left + 4, r.top + 4, r.left + 4, r.top + 4};
    MSG m{};
    m.hwnd = ::GetFocus() ? ::GetFocus() : form.Handle();
    m.message = WM_MOUSEWHEEL;
    m.wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta)));
    m.lParam = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return m;
  }
};

TEST_F(WheelTest, ScrollsTheAreaUnderThePointer) {
  ShowPage(pScanOptions);
  TScrollBox& area = pages->Scan.sbScanOptions;
  area.ScrollTo(0);
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A control placed on the area itself, without the focus: the page scrolls and takes the focus.
  pages->Scan.cbxConfigSelect.SetFocus();
  ASSERT_TRUE(pages->RouteWheel(WheelOver(pages->Scan.gbIE, -WHEEL_DELTA, true)));
  EXPECT_EQ(area.Position(), static_cast<int>(lines) * area.LineStep());
  EXPECT_TRUE(area.Focused());
  ASSERT_TRUE(pages->RouteWheel(WheelOver(pages->Scan.gbIE, WHEEL_DELTA, true)));
  EXPECT_EQ(area.Position(), 0) << "a turn away from the user scrolls up";
}

TEST_F(WheelTest, LeavesControlsInsideGroupsAndTheFocusedControlAlone) {
  ShowPage(pScanOptions);
  TScrollBox& area = pages->Scan.sbScanOptions;
  area.ScrollTo(0);
  // A check box inside a group box: its parent is the group, not the area.
  EXPECT_FALSE(pages->RouteWheel(WheelOver(pages->Scan.cbTrackCookies, -WHEEL_DELTA)));
  EXPECT_EQ(area.Position(), 0);
  // The focused control on the area keeps the wheel.
  area.ScrollTo(500);
  pages->Scan.cbPrefetch.SetFocus();
  const int at = area.Position();
  EXPECT_FALSE(pages->RouteWheel(WheelOver(pages->Scan.cbPrefetch, -WHEEL_DELTA)));
  EXPECT_EQ(area.Position(), at);
  // Outside every option page: not for this rule.
  ShowPage(pSettings);
  EXPECT_FALSE(pages->RouteWheel(WheelOver(pages->Settings.bbScanOptions, -WHEEL_DELTA)));
}

TEST_F(WheelTest, EachPageScrollsItsOwnArea) {
  ShowPage(pMainOptions);
  pages->Main.sbMainOptions.ScrollTo(0);
  ASSERT_TRUE(pages->RouteWheel(WheelOver(pages->Main.lbOptionsCore, -WHEEL_DELTA)));
  EXPECT_GT(pages->Main.sbMainOptions.Position(), 0);
  ShowPage(pAppsOptions);
  pages->Apps.sbAppsOptions.ScrollTo(0);
  ASSERT_TRUE(pages->RouteWheel(WheelOver(pages->Apps.lbOptionsApps, -WHEEL_DELTA)));
  EXPECT_GT(pages->Apps.sbAppsOptions.Position(), 0);
}

}  // namespace
}  // namespace tnx::test
