// Tests of the virtual tree list over a source of the test's own: rows as shown when groups fold
// and unfold, the tri-state checks passed down and mixed up, the keyboard, the mouse by hit
// test, the header's columns and glyph, scrolling a million rows, the messages other processes
// send, and screenshots of its looks.
#include "uTreeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uImageList.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

// Groups of named items with check marks; every call the control makes is counted.
class TTestSource : public ITreeListSource {
 public:
  struct TGroup {
    std::string name;
    std::vector<std::string> items;
    std::vector<bool> checked;
    bool own = false;
  };
  std::vector<TGroup> groups;
  int itemSets = 0, groupSets = 0;
  std::vector<std::pair<int, bool>> groupSetLog;

  void Add(const std::string& name, std::vector<std::string> items, bool checked = false) {
    TGroup g;
    g.name = name;
    g.checked.assign(items.size(), checked);
    g.items = std::move(items);
    g.own = checked;
    groups.push_back(std::move(g));
  }
  int GroupCount() override { return static_cast<int>(groups.size()); }
  int ItemCount(int group) override { return static_cast<int>(groups[static_cast<size_t>(group)].items.size()); }
  std::string CellText(const TTreeRow& row, int column) override {
    const TGroup& g = groups[static_cast<size_t>(row.Group)];
    if (column == 0) return row.IsGroup() ? g.name : g.items[static_cast<size_t>(row.Item)];
    if (column == 1) return row.IsGroup() ? std::to_string(g.items.size()) : std::to_string(row.Item);
    return "c" + std::to_string(column);
  }
  bool ItemChecked(int group, int item) override {
    return groups[static_cast<size_t>(group)].checked[static_cast<size_t>(item)];
  }
  void SetItemChecked(int group, int item, bool checked) override {
    ++itemSets;
    groups[static_cast<size_t>(group)].checked[static_cast<size_t>(item)] = checked;
  }
  bool GroupChecked(int group) override { return groups[static_cast<size_t>(group)].own; }
  void SetGroupChecked(int group, bool checked) override {
    ++groupSets;
    groupSetLog.emplace_back(group, checked);
    groups[static_cast<size_t>(group)].own = checked;
  }
};

// A source of one group with a million items, which makes no string until asked.
class TBigSource : public ITreeListSource {
 public:
  explicit TBigSource(int n) : checked(static_cast<size_t>(n), true), n_(n) {}
  std::vector<bool> checked;
  int GroupCount() override { return 2; }
  int ItemCount(int group) override { return group == 0 ? n_ : 0; }
  std::string CellText(const TTreeRow& row, int column) override {
    if (row.IsGroup()) return row.Group == 0 ? "Big" : "Empty";
    return column == 0 ? "item " + std::to_string(row.Item) : "1";
  }
  bool ItemChecked(int, int item) override { return checked[static_cast<size_t>(item)]; }
  void SetItemChecked(int, int item, bool on) override { checked[static_cast<size_t>(item)] = on; }
  bool GroupChecked(int) override { return false; }
  void SetGroupChecked(int, bool) override {}

 private:
  int n_;
};

class TreeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src.Add("Alpha", {"apple", "apricot", "avocado"});
    src.Add("Bravo", {"banana", "blueberry"}, true);
    src.Add("Charlie", {});  // a group without items
    tree.SetSource(&src);
    tree.SetColumns({{"Name", 240, HDF_LEFT}, {"Count", 80, HDF_RIGHT}, {"Size", 80, HDF_RIGHT}});
    tree.SetFont(form.FormFont());
    ASSERT_TRUE(tree.Create(form.Handle(), 100, RECT{10, 10, 470, 350}));
    tree.SetFont(form.FormFont());
    tree.Reset();
    test::Pump();
  }
  // Client point in the middle of a row's part.
  POINT CheckPoint(const TTreeRow& row) {
    const RECT r = tree.RowRect(row);
    const int x = 4 + 16 + (row.IsGroup() ? 0 : 16) + 8;
    return POINT{x, (r.top + r.bottom) / 2};
  }
  POINT TextPoint(const TTreeRow& row) {
    const RECT r = tree.RowRect(row);
    return POINT{120, (r.top + r.bottom) / 2};
  }
  void Click(POINT p) { test::SendClick(tree.Handle(), p.x, p.y); }
  void DoubleClick(POINT p) {
    const LPARAM lp = MAKELPARAM(p.x, p.y);
    ::SendMessageW(tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, lp);
    ::SendMessageW(tree.Handle(), WM_LBUTTONUP, 0, lp);
    ::SendMessageW(tree.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, lp);
    ::SendMessageW(tree.Handle(), WM_LBUTTONUP, 0, lp);
    test::Pump();
  }
  void Key(UINT vk) {
    tree.SetFocus();
    test::PressKey(vk);
  }
  void Type(wchar_t ch) {
    ::SendMessageW(tree.Handle(), WM_CHAR, ch, 1);
    test::Pump();
  }

  test::THostForm form{480, 360};
  TTestSource src;
  TTreeList tree;
};

TEST_F(TreeListTest, FoldedAndUnfoldedRowsMapBothWays) {
  EXPECT_EQ(tree.VisibleRowCount(), 3);
  EXPECT_EQ(tree.RowAt(1), (TTreeRow{1, -1}));
  tree.SetExpanded(1, true);
  struct {
    int row;
    TTreeRow expect;
  } const cases[] = {{0, {0, -1}}, {1, {1, -1}}, {2, {1, 0}}, {3, {1, 1}}, {4, {2, -1}}, {5, {}}, {-1, {}}};
  EXPECT_EQ(tree.VisibleRowCount(), 5);
  for (const auto& c : cases) {
    EXPECT_EQ(tree.RowAt(c.row), c.expect) << "row " << c.row;
    if (c.expect.Valid()) {
      EXPECT_EQ(tree.VisibleIndexOf(c.expect), c.row);
    }
  }
  EXPECT_EQ(tree.VisibleIndexOf(TTreeRow{0, 1}), -1) << "an item of a folded group is not shown";
  // Rows sit one under the other: a group row 32 pixels high, items 17 (at 96 DPI).
  const RECT g = tree.RowRect(TTreeRow{1, -1}), i0 = tree.RowRect(TTreeRow{1, 0}), i1 = tree.RowRect(TTreeRow{1, 1});
  EXPECT_EQ(g.bottom - g.top, form.Scale(32));
  EXPECT_EQ(i0.top, g.bottom);
  EXPECT_EQ(i1.top - i0.top, form.Scale(17));
  tree.SetExpanded(1, false);
  EXPECT_EQ(tree.VisibleRowCount(), 3);
}

TEST_F(TreeListTest, GroupChecksPassDownAndMixUp) {
  EXPECT_EQ(tree.CheckState({0, -1}), tcUnchecked);
  EXPECT_EQ(tree.CheckState({1, -1}), tcChecked) << "counted from its items at Reset";
  tree.SetChecked({0, 1}, true);
  EXPECT_EQ(tree.CheckState({0, -1}), tcMixed);
  tree.SetChecked({0, 0}, true);
  tree.SetChecked({0, 2}, true);
  EXPECT_EQ(tree.CheckState({0, -1}), tcChecked);
  // A group's mark reaches every item through the source, and the group hears of it first.
  src.itemSets = 0;
  tree.SetChecked({1, -1}, false);
  EXPECT_EQ(src.groupSetLog.back(), std::make_pair(1, false));
  EXPECT_EQ(src.itemSets, 2);
  EXPECT_FALSE(src.groups[1].checked[0] || src.groups[1].checked[1]);
  EXPECT_EQ(tree.CheckState({1, -1}), tcUnchecked);
  // A mixed group turns checked on a click; an item-less group keeps a mark of its own.
  tree.SetChecked({0, 0}, false);
  ASSERT_EQ(tree.CheckState({0, -1}), tcMixed);
  tree.Select({0, -1});
  Key(VK_SPACE);
  EXPECT_EQ(tree.CheckState({0, -1}), tcChecked);
  tree.SetChecked({2, -1}, true);
  EXPECT_EQ(tree.CheckState({2, -1}), tcChecked);
  EXPECT_TRUE(src.groups[2].own);
  // Changes behind the control show after Refresh.
  src.groups[0].checked = {false, false, false};
  tree.Refresh();
  EXPECT_EQ(tree.CheckState({0, -1}), tcUnchecked);
}

TEST_F(TreeListTest, KeyboardMovesFoldsTogglesAndSearches) {
  tree.SetFocus();
  struct {
    UINT key;
    TTreeRow selected;
    int rows;
  } const steps[] = {
      {VK_DOWN, {0, -1}, 3},   // nothing selected: the first row
      {VK_RIGHT, {0, -1}, 6},  // unfolds
      {VK_RIGHT, {0, 0}, 6},   // into the first item
      {VK_DOWN, {0, 1}, 6},
      {VK_LEFT, {0, -1}, 6},   // from an item to its group
      {VK_LEFT, {0, -1}, 3},   // folds
      {VK_END, {2, -1}, 3},
      {VK_HOME, {0, -1}, 3},
      {VK_NEXT, {2, -1}, 3},   // a page down stops at the last row
      {VK_UP, {1, -1}, 3},
  };
  int n = 0;
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_EQ(tree.Selected(), s.selected) << "step " << n;
    EXPECT_EQ(tree.VisibleRowCount(), s.rows) << "step " << n;
    ++n;
  }
  Key(VK_SPACE);
  EXPECT_EQ(tree.CheckState({1, -1}), tcUnchecked) << "Space toggles the selected row";
  // Type-ahead: a prefix finds the next row; the same letter again goes on to the next match.
  tree.SetExpanded(0, true);
  tree.Select({0, -1});
  Type(L'a');
  EXPECT_EQ(tree.Selected(), (TTreeRow{0, 0}));
  Type(L'a');
  EXPECT_EQ(tree.Selected(), (TTreeRow{0, 1}));
  Type(L'v');  // "av": a longer search text starts at the current row
  EXPECT_EQ(tree.Selected(), (TTreeRow{0, 2}));
}

TEST_F(TreeListTest, MouseByHitTest) {
  int dbl = 0;
  TTreeRow menuRow{9, 9};
  tree.OnItemDblClick = [&](const TTreeRow&) { ++dbl; };
  tree.OnContextMenu = [&](const TTreeRow& r, POINT) { menuRow = r; };
  // The button unfolds without selecting; the check box toggles; the text selects.
  const RECT g0 = tree.RowRect({0, -1});
  const TTreeHit onButton = tree.HitTest(4 + 8, (g0.top + g0.bottom) / 2);
  EXPECT_EQ(onButton.Part, TTreePart::Button);
  Click(POINT{4 + 8, (g0.top + g0.bottom) / 2});
  EXPECT_TRUE(tree.Expanded(0));
  EXPECT_EQ(tree.HitTest(CheckPoint({0, 1}).x, CheckPoint({0, 1}).y).Part, TTreePart::Check);
  Click(CheckPoint({0, 1}));
  EXPECT_EQ(tree.CheckState({0, 1}), tcChecked);
  EXPECT_EQ(tree.CheckState({0, -1}), tcMixed);
  const TTreeHit cell = tree.HitTest(300, TextPoint({0, 2}).y);
  EXPECT_EQ(cell.Column, 1);
  EXPECT_EQ(cell.Part, TTreePart::Cell);
  Click(TextPoint({0, 2}));
  EXPECT_EQ(tree.Selected(), (TTreeRow{0, 2}));
  // A double click folds a group and tells of an item.
  DoubleClick(TextPoint({0, 2}));
  EXPECT_EQ(dbl, 1);
  DoubleClick(TextPoint({0, -1}));
  EXPECT_FALSE(tree.Expanded(0));
  EXPECT_EQ(dbl, 1);
  // A right click names the row under the mouse and does not select it.
  const POINT p = TextPoint({1, -1});
  ::SendMessageW(tree.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
  POINT screen = p;
  ::ClientToScreen(tree.Handle(), &screen);
  ::SendMessageW(tree.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.Handle()), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(menuRow, (TTreeRow{1, -1}));
  EXPECT_EQ(tree.Selected(), (TTreeRow{0, -1}));
  // Below the last row there is none.
  ::SendMessageW(tree.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.Handle()),
                 MAKELPARAM(screen.x, screen.y + 250));
  EXPECT_FALSE(menuRow.Valid());
}

TEST_F(TreeListTest, HeaderGlyphClicksWidthsAndOrder) {
  HWND header = ::FindWindowExW(tree.Handle(), nullptr, WC_HEADERW, nullptr);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
  tree.SetSortColumn(2, true);
  HDITEMW hi{};
  hi.mask = HDI_FORMAT;
  ::SendMessageW(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&hi));
  EXPECT_TRUE(hi.fmt & HDF_SORTDOWN);
  EXPECT_TRUE(hi.fmt & HDF_RIGHT);
  tree.SetSortColumn(1, false);
  ::SendMessageW(header, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&hi));
  EXPECT_FALSE(hi.fmt & (HDF_SORTDOWN | HDF_SORTUP)) << "one column carries the glyph";
  ::SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&hi));
  EXPECT_TRUE(hi.fmt & HDF_SORTUP);
  // A click on an item, as the header reports it.
  int clicked = -1;
  tree.OnHeaderClick = [&](int c) { clicked = c; };
  NMHEADERW nm{};
  nm.hdr = NMHDR{header, 0, HDN_ITEMCLICKW};
  nm.iItem = 2;
  ::SendMessageW(tree.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(clicked, 2);
  // A resize in the header moves the cells; a double click on a divider fits the column.
  hi.mask = HDI_WIDTH;
  hi.cxy = 300;
  ::SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&hi));
  test::Pump();
  EXPECT_EQ(tree.ColumnWidth(0), 300);
  EXPECT_EQ(tree.HitTest(310, TextPoint({0, -1}).y).Column, 1);
  nm.hdr.code = HDN_DIVIDERDBLCLICKW;
  nm.iItem = 0;
  ::SendMessageW(tree.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
  EXPECT_LT(tree.ColumnWidth(0), 300);
  EXPECT_GE(tree.ColumnWidth(0), tree.CellTextWidth({1, -1}, 0));
  // Columns shown in another order: hit tests follow it.
  tree.SetColumnOrder({2, 0, 1});
  EXPECT_EQ(tree.HitTest(5, TextPoint({0, -1}).y).Column, 2);
  tree.SetColumnOrder({0, 0, 1});  // not an order
  EXPECT_EQ(tree.ColumnOrder(), (std::vector<int>{2, 0, 1}));
}

TEST_F(TreeListTest, MovedGroupsKeepTheirState) {
  tree.SetExpanded(0, true);
  tree.Select({0, 1});
  src.groups = {src.groups[2], src.groups[0], src.groups[1]};
  tree.GroupsMoved({2, 0, 1});
  EXPECT_TRUE(tree.Expanded(1));
  EXPECT_FALSE(tree.Expanded(0));
  EXPECT_EQ(tree.Selected(), (TTreeRow{1, 1}));
  EXPECT_EQ(tree.CheckState({2, -1}), tcChecked);
  EXPECT_EQ(tree.VisibleRowCount(), 6);
}

TEST_F(TreeListTest, RemoteMessagesReadAndSetRows) {
  tree.SetExpanded(0, true);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWCOUNT, 0, 0), 6);
  wchar_t buf[64];
  TTreeListText t{0, 64, buf};
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWTEXT, 2, reinterpret_cast<LPARAM>(&t)), 7);
  EXPECT_STREQ(buf, L"apricot");
  TTreeListText small{0, 4, buf};
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWTEXT, 2, reinterpret_cast<LPARAM>(&small)), 3);
  EXPECT_STREQ(buf, L"apr");
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWTEXT, 99, reinterpret_cast<LPARAM>(&t)), -1);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWSTATE, 0, 0), TLS_GROUP | TLS_EXPANDED | tcUnchecked);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_SETROWCHECK, 1, 1), 1);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWSTATE, 0, 0) & TLS_CHECKMASK, tcMixed);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_EXPANDROW, 0, 0), 1);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_SELECTROW, 1, 0), 1);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWSTATE, 1, 0), TLS_GROUP | TLS_SELECTED | tcChecked);
  EXPECT_EQ(::SendMessageW(tree.Handle(), TLM_GETROWSTATE, 7, 0), -1);
}

TEST_F(TreeListTest, MillionItemsScrollAndToggle) {
  TBigSource big(1000000);
  tree.SetSource(&big);
  tree.Reset();
  EXPECT_EQ(tree.CheckState({0, -1}), tcChecked);
  tree.SetExpanded(0, true);
  EXPECT_EQ(tree.VisibleRowCount(), 1000002);
  Key(VK_END);
  EXPECT_EQ(tree.Selected(), (TTreeRow{1, -1}));
  Key(VK_UP);
  EXPECT_EQ(tree.Selected(), (TTreeRow{0, 999999}));
  const RECT r = tree.RowRect(tree.Selected());
  EXPECT_GT(r.bottom, r.top) << "scrolled into view";
  EXPECT_EQ(tree.HitTest(100, (r.top + r.bottom) / 2).Row, (TTreeRow{0, 999999}));
  const int before = tree.ScrollPos();
  ::SendMessageW(tree.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_LT(tree.ScrollPos(), before);
  Key(VK_SPACE);
  EXPECT_EQ(tree.CheckState({0, -1}), tcMixed);
  tree.SetChecked({0, -1}, false);
  EXPECT_EQ(tree.CheckState({0, -1}), tcUnchecked);
  EXPECT_FALSE(big.checked[123456]);
  test::Shot(form.Handle(), "treelist_million_end");
  tree.SetSource(&src);
  tree.Reset();
}

TEST_F(TreeListTest, Screenshots) {
  tree.SetColor(RGB(0xE8, 0xE7, 0xE3));
  test::Shot(form.Handle(), "treelist_folded");
  tree.SetExpanded(0, true);
  tree.SetExpanded(1, true);
  tree.SetChecked({0, 1}, true);
  tree.SetSortColumn(2, true);
  tree.Select({1, 0});
  tree.SetFocus();
  test::Shot(form.Handle(), "treelist_unfolded_mixed_selected");
  // The whole list fits: nothing is drawn below the last row but the background.
  const RECT last = tree.RowRect({2, -1});
  TBufferCanvas canvas;
  const TPixels p = test::PaintControl(tree, canvas);
  ASSERT_LT(last.bottom + 4, p.height);
  EXPECT_EQ(p.At(p.width / 2, last.bottom + 3), 0xE8E7E3u);
}

}  // namespace
}  // namespace tnx
