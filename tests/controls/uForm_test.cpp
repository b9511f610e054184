// Tests of forms: a form declared from a layout table, scaling, the dialog keys (Tab, Enter, Esc,
// accelerators), modal and modeless showing, closing, and the id lookup the driver uses.
#include "uForm.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include "uImageList.h"
#include "uPanels.h"
#include "uStdControls.h"
#include "uTimer.h"
#include "uUnicode.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

// A small dialog as the program's forms are written: controls as members, one layout table.
class TSampleForm : public TForm {
 public:
  TPanel pPage;
  TLabel lbName;
  TEdit eName;
  TCheckBox cbKeep;
  TButton btnOK, btnCancel, btnApply;
  // Each button has a counter of its own, so a test can tell which button a key reached and that
  // the others stayed untouched.
  int okClicks = 0, cancelClicks = 0, applyClicks = 0;

  // Creates the form, then hangs the click handlers on the buttons, then lets Build make the
  // controls from the table. Returns false without building anything if the form itself can't be
  // created. With an owner, the form can be shown as that window's modal dialog.
  bool Make(HWND owner = nullptr) {
    if (!CreateForm(owner, "Sample", 300, 160)) return false;
    btnOK.OnClick = [this] { ++okClicks; };
    btnCancel.OnClick = [this] { ++cancelClicks; };
    btnApply.OnClick = [this] { ++applyClicks; };
    // A null parent puts a control on the form itself; the others lie on pPage, in its
    // coordinates. Controls without a number of their own are numbered from 1001 in table order,
    // so pPage is 1001, lbName 1002 and eName 1003. Moving a row changes the ids the layout test
    // expects.
    const bool ok = Build({
        {&pPage, nullptr, 0, 0, 300, 120, "pPage"},
        {&lbName, &pPage, 8, 12, 60, 16, "lbName", "&Name:"},
        {&eName, &pPage, 72, 8, 200, 22, "eName", ""},
        {&cbKeep, &pPage, 72, 40, 200, 20, "cbKeep", "&Keep it"},
        {&btnOK, nullptr, 56, 128, 75, 25, "btnOK", "OK"},
        {&btnCancel, nullptr, 137, 128, 75, 25, "btnCancel", "Cancel"},
        {&btnApply, nullptr, 218, 128, 75, 25, "btnApply", "&Apply", 4242},
    });
    // A label can't hold the focus, so its Alt+N has to be passed on to the edit beside it.
    lbName.SetFocusControl(&eName);
    SetDefaultButton(&btnOK);
    SetCancelButton(&btnCancel);
    return ok;
  }
};

// Gives each test a fresh form, already on screen with its messages handled, since the focus and
// key tests need a visible window.
class FormTest : public ::testing::Test {
 protected:
  TSampleForm form;
  void SetUp() override {
    ASSERT_TRUE(form.Make());
    form.CenterOnScreen();
    form.Show();
    test::Pump();
  }
};

TEST_F(FormTest, LayoutTableNamesNumbersAndPlacesControls) {
  // Expected sizes go through Scale, so the test holds at whatever DPI the screen has.
  EXPECT_EQ(form.ClientWidth(), form.Scale(300));
  EXPECT_EQ(form.ClientHeight(), form.Scale(160));
  EXPECT_EQ(form.FindControl("eName"), &form.eName);
  EXPECT_EQ(form.FindControl("nothing"), nullptr);
  EXPECT_EQ(form.pPage.Id(), 1001);
  EXPECT_EQ(form.eName.Id(), 1003);
  EXPECT_EQ(form.btnApply.Id(), 4242);
  EXPECT_EQ(form.ControlById(1003), &form.eName);
  EXPECT_EQ(::GetParent(form.eName.Handle()), form.pPage.Handle());
  const RECT r = form.eName.Bounds();
  EXPECT_EQ(r.left, form.Scale(72));
  EXPECT_EQ(r.right - r.left, form.Scale(200));
  EXPECT_EQ(form.lbName.Text(), "&Name:");
  EXPECT_EQ(form.eName.Font(), form.FormFont());
  // The form's font is Tahoma at -11 (scaled).
  LOGFONTW lf{};
  ::GetObjectW(form.FormFont(), sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
  // A negative height asks GDI for the height of the characters, without the internal leading that
  // a positive one includes.
  EXPECT_EQ(lf.lfHeight, form.Scale(-11));
}

TEST_F(FormTest, CentredOnTheScreen) {
  RECT work{}, r{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(form.Handle(), &r);
  // Halving an odd sum drops half a pixel, so the two middles may differ by one.
  EXPECT_LE(std::abs((r.left + r.right) / 2 - (work.left + work.right) / 2), 1);
  EXPECT_LE(std::abs((r.top + r.bottom) / 2 - (work.top + work.bottom) / 2), 1);
}

// The walk is eName, cbKeep, btnOK, btnCancel, btnApply and back to eName. The panel and the label
// are passed over, as neither is a tab stop.
TEST_F(FormTest, TabWalksTheTabStopsInOrderAndWraps) {
  form.eName.SetFocus();
  test::PressKey(VK_TAB);
  EXPECT_TRUE(form.cbKeep.Focused());
  test::PressKey(VK_TAB);
  EXPECT_TRUE(form.btnOK.Focused());
  test::PressKey(VK_TAB);
  // Two Tabs in a row: the first lands on btnCancel, the second on btnApply.
  test::PressKey(VK_TAB);
  EXPECT_TRUE(form.btnApply.Focused());
  test::PressKey(VK_TAB);
  EXPECT_TRUE(form.eName.Focused());
}

TEST_F(FormTest, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
  form.eName.SetFocus();
  test::PressKey(VK_RETURN);
  EXPECT_EQ(form.okClicks, 1);
  test::PressKey(VK_ESCAPE);
  EXPECT_EQ(form.cancelClicks, 1);
  EXPECT_EQ(form.applyClicks, 0);
  // The button's type shares the style word with the window style bits, so it has to be masked out
  // before comparing.
  EXPECT_EQ(::GetWindowLongW(form.btnOK.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(::GetWindowLongW(form.btnCancel.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  // A disabled default button takes no Enter.
  form.btnOK.SetEnabled(false);
  form.eName.SetFocus();
  test::PressKey(VK_RETURN);
  // Still 1 from the first Enter: the second one clicked nothing.
  EXPECT_EQ(form.okClicks, 1);
}

TEST_F(FormTest, AcceleratorsClickFocusAndToggle) {
  form.eName.SetFocus();
  // The lower-case letter finds "&Apply", so case plays no part in the match.
  test::PressAlt(L'a');
  EXPECT_EQ(form.applyClicks, 1);
  test::PressAlt(L'k');
  EXPECT_TRUE(form.cbKeep.Checked());
  // A label's accelerator focuses its control.
  test::PressAlt(L'n');
  EXPECT_TRUE(form.eName.Focused());
  // Without Alt an accelerator works where the focus takes no typing (a button), not in an edit.
  form.btnOK.SetFocus();
  ::PostMessageW(::GetFocus(), WM_CHAR, L'a', 1);
  test::Pump();
  // The count is 2: one click from Alt+A, one from the plain letter typed while btnOK had the
  // focus.
  EXPECT_EQ(form.applyClicks, 2);
  form.eName.SetFocus();
  ::PostMessageW(::GetFocus(), WM_CHAR, L'a', 1);
  test::Pump();
  EXPECT_EQ(form.applyClicks, 2);
  EXPECT_EQ(form.eName.Text(), "a");
}

// Doesn't use the fixture, because the label must be marked as drawn by its parent before Make
// builds the controls; the fixture's form is already built.
TEST(FormDrawnLabelTest, TheAcceleratorOfALabelWithoutAWindowFocusesItsControl) {
  TSampleForm form;
  form.lbName.SetDrawnByParent(true);
  ASSERT_TRUE(form.Make());
  form.Show();
  test::Pump();
  ASSERT_FALSE(form.lbName.HasWindow());
  form.btnOK.SetFocus();
  test::PressAlt(L'n');
  EXPECT_TRUE(form.eName.Focused());
  form.lbName.SetVisible(false);
  form.btnOK.SetFocus();
  test::PressAlt(L'n');
  EXPECT_TRUE(form.btnOK.Focused()) << "a hidden label takes no accelerator";
}

TEST_F(FormTest, ControlIdByNameForAnotherProcess) {
  // A string pointer means nothing in another process, but a global atom is a number that all
  // processes of the session can look up. It outlives its user, so it is deleted after each query.
  const ATOM a = ::GlobalAddAtomW(L"btnCancel");
  EXPECT_EQ(::SendMessageW(form.Handle(), TForm::ControlIdMessage(), a, 0), form.btnCancel.Id());
  ::GlobalDeleteAtom(a);
  const ATOM b = ::GlobalAddAtomW(L"noSuchControl");
  // An unknown name answers 0, which the caller can tell from a real id.
  EXPECT_EQ(::SendMessageW(form.Handle(), TForm::ControlIdMessage(), b, 0), 0);
  ::GlobalDeleteAtom(b);
}

TEST_F(FormTest, UnicodeCaptionsAndTexts) {
  const std::string text = "Z\xC3\xBC" "rich \xE2\x9C\x93 \xE4\xB8\xAD\xE6\x96\x87";  // Zürich ✓ 中文
  form.SetText(text);
  form.eName.SetText(text);
  EXPECT_EQ(form.Text(), text);
  EXPECT_EQ(form.eName.Text(), text);
  wchar_t buf[64] = {};
  ::GetWindowTextW(form.eName.Handle(), buf, 64);
  // Reads the window directly instead of through Text(), so that two conversions with matching
  // errors can't pass as a correct text.
  EXPECT_EQ(std::wstring(buf), Widen(text));
}

// ShowModal returns only when the dialog has ended, so each round arms a timer beforehand, and its
// handler acts from inside the modal loop.
TEST_F(FormTest, ModalShowingDisablesTheOwnerAndEndsByModalResult) {
  TSampleForm dialog;
  ASSERT_TRUE(dialog.Make(form.Handle()));
  dialog.btnOK.SetModalResult(mrOk);
  bool ownerDisabled = false;
  bool sawModal = false;
  TTimer press(20);
  press.OnTimer = [&] {
    // Switches itself off first, so that the handler runs once per round even if messages are
    // dispatched while it works.
    press.SetEnabled(false);
    // Has to be noted here, while the dialog is up: by the time ShowModal returns the owner is
    // enabled again.
    ownerDisabled = !::IsWindowEnabled(form.Handle());
    sawModal = dialog.InModal() && dialog.Showing();
    dialog.btnOK.Click();
  };
  press.SetEnabled(true);
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(sawModal);
  // The button's own handler runs as well as its modal result ending the dialog.
  EXPECT_EQ(dialog.okClicks, 1);
  EXPECT_TRUE(::IsWindowEnabled(form.Handle()));
  EXPECT_FALSE(dialog.Showing());
  EXPECT_TRUE(dialog.Exists()) << "the same form is shown again next time";
  // The close box ends it as Cancel; Enter as its default button's result.
  press.OnTimer = [&] {
    press.SetEnabled(false);
    ::PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
  };
  press.SetEnabled(true);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  press.OnTimer = [&] {
    press.SetEnabled(false);
    dialog.eName.SetFocus();
    test::PressKey(VK_RETURN);
  };
  press.SetEnabled(true);
  EXPECT_EQ(dialog.ShowModal(), mrOk);
}

TEST_F(FormTest, ModalScreenshot) {
  TSampleForm dialog;
  ASSERT_TRUE(dialog.Make(form.Handle()));
  dialog.SetText("Modal sample");
  dialog.CenterOn(form.Handle());
  dialog.eName.SetText("typed text");
  dialog.cbKeep.SetChecked(true);
  TTimer shot(20);
  shot.OnTimer = [&] {
    shot.SetEnabled(false);
    test::Shot(nullptr, "form-modal");
    // Ends the dialog from the handler; otherwise ShowModal would keep waiting for a user.
    dialog.EndModal(mrCancel);
  };
  shot.SetEnabled(true);
  dialog.ShowModal();
}

// 144 DPI is one and a half times 96, so the client area goes from 300 by 160 to 450 by 240, and
// the edit's left and width from 72 and 200 to 108 and 300. The rectangle sent along is the
// window's present one, so the new size must come from the layout.
TEST_F(FormTest, ANewDpiScalesTheLayoutAndTheFont) {
  RECT r;
  ::GetWindowRect(form.Handle(), &r);
  ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(form.Dpi(), 144);
  EXPECT_EQ(form.ClientWidth(), 450);
  EXPECT_EQ(form.ClientHeight(), 240);
  const RECT b = form.eName.Bounds();
  EXPECT_EQ(b.left, 108);
  EXPECT_EQ(b.right - b.left, 300);
  LOGFONTW lf{};
  ::GetObjectW(form.eName.Font(), sizeof lf, &lf);
  // -11 times 1.5 is -16.5, which MulDiv rounds to -17.
  EXPECT_EQ(lf.lfHeight, ::MulDiv(-11, 144, 96));
}

// The pictures' scale is the nearest of 96, 144 and 192 DPI (a tie takes the larger), the 200 %
// one above; each scale is a resource of its own name, and the strips of this program hold all.
TEST(PictureScale, TheNearestOfTheThreeScales) {
  // The cases sit on both sides of each change: 119 is 23 from 96 and 25 from 144, so it stays at
  // 100, while 120 and 168 are exact ties and take the larger scale.
  const struct {
    int dpi, scale;
  } cases[] = {{72, 100}, {96, 100}, {110, 100}, {119, 100}, {120, 150}, {132, 150}, {144, 150},
               {167, 150}, {168, 200}, {192, 200}, {240, 200}, {288, 200}, {480, 200}};
  for (const auto& c : cases) EXPECT_EQ(PictureScale(c.dpi), c.scale) << c.dpi;
  EXPECT_EQ(ScaledPictureName(L"TBHOME", 100), L"TBHOME");
  EXPECT_EQ(ScaledPictureName(L"TBHOME", 150), L"TBHOME_150");
  EXPECT_EQ(ScaledPictureName(L"TBHOME", 200), L"TBHOME_200");
  const struct {
    int scale, width, height;
  } strips[] = {{100, 128, 16}, {150, 192, 24}, {200, 256, 32}};
  for (const auto& c : strips) {
    TBitmap b(LoadScaledBitmap(::GetModuleHandleW(nullptr), L"VISTA", c.scale));
    BITMAP bm{};
    ASSERT_TRUE(b && ::GetObjectW(b.Get(), sizeof bm, &bm)) << c.scale;
    EXPECT_EQ(bm.bmWidth, c.width) << c.scale;
    EXPECT_EQ(bm.bmHeight, c.height) << c.scale;
  }
  // A missing picture gives null instead of an exception, so callers have to check for it.
  EXPECT_EQ(LoadScaledBitmap(::GetModuleHandleW(nullptr), L"NOSUCHPICTURE", 150), nullptr);
}

// The manifest of a windowed program: common controls 6, per-monitor DPI, Vista to 11.
TEST(ManifestTest, WindowedProgramsCarryTheirManifest) {
  // Resource type 24 is RT_MANIFEST, and id 1 is the one Windows reads when it starts a program.
  HRSRC res = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(res, nullptr);
  const char* data = static_cast<const char*>(::LockResource(::LoadResource(nullptr, res)));
  // Resource data has no terminating zero, so the length must come from SizeofResource.
  const std::string text(data, ::SizeofResource(nullptr, res));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                         "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                         "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
    EXPECT_NE(text.find(os), std::string::npos) << os;
  // And the system took it: buttons are those of common controls 6, which know their ideal size.
  test::THostForm host(100, 60);
  // Made with the plain API, so the answer depends on the system's button class alone. Classes
  // before version 6 don't know the message and return 0.
  HWND b = ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD, 0, 0, 75, 25, host.Handle(), nullptr, nullptr, nullptr);
  SIZE ideal{};
  EXPECT_TRUE(::SendMessageW(b, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  EXPECT_GT(ideal.cx, 0);
  ::DestroyWindow(b);
}

TEST(ManifestTest, AdminProgramsRequireTheAdministrator) {
  const std::wstring path = Widen(ProgramFolder() + "manifest_admin_probe.exe");
  // Loaded as data only: no code of the probe runs and no elevation is asked for, yet its
  // resources can be read. The probe must lie in the test program's own folder.
  HMODULE m = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(m, nullptr);
  HRSRC res = ::FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(res, nullptr);
  const char* data = static_cast<const char*>(::LockResource(::LoadResource(m, res)));
  const std::string text(data, ::SizeofResource(m, res));
  EXPECT_NE(text.find("level=\"requireAdministrator\""), std::string::npos);
  EXPECT_NE(text.find("PerMonitorV2"), std::string::npos);
  ::FreeLibrary(m);
}

TEST(WindowExceptionTest, AnExceptionStopsAtTheWindowProcedure) {
  // A colour no conversion takes, painted: the paint's range error must not unwind into Windows.
  std::string reported;
  // The handler is shared by the whole program and holds a reference to a local string, so it is
  // taken off before the test ends.
  SetWindowExceptionHandler([&](const std::string& m) { reported = m; });
  {
    test::THostForm form(100, 60);
    TPanel p;
    ASSERT_TRUE(p.Create(form.Handle(), 1, RECT{0, 0, 50, 50}));
    p.SetColor(0x12345678u);
    // Setting the colour raises nothing yet; the error comes when UpdateWindow makes the panel
    // paint at once.
    p.Invalidate();
    ::UpdateWindow(p.Handle());
    test::Pump();
    // The failed paint leaves the window alive.
    EXPECT_TRUE(p.Exists());
  }
  SetWindowExceptionHandler(nullptr);
  EXPECT_EQ(reported, "Range check error");
}

// WM_CLOSE is posted before the loop starts, so Run finds it waiting and can return. Closing the
// main form destroys its window, unlike the modal dialog, which is only hidden.
TEST(MainFormTest, ClosingTheMainFormEndsTheLoop) {
  TSampleForm form;
  ASSERT_TRUE(form.Make());
  form.SetMainForm(true);
  form.Show();
  ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(app::Run(), 0);
  EXPECT_FALSE(form.Exists());
}

TEST(FormCloseTest, CanCloseKeepsTheForm) {
  class TStubborn : public TSampleForm {
   public:
    bool allow = false;
   protected:
    // Asked on each Close: while it returns false the form stays on screen, and the same call
    // succeeds once allow is set.
    bool CanClose() override { return allow; }
  } form;
  ASSERT_TRUE(form.Make());
  form.Show();
  form.Close();
  EXPECT_TRUE(form.Showing());
  form.allow = true;
  form.Close();
  EXPECT_FALSE(form.Showing());
}

}  // namespace
}  // namespace tnx
