// Tests of the common controls through their windows: texts, selections and their events, the
// spin edit's range, list view checks and virtual rows, the scroll box's wheel, the image
// button's hover image, timers, popup menus and the system dialogs.
#include "uStdControls.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "uDialogs.h"
#include "uImageList.h"
#include "uListView.h"
#include "uMenus.h"
#include "uPanels.h"
#include "uTexts.h"
#include "uTimer.h"
#include "uUnicode.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

// The literal is split before "e" because a hex escape takes in every hex digit after it: unsplit,
// \x9F and the e would read as one number.
const std::string kUnicode = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93 \xE4\xB8\xAD";  // Größe ✓ 中

// Each test gets a fresh form as the parent window. The controls are locals of the test body, so
// they are destroyed before the form they sit on.
class StdControlsTest : public ::testing::Test {
 protected:
  test::THostForm form{480, 360};
  // Creates a control on the form under the next free id, counting up from 100. A null text leaves
  // the control's text alone. ASSERT_TRUE returns only from Place, so after a failed creation the
  // calling test still runs on.
  template <typename C>
  void Place(C& c, int x, int y, int w, int h, const char* text = nullptr) {
    if (text) c.SetText(text);
    // The font is set on both sides of Create: here there is no window yet, while the second call
    // has to reach a live one.
    c.SetFont(form.FormFont());
    ASSERT_TRUE(c.Create(form.Handle(), next_++, RECT{x, y, x + w, y + h}));
    c.SetFont(form.FormFont());
  }
  int next_ = 100;
};

TEST_F(StdControlsTest, EditTextRoundTripsAndNotifies) {
  TEdit e;
  int changes = 0;
  e.OnChange = [&] { ++changes; };
  Place(e, 10, 10, 200, 22);
  e.SetText(kUnicode);
  EXPECT_EQ(e.Text(), kUnicode);
  // Text set from code counts as a change for the edit, unlike an index set on the combo box in
  // the next test. The exact number of notifications is left open.
  EXPECT_GE(changes, 1);
  e.SetReadOnly(true);
  EXPECT_NE(::GetWindowLongW(e.Handle(), GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(StdControlsTest, ComboBoxItemsAndSelection) {
  TComboBox c;
  int changes = 0;
  c.OnChange = [&] { ++changes; };
  Place(c, 10, 10, 200, 22);
  for (const char* s : {"Default scan", "Fast scan", "Full scan"}) c.Add(s);
  c.Add(kUnicode);
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Item(3), kUnicode);
  EXPECT_EQ(c.ItemIndex(), -1);
  c.SetItemIndex(2);
  EXPECT_EQ(c.ItemIndex(), 2);
  EXPECT_EQ(c.Text(), "Full scan");
  EXPECT_EQ(changes, 0) << "setting the index from code is no user's choice";
  c.SetItemIndex(-1);
  EXPECT_EQ(c.ItemIndex(), -1);
  // The user's choice: the list's selection change reaches OnChange.
  ::SendMessageW(c.Handle(), CB_SETCURSEL, 1, 0);
  ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(c.Id(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(c.Handle()));
  // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the message sent to the form by hand is
  // what raises the count. The form has to hand it back to the control it came from.
  EXPECT_EQ(changes, 1);
  // The drop-down list keeps room below the closed box.
  c.SetBounds(10, 10, 200, 22);
  RECT dropped{};
  ::SendMessageW(c.Handle(), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  // For a combo box, Windows takes the window height as that of the dropped list. A result above
  // 60 shows that the 22 given to SetBounds was not passed on as it stands, which would leave no
  // room for the items.
  EXPECT_GT(dropped.bottom - dropped.top, 60);
}

TEST_F(StdControlsTest, ListBoxAddDeleteSelect) {
  TListBox l;
  int changes = 0;
  l.OnChange = [&] { ++changes; };
  Place(l, 10, 10, 200, 100);
  l.Add("C:\\Temp\\");
  l.Add(kUnicode);
  l.Add("D:\\");
  EXPECT_EQ(l.Items(), (std::vector<std::string>{"C:\\Temp\\", kUnicode, "D:\\"}));
  l.SetItemIndex(1);
  EXPECT_EQ(l.ItemIndex(), 1);
  l.Delete(1);
  EXPECT_EQ(l.Count(), 2);
  // Deleting row 1 moves the third row up into its place.
  EXPECT_EQ(l.Item(1), "D:\\");
  test::SendClick(l.Handle(), 5, 5);
  EXPECT_EQ(l.ItemIndex(), 0);
  // Only the click counts: SetItemIndex and Delete above changed the selection or the rows without
  // raising OnChange.
  EXPECT_EQ(changes, 1);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

// One way of giving the spin edit a number. With typed null, value goes through SetValue;
// otherwise typed becomes the window's text and value is ignored.
struct TSpinCase {
  int value;
  const char* typed;
  int expected;
};
class SpinEditTest : public StdControlsTest, public ::testing::WithParamInterface<TSpinCase> {};
TEST_P(SpinEditTest, ValueStaysInTheRange) {
  TSpinEdit s;
  Place(s, 10, 10, 60, 22);
  s.SetRange(7, 60);
  // The test is for null, not for empty, so the case with "" does put an empty text into the edit.
  if (GetParam().typed) {
    ::SetWindowTextW(s.Handle(), Widen(GetParam().typed).c_str());
  } else {
    s.SetValue(GetParam().value);
  }
  // Both ways end in the range 7 to 60: SetValue(100) and the text "99" give 60, while -3, "abc"
  // and an empty text give the lower bound 7.
  EXPECT_EQ(s.Value(), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, SpinEditTest,
                         ::testing::Values(TSpinCase{30, nullptr, 30}, TSpinCase{100, nullptr, 60},
                                           TSpinCase{-3, nullptr, 7}, TSpinCase{0, "45", 45},
                                           TSpinCase{0, "99", 60}, TSpinCase{0, "abc", 7}, TSpinCase{0, "", 7}));

TEST_F(StdControlsTest, SpinEditArrowsStepAndFollowTheEdit) {
  TSpinEdit s;
  int changes = 0;
  s.OnChange = [&] { ++changes; };
  Place(s, 10, 10, 60, 22);
  s.SetRange(0, 30);
  s.SetValue(10);
  HWND ud = s.UpDownHandle();
  ASSERT_NE(ud, nullptr);
  RECT ur;
  ::GetClientRect(ud, &ur);
  // The arrows sit inside the given width, at the right.
  RECT er, uw;
  ::GetWindowRect(s.Handle(), &er);
  ::GetWindowRect(ud, &uw);
  // The edit gives up part of its 60 pixels, so the arrows start where the edit ends and the two
  // together stay within the width asked for.
  EXPECT_NEAR(uw.left, er.right, 2);
  EXPECT_LE(uw.right - er.left, 60);
  // The arrows are one window: a click 2 pixels from its top steps up, one 2 pixels from its
  // bottom steps down. So the value goes 10, 11, then twice down to 9.
  test::SendClick(ud, ur.right / 2, 2);
  EXPECT_EQ(s.Value(), 11);
  test::SendClick(ud, ur.right / 2, ur.bottom - 2);
  test::SendClick(ud, ur.right / 2, ur.bottom - 2);
  EXPECT_EQ(s.Value(), 9);
  EXPECT_GE(changes, 3);
  // The arrows are a window of their own beside the edit, so disabling or hiding the edit has to
  // be passed on to them.
  s.SetEnabled(false);
  EXPECT_FALSE(::IsWindowEnabled(ud));
  s.SetVisible(false);
  EXPECT_FALSE(::IsWindowVisible(ud));
}

TEST_F(StdControlsTest, ListViewRowsChecksAndImages) {
  TListView lv;
  lv.SetCheckBoxes(true);
  lv.SetGridLines(true);
  std::vector<int> checked;
  // Attached before any row exists, because a list view with check boxes also reports a state
  // change when a new row gets its first, empty box. Those reports must not arrive here as check
  // marks.
  lv.OnItemChecked = [&](int row) { checked.push_back(row); };
  Place(lv, 10, 10, 400, 150);
  lv.AddColumn({"Name", 160, LVCFMT_LEFT, 100});
  lv.AddColumn({"Version", 90, LVCFMT_RIGHT});
  EXPECT_EQ(lv.ColumnCount(), 2);
  TImageList images(16, 16);
  lv.SetSmallImages(&images);
  const int a = lv.AddItem("tarnix.exe", 11);
  const int b = lv.AddItem(kUnicode, 22);
  lv.SetItemText(a, 1, "1.2.3");
  EXPECT_TRUE(checked.empty()) << "adding rows changes no check mark";
  EXPECT_EQ(lv.Count(), 2);
  EXPECT_EQ(lv.ItemText(b, 0), kUnicode);
  EXPECT_EQ(lv.ItemText(a, 1), "1.2.3");
  EXPECT_EQ(lv.ItemData(b), 22);
  // An image list is set by now, so an index of 0 would draw its first image in rows that asked
  // for none.
  EXPECT_EQ(lv.ItemImage(a), -1) << "a new row has no image";
  lv.SetChecked(b, true);
  EXPECT_TRUE(lv.Checked(b));
  EXPECT_FALSE(lv.Checked(a));
  EXPECT_EQ(checked, std::vector<int>{b});
  lv.SetItemIndex(1);
  EXPECT_EQ(lv.ItemIndex(), 1);
  lv.DeleteItem(0);
  EXPECT_EQ(lv.Count(), 1);
  lv.Clear();
  EXPECT_EQ(lv.Count(), 0);
}

TEST_F(StdControlsTest, VirtualListViewAsksForTheRowsItPaints) {
  TListView lv;
  std::vector<int> asked;
  // Set before Place creates the window, since a list view takes the owner-data style only at
  // creation.
  lv.SetVirtual([&](int row, int col) {
    asked.push_back(row);
    return "row " + std::to_string(row) + " col " + std::to_string(col);
  });
  Place(lv, 10, 10, 400, 150);
  lv.AddColumn({"Name", 200});
  lv.SetVirtualCount(100000);
  EXPECT_EQ(lv.Count(), 100000);
  ::UpdateWindow(lv.Handle());
  test::Pump();
  ASSERT_FALSE(asked.empty());
  EXPECT_LT(*std::max_element(asked.begin(), asked.end()), 100) << "only the visible rows";
  // The text comes from the callback even for a row that was never painted. This stays below the
  // check on asked, as it makes the callback record row 99999.
  EXPECT_EQ(lv.ItemText(99999, 0), "row 99999 col 0");
}

TEST_F(StdControlsTest, ScrollBoxScrollsByWheelOverAChild) {
  TScrollBox sb;
  Place(sb, 10, 10, 300, 200);
  sb.SetRange(1100);
  TEdit inside;
  inside.SetFont(form.FormFont());
  // The child belongs to the inner container, which is what scrolls. At y 300 it starts below the
  // 200 pixel high view.
  ASSERT_TRUE(inside.Create(sb.ContainerHandle(), 1, RECT{10, 300, 200, 322}));
  RECT before;
  ::GetWindowRect(inside.Handle(), &before);
  EXPECT_EQ(sb.Position(), 0);
  // One notch down over the child that has the focus: the page scrolls, not the edit.
  inside.SetFocus();
  // WM_MOUSEWHEEL carries screen coordinates, hence the window rectangle. The message is posted,
  // not sent, so that it passes through the message loop on its way to the edit.
  RECT box;
  ::GetWindowRect(sb.Handle(), &box);
  ::PostMessageW(inside.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(box.left + 20, box.top + 20));
  test::Pump();
  EXPECT_GT(sb.Position(), 0);
  RECT after;
  ::GetWindowRect(inside.Handle(), &after);
  EXPECT_EQ(before.top - after.top, sb.Position());
  sb.ScrollTo(5000);
  // A target past the end stops where the last page fills the view: the range less the visible
  // height.
  EXPECT_EQ(sb.Position(), 1100 - sb.ClientHeight());
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(sb.Handle(), SB_VERT, &si);
  // A scroll bar's maximum is inclusive, so a range of 1100 runs from 0 to 1099.
  EXPECT_EQ(si.nMax, 1099);
  EXPECT_EQ(si.nPos, sb.Position());
  ::SendMessageW(sb.Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(sb.Position(), 0);
  ::SendMessageW(sb.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  ::SendMessageW(sb.Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_EQ(sb.Position(), sb.LineStep());
  ::SendMessageW(sb.Handle(), WM_VSCROLL, SB_TOP, 0);
  sb.SetWheelStep(40);
  ::SendMessageW(sb.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), 0);
  // Two notches down at 40 pixels each, starting from the top.
  EXPECT_EQ(sb.Position(), 80);
  // Half notches add up.
  ::SendMessageW(sb.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  // Half a notch up is kept back and moves nothing; the second half completes the notch and takes
  // the position from 80 to 40.
  EXPECT_EQ(sb.Position(), 80);
  ::SendMessageW(sb.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), 0);
  EXPECT_EQ(sb.Position(), 40);
  // A form that routes the wheel itself can turn the box's own handling off.
  sb.SetWheelScrolls(false);
  ::SendMessageW(sb.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(sb.Position(), 40);
}

TEST_F(StdControlsTest, ImageButtonShowsTheHoverImage) {
  TImageList images(32, 32);
  // Image 0 is red and image 1 green, so one pixel tells which of them the button shows.
  for (COLORREF c : {RGB(200, 0, 0), RGB(0, 200, 0)}) {
    TBufferCanvas canvas(32, 32);
    TBrush b(::CreateSolidBrush(c));
    const RECT r{0, 0, 32, 32};
    ::FillRect(canvas.DC(), &r, b.Get());
    // The list gets a copy because the canvas bitmap is still selected into the canvas DC, and a
    // bitmap can be selected into only one DC at a time.
    TBitmap copy(static_cast<HBITMAP>(::CopyImage(canvas.Bitmap(), IMAGE_BITMAP, 0, 0, 0)));
    images.Add(copy.Get());
  }
  TImageButton btn;
  int clicks = 0, enters = 0;
  btn.OnClick = [&] { ++clicks; };
  btn.OnMouseEnterEvent = [&] { ++enters; };
  btn.SetImages(&images);
  Place(btn, 10, 10, 106, 41, "Scan");
  // The pixel at the image's centre as the screen shows it. The display server puts a window's
  // picture on the screen after the paint has returned (on a loaded machine a while after): the
  // read waits, up to a deadline, for the colour it expects.
  auto centre = [&](uint32_t expected) {
    RECT r;
    ::GetWindowRect(btn.Handle(), &r);
    ::UpdateWindow(btn.Handle());
    uint32_t seen = 0;
    app::WaitUntil([&] {
      // Captures a single pixel. The 32 pixel image starts 4 from the left, so its middle is at 4
      // + 16; 20 down is about half of the 41 pixel height.
      seen = CaptureScreen(RECT{r.left + 4 + 16, r.top + 20, r.left + 4 + 17, r.top + 21}).At(0, 0);
      return seen == expected;
    }, 5000);
    // After a timeout this is the last colour read, so a failed comparison prints what was really
    // on the screen.
    return seen;
  };
  test::Pump();
  EXPECT_EQ(btn.CurrentImage(), 0);
  // Captured pixels hold red in the high byte, the reverse of a COLORREF: RGB(200, 0, 0) reads as
  // 0xC80000.
  EXPECT_EQ(centre(0xC80000u), 0xC80000u);
  test::SendMouseMove(btn.Handle(), 5, 5);
  EXPECT_EQ(btn.CurrentImage(), 1);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(centre(0x00C800u), 0x00C800u);
  test::Shot(form.Handle(), "image-button-hot");
  test::SendMouseLeave(btn.Handle());
  EXPECT_EQ(btn.CurrentImage(), 0);
  ::SendMessageW(btn.Handle(), BM_CLICK, 0, 0);
  test::Pump();
  EXPECT_EQ(clicks, 1);
  btn.SetEnabled(false);
  ::SendMessageW(btn.Handle(), BM_CLICK, 0, 0);
  test::Pump();
  EXPECT_EQ(clicks, 1);
}

TEST_F(StdControlsTest, LabelClickAndHover) {
  TLabel l;
  int clicks = 0, enters = 0, leaves = 0;
  l.OnClick = [&] { ++clicks; };
  l.OnMouseEnterEvent = [&] { ++enters; };
  l.OnMouseLeaveEvent = [&] { ++leaves; };
  Place(l, 10, 10, 200, 16, "Scan options");
  test::SendMouseMove(l.Handle(), 3, 3);
  test::SendMouseLeave(l.Handle());
  test::SendClick(l.Handle(), 3, 3);
  EXPECT_EQ(clicks, 1);
  // The click comes after the mouse has left, so it brings a second entry; nothing makes the mouse
  // leave again, so leaves stays at 1.
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(leaves, 1);
  l.SetFontStyle(false, true);
  EXPECT_EQ(l.Font(), form.FormFont(false, true));
}

TEST_F(StdControlsTest, NativeCheckBoxStates) {
  TCheckBox c;
  int changes = 0;
  c.OnChange = [&] { ++changes; };
  c.SetAllowGrayed(true);
  Place(c, 10, 10, 200, 20, "Three states");
  c.SetState(BST_INDETERMINATE);
  EXPECT_EQ(c.State(), BST_INDETERMINATE);
  ::SendMessageW(c.Handle(), BM_CLICK, 0, 0);
  test::Pump();
  // The click alone counts; SetState from code raised no OnChange.
  EXPECT_EQ(changes, 1);
  EXPECT_NE(c.State(), BST_INDETERMINATE);
}

TEST_F(StdControlsTest, TimerFiresWhileEnabled) {
  TTimer t(15);
  int ticks = 0;
  t.OnTimer = [&] {
    // The timer is stopped from inside its own handler, and the exact count below shows that no
    // further tick gets through.
    if (++ticks == 3) t.SetEnabled(false);
  };
  t.SetEnabled(true);
  EXPECT_TRUE(app::WaitUntil([&] { return !t.Enabled(); }, 5000));
  EXPECT_EQ(ticks, 3);
  t.SetInterval(10);
  EXPECT_FALSE(t.Enabled()) << "a new interval does not start a stopped timer";
}

TEST_F(StdControlsTest, PopupMenuItems) {
  TPopupMenu pm;
  int updates = 0, exits = 0;
  const int help = pm.Add("pmHelp", "Help", nullptr);
  pm.AddSeparator();
  const int upd = pm.Add("pmUpdates", "Check for &updates", [&] { ++updates; });
  const int ex = pm.Add("pmExit", "E&xit", [&] { ++exits; });
  pm.SetEnabled(help, false);
  EXPECT_EQ(pm.IdOf("pmExit"), ex);
  EXPECT_EQ(pm.Caption(upd), "Check for &updates");
  EXPECT_FALSE(pm.Click(help));
  EXPECT_TRUE(pm.Click(upd));
  EXPECT_EQ(updates, 1);
  pm.SetCaption(ex, kUnicode);
  EXPECT_EQ(pm.Caption(ex), kUnicode);
  // Shown for real and chosen with the keyboard: Up from the first item lands on the last.
  TTimer keys(30);
  // Popup does not return until the menu closes, so the keys have to come from a timer that is
  // started before it. The handler stops the timer first so that the keys are posted once.
  keys.OnTimer = [&] {
    keys.SetEnabled(false);
    test::Shot(form.Handle(), "popup-menu");
    ::PostMessageW(form.Handle(), WM_KEYDOWN, VK_UP, 0);
    ::PostMessageW(form.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  };
  keys.SetEnabled(true);
  RECT r;
  ::GetWindowRect(form.Handle(), &r);
  EXPECT_EQ(pm.Popup(form.Handle(), r.left + 40, r.top + 60), ex);
  // Checked without pumping messages: the chosen item's action has already run when Popup returns.
  EXPECT_EQ(exits, 1);
}

// Stops at the first visible window of class #32770, the class of the system's dialog boxes, and
// stores it through lp. A longer class name is cut to fit the buffer and cannot match.
BOOL CALLBACK FindDialog(HWND h, LPARAM lp) {
  wchar_t cls[32] = {};
  ::GetClassNameW(h, cls, 32);
  if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
  }
  return TRUE;
}

// The dialog box of this thread that shows now, if any.
HWND ThreadDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST_F(StdControlsTest, MessageBoxShowsItsTextAndReturnsTheButton) {
  std::string seen;
  TTimer t(30);
  t.OnTimer = [&] {
    HWND box = ThreadDialog();
    // The timer may fire before the box is up. It then stays enabled and looks again at the next
    // tick; the modal call below blocks, so nothing else could answer the box.
    if (!box) return;
    t.SetEnabled(false);
    seen = WindowTextUtf8(::GetDlgItem(box, 0xFFFF));
    test::Shot(box, "message-box");
    ::PostMessageW(box, WM_COMMAND, IDNO, 0);
  };
  t.SetEnabled(true);
  EXPECT_EQ(MessageBoxUtf8(form.Handle(), kUnicode, "Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen, kUnicode);
}

TEST_F(StdControlsTest, SaveDialogReturnsTheChosenPath) {
  // The trailing backslash lets the expected path be built by plain joining. The result of
  // creating the folder is ignored, so a folder left by an earlier run does no harm.
  const std::string folder = ProgramFolder() + "save-dialog\\";
  ::CreateDirectoryW(WidePath(folder).c_str(), nullptr);
  TSaveDialogOptions o;
  o.title = "Save the list";
  o.initialFolder = folder;
  o.fileName = "tnxpro_log_2024010112.txt";
  std::string title;
  TTimer t(50);
  t.OnTimer = [&] {
    HWND dlg = ThreadDialog();
    if (!dlg) return;
    t.SetEnabled(false);
    title = WindowTextUtf8(dlg);
    test::Shot(dlg, "save-dialog");
    ::PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  };
  t.SetEnabled(true);
  std::string path;
  ASSERT_TRUE(SaveFileDialog(form.Handle(), o, path));
  EXPECT_EQ(title, "Save the list");
  // Nothing is typed into the dialog: OK accepts the suggested name in the initial folder.
  EXPECT_EQ(path, folder + "tnxpro_log_2024010112.txt");
}

TEST_F(StdControlsTest, FolderDialogCancelledChoosesNothing) {
  std::string title;
  TTimer t(50);
  t.OnTimer = [&] {
    HWND dlg = ThreadDialog();
    if (!dlg) return;
    t.SetEnabled(false);
    title = WindowTextUtf8(dlg);
    test::Shot(dlg, "folder-dialog");
    ::PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  };
  t.SetEnabled(true);
  // A value that is not empty, so that a cancelled dialog which cleared or overwrote the output
  // would show.
  std::string folder = "unchanged";
  EXPECT_FALSE(BrowseForFolder(form.Handle(), "Add a folder", folder));
  EXPECT_EQ(folder, "unchanged");
  EXPECT_FALSE(title.empty());
}

TEST(LanguageTextTest, CodePageTextsBecomeUtf8) {
  // "Größe" in Windows-1252, "Привет" in Windows-1251.
  EXPECT_EQ(LanguageTextToUtf8("Gr\xF6\xDF" "e", 1252), "Gr\xC3\xB6\xC3\x9F" "e");
  // Each Cyrillic letter is one byte in the code page and two in UTF-8, so 6 bytes become 12.
  EXPECT_EQ(LanguageTextToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2", 1251), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  EXPECT_EQ(LanguageTextToUtf8("", 1252), "");
}

}  // namespace
}  // namespace tnx
