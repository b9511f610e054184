// The layer frees every GDI object and window it makes: each control opened and closed many
// times, and a form with every control opened, painted and closed round after round, leaves
// the live counts where they started. Wine's handle tables are finite, so a leak in the long
// loop also shows as a creation that fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "LabelEx.h"
#include "MarqueeBar.h"
#include "uImageList.h"
#include "uListView.h"
#include "uMenus.h"
#include "uPanels.h"
#include "uStdControls.h"
#include "uTimer.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

class TEveryControlForm : public TForm {
 public:
  TPanel pPage;
  TScrollBox sbOptions;
  TLabel lbTitle;
  TButton btnOK;
  TImageButton bbScan;
  TCheckBox cbNative;
  TEdit eText;
  TComboBox cbxChoice;
  TListBox lbxItems;
  TListView lvRows;
  TSpinEdit seDays;
  TMarqueeBar mbMain;
  TGroupBoxEx gbGroup;
  updater::TGroupBoxEx gbUpdater;
  TCheckBoxEx cbEx;
  TLabelEx lbRule;
  TImageEx imgPicture;
  TImageList ilButtons{32, 32};
  TPopupMenu pmMain;
  TTimer tTick{1000};

  bool Make() {
    if (!CreateForm(nullptr, "Every control", 420, 300)) return false;
    lvRows.SetCheckBoxes(true);
    const bool ok = Build({
        {&pPage, nullptr, 0, 0, 420, 300, "pPage"},
        {&lbTitle, &pPage, 8, 8, 100, 16, "lbTitle", "&Title"},
        {&btnOK, &pPage, 8, 28, 75, 25, "btnOK", "OK"},
        {&bbScan, &pPage, 90, 20, 106, 41, "bbScan", "Scan"},
        {&cbNative, &pPage, 8, 64, 120, 20, "cbNative", "Native"},
        {&eText, &pPage, 8, 88, 120, 22, "eText", "text"},
        {&cbxChoice, &pPage, 8, 114, 120, 22, "cbxChoice"},
        {&lbxItems, &pPage, 8, 140, 120, 60, "lbxItems"},
        {&lvRows, &pPage, 140, 64, 270, 80, "lvRows"},
        {&seDays, &pPage, 8, 206, 60, 22, "seDays"},
        {&mbMain, &pPage, 140, 150, 145, 17, "mbMain"},
        {&gbGroup, &pPage, 140, 172, 130, 60, "gbGroup", "Group"},
        {&gbUpdater, &pPage, 280, 172, 130, 60, "gbUpdater", "Updater"},
        {&cbEx, &gbGroup, 8, 30, 97, 17, "cbEx", "Check"},
        {&lbRule, &pPage, 8, 236, 300, 17, "lbRule", "Rule"},
        {&imgPicture, &pPage, 320, 236, 48, 48, "imgPicture"},
        {&sbOptions, &pPage, 200, 236, 100, 60, "sbOptions"},
    });
    bbScan.SetImages(&ilButtons);
    cbxChoice.Add("one");
    cbxChoice.Add("two");
    lbxItems.Add("item");
    lvRows.AddColumn({"Name", 100});
    lvRows.AddItem("row");
    seDays.SetRange(7, 60);
    lbRule.SetShowLine(true);
    imgPicture.SetImages(&ilButtons);
    sbOptions.SetRange(500);
    pmMain.Add("pmExit", "Exit", nullptr);
    mbMain.SetActive(true);
    tTick.SetEnabled(true);
    return ok;
  }
};

// Paints every window of the form now, in memory and on screen.
void PaintAll(TForm& f) {
  ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

template <typename C>
void OpenAndCloseControl(HWND parent, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    C c;
    c.SetText("Text");
    ASSERT_TRUE(c.Create(parent, 1, RECT{0, 0, 120, 40}));
    ::UpdateWindow(c.Handle());
    c.Invalidate();
    ::UpdateWindow(c.Handle());
  }
}

template <typename C>
class EachControlLeakTest : public ::testing::Test {};
using ControlKinds =
    ::testing::Types<TPanel, TScrollBox, TLabel, TButton, TImageButton, TCheckBox, TEdit, TComboBox, TListBox,
                     TListView, TSpinEdit, TMarqueeBar, TGroupBoxEx, updater::TGroupBoxEx, TCheckBoxEx, TLabelEx,
                     TImageEx>;
TYPED_TEST_SUITE(EachControlLeakTest, ControlKinds);

TYPED_TEST(EachControlLeakTest, OpenAndCloseLeavesNothing) {
  test::THostForm host(200, 100);
  OpenAndCloseControl<TypeParam>(host.Handle(), 1);  // first use registers the class
  const TGuiCounts before = GuiCounts();
  OpenAndCloseControl<TypeParam>(host.Handle(), 100);
  test::Pump();
  EXPECT_EQ(GuiCounts().GdiObjects, before.GdiObjects);
  EXPECT_EQ(GuiCounts().UserObjects, before.UserObjects);
  EXPECT_EQ(GuiCounts().Windows, before.Windows);
}

TEST(GuiCountsTest, CountsFollowTheOwners) {
  const TGuiCounts start = GuiCounts();
  {
    TBrush b(::CreateSolidBrush(RGB(1, 2, 3)));
    TMenuHandle m(::CreatePopupMenu());
    TBufferCanvas c(10, 10);
    EXPECT_EQ(GuiCounts().GdiObjects, start.GdiObjects + 3);  // brush, DC, bitmap
    EXPECT_EQ(GuiCounts().UserObjects, start.UserObjects + 1);
    TBrush moved(std::move(b));
    EXPECT_EQ(GuiCounts().GdiObjects, start.GdiObjects + 3);
    test::THostForm f(100, 100);
    EXPECT_GE(GuiCounts().Windows, start.Windows + 1);
  }
  EXPECT_EQ(GuiCounts(), start);
}

TEST(GuiCountsTest, PaintsShareOneSurfaceThatGrowsAndForgetsTheLastPaintsState) {
  HDC first = nullptr;
  {
    const TPaintSurface a(40, 20, nullptr);
    first = a.DC();
    ASSERT_NE(first, nullptr);
    ::SetTextColor(first, RGB(1, 2, 3));
    ::SetBkMode(first, TRANSPARENT);
    // A paint inside a paint draws on a surface of its own.
    const TPaintSurface inner(10, 10, nullptr);
    ASSERT_NE(inner.DC(), nullptr);
    EXPECT_NE(inner.DC(), first);
  }
  const TGuiCounts start = GuiCounts();
  {
    const TPaintSurface b(30, 10, nullptr);
    EXPECT_EQ(b.DC(), first) << "the same surface again";
    EXPECT_NE(::GetTextColor(b.DC()), RGB(1, 2, 3)) << "the last paint's state is gone";
    EXPECT_EQ(::GetBkMode(b.DC()), OPAQUE);
  }
  {
    // Larger than any before: grown, and every pixel of it can be drawn.
    const TPaintSurface c(300, 200, nullptr);
    ASSERT_NE(c.DC(), nullptr);
    ::SetPixel(c.DC(), 299, 199, RGB(9, 8, 7));
    EXPECT_EQ(::GetPixel(c.DC(), 299, 199), RGB(9, 8, 7));
  }
  EXPECT_EQ(GuiCounts(), start) << "the thread's surface is not a live object of a window";
}

// Paints the form and all its windows into memory, as a hidden form can be painted.
void PrintAll(TForm& f) {
  TBufferCanvas canvas(f.ClientWidth(), f.ClientHeight());
  ::SendMessageW(f.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(canvas.DC()),
                 PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND | PRF_NONCLIENT);
}

// Opens, paints and closes the form with every control `rounds` times; the counts before and
// after must match, and every round must create all its windows. Every `showEvery` rounds the
// form is shown and painted on screen (0: never, so a long run leaves the display alone).
void FormRounds(int rounds, int showEvery, int reportEvery = 0) {
  {
    TEveryControlForm warm;
    ASSERT_TRUE(warm.Make());
  }
  const TGuiCounts before = GuiCounts();
  const ULONGLONG start = ::GetTickCount64();
  for (int i = 0; i < rounds; ++i) {
    TEveryControlForm f;
    ASSERT_TRUE(f.Make()) << "round " << i;
    if (i % 10 == 0) {
      f.mbMain.Step();
      f.cbEx.Toggle();
      f.imgPicture.SetImageIndex(0);
      PrintAll(f);
    }
    if (showEvery && i % showEvery == 0) {
      f.Show();
      PaintAll(f);
    }
    if (i % 100 == 0) test::Pump();
    if (reportEvery && (i + 1) % reportEvery == 0) {
      std::printf("%d rounds, %.1f s, GDI %+ld, USER %+ld, windows %+ld\n", i + 1,
                  (::GetTickCount64() - start) / 1000.0, GuiCounts().GdiObjects - before.GdiObjects,
                  GuiCounts().UserObjects - before.UserObjects, GuiCounts().Windows - before.Windows);
      std::fflush(stdout);
    }
  }
  test::Pump();
  EXPECT_EQ(GuiCounts(), before) << "GDI " << GuiCounts().GdiObjects - before.GdiObjects << ", USER "
                                 << GuiCounts().UserObjects - before.UserObjects << ", windows "
                                 << GuiCounts().Windows - before.Windows;
  // The process can still make what a window needs.
  TBrush b(::CreateSolidBrush(RGB(1, 2, 3)));
  EXPECT_TRUE(b);
  TEveryControlForm after;
  EXPECT_TRUE(after.Make());
}

TEST(FormLeakTest, HundredRoundsShownAndPainted) { FormRounds(100, 10); }

// The long loop: its own ctest entry (controls_soak) runs it with a long timeout, as several
// processes that share the rounds (tests/controls/soak.sh): under Wine each window costs round
// trips to the server, which waits on them more than it works.
TEST(FormLeakTest, DISABLED_HundredThousandRounds) {
  const char* env = std::getenv("TNX_SOAK_ROUNDS");
  const int rounds = env ? std::atoi(env) : 100000;
  const ULONGLONG start = ::GetTickCount64();
  FormRounds(rounds, 0, 1000);
  std::printf("%d rounds of a form with every control: %.1f s\n", rounds, (::GetTickCount64() - start) / 1000.0);
}

}  // namespace
}  // namespace tnx
