// The community definitions on the applications page: the entries this machine has, by group,
// the filter, the warning asked before an entry goes on, and the choice kept in the options
// file (and not taken when the file cannot be written).
#include <gtest/gtest.h>

#include "uCommunityOptions.h"
#include "uPagesFixture.h"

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

}  // namespace
}  // namespace tnx::test
