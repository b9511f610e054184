// The option pages by the keyboard alone: Tab and Shift+Tab go round every enabled control of a
// page in reading order, the scroll areas bring the focused control into view, the arrows work
// the lists and boxes, and an option changed with the keys only is saved.
#include <gtest/gtest.h>

#include <algorithm>

#include "uPagesFixture.h"

namespace tnx::test {
namespace {

// Every stop of a page in Tab order, at the options a first start writes; the first takes the
// focus at the start. A control added to a page joins its row where it stands on the page.
struct TTour {
  const char* page;
  void (TOptionsPages::*open)();
  std::vector<std::string> order;
};

const TTour kTours[] = {
    {"settings", &TOptionsPages::ShowSettings, {"bbScanOptions", "bbMainOptions", "bbAppsOptions"}},
    {"scan-options",
     &TOptionsPages::OpenScanOptions,
     {"cbxConfigSelect", "cbTrackCookies",    "cbEraseAll",   "cbCookiesIndexDat", "cbFireFoxCookies",
      "cbFlockCookies",  "cbUseDef",          "leKeepDomains", "cbCache",          "cbForceDel",
      "cbShowFiles",     "cbIEIndexDat",      "cbHistory",    "cbAddressBarUrls",  "cbIEUpdates",
      "cbOleDeleted",    "cbWinRecents",      "cbOffRecents", "cbTemp",            "cbMRUHistory",
      "cbDBcache",       "cbFireFoxCache",    "cbFlockCache", "cbOlDeleted",       "cbOlJunk",
      "cbWinUpdates",    "cbwuOrphanUpdates", "cbWinTemp",    "cbPrefetch",        "sepfDays",
      "cbFixedDrives",   "lbxFolders",        "cbDefExts",    "lbShow",            "eAddExts",
      "seDays",          "lbxExclude",        "bbExcludeAdd", "eExcludeMask",      "bbExcludeMask",
      "bbcoCancel"}},
    {"main-options",
     &TOptionsPages::OpenMainOptions,
     {"cbxLanguage", "cbScanLowPriority", "cbSelFoundObjs", "cbObjsInRB", "cbHidePath", "cbxLogLevel", "eRetention",
      "cbDelSaveLog", "cbAskConfirm", "cbShowProgress", "cbPlaySound", "cbEmptyRBin", "cbxSchedule", "bbmoCancel"}},
    {"apps-options", &TOptionsPages::OpenAppsOptions, {"lvApps", "eCommunityFilter", "lvCommunity", "bbaoClose"}},
};

class KeyboardPagesTest : public PagesTest {
 protected:
  TControl& Find(const std::string& name) {
    TControl* c = form.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  void Open(void (TOptionsPages::*open)(), const std::string& first) {
    (pages.get()->*open)();
    Find(first).SetFocus();
    Pump();
    ASSERT_EQ(FocusName(), first);
  }
  // The tour of one page: Tab from the first stop comes round in the order given, each stop
  // in a scroll area in view once it has the focus; the stops are exactly the page's enabled,
  // shown controls that take the focus; Shift+Tab goes the same way back. A screenshot of a
  // stop in the middle with its focus mark.
  void Tour(const TTour& t) {
    TScrollBox* areas[] = {&pages->Scan.sbScanOptions, &pages->Main.sbMainOptions, &pages->Apps.sbAppsOptions};
    Open(t.open, t.order.front());
    std::vector<std::string> forth;
    const HWND start = ::GetFocus();
    for (size_t i = 0; i < t.order.size() + 10; ++i) {
      forth.push_back(FocusName());
      for (TScrollBox* a : areas) {
        if (!::IsChild(a->Handle(), ::GetFocus())) continue;
        RECT box, area;
        ::GetWindowRect(::GetFocus(), &box);
        ::GetClientRect(a->Handle(), &area);
        ::MapWindowPoints(a->Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_TRUE(box.top >= area.top && box.bottom <= area.bottom) << t.page << ": " << forth.back() << " out of view";
      }
      PressKey(VK_TAB);
      if (::GetFocus() == start) break;
    }
    EXPECT_EQ(forth, t.order) << t.page;
    std::vector<std::string> stops = Stops(), want = t.order;
    std::sort(stops.begin(), stops.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(stops, want) << t.page << ": the page's tab stops";

    std::vector<std::string> back = TabTour(true), wantBack = t.order;
    std::reverse(wantBack.begin() + 1, wantBack.end());
    EXPECT_EQ(back, wantBack) << t.page << ": Shift+Tab";
    Find(t.order[t.order.size() / 2]).SetFocus();
    Shot(form.Handle(), std::string("keyboard-") + t.page);
  }
  // The names of the enabled, shown tab stops among the form's windows.
  std::vector<std::string> Stops() {
    struct TSeen {
      std::vector<std::string> names;
      static BOOL CALLBACK Add(HWND h, LPARAM lp) {
        const LONG style = ::GetWindowLongW(h, GWL_STYLE);
        TWindow* w = TWindow::FromHandle(h);
        if (w && (style & WS_TABSTOP) && ::IsWindowVisible(h) && ::IsWindowEnabled(h) &&
            !(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
          reinterpret_cast<TSeen*>(lp)->names.push_back(w->Name());
        return TRUE;
      }
    } seen;
    ::EnumChildWindows(form.Handle(), &TSeen::Add, reinterpret_cast<LPARAM>(&seen));
    return seen.names;
  }
};

TEST_F(KeyboardPagesTest, TabAndShiftTabGoRoundEveryControlInReadingOrderAndShowIt) {
  for (const TTour& t : kTours) Tour(t);
}

// The scan options page with its folder list and the list of default extensions in use: their
// buttons and lists are stops too, where they stand on the page.
TEST_F(KeyboardPagesTest, TheFolderListsControlsAreStopsOnceInUse) {
  config->Options.Core.System.FixedDrives = false;
  config->Options.Core.System.SelFolders = true;
  config->Options.Core.System.AddFolders = "C:\\Junk\\";
  pages->Scan.Load();
  pages->OpenScanOptions();
  pages->Scan.lbxFolders.SetItemIndex(0);
  pages->Scan.FolderClicked(0);
  pages->Scan.ToggleDefExts();
  std::vector<std::string> order = kTours[1].order;
  const auto at = std::find(order.begin(), order.end(), "lbxFolders");
  ASSERT_NE(at, order.end());
  order.insert(order.erase(at), {"cbAddFolders", "lbxFolders", "bbAdd", "bbRemove"});
  order.insert(std::find(order.begin(), order.end(), "lbShow") + 1, "lbxDefExts");
  Tour({"scan-options-folders", &TOptionsPages::OpenScanOptions, order});
}

// Space on a check box, the arrows in a drop-down box, then Tab to Save and Space or Enter on
// it: the option is in the file, as a user who never touches the mouse changes it.
TEST_F(KeyboardPagesTest, AnOptionChangedByTheKeysAloneIsSaved) {
  struct {
    void (TOptionsPages::*open)();
    const char* control;
    UINT key;  // what changes it
    UINT press;  // what presses the page's Save button
    std::vector<std::string> path;
    const char* xmlKey;
    const char* before;
    const char* after;
  } const cases[] = {
      {&TOptionsPages::OpenScanOptions, "cbTemp", VK_SPACE, VK_SPACE, {"core", "temp"}, "temp", "true", "false"},
      {&TOptionsPages::OpenScanOptions, "cbFlockCache", VK_SPACE, VK_RETURN, {"core", "flock"}, "cache", "false", "true"},
      {&TOptionsPages::OpenMainOptions, "cbxLogLevel", VK_UP, VK_SPACE, {"options", "log"}, "level", "6", "5"},
      {&TOptionsPages::OpenMainOptions, "cbEmptyRBin", VK_SPACE, VK_RETURN, {"options", "rbin"}, "emptyrbin", "false",
       "true"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(XmlText(Xml(), c.path, c.xmlKey), c.before) << c.control;
    Open(c.open, c.control);
    PressKey(c.key);
    const std::string save = c.open == &TOptionsPages::OpenScanOptions ? "bbcoSave" : "bbmoSave";
    for (int i = 0; i < 80 && FocusName() != save; ++i) PressKey(VK_TAB);
    ASSERT_EQ(FocusName(), save) << c.control << ": Save is reached once an option changed";
    PressKey(c.press);
    EXPECT_EQ(XmlText(Xml(), c.path, c.xmlKey), c.after) << c.control;
    EXPECT_FALSE(Find(save).Enabled()) << c.control;
  }
}

// The settings page's links open their pages from the keyboard, and the arrows move in the
// lists of the scan options page.
TEST_F(KeyboardPagesTest, EnterFollowsASettingsLinkAndTheArrowsMoveInTheLists) {
  Open(&TOptionsPages::ShowSettings, "bbMainOptions");
  PressKey(VK_RETURN);
  EXPECT_EQ(shown, &pMainOptions);
  Open(&TOptionsPages::OpenScanOptions, "cbxConfigSelect");
  TListBox& exclude = pages->Scan.lbxExclude;
  exclude.Add("C:\\Projects\\");
  exclude.Add("*.xlsx");
  exclude.SetFocus();
  PressKey(VK_DOWN);
  EXPECT_EQ(exclude.ItemIndex(), 0);
  PressKey(VK_DOWN);
  EXPECT_EQ(exclude.ItemIndex(), 1);
  EXPECT_TRUE(pages->Scan.bbExcludeRemove.Enabled()) << "an entry chosen by the keys can be removed";
  Shot(form.Handle(), "keyboard-scan-options-list");

  // The applications: the arrows move, Space ticks or unticks the script under the focus.
  Open(&TOptionsPages::OpenAppsOptions, "lvApps");
  TListView& apps = pages->Apps.lvApps;
  ASSERT_GE(apps.Count(), 2);
  PressKey(VK_HOME);
  PressKey(VK_DOWN);
  ASSERT_EQ(apps.ItemIndex(), 1);
  const bool was = apps.Checked(1), first = apps.Checked(0);
  PressKey(VK_SPACE);
  EXPECT_NE(apps.Checked(1), was);
  EXPECT_EQ(apps.Checked(0), first) << "only the focused script";
  Shot(form.Handle(), "keyboard-apps-options-ticked");
}

}  // namespace
}  // namespace tnx::test
