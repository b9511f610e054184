// Tests of what a screen reader reads of the owner-drawn controls, asked as a reader asks
// (AccessibleObjectFromWindow): the tree list's rows with their names, roles, states and default
// action, the check box, labels, group boxes and pictures, the controls a parent draws without a
// window, the events readers listen to, and an object that outlives its control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "LabelEx.h"
#include "uStdControls.h"
#include "uTreeList.h"
#include "uUnicode.h"
#include "uAccessibleTest.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

// An in-memory source whose rows the tests know in advance. Item checks are stored here, so a test
// can read back what the list wrote, while a group stores no check of its own.
class TRowsSource : public ITreeListSource {
 public:
  struct TGroup {
    std::string name, size;
    std::vector<std::string> items;
    // Runs parallel to items: entry i is the check of item i. Both vectors need the same length,
    // because ItemChecked and SetItemChecked index without a bounds check.
    std::vector<bool> checked;
  };
  // The tests' row numbers follow from this data. With every group folded the rows are 1 to 3;
  // opening the first group adds its two items and moves Cookies from row 2 to row 4.
  std::vector<TGroup> groups{{"Temporary files", "3 KB", {"a.tmp", "b.tmp"}, {true, true}},
                             {"Cookies", "1 KB", {"x.txt"}, {false}},
                             {"Empty", "", {}, {}}};
  int GroupCount() override { return static_cast<int>(groups.size()); }
  int ItemCount(int g) override { return static_cast<int>(groups[static_cast<size_t>(g)].items.size()); }
  // Only a group has text in the second column. An item answers an empty string there, which is
  // why the expected name of a.tmp carries no size part.
  std::string CellText(const TTreeRow& row, int column) override {
    const TGroup& g = groups[static_cast<size_t>(row.Group)];
    if (column == 0) return row.IsGroup() ? g.name : g.items[static_cast<size_t>(row.Item)];
    return row.IsGroup() ? g.size : "";
  }
  bool ItemChecked(int g, int i) override { return groups[static_cast<size_t>(g)].checked[static_cast<size_t>(i)]; }
  void SetItemChecked(int g, int i, bool on) override { groups[static_cast<size_t>(g)].checked[static_cast<size_t>(i)] = on; }
  // A constant answer, yet the tests expect "Temporary files" to read as checked: the state of a
  // group with items has to come from its items, not from here.
  bool GroupChecked(int) override { return false; }
  void SetGroupChecked(int, bool) override {}
};

using test::ClientObject;
using test::AccChild;
// Masks that cut a state down to the bits under test, so that other bits such as focus or
// selection don't disturb the comparison.
constexpr long kCheckStates = STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED;
constexpr long kFoldStates = STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED;

class AccessibleTreeTest : public ::testing::Test {
 protected:
  test::THostForm form{500, 300};
  // Declared before the tree, so it is destroyed after it: the tree holds a pointer to this
  // source.
  TRowsSource src;
  TTreeList tree;
  // A counted reference owned by the fixture, released in TearDown.
  IAccessible* acc = nullptr;
  void SetUp() override {
    tree.SetSource(&src);
    tree.SetColumns({{"Name", 200, HDF_LEFT}, {"Size", 80, HDF_RIGHT}});
    ASSERT_TRUE(tree.Create(form.Handle(), 100, RECT{10, 10, 470, 280}));
    tree.SetFont(form.FormFont());
    tree.Reset();
    test::Pump();
    acc = ClientObject(tree.Handle());
    ASSERT_NE(acc, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and then acc may still be null.
    if (acc) acc->Release();
  }
};

TEST_F(AccessibleTreeTest, TheListIsAnOutlineOfItsShownRows) {
  EXPECT_EQ(test::AccRole(acc, CHILDID_SELF), ROLE_SYSTEM_OUTLINE);
  EXPECT_EQ(test::AccCount(acc), 3);  // every group folded
  tree.SetExpanded(0, true);
  // The three group rows plus the two items of the opened group; the items follow their group
  // directly, so a.tmp is child 2.
  EXPECT_EQ(test::AccCount(acc), 5);
  EXPECT_EQ(test::AccName(acc, 2), "a.tmp");
  EXPECT_EQ(test::AccRole(acc, 2), ROLE_SYSTEM_OUTLINEITEM);
}

struct TRowCase {
  // The child id, which is the row's position among the shown rows, counted from 1.
  long part;
  const char* name;
  long checks;  // of kCheckStates
  long folds;   // of kFoldStates
  const char* action;
};

class AccessibleRowTest : public AccessibleTreeTest, public ::testing::WithParamInterface<TRowCase> {};

// Groups unfolded where they say so: 1 Temporary files (open), 2 a.tmp, 3 b.tmp, 4 Cookies, 5 Empty.
TEST_P(AccessibleRowTest, NameCheckAndFoldOfEachRow) {
  const TRowCase c = GetParam();
  tree.SetExpanded(0, true);
  EXPECT_EQ(test::AccName(acc, c.part), c.name);
  EXPECT_EQ(test::AccRole(acc, c.part), ROLE_SYSTEM_OUTLINEITEM);
  const long s = test::AccState(acc, c.part);
  EXPECT_EQ(s & kCheckStates, c.checks);
  EXPECT_EQ(s & kFoldStates, c.folds);
  EXPECT_EQ(test::AccAction(acc, c.part), c.action);
}

// The name joins the first cell with the heading and text of the second: "Temporary files" and "3
// KB" under the heading Size give "Temporary files, Size: 3 KB". Empty has no size text, so
// neither heading nor comma appears.
INSTANTIATE_TEST_SUITE_P(Rows, AccessibleRowTest,
                         ::testing::Values(TRowCase{1, "Temporary files, Size: 3 KB", STATE_SYSTEM_CHECKED, STATE_SYSTEM_EXPANDED, "Uncheck"},
                                           TRowCase{2, "a.tmp", STATE_SYSTEM_CHECKED, 0, "Uncheck"},
                                           TRowCase{4, "Cookies, Size: 1 KB", 0, STATE_SYSTEM_COLLAPSED, "Check"},
                                           // A group without items has nothing to fold.
                                           TRowCase{5, "Empty", 0, 0, "Check"}));

TEST_F(AccessibleTreeTest, TheDefaultActionUnchecksARowAndItsGroupTurnsMixed) {
  tree.SetExpanded(0, true);
  ASSERT_EQ(acc->accDoDefaultAction(AccChild(2)), S_OK);
  // Read from the source rather than the list, to prove that the action was written through.
  EXPECT_FALSE(src.groups[0].checked[0]);
  EXPECT_EQ(test::AccState(acc, 2) & kCheckStates, 0);
  // One of the group's two items is now unchecked and the other still checked, hence mixed.
  EXPECT_EQ(test::AccState(acc, 1) & kCheckStates, STATE_SYSTEM_MIXED);
  EXPECT_EQ(test::AccAction(acc, 2), "Check");
  // On the group: every item checked again.
  ASSERT_EQ(acc->accDoDefaultAction(AccChild(1)), S_OK);
  EXPECT_EQ(test::AccState(acc, 1) & kCheckStates, STATE_SYSTEM_CHECKED);
  EXPECT_TRUE(src.groups[0].checked[0]);
}

TEST_F(AccessibleTreeTest, TheSelectedRowIsSelectedAndFocusedWithTheFocus) {
  tree.SetFocus();
  // An item index of -1 means the group's own row. Group 1 is the second group and all are folded,
  // so it is child 2.
  tree.Select(TTreeRow{1, -1});
  test::Pump();
  EXPECT_NE(test::AccState(acc, 2) & STATE_SYSTEM_SELECTED, 0);
  EXPECT_NE(test::AccState(acc, 2) & STATE_SYSTEM_FOCUSED, 0);
  EXPECT_EQ(test::AccState(acc, 1) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED), 0);
  VARIANT f;
  ::VariantInit(&f);
  ASSERT_EQ(acc->get_accFocus(&f), S_OK);
  EXPECT_EQ(f.lVal, 2);
}

TEST_F(AccessibleTreeTest, AskingBeyondTheRowsIsRefused) {
  BSTR b = nullptr;
  // Three folded groups make three rows, so 4 is the first id past the end.
  EXPECT_EQ(acc->get_accName(AccChild(4), &b), E_INVALIDARG);
  EXPECT_EQ(acc->accDoDefaultAction(AccChild(4)), E_INVALIDARG);
}

TEST_F(AccessibleTreeTest, AHitOnARowNamesIt) {
  // The row's rectangle is in client coordinates while accHitTest takes screen coordinates, so the
  // middle of the row is converted first.
  const RECT r = tree.RowRect(TTreeRow{1, -1});
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(tree.Handle(), &p);
  VARIANT v;
  ::VariantInit(&v);
  ASSERT_EQ(acc->accHitTest(p.x, p.y, &v), S_OK);
  EXPECT_EQ(v.lVal, 2);
}

// Readers follow the list through events; the hook runs out of context on this thread.
std::vector<std::pair<DWORD, LONG>>* gEvents = nullptr;
// The hook callback has no parameter for caller data, so the window to watch and the list to fill
// are passed through globals.
HWND gWatched = nullptr;
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG obj, LONG child, DWORD, DWORD) {
  // The hook covers the whole process, so events of other windows, and of other parts of this one
  // such as its scroll bars, are dropped here.
  if (gEvents && hwnd == gWatched && obj == OBJID_CLIENT) gEvents->emplace_back(event, child);
}

TEST_F(AccessibleTreeTest, ChecksFoldsAndSelectionRaiseEvents) {
  std::vector<std::pair<DWORD, LONG>> events;
  gEvents = &events;
  gWatched = tree.Handle();
  // The event range spans reorder, focus, selection and state change, which lie between these two
  // constants.
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_STATECHANGE, nullptr, OnWinEvent,
                                         ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr) << ::GetLastError();
  tree.SetFocus();
  tree.SetExpanded(1, true);                    // Cookies is row 2
  tree.SetChecked(TTreeRow{1, 0}, true);        // x.txt is row 3
  tree.Select(TTreeRow{1, 0});
  auto has = [&](DWORD e, LONG c) {
    for (const auto& x : events)
      if (x.first == e && x.second == c) return true;
    return false;
  };
  // Out-of-context events arrive through this thread's message queue, so the test has to wait for
  // them. They come in the order they were raised: once the focus event of the last call is in,
  // those of the earlier calls are too.
  EXPECT_TRUE(app::WaitUntil([&] { return has(EVENT_OBJECT_FOCUS, 3); }, 5000));
  EXPECT_TRUE(has(EVENT_OBJECT_STATECHANGE, 2));   // the fold, then the group's check
  EXPECT_TRUE(has(EVENT_OBJECT_STATECHANGE, 3));
  EXPECT_TRUE(has(EVENT_OBJECT_REORDER, CHILDID_SELF));
  EXPECT_TRUE(has(EVENT_OBJECT_SELECTION, 3));
  ::UnhookWinEvent(hook);
  gEvents = nullptr;
}

TEST_F(AccessibleTreeTest, AnObjectKeptAfterTheListWentAnswersNotConnected) {
  ::DestroyWindow(tree.Handle());
  long n = 0;
  // The reference in acc keeps the object alive after its window is gone, so the call still
  // reaches it and must answer with an error instead of using the destroyed list.
  EXPECT_EQ(acc->get_accChildCount(&n), CO_E_OBJNOTCONNECTED);
  BSTR b = nullptr;
  EXPECT_EQ(acc->get_accName(AccChild(1), &b), CO_E_OBJNOTCONNECTED);
}

struct TCheckCase {
  TCheckBoxState state;
  long states;
  const char* action;
};
class AccessibleCheckBoxTest : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(AccessibleCheckBoxTest, RoleNameWithoutTheMarkStateAndAction) {
  const TCheckCase c = GetParam();
  test::THostForm form{300, 100};
  TCheckBoxEx box;
  // Holds both uses of the ampersand: the single one marks the R and vanishes from the name, the
  // doubled one is read as one literal "&".
  box.SetText("Empty the &Recycle Bin && more");
  ASSERT_TRUE(box.Create(form.Handle(), 10, RECT{10, 10, 200, 27}));
  box.SetState(c.state);
  IAccessible* acc = ClientObject(box.Handle());
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(test::AccRole(acc, CHILDID_SELF), ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(test::AccName(acc, CHILDID_SELF), "Empty the Recycle Bin & more");
  EXPECT_EQ(test::AccState(acc, CHILDID_SELF) & kCheckStates, c.states);
  EXPECT_EQ(test::AccAction(acc, CHILDID_SELF), c.action);
  // The default action is the click: unchecked and grayed become checked, checked unchecked.
  ASSERT_EQ(acc->accDoDefaultAction(AccChild(CHILDID_SELF)), S_OK);
  EXPECT_EQ(box.State(), c.state == cbChecked ? cbUnchecked : cbChecked);
  acc->Release();
}

INSTANTIATE_TEST_SUITE_P(States, AccessibleCheckBoxTest,
                         ::testing::Values(TCheckCase{cbUnchecked, 0, "Check"},
                                           TCheckCase{cbChecked, STATE_SYSTEM_CHECKED, "Uncheck"},
                                           TCheckCase{cbGrayed, STATE_SYSTEM_MIXED, "Check"}));

TEST(AccessibleTexts, LabelsGroupsAndPicturesSayWhatTheyShow) {
  test::THostForm form{400, 300};
  TGroupBoxEx group;
  TLabelEx label, drawn;
  TImageEx picture;
  TCheckBoxEx inner;
  TButton button;
  TLabel plain;
  button.SetText("&Save");
  plain.SetText("Plain && simple");
  group.SetText("&Options");
  label.SetText("Size: 3 KB");
  drawn.SetText("Drawn by the &form");
  // Set before Create, so that Create makes no window for this label; the assertion on HasWindow
  // below confirms it.
  drawn.SetDrawnByParent(true);
  // A picture has no caption to read, so its name is given explicitly.
  picture.SetAccessibleName("Cleaning finished");
  inner.SetText("Inner");
  ASSERT_TRUE(group.Create(form.Handle(), 10, RECT{10, 10, 200, 120}));
  // A child of the group box, not of the form, so it counts among the group's children and not
  // among the form's.
  ASSERT_TRUE(inner.Create(group.Handle(), 11, RECT{10, 30, 150, 47}));
  ASSERT_TRUE(label.Create(form.Handle(), 12, RECT{210, 10, 390, 27}));
  ASSERT_TRUE(picture.Create(form.Handle(), 13, RECT{210, 40, 242, 72}));
  ASSERT_TRUE(drawn.Create(form.Handle(), 14, RECT{210, 90, 390, 107}));
  ASSERT_TRUE(button.Create(form.Handle(), 15, RECT{210, 120, 290, 145}));
  ASSERT_TRUE(plain.Create(form.Handle(), 16, RECT{210, 150, 390, 167}));
  test::Pump();
  ASSERT_FALSE(drawn.HasWindow());

  struct {
    HWND hwnd;
    long role;
    const char* name;
  } const cases[] = {{group.Handle(), ROLE_SYSTEM_GROUPING, "Options"},
                     {label.Handle(), ROLE_SYSTEM_STATICTEXT, "Size: 3 KB"},
                     {picture.Handle(), ROLE_SYSTEM_GRAPHIC, "Cleaning finished"},
                     {button.Handle(), ROLE_SYSTEM_PUSHBUTTON, "Save"},
                     {plain.Handle(), ROLE_SYSTEM_STATICTEXT, "Plain & simple"}};
  for (const auto& c : cases) {
    IAccessible* acc = ClientObject(c.hwnd);
    ASSERT_NE(acc, nullptr) << c.name;
    EXPECT_EQ(test::AccRole(acc, CHILDID_SELF), c.role) << c.name;
    EXPECT_EQ(test::AccName(acc, CHILDID_SELF), c.name);
    acc->Release();
  }

  // The group box shows its check box as a child window of its own.
  IAccessible* g = ClientObject(group.Handle());
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(test::AccCount(g), 1);
  IDispatch* d = nullptr;
  ASSERT_EQ(g->get_accChild(AccChild(1), &d), S_OK);
  ASSERT_NE(d, nullptr);
  // get_accChild hands out a counted reference, which the caller has to release.
  d->Release();
  g->Release();

  // The form shows the label it draws, which has no window, after its child windows; asking
  // makes no window for it.
  IAccessible* f = ClientObject(form.Handle());
  ASSERT_NE(f, nullptr);
  const long n = test::AccCount(f);
  // Five child windows (group, label, picture, button, plain) and the drawn label make six. The
  // drawn label comes last, so its id is the count itself.
  ASSERT_GE(n, 6);
  EXPECT_EQ(test::AccName(f, n), "Drawn by the form");
  EXPECT_EQ(test::AccRole(f, n), ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(test::AccState(f, n) & STATE_SYSTEM_INVISIBLE, 0);
  long x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(f->accLocation(&x, &y, &w, &h, AccChild(n)), S_OK);
  // The size given to Create: 390 - 210 = 180 wide and 107 - 90 = 17 high.
  EXPECT_EQ(w, 180);
  EXPECT_EQ(h, 17);
  IDispatch* none = nullptr;
  // S_FALSE says that the child has no object of its own and is to be asked through its parent
  // with its id, as the calls above do.
  EXPECT_EQ(f->get_accChild(AccChild(n), &none), S_FALSE);
  EXPECT_FALSE(drawn.HasWindow());
  f->Release();
}

struct TMarkCase {
  const char* text;
  const char* stripped;
};
class StripAcceleratorTest : public ::testing::TestWithParam<TMarkCase> {};
TEST_P(StripAcceleratorTest, MarksGoDoubledStay) {
  EXPECT_EQ(StripAccelerator(GetParam().text), GetParam().stripped);
}
// In "&&&x" the first two marks form one literal "&" and the third is dropped as the mark of x,
// leaving "&x". A mark at the very end, as in "end&", has no letter to mark and is dropped as
// well.
INSTANTIATE_TEST_SUITE_P(Texts, StripAcceleratorTest,
                         ::testing::Values(TMarkCase{"&Save", "Save"}, TMarkCase{"Save &as...", "Save as..."},
                                           TMarkCase{"A && B", "A & B"}, TMarkCase{"end&", "end"},
                                           TMarkCase{"none", "none"}, TMarkCase{"&&&x", "&x"}));

}  // namespace
}  // namespace tnx
