// The report's rows built from records made in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uCommunityIds.h"
#include "uCustomDefine.h"
#include "uMiscLoad.h"
#include "uMiscWrapper.h"
#include "uReportRows.h"
#include "uSysUtils.h"

using namespace tnx;

namespace {

// One expected answer of CategoryRowOf. The text and rowType fields are compared only when shown
// is true, so the cases without a row carry "" and 0 merely as fillers.
struct TRowCase {
  int32_t type;
  bool shown;
  const char* text;
  int32_t rowType;
};

class CategoryRowTest : public ::testing::TestWithParam<TRowCase> {};

TEST_P(CategoryRowTest, TextAndRowType) {
  TCustomDefine app0("x.script", "Zero"), app1("x.script", "One");
  app0.Display = "Zero cache";
  app1.Display = "One cache";
  // The order matters: position 0 answers type 256 and position 1 answers 257, which makes 258 the
  // first id past the end. The list holds pointers to the two locals, so they must live as long as
  // it is used.
  TCustomDefineList defines{&app0, &app1};
  const TRowCase& c = GetParam();
  TRowCategory cat;
  // The expected value may be false, so the assertion checks the refusal itself. The test then
  // returns before it looks at a category that has no agreed content.
  ASSERT_EQ(CategoryRowOf(c.type, &defines, cat), c.shown) << c.type;
  if (!c.shown) return;
  EXPECT_EQ(cat.text, c.text);
  EXPECT_EQ(cat.rowType, c.rowType);
}

// Types with a row of their own return their own number as the row type. Those that return 0 are
// told apart by the text alone: 4 and 21 both give "User Junk files", while 10 and 11 both give
// "Microsoft Office files". The ids 0, 12, 23, 255 and 258 lie in gaps or past the two scripts and
// must be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CategoryRowTest,
    ::testing::Values(TRowCase{1, true, "Tracking Cookies", 1}, TRowCase{2, true, "Internet Explorer Cache", 2},
                      TRowCase{3, true, "User Recents", 3}, TRowCase{4, true, "User Junk files", 0},
                      TRowCase{5, true, "Windows Updates Uninstallation files", 5},
                      TRowCase{6, true, "Temporary Windows files", 6}, TRowCase{7, true, "System Junk files", 7},
                      TRowCase{8, true, "Prefetch files", 8},
                      TRowCase{9, true, "Internet Explorer Updates Uninstallation files", 9},
                      TRowCase{10, true, "Microsoft Office files", 0}, TRowCase{11, true, "Microsoft Office files", 0},
                      TRowCase{13, true, "Outlook Express", 0}, TRowCase{14, true, "Mozilla FireFox", 0},
                      TRowCase{15, true, "Mozilla FireFox", 0},
                      TRowCase{16, true, "Windows Updates Orphan Uninstallation files", 16},
                      TRowCase{17, true, "Internet Explorer Additional", 0},
                      TRowCase{18, true, "Internet Explorer Additional", 0}, TRowCase{19, true, "Flock Browser", 0},
                      TRowCase{20, true, "Flock Browser", 0}, TRowCase{21, true, "User Junk files", 0},
                      TRowCase{22, true, "User db cache files", 22}, TRowCase{256, true, "Zero cache", 256},
                      TRowCase{257, true, "One cache", 257}, TRowCase{258, false, "", 0}, TRowCase{0, false, "", 0},
                      TRowCase{12, false, "", 0}, TRowCase{23, false, "", 0}, TRowCase{255, false, "", 0}));

// Community ids lie far above the scripts' and may have bit 8 set: they map to their entry's
// row, never to a script's, and an entry beyond the loaded file has no row.
TEST(CommunityRowTest, EntryRowsBesideTheScripts) {
  TCustomDefine app0("x.script", "Zero");
  app0.Display = "Zero cache";
  TCustomDefineList defines{&app0};
  TCommunityDefs community;
  // Two entries make offsets 0 and 1 valid, so CAT_COMMUNITY_FILES + 2 is the first id that must
  // be refused.
  community.Entries.resize(2);
  community.Entries[0].Name = "Chromium Cache";
  community.Entries[1].Name = "Media Player";
  // A registry id answers with the row type of the files id at the same offset:
  // CAT_COMMUNITY_REGISTRY + 1 gives CAT_COMMUNITY_FILES + 1. That is what lets both kinds of
  // record share one row.
  const struct {
    int32_t type;
    bool shown;
    const char* text;
    int32_t rowType;
  } cases[] = {
      {CAT_COMMUNITY_FILES, true, "Chromium Cache", CAT_COMMUNITY_FILES},
      {CAT_COMMUNITY_REGISTRY, true, "Chromium Cache", CAT_COMMUNITY_FILES},
      {CAT_COMMUNITY_REGISTRY + 1, true, "Media Player", CAT_COMMUNITY_FILES + 1},
      {CAT_COMMUNITY_FILES + 2, false, "", 0},        // beyond the file
      {CAT_COMMUNITY_FILES + 0x100, false, "", 0},    // bit 8 set: still no script's row
      {CAT_COMMUNITY_LAST + 1, false, "", 0},
      {0x300, false, "", 0},                          // bit 8 set but no script id
      {256, true, "Zero cache", 256},
  };
  for (const auto& c : cases) {
    TRowCategory cat;
    ASSERT_EQ(CategoryRowOf(c.type, &defines, cat, &community), c.shown) << c.type;
    if (!c.shown) continue;
    EXPECT_EQ(cat.text, c.text) << c.type;
    EXPECT_EQ(cat.rowType, c.rowType) << c.type;
  }
  // The community argument is optional. Without it even the id of the first entry has no row,
  // although the scripts' list is passed.
  TRowCategory cat;
  EXPECT_FALSE(CategoryRowOf(CAT_COMMUNITY_FILES, &defines, cat)) << "no file loaded";
}

// Builds the record list by hand and gives it to TReport. A record's position in list_ is the
// number by which the report's items refer to it, so the order of the Add calls decides the
// indexes the tests expect.
class ReportTest : public ::testing::Test {
 protected:
  // The expected sizes come from misc::FormatSize, so the library has to be bound first. A failed
  // assertion here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(LoadMisc(ProgramFolder() + "misc.dll"), TMiscLoadResult::Ok); }

  // Appends a record and returns a pointer that stays valid through later calls: when recs_ grows
  // it moves the owning pointers, not the records. The default count of 1 stands for a single
  // file.
  TFileRec* Add(int32_t type, const std::string& path, int64_t size, int64_t count = 1,
                const std::string& root = std::string(), const std::string& name = std::string()) {
    auto r = std::make_unique<TFileRec>();
    r->Type = type;
    r->Path = path;
    r->Size = size;
    r->Count = count;
    r->Root = root;
    r->Name = name;
    recs_.push_back(std::move(r));
    list_.push_back(recs_.back().get());
    return list_.back();
  }
  static std::vector<std::string> Texts(const std::vector<TReportRow>& rows) {
    std::vector<std::string> t;
    for (const TReportRow& r : rows) t.push_back(CategoryText(r, REPORT_COL_NAME));
    return t;
  }
  // Resolves a row's item indexes through the report, so it checks both the order of the items and
  // the text each one shows.
  static std::vector<std::string> Texts(const TReport& report, const TReportRow& row) {
    std::vector<std::string> t;
    for (uint32_t item : row.Items) t.push_back(report.ItemText(item, REPORT_COL_NAME));
    return t;
  }

  // Owns the records. Since list_ holds plain pointers, a test can set a slot to null without
  // freeing the record or shifting the indexes after it.
  std::vector<std::unique_ptr<TFileRec>> recs_;
  std::vector<TFileRec*> list_;
  TReportSettings settings_;
};

// The list ends up as 0 junk, 1 cookie, 2 null, 3 junk, 4 without a row. The junk row therefore
// holds items 0 and 3 and sums 10 + 20 = 30; the 99 of the last record enters no row.
TEST_F(ReportTest, RowsInFirstMetOrderWithTheirSums) {
  Add(CAT_SYSJUNK, "c:\\a.tmp", 10);
  Add(CAT_COOKIES, "c:\\c\\x@y.txt", 5);
  list_.push_back(nullptr);  // a record a clean removed
  Add(CAT_SYSJUNK, "c:\\b.tmp", 20);
  Add(CAT_OLSENT, "", 99);  // no row
  TReport report;
  report.Build(list_, settings_);
  ASSERT_EQ(report.Rows.size(), 2u);
  EXPECT_EQ(Texts(report.Rows), (std::vector<std::string>{"System Junk files", "Tracking Cookies"}));
  const TReportRow& junk = report.Rows[0];
  EXPECT_EQ(junk.RowType, 7);
  EXPECT_EQ(junk.Count, 2);
  EXPECT_EQ(junk.Size, 30);
  // The item rows are the records' indexes in the list, nothing copied.
  EXPECT_EQ(junk.Items, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(report.Record(junk.Items[1]), list_[3]);
  EXPECT_EQ(report.Record(2), nullptr);
  EXPECT_EQ(CategoryText(junk, REPORT_COL_COUNT), "2");
  EXPECT_EQ(CategoryText(junk, REPORT_COL_SIZE), misc::FormatSize(30));
  EXPECT_EQ(report.ItemText(3, REPORT_COL_NAME), "c:\\b.tmp");
  EXPECT_EQ(report.ItemText(3, REPORT_COL_COUNT), "1");
  EXPECT_EQ(report.ItemText(3, REPORT_COL_SIZE), misc::FormatSize(20));
  // A slot a clean emptied reads as an item without record.
  list_[3] = nullptr;
  // No new Build happens in between: the report reads the caller's list at each of these calls, so
  // the list must outlive the report.
  EXPECT_EQ(report.ItemText(3, REPORT_COL_NAME), "");
  EXPECT_EQ(report.Record(3), nullptr);
}

// The MRU record is added last yet listed first, while the two files keep their order. It has no
// path, so its name is shown, and its own count goes into the sum: 1 + 1 + 7 = 9.
TEST_F(ReportTest, MruListsComeFirstInTheUserJunkRow) {
  Add(CAT_USERTEMP, "c:\\t\\a.tmp", 1);
  Add(CAT_USERTEMP, "c:\\t\\b.tmp", 2);
  Add(CAT_MRU, "", 50, 7, "", "MRU History");
  TReport report;
  report.Build(list_, settings_);
  ASSERT_EQ(report.Rows.size(), 1u);
  EXPECT_EQ(Texts(report, report.Rows[0]), (std::vector<std::string>{"MRU History", "c:\\t\\a.tmp", "c:\\t\\b.tmp"}));
  EXPECT_EQ(report.Rows[0].Count, 9);
}

// The setting affects only the item list. Both passes give a count of 2 and a size of 300, with 0
// items when the files are hidden and 2 when they are shown.
TEST_F(ReportTest, InternetExplorerCacheFilesAreCountedOnlyUnlessShown) {
  Add(CAT_IECACHE, "c:\\ie\\a.gif", 100);
  Add(CAT_IECACHE, "c:\\ie\\b.htm", 200);
  for (bool show : {false, true}) {
    settings_.IEShowFiles = show;
    TReport report;
    report.Build(list_, settings_);
    ASSERT_EQ(report.Rows.size(), 1u);
    EXPECT_EQ(report.Rows[0].Count, 2);
    EXPECT_EQ(report.Rows[0].Size, 300);
    EXPECT_EQ(report.Rows[0].Items.size(), show ? 2u : 0u);
  }
}

// A count of -1 is counted as one object in the row's sum, but the record keeps the -1 and its
// count column stays blank.
TEST_F(ReportTest, CountOfMinusOneAddsOneAndShowsEmpty) {
  Add(CAT_IEHISTORY, "", 10, -1, "", "Internet Explorer History");
  TReport report;
  report.Build(list_, settings_);
  EXPECT_EQ(report.Rows[0].Count, 1);
  EXPECT_EQ(report.Record(report.Rows[0].Items[0])->Count, -1);
  EXPECT_EQ(report.ItemText(report.Rows[0].Items[0], REPORT_COL_COUNT), "");
}

// One input of DisplayPath with the text expected from it. The name field becomes the suffix of
// the test's name, so it must be unique and made of letters, digits or underscores.
struct TPathCase {
  const char* name;
  int32_t type;
  const char* path;
  const char* root;
  bool hide;
  const char* shown;
};

class DisplayPathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(DisplayPathTest, Shows) {
  const TPathCase& c = GetParam();
  TFileRec r;
  r.Type = c.type;
  r.Path = c.path;
  r.Root = std::string(c.root);
  EXPECT_EQ(DisplayPath(r, c.hide), c.shown);
}

// The root is matched without regard to case: "c:\windows\temp\" is cut from
// "C:\Windows\Temp\x.tmp" and leaves "x.tmp". A root that does not start the path changes nothing.
// Type 21 has no root here and keeps the last three parts of its path, or the whole path if it has
// fewer.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayPathTest,
    ::testing::Values(TPathCase{"RootRemoved", 6, "C:\\Windows\\Temp\\x.tmp", "c:\\windows\\temp\\", true, "x.tmp"},
                      TPathCase{"FullWithoutHide", 6, "C:\\Windows\\Temp\\x.tmp", "c:\\windows\\temp\\", false,
                                "C:\\Windows\\Temp\\x.tmp"},
                      TPathCase{"RootElsewhere", 7, "D:\\a\\x.bak", "c:\\", true, "D:\\a\\x.bak"},
                      TPathCase{"MruLastThree", 21, "C:\\a\\b\\c\\file.txt", "", true, "b\\c\\file.txt"},
                      TPathCase{"MruShort", 21, "c\\file.txt", "", true, "c\\file.txt"}),
    [](const ::testing::TestParamInfo<TPathCase>& i) { return std::string(i.param.name); });

TEST_F(ReportTest, SizeSortsRowsAndItemsCountSortsRowsOnly) {
  Add(CAT_SYSJUNK, "c:\\small.tmp", 1);
  Add(CAT_SYSJUNK, "c:\\big.tmp", 100);
  Add(CAT_COOKIES, "c:\\c1.txt", 50, 5);
  Add(CAT_PREFETCH, "c:\\p.pf", 60, 2);
  TReport report;
  report.Build(list_, settings_);
  // Descending by size gives junk 1 + 100 = 101, prefetch 60 and cookies 50. The items inside the
  // junk row are reordered as well, the larger file first.
  report.Sort(REPORT_COL_SIZE, true);
  EXPECT_EQ(Texts(report.Rows), (std::vector<std::string>{"System Junk files", "Prefetch files", "Tracking Cookies"}));
  EXPECT_EQ(Texts(report, report.Rows[0]), (std::vector<std::string>{"c:\\big.tmp", "c:\\small.tmp"}));
  report.Sort(REPORT_COL_COUNT, false);
  EXPECT_EQ(Texts(report.Rows), (std::vector<std::string>{"System Junk files", "Prefetch files", "Tracking Cookies"}))
      << "2, 2 and 5: equal counts keep their order";
  EXPECT_EQ(Texts(report, report.Rows[0]), (std::vector<std::string>{"c:\\big.tmp", "c:\\small.tmp"}));
  // Sorting by name changes nothing: a descending order by name would have put "Tracking Cookies"
  // first.
  report.Sort(REPORT_COL_NAME, true);
  EXPECT_EQ(Texts(report.Rows), (std::vector<std::string>{"System Junk files", "Prefetch files", "Tracking Cookies"}));
}

// One row per entry holds its files and its registry objects; a registry object shows its name.
TEST_F(ReportTest, CommunityEntryRowHoldsFilesAndRegistryObjects) {
  auto community = std::make_shared<TCommunityDefs>();
  community->Entries.resize(2);
  community->Entries[0].Name = "Chromium Cache";
  community->Entries[1].Name = "Media Player";
  settings_.Community = community;
  Add(CAT_COMMUNITY_FILES + 1, "c:\\p\\cache\\a.tmp", 10, 1, "c:\\p\\cache\\");
  Add(CAT_SYSJUNK, "c:\\b.tmp", 20);
  Add(CAT_COMMUNITY_FILES, "c:\\u\\default\\cache\\data_0", 30, 1, "c:\\u\\default\\cache\\");
  Add(CAT_COMMUNITY_REGISTRY + 1, "", 0, -1, "", "HKCU\\Software\\Player\\Recent");
  // A folder of the same entry, with the count -1. The player row's count is thus 1 for the file,
  // 1 for the registry object and 1 for this folder, and its size stays 10.
  Add(CAT_COMMUNITY_FILES + 1, "c:\\p\\cache\\", 0, -1, "c:\\p\\");
  TReport report;
  report.Build(list_, settings_);
  EXPECT_EQ(Texts(report.Rows), (std::vector<std::string>{"Media Player", "System Junk files", "Chromium Cache"}));
  const TReportRow& player = report.Rows[0];
  EXPECT_EQ(player.RowType, CAT_COMMUNITY_FILES + 1);
  EXPECT_EQ(player.Count, 3);
  EXPECT_EQ(player.Size, 10);
  EXPECT_EQ(Texts(report, player),
            (std::vector<std::string>{"c:\\p\\cache\\a.tmp", "HKCU\\Software\\Player\\Recent", "c:\\p\\cache\\"}));
  // Building again into the same report replaces its rows. With the paths hidden each record loses
  // its own root, so the folder under "c:\p\" shows as "cache\", while the registry object still
  // shows its name.
  settings_.HidePath = true;
  report.Build(list_, settings_);
  EXPECT_EQ(Texts(report, report.Rows[0]), (std::vector<std::string>{"a.tmp", "HKCU\\Software\\Player\\Recent", "cache\\"}));
  // Unchecking the entry's row unchecks its registry object too.
  for (TFileRec* r : list_) r->Checked = true;
  report.SetChecked(report.Rows[0], false);
  EXPECT_FALSE(list_[3]->Checked);
  EXPECT_FALSE(list_[0]->Checked);
  EXPECT_TRUE(list_[2]->Checked);
}

// A record that no row shows (its application or community entry is gone from the lists since
// the scan) is unchecked, so that a clean never removes it unseen.
TEST_F(ReportTest, ARecordWithoutARowIsNeverLeftChecked) {
  Add(CAT_COMMUNITY_FILES + 3, "c:\\x\\a.tmp", 10);
  Add(CAT_SYSJUNK, "c:\\b.tmp", 20);
  Add(CAT_CUSTOM + 9, "c:\\app\\c.tmp", 30);
  // Everything is checked before Build, so a cleared mark afterwards can only come from Build
  // itself. No community entries or applications are set in settings_, which leaves the first and
  // last records without a row.
  for (TFileRec* r : list_) r->Checked = true;
  TReport report;
  report.Build(list_, settings_);
  EXPECT_EQ(Texts(report.Rows), (std::vector<std::string>{"System Junk files"}));
  EXPECT_FALSE(list_[0]->Checked);
  EXPECT_TRUE(list_[1]->Checked);
  EXPECT_FALSE(list_[2]->Checked);
}

TEST_F(ReportTest, CheckMarksReachTheRecords) {
  Add(CAT_SYSJUNK, "c:\\a.tmp", 1);
  Add(CAT_SYSJUNK, "c:\\b.tmp", 1);
  Add(CAT_IECACHE, "c:\\ie\\x.gif", 1);
  Add(CAT_IECACHE, "c:\\ie\\y.gif", 1);
  settings_.SelFoundObjs = true;
  for (TFileRec* r : list_) r->Checked = true;
  TReport report;
  report.Build(list_, settings_);
  ASSERT_EQ(report.Rows.size(), 2u);
  EXPECT_TRUE(report.Rows[0].Checked);
  report.SetItemChecked(report.Rows[0].Items[1], false);
  EXPECT_TRUE(list_[0]->Checked);
  EXPECT_FALSE(list_[1]->Checked);
  // The row has no items to walk, yet both cache records must lose their marks, so unchecking a
  // row cannot rely on Items alone.
  report.SetChecked(report.Rows[1], false);  // the cache row without items
  EXPECT_FALSE(list_[2]->Checked);
  EXPECT_FALSE(list_[3]->Checked);
  // Checking the row overrides the single item cleared above: record 1 is checked again along with
  // record 0.
  report.SetChecked(report.Rows[0], true);
  EXPECT_TRUE(list_[0]->Checked);
  EXPECT_TRUE(list_[1]->Checked);
}

}  // namespace
