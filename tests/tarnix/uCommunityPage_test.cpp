// The community definitions on the applications page: the entries this machine has, by group,
// the filter, the warning asked before an entry goes on, the choice kept in the options file
// (and not taken when the file cannot be written), and the file downloaded anew from the
// suite's loopback server.
#include <gtest/gtest.h>

#include "uApplication.h"
#include "uCommunityOptions.h"
#include "uHttpTestServer.h"
#include "uPagesFixture.h"
#include "uStrUtils.h"

namespace tnx::test {
namespace {

// Four entries: one on by default, one with a warning, one for a program this machine lacks,
// one in a named group.
const char kDefinitions[] =
    "; Version: 240101\r\n"
    "[Alpha Cache *]\r\nLangSecRef=3021\r\nDefault=True\r\nFileKey1=%AppData%\\AlphaApp|*.tmp\r\n\r\n"
    "[Beta Logs *]\r\nLangSecRef=3025\r\nWarning=Removes the logs that support asks for.\r\n"
    "FileKey1=%AppData%\\Beta|*.log\r\n\r\n"
    "[Gamma Absent *]\r\nLangSecRef=3021\r\nDetect=HKCU\\Software\\TarnixTestNoSuchVendor\r\n"
    "FileKey1=%AppData%\\Gamma|*.*\r\n\r\n"
    "[Delta Browser *]\r\nSection=Browsers\r\nFileKey1=%AppData%\\Delta|*.dat\r\n";

class CommunityPageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    WriteAll(folder + "defines\\winapp2.ini", kDefinitions);
    Reload();
  }
  // As the window does after a start or an update: the file read, the page filled.
  void Reload() {
    const TCommunityLoad load = LoadCommunityDefinitions(config->Options, Trace);
    ASSERT_TRUE(load.Defs) << load.Error;
    config->Options.Core.Community.Defs = load.Defs;
    page().LoadCommunity();
  }
  TAppsOptionsPage& page() { return pages->Apps; }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int r = 0; r < page().lvCommunity.Count(); ++r)
      out.push_back(page().lvCommunity.ItemText(r, 0) + " | " + page().lvCommunity.ItemText(r, 1) + " | " +
                    (page().lvCommunity.Checked(r) ? "on" : "off"));
    return out;
  }
  int RowOf(const std::string& name) {
    for (int r = 0; r < page().lvCommunity.Count(); ++r)
      if (page().lvCommunity.ItemText(r, 0) == name) return r;
    return -1;
  }
  std::string Stored(const char* list) { return XmlText(Xml(), {"core", "community"}, list); }
};

TEST_F(CommunityPageTest, ListsTheEntriesThisMachineHasByGroupAndFilters) {
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha Cache | Applications (suggested) | off",
                                              "Delta Browser | Browsers | off", "Beta Logs | Windows | off"}))
      << "the absent program's entry is not listed; the one the file marks Default=True is only suggested";
  ShowPage(pAppsOptions);
  Shot(form.Handle(), "apps-community");
  const struct {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {{"brow", {"Delta Browser"}},
               {"ALPHA", {"Alpha Cache"}},
               {"windows", {"Beta Logs"}},
               {"nothing like it", {}},
               {"  ", {"Alpha Cache", "Delta Browser", "Beta Logs"}}};
  for (const auto& c : cases) {
    page().eCommunityFilter.SetText(c.filter);
    std::vector<std::string> names;
    for (int r = 0; r < page().lvCommunity.Count(); ++r) names.push_back(page().lvCommunity.ItemText(r, 0));
    EXPECT_EQ(names, c.names) << "filter \"" << c.filter << "\"";
  }
  EXPECT_TRUE(messages.empty());
}

// The count of the last scan beside each entry: nothing before the first scan, then the
// entry's objects, 0 for an entry that found none.
TEST_F(CommunityPageTest, EachEntryShowsWhatTheLastScanFound) {
  for (const char* name : {"Alpha Cache", "Beta Logs", "Delta Browser"})
    EXPECT_EQ(page().lvCommunity.ItemText(RowOf(name), 2), "") << name;
  page().SetFoundCounts({{0, 12}, {3, 1}});  // Alpha Cache and Delta Browser, by file order
  EXPECT_EQ(page().lvCommunity.ItemText(RowOf("Alpha Cache"), 2), "12");
  EXPECT_EQ(page().lvCommunity.ItemText(RowOf("Beta Logs"), 2), "0");
  EXPECT_EQ(page().lvCommunity.ItemText(RowOf("Delta Browser"), 2), "1");
  // A filter keeps the counts.
  page().eCommunityFilter.SetText("alpha");
  EXPECT_EQ(page().lvCommunity.ItemText(0, 2), "12");
  page().eCommunityFilter.SetText("");
  ShowPage(pAppsOptions);
  Shot(form.Handle(), "apps-community-found");
}

TEST_F(CommunityPageTest, AWarningIsAskedAndTheChoiceIsKept) {
  const std::string before = Xml();
  // No to the warning: the entry stays off and nothing is written.
  answers.push_back(IDNO);
  page().lvCommunity.SetChecked(RowOf("Beta Logs"), true);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("Beta Logs"), std::string::npos);
  EXPECT_NE(messages[0].text.find("Removes the logs that support asks for."), std::string::npos);
  EXPECT_EQ(messages[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_FALSE(page().lvCommunity.Checked(RowOf("Beta Logs")));
  EXPECT_EQ(Xml(), before);

  // Yes: on, and in the file at once.
  answers.push_back(IDYES);
  page().lvCommunity.SetChecked(RowOf("Beta Logs"), true);
  EXPECT_TRUE(page().lvCommunity.Checked(RowOf("Beta Logs")));
  EXPECT_EQ(Stored("enabled"), "\"Beta Logs\"");
  // A suggested entry is turned on like any other; turned off again it is kept as off.
  page().lvCommunity.SetChecked(RowOf("Alpha Cache"), true);
  EXPECT_EQ(Stored("enabled"), "\"Beta Logs\"|\"Alpha Cache\"");
  page().lvCommunity.SetChecked(RowOf("Alpha Cache"), false);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(Stored("disabled"), "\"Alpha Cache\"");
  // Delta has no warning: on without a question.
  page().lvCommunity.SetChecked(RowOf("Delta Browser"), true);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(Stored("enabled"), "\"Beta Logs\"|\"Delta Browser\"");

  // The next start reads the same choice (names with blanks are stored quoted).
  config = std::make_unique<TConfig>("tarnix.xml");
  config->Load();
  env.config = config.get();
  EXPECT_EQ(config->Options.Core.Community.Enabled, "\"Beta Logs\"|\"Delta Browser\"");
  EXPECT_EQ(config->Options.Core.Community.Disabled, "\"Alpha Cache\"");
}

TEST_F(CommunityPageTest, AChoiceThatCannotBeSavedIsNotTaken) {
  const std::string before = Xml();
  {
    // Another program holds the file without sharing it: the save cannot replace it.
    THandle held(::CreateFileW(WidePath(folder + "tarnix.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    page().lvCommunity.SetChecked(RowOf("Delta Browser"), true);
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(page().lvCommunity.Checked(RowOf("Delta Browser"))) << "the mark goes back";
  EXPECT_EQ(config->Options.Core.Community.Enabled, "") << "the choice is not taken";
  EXPECT_EQ(Xml(), before);
  // Once the file is free, the same click is taken.
  page().lvCommunity.SetChecked(RowOf("Delta Browser"), true);
  EXPECT_EQ(Stored("enabled"), "\"Delta Browser\"");
}

// The page's download against the loopback server: a whole file replaces the old one and is
// listed at once, the user's choices kept; a cut, an oversized or a cancelled download leaves
// the old file and its list, and says why.
class CommunityDownloadPageTest : public CommunityPageTest {
 protected:
  static constexpr DWORD kWait = 60000;
  void SetUp() override {
    CommunityPageTest::SetUp();
    ASSERT_TRUE(server.Started());
    config->Options.Core.Community.Url = server.BaseUrl() + "winapp2.ini";
    WriteAll(served.Path() + "winapp2.ini", fresh);
    ShowPage(pAppsOptions);
    page().Opened();
  }
  void TearDown() override {
    server.Release();
    CommunityPageTest::TearDown();
  }
  // The download started from its button and waited for to its end.
  void Download() {
    ASSERT_TRUE(page().bbCommunityDownload.Enabled());
    page().bbCommunityDownload.Click();
    ASSERT_TRUE(page().CommunityDownloading());
    ASSERT_TRUE(app::WaitUntil([&] { return !page().CommunityDownloading(); }, kWait));
    Pump();
  }
  // The download row in view, for the screenshot.
  void ShotRow(const std::string& name) {
    page().sbAppsOptions.ScrollTo(page().SCROLL_RANGE);
    Pump();
    Shot(form.Handle(), name);
  }
  std::string Status() { return page().lbCommunityStatus.Text(); }
  std::string Installed() { return ReadAll(folder + "defines\\winapp2.ini"); }

  // Alpha Cache again, a new entry, and enough of them that a small limit is passed.
  static std::string Fresh() {
    std::string s = "; Version: 270101\r\n; # of entries: 30\r\n"
                    "[Alpha Cache *]\r\nLangSecRef=3021\r\nFileKey1=%AppData%\\AlphaApp|*.tmp\r\n\r\n";
    for (int i = 1; i < 30; ++i)
      s += StrFormat("[Epsilon Tool %02d *]\r\nLangSecRef=3021\r\nFileKey1=%%AppData%%\\Epsilon%02d|*.log\r\n\r\n", i, i);
    return s;
  }
  const std::string fresh = Fresh();
  TScratch served{"pages_community_served"};
  THttpTestServer server{served.Path(), "/defs/"};
};

TEST_F(CommunityDownloadPageTest, AWholeFileIsPutInPlaceAndListedWithTheChoicesKept) {
  page().lvCommunity.SetChecked(RowOf("Alpha Cache"), true);
  ASSERT_EQ(Stored("enabled"), "\"Alpha Cache\"");
  Download();
  EXPECT_EQ(Status(), "Community definitions updated: version 270101, 30 entries.");
  EXPECT_EQ(Installed(), fresh);
  EXPECT_EQ(ReadAll(folder + "defines\\winapp2.ini.previous"), kDefinitions) << "the previous copy is kept";
  // The new file's entries, listed at once; the choice made before stays.
  EXPECT_EQ(page().lvCommunity.Count(), 30);
  ASSERT_GE(RowOf("Alpha Cache"), 0);
  EXPECT_TRUE(page().lvCommunity.Checked(RowOf("Alpha Cache")));
  EXPECT_GE(RowOf("Epsilon Tool 07"), 0);
  EXPECT_EQ(RowOf("Beta Logs"), -1);
  EXPECT_EQ(Stored("enabled"), "\"Alpha Cache\"");
  // The next scan takes the new file's entries.
  ASSERT_TRUE(config->Options.Core.Community.Defs);
  EXPECT_EQ(config->Options.Core.Community.Defs->Entries.size(), 30u);
  EXPECT_TRUE(page().bbCommunityDownload.Enabled());
  EXPECT_FALSE(page().bbCommunityCancel.Visible());
  EXPECT_TRUE(messages.empty());
  ShotRow("apps-community-updated");
}

TEST_F(CommunityDownloadPageTest, ACutOrOversizedFileLeavesTheOldOne) {
  using TMode = THttpTestServer::TMode;
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* says;
  } cases[] = {
      {"a connection closed halfway",
       [&] { server.Route("/defs/winapp2.ini", {200, fresh, TMode::DropAfter, fresh.size() / 2}); }, "interrupted"},
      {"a file cut short without a length",
       [&] { WriteAll(served.Path() + "winapp2.ini", fresh.substr(0, fresh.size() / 2)); }, "it is incomplete"},
      {"a file larger than the limit", [&] { page().DownloadLimit = 1000; }, "too large"},
  };
  for (const auto& c : cases) {
    server.ClearRoutes();
    WriteAll(served.Path() + "winapp2.ini", fresh);
    page().DownloadLimit = COMMUNITY_DOWNLOAD_MAX_SIZE;
    c.arrange();
    const std::vector<std::string> before = Rows();
    Download();
    EXPECT_EQ(Status().rfind("The community definitions were not updated, the file you had stays: ", 0), 0u)
        << c.what << ": " << Status();
    EXPECT_NE(Status().find(c.says), std::string::npos) << c.what << ": " << Status();
    EXPECT_EQ(Installed(), kDefinitions) << c.what;
    EXPECT_FALSE(FileExists(folder + "defines\\winapp2.ini.previous")) << c.what;
    EXPECT_EQ(Rows(), before) << c.what;
    EXPECT_TRUE(page().bbCommunityDownload.Enabled()) << c.what;
  }
  ShotRow("apps-community-failed");
  EXPECT_TRUE(messages.empty());
}

TEST_F(CommunityDownloadPageTest, ACancelStopsTheDownloadAndKeepsTheOldFile) {
  server.Route("/defs/winapp2.ini", {200, fresh, THttpTestServer::TMode::HoldAfter, fresh.size() / 2});
  page().bbCommunityDownload.Click();
  ASSERT_TRUE(server.WaitHolding(kWait));
  // While it runs: its progress, a Cancel, and no second download.
  ASSERT_TRUE(app::WaitUntil([&] { return Status().find("Downloading the community definitions: ") == 0; }, kWait))
      << Status();
  EXPECT_TRUE(page().bbCommunityCancel.Visible());
  EXPECT_FALSE(page().bbCommunityDownload.Enabled());
  EXPECT_FALSE(page().StartCommunityDownload());
  ShotRow("apps-community-downloading");
  page().bbCommunityCancel.Click();
  ASSERT_TRUE(app::WaitUntil([&] { return !page().CommunityDownloading(); }, kWait));
  Pump();
  EXPECT_EQ(Status(), "The download was cancelled, the community definitions you had stay.");
  EXPECT_EQ(Installed(), kDefinitions);
  EXPECT_FALSE(page().bbCommunityCancel.Visible());
  EXPECT_TRUE(page().bbCommunityDownload.Enabled());
  ShotRow("apps-community-cancelled");
}

TEST_F(CommunityDownloadPageTest, WithoutAnAddressThePageSaysWhereToSetIt) {
  config->Options.Core.Community.Url = "";
  page().Opened();
  EXPECT_FALSE(page().bbCommunityDownload.Enabled());
  EXPECT_FALSE(page().StartCommunityDownload());
  EXPECT_NE(Status().find("core\\community\\url"), std::string::npos) << Status();
  EXPECT_TRUE(server.Requests().empty());
  ShotRow("apps-community-no-address");
}

}  // namespace
}  // namespace tnx::test
