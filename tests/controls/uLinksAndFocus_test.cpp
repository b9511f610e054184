// Tests of the link label, the labelled edit, the hints, the strict reading of a number box,
// list box clicks and columns, and the scroll box that brings the focused control into view.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "uApplication.h"
#include "uLabeledEdit.h"
#include "uLinkLabel.h"
#include "uPanels.h"
#include "uStdControls.h"
#include "uToolTip.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

class LinksTest : public ::testing::Test {
 protected:
  // The host is a member, so it outlives the controls that each test declares as locals: they are
  // destroyed before the window they sit on.
  test::THostForm form{480, 360};
};

TEST_F(LinksTest, LinkLabelFollowsMouseKeysAndUnderlinesWhileHotOrFocused) {
  TLinkLabel link, other;
  TButton button;
  int clicks = 0;
  link.OnClick = [&] { ++clicks; };
  ASSERT_TRUE(form.Build({{&link, nullptr, 10, 10, 200, 18, "lbLink", "Scan options"},
                          {&other, nullptr, 10, 40, 200, 18, "lbOther", "Other"},
                          {&button, nullptr, 10, 70, 80, 25, "btnOk", "OK"}}));
  // The form gets a default button so that the Enter check below has something to compete with:
  // without the link's own handling, Enter would click OK.
  form.SetDefaultButton(&button);
  int okClicks = 0;
  button.OnClick = [&] { ++okClicks; };
  EXPECT_FALSE(link.Underlined());
  test::SendMouseMove(link.Handle(), 5, 5);
  EXPECT_TRUE(link.Hot());
  EXPECT_TRUE(link.Underlined());
  // The font handles are equal, so the link draws with the form's underlined font and does not
  // make one of its own.
  EXPECT_EQ(link.DrawFont(), form.FormFont(false, true));
  test::SendMouseLeave(link.Handle());
  EXPECT_FALSE(link.Underlined());

  // A click does two things: it raises OnClick and takes the focus. The underline therefore stays
  // although the mouse was reported as gone.
  test::SendClick(link.Handle(), 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(link.Focused());
  EXPECT_TRUE(link.Underlined()) << "the focus shows as the underline";
  test::Shot(form.Handle(), "link-focused");
  test::PressKey(VK_SPACE);
  EXPECT_EQ(clicks, 2);
  test::PressKey(VK_RETURN);
  EXPECT_EQ(clicks, 3) << "Enter follows the focused link";
  EXPECT_EQ(okClicks, 0) << "not the default button";
  ::SendMessageW(link.Handle(), BM_CLICK, 0, 0);
  // The link answers the button message BM_CLICK, so code that drives buttons by message can drive
  // a link in the same way.
  EXPECT_EQ(clicks, 4);
  // The link is a tab stop.
  test::PressKey(VK_TAB);
  EXPECT_TRUE(other.Focused());
  link.SetEnabled(false);
  ::SendMessageW(link.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 4) << "a disabled link does nothing";
}

TEST_F(LinksTest, LabeledEditCarriesItsLabel) {
  TLabeledEdit edit;
  // The table names just the edit. Its label is made along with it and is named after it, with
  // ".Label" added.
  ASSERT_TRUE(form.Build({{&edit, nullptr, 20, 60, 200, 21, "leFile"}}));
  edit.SetLabelText("File:");
  EXPECT_EQ(edit.LabelText(), "File:");
  EXPECT_EQ(edit.EditLabel.Name(), "leFile.Label");
  const RECT e = edit.Bounds(), l = edit.EditLabel.Bounds();
  EXPECT_EQ(l.left, e.left);
  EXPECT_EQ(l.right, e.right);
  EXPECT_LE(l.bottom, e.top) << "above the box";
  // Moving the box must carry the label along: its left edge follows to 40 and its bottom stays at
  // or above the new top, 120.
  edit.SetBounds(40, 120, 150, 21);
  EXPECT_EQ(edit.EditLabel.Bounds().left, 40);
  EXPECT_LE(edit.EditLabel.Bounds().bottom, 120);
  edit.SetEnabled(false);
  EXPECT_FALSE(edit.EditLabel.Enabled());
  edit.SetEnabled(true);
  edit.SetVisible(false);
  EXPECT_FALSE(edit.EditLabel.Visible());
  edit.SetVisible(true);
  // The box was made visible and enabled again above because Windows gives the focus to neither a
  // hidden nor a disabled window.
  EXPECT_TRUE(edit.EditLabel.Accelerate());
  EXPECT_TRUE(edit.Focused()) << "the label's accelerator lands on its box";
}

TEST_F(LinksTest, HintsAreSetChangedAndRemoved) {
  TToolTip tips;
  TLabel target;
  ASSERT_TRUE(form.Build({{&target, nullptr, 10, 10, 100, 16, "lbTarget", "Bin"}}));
  ASSERT_TRUE(tips.Create(form.Handle()));
  tips.SetHint(target, "Objects: 3\r\nSize: 1 KB");
  EXPECT_EQ(tips.Hint(target), "Objects: 3\r\nSize: 1 KB");
  // The count comes from the Windows tooltip itself, so it shows what was really registered, not
  // just what the layer remembers.
  EXPECT_EQ(::SendMessageW(tips.Handle(), TTM_GETTOOLCOUNT, 0, 0), 1);
  tips.SetHint(target, "Empty");
  EXPECT_EQ(tips.Hint(target), "Empty");
  EXPECT_EQ(::SendMessageW(tips.Handle(), TTM_GETTOOLCOUNT, 0, 0), 1) << "changed, not added";
  // An empty text removes the tool altogether, so the count falls to 0 and no blank hint is left
  // behind.
  tips.SetHint(target, "");
  EXPECT_EQ(tips.Hint(target), "");
  EXPECT_EQ(::SendMessageW(tips.Handle(), TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(LinksTest, AnAwaitedTooltipIsMadeWhenTheMouseFirstComesOverAHintWithTheHintsSetBefore) {
  TToolTip tips;
  TLabel target, gone, plain;
  ASSERT_TRUE(form.Build({{&target, nullptr, 10, 10, 100, 16, "lbTarget", "Bin"},
                          {&gone, nullptr, 10, 30, 100, 16, "lbGone", "Gone"},
                          {&plain, nullptr, 10, 50, 100, 16, "lbPlain", "Plain"}}));
  // From here the tooltip has no window. The hints set next are kept by the object, and can be
  // read back, until a mouse message over one of their controls creates it.
  tips.CreateWhenNeeded(form.Handle());
  tips.SetHint(target, "Objects: 3");
  tips.SetHint(gone, "Never shown");
  EXPECT_FALSE(tips.Exists()) << "no window before the mouse moves";
  EXPECT_EQ(tips.Hint(target), "Objects: 3");
  // This hands a message straight to the step that the message loop runs before dispatching, so
  // the test needs neither a real mouse nor a queue.
  const auto send = [](HWND h, UINT message) {
    MSG m{};
    m.hwnd = h;
    m.message = message;
    m.wParam = message == WM_KEYDOWN ? 'A' : 0;
    m.lParam = MAKELPARAM(5, 5);
    app::PreTranslate(m);
  };
  send(target.Handle(), WM_KEYDOWN);
  EXPECT_FALSE(tips.Exists()) << "a key is not the mouse";
  send(plain.Handle(), WM_MOUSEMOVE);
  send(form.Handle(), WM_NCMOUSEMOVE);
  EXPECT_FALSE(tips.Exists()) << "the mouse over windows without a hint";
  ::DestroyWindow(gone.Handle());
  // The window of `gone` was destroyed while its hint was still waiting. Creating the tooltip now
  // must leave that hint out, so one tool is registered and not two.
  send(target.Handle(), WM_MOUSEMOVE);
  ASSERT_TRUE(tips.Exists());
  EXPECT_EQ(::SendMessageW(tips.Handle(), TTM_GETTOOLCOUNT, 0, 0), 1) << "the hint of the window still there";
  EXPECT_EQ(tips.Hint(target), "Objects: 3");
  tips.SetHint(target, "Empty");
  EXPECT_EQ(::SendMessageW(tips.Handle(), TTM_GETTOOLCOUNT, 0, 0), 1) << "changed, not added";
}

// Pixels of the parent's client picture, within `r`, that are not the background `back`.
int InkIn(HWND parent, const RECT& r, COLORREF back) {
  RECT client;
  ::GetClientRect(parent, &client);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The bitmap is made from the screen's DC. A fresh memory DC holds a monochrome bitmap, and one
  // compatible with it would lose the colours that are compared below.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  ::SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  // WM_PRINTCLIENT with PRF_CLIENT asks the parent for its own client picture, without its child
  // windows. Ink found here was therefore drawn by the parent itself.
  int ink = 0;
  // `r` is in the parent's client coordinates, and its right and bottom edges are not part of it.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (::GetPixel(dc, x, y) != back) ++ink;
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  // The old bitmap was selected back before the delete, because GDI does not delete a bitmap that
  // is still selected into a DC.
  return ink;
}

TEST_F(LinksTest, ALabelDrawnByItsParentHasNoWindowUntilAskedAndShowsInTheParentsPicture) {
  TPanel panel;
  TLabel drawn, beside;
  // Set before Build, since this decides whether a window is made for the label at all.
  drawn.SetDrawnByParent(true);
  beside.SetDrawnByParent(true);
  ASSERT_TRUE(form.Build({{&panel, nullptr, 0, 0, 300, 100, "pPanel"},
                          {&drawn, &panel, 10, 10, 150, 17, "lbDrawn", "Objects found:"},
                          {&beside, &panel, 10, 40, 150, 17, "lbBeside", ""}}));
  panel.SetColor(RGB(0xFF, 0xFF, 0xFF));
  const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
  // `at` keeps the label's first place, so that after the move below the old spot can be checked
  // for leftovers.
  const RECT at = drawn.Bounds(), next = beside.Bounds();
  EXPECT_TRUE(drawn.DrawnByParent());
  EXPECT_FALSE(drawn.HasWindow()) << "no window to make, show or paint";
  EXPECT_TRUE(drawn.Exists());
  EXPECT_EQ(at.left, form.Scale(10));
  EXPECT_EQ(drawn.ParentHandle(), panel.Handle());
  EXPECT_EQ(drawn.Id(), form.FindControl("lbDrawn")->Id());
  EXPECT_TRUE(drawn.Visible());
  EXPECT_TRUE(drawn.Enabled());
  EXPECT_EQ(drawn.Text(), "Objects found:");
  // The limit is kept low because the number of text pixels varies with the font and its
  // smoothing. Zero is exact: nothing was drawn.
  EXPECT_GT(InkIn(panel.Handle(), at, white), 20) << "the parent draws its text";
  EXPECT_EQ(InkIn(panel.Handle(), next, white), 0) << "an empty label draws nothing";

  beside.SetText("129");
  EXPECT_GT(InkIn(panel.Handle(), next, white), 5) << "a new text is drawn";
  drawn.SetVisible(false);
  EXPECT_FALSE(drawn.Visible());
  EXPECT_FALSE(drawn.Showing());
  EXPECT_EQ(InkIn(panel.Handle(), at, white), 0) << "hidden";
  drawn.SetVisible(true);
  drawn.SetEnabled(false);
  EXPECT_FALSE(drawn.Enabled());
  // SetBounds takes pixels as they are, while the table's numbers are scaled.
  drawn.SetBounds(10, 60, 150, 17);
  EXPECT_EQ(InkIn(panel.Handle(), at, white), 0) << "moved away";
  EXPECT_GT(InkIn(panel.Handle(), drawn.Bounds(), white), 20) << "drawn where it is now";
  EXPECT_FALSE(drawn.HasWindow());

  // Asked for its handle (another process finds it by its window): a hidden window with the
  // control's state, and the parent still draws it.
  const ATOM name = ::GlobalAddAtomW(L"lbDrawn");
  // Asking the form for the id by name also makes the label's window, so that another process can
  // then find it. Just before this the label still had none.
  EXPECT_EQ(::SendMessageW(form.Handle(), TForm::ControlIdMessage(), name, 0), drawn.Id());
  ::GlobalDeleteAtom(name);
  ASSERT_TRUE(drawn.HasWindow());
  HWND h = drawn.Handle();
  EXPECT_EQ(::GetParent(h), panel.Handle());
  EXPECT_EQ(::GetDlgCtrlID(h), drawn.Id());
  // The window stays hidden because the parent goes on drawing the text. A visible one would paint
  // it a second time.
  EXPECT_FALSE(::GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::IsWindowEnabled(h));
  EXPECT_EQ(WindowTextUtf8(h), "Objects found:");
  const RECT b = drawn.Bounds();
  // The window is made from the label's present state: the place it was moved to, disabled, and
  // with its text.
  EXPECT_EQ(b.top, 60);
  EXPECT_EQ(b.bottom - b.top, 17);
  drawn.SetText("Objects removed:");
  EXPECT_EQ(WindowTextUtf8(h), "Objects removed:");
  EXPECT_GT(InkIn(panel.Handle(), drawn.Bounds(), white), 20);

  // Destroyed before its parent: the parent draws it no more and does not reach for it.
  ::DestroyWindow(drawn.Handle());
  // The rectangle is written out from the last SetBounds, 10 + 150 = 160 and 60 + 17 = 77, since
  // the label no longer has a window to ask.
  EXPECT_EQ(InkIn(panel.Handle(), RECT{10, 60, 160, 77}, white), 0);
  // The parent destroyed first: a label without a window goes with it.
  EXPECT_TRUE(beside.Exists());
  panel.SetVisible(false);
  ::DestroyWindow(panel.Handle());
  EXPECT_FALSE(beside.Exists());
  // Asking for the handle makes no new window once the parent is gone. It gives null.
  EXPECT_EQ(beside.Handle(), nullptr);
}

TEST_F(LinksTest, ALabelOnAParentThatCannotDrawItIsAWindowOfItsOwn) {
  TEdit box;
  ASSERT_TRUE(form.Build({{&box, nullptr, 10, 10, 200, 60, "edBox"}}));
  TLabel label;
  label.SetDrawnByParent(true);
  ASSERT_TRUE(label.Create(box.Handle(), 1, RECT{0, 0, 50, 17}));
  // Drawing by the parent is a request. An edit box does not draw labels, so the label falls back
  // to a visible window of its own.
  EXPECT_FALSE(label.DrawnByParent());
  EXPECT_TRUE(::GetWindowLongW(label.Handle(), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(LinksTest, SpinEditReadsItsTextStrictly) {
  TSpinEdit spin;
  TButton other;
  ASSERT_TRUE(form.Build({{&spin, nullptr, 10, 10, 60, 21, "seDays"}, {&other, nullptr, 10, 40, 80, 25, "btnOther", "x"}}));
  spin.SetRange(7, 60);
  struct TCase {
    // With the range 7 to 60, blanks around a number are accepted, but an empty text, trailing
    // letters, 6 and 61 are refused. 99999999999 does not fit in an int and must fail rather than
    // wrap round.
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"7", true, 7}, {"60", true, 60}, {" 30 ", true, 30}, {"6", false, 0}, {"61", false, 0},
               {"", false, 0},  {"1x", false, 0}, {"x", false, 0},    {"99999999999", false, 0}};
  for (const TCase& c : cases) {
    spin.SetText(c.text);
    // -1 lies outside the range, so a call that reports success without storing a value is caught.
    int v = -1;
    EXPECT_EQ(spin.TryValue(v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Leaving the box keeps what was typed when it does not clamp.
  spin.SetClampOnExit(false);
  // The box must have the focus first, or moving to the other control would not count as leaving
  // it.
  spin.SetFocus();
  spin.SetText("99");
  other.SetFocus();
  test::Pump();
  EXPECT_EQ(spin.Text(), "99");
  spin.SetClampOnExit(true);
  spin.SetFocus();
  other.SetFocus();
  test::Pump();
  // The text was still "99" when the box was entered again, so leaving it with clamping on brings
  // it down to the upper limit, 60.
  EXPECT_EQ(spin.Text(), "60");
}

TEST_F(LinksTest, ListBoxTellsWhereAClickLandedAndShowsColumns) {
  TListBox list, columns;
  // The column style belongs to the window's creation, so the number of columns is set before
  // Build.
  columns.SetColumns(3);
  ASSERT_TRUE(form.Build({{&list, nullptr, 10, 10, 200, 120, "lbxFolders"},
                          {&columns, nullptr, 220, 10, 240, 60, "lbxDefExts"}}));
  list.Add("C:\\a\\");
  list.Add("D:\\b\\");
  std::vector<int> clicks;
  list.OnClickAt = [&](int index) { clicks.push_back(index); };
  const int rowH = static_cast<int>(::SendMessageW(list.Handle(), LB_GETITEMHEIGHT, 0, 0));
  // The clicks land in the middle of row 0, in the middle of row 1, and five rows down, where a
  // list of two items is empty. That last click is reported as -1.
  test::SendClick(list.Handle(), 20, rowH / 2);
  test::SendClick(list.Handle(), 20, rowH + rowH / 2);
  test::SendClick(list.Handle(), 20, rowH * 5);
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, -1}));
  EXPECT_NE(::GetWindowLongW(columns.Handle(), GWL_STYLE) & LBS_MULTICOLUMN, 0);
  for (int i = 0; i < 12; ++i) columns.Add("*.ext" + std::to_string(i));
  RECT first, later;
  // Whole rows that fit in one column. Items run down a column first, so the item with index
  // `rows` is the first of the second column; with 4 rows, items 0 to 3 fill the first and item 4
  // starts the next.
  const int rows = static_cast<int>(columns.ClientHeight() / ::SendMessageW(columns.Handle(), LB_GETITEMHEIGHT, 0, 0));
  ::SendMessageW(columns.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  ::SendMessageW(columns.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&later));
  EXPECT_EQ(later.left - first.left, columns.ClientWidth() / 3) << "the next column starts a third further";
  test::Shot(form.Handle(), "list-columns");
}

TEST_F(LinksTest, ScrollBoxBringsTheFocusedControlIntoView) {
  TScrollBox box;
  TCheckBox top, middle, bottom;
  ASSERT_TRUE(form.Build({{&box, nullptr, 10, 10, 300, 150, "sbBox"},
                          {&top, &box, 10, 10, 200, 20, "cbTop", "Top"},
                          {&middle, &box, 10, 300, 200, 20, "cbMiddle", "Middle"},
                          {&bottom, &box, 10, 560, 200, 20, "cbBottom", "Bottom"}}));
  // The range covers the lowest control, which ends at 560 + 20 = 580.
  box.SetRange(600);
  top.SetFocus();
  EXPECT_EQ(box.Position(), 0);
  test::PressKey(VK_TAB);
  ASSERT_TRUE(middle.Focused());
  // Both rectangles are in screen coordinates, so the check sees where the control really is after
  // scrolling. The client height sets the lower limit of the view.
  auto showsWhole = [&](const TCheckBox& c) {
    RECT r, v;
    ::GetWindowRect(c.Handle(), &r);
    ::GetWindowRect(box.Handle(), &v);
    return r.top >= v.top && r.bottom <= v.top + box.ClientHeight();
  };
  // The box is 150 high and this control lies at 300 to 320, so it cannot be seen without
  // scrolling.
  EXPECT_TRUE(showsWhole(middle)) << "the middle box shows whole";
  bottom.SetFocus();
  EXPECT_TRUE(showsWhole(bottom));
  // To show the end at 580 in a view of 150, the box has to scroll to at least 580 - 150 = 430,
  // well past 300.
  EXPECT_GT(box.Position(), 300) << "scrolled down to it";
  top.SetFocus();
  EXPECT_TRUE(showsWhole(top)) << "back up for a control above";
  // The top control starts at 10, so the box must scroll back at least that far to show it whole.
  EXPECT_LT(box.Position(), 10);
}

}  // namespace
}  // namespace tnx
