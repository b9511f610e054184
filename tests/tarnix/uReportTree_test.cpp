// The report the window's tree shows, built over record lists made in memory: which row each
// record goes to and in which order, the Internet Explorer cache with and without its files,
// counts of -1, application rows, shortened paths, the check rules down to the records, the
// header-click sorting and the saved list's text.
#include "uReportTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uCommunityIds.h"
#include "uCustomDefine.h"
#include "uMiscLoad.h"
#include "uMiscWrapper.h"
#include "uSysUtils.h"

namespace tnx {
namespace {

class ReportTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(LoadMisc(ProgramFolder() + "misc.dll"), TMiscLoadResult::Ok); }
  static void TearDownTestSuite() { UnloadMisc(); }

  TFileRec* Add(int32_t type, const std::string& path, int64_t size, int64_t count = 1, bool checked = true,
                const std::string& root = std::string(), const std::string& name = std::string()) {
    auto* r = new TFileRec;
    r->Type = type;
    r->Path = path;
    r->Size = size;
    r->Count = count;
    r->Checked = checked;
    r->Root = root;
    r->Name = name;
    records.Add(r);
    return r;
  }
  void Build(bool ieShowFiles = false, bool hidePath = false) {
    TReportSettings s;
    s.IEShowFiles = ieShowFiles;
    s.HidePath = hidePath;
    s.CustomDefines = &defines;
    tree.Build(records, s);
  }
  std::vector<std::string> Column(int group, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < tree.ItemCount(group); ++i) out.push_back(tree.Text(TTreeRow{group, i}, column));
    return out;
  }
  std::vector<std::string> GroupTexts() {
    std::vector<std::string> out;
    for (int g = 0; g < tree.GroupCount(); ++g) out.push_back(tree.Text(TTreeRow{g, -1}, 0));
    return out;
  }

  TFileRecList records;
  TCustomDefineList defines;
  TReportTree tree;
};

TEST_F(ReportTreeTest, RowsInTheOrderFirstMetWithTheMruListsOnTop) {
  Add(CAT_USERTEMP, "c:\\t\\a.tmp", 10);
  Add(CAT_PREFETCH, "c:\\w\\p\\x.pf", 20);
  Add(CAT_MRU, "", 0, 4, true, "", "Run MRU");
  Add(CAT_USERTEMP, "c:\\t\\b.tmp", 30);
  records.Add(nullptr);  // a slot a clean emptied
  Add(CAT_MRU, "", 0, 2, true, "", "Open MRU");
  Add(CAT_OLSENT, "c:\\sent", 99);  // no row: not shown, not counted
  Add(0, "c:\\none", 99);
  Add(23, "c:\\none2", 99);
  Build();
  EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"User Junk files", "Prefetch files"}));
  // Each MRU record goes above the row's items met before it: the last one first.
  EXPECT_EQ(Column(0, 0), (std::vector<std::string>{"Open MRU", "Run MRU", "c:\\t\\a.tmp", "c:\\t\\b.tmp"}));
  EXPECT_EQ(tree.Text(TTreeRow{0, -1}, 1), "8");
  EXPECT_EQ(tree.Text(TTreeRow{0, -1}, 2), misc::FormatSize(40));
  EXPECT_EQ(tree.Record(0, 1), records[2]);
  EXPECT_EQ(tree.Record(0, 9), nullptr);
}

TEST_F(ReportTreeTest, InternetExplorerCacheWithAndWithoutItsFiles) {
  Add(CAT_IECACHE, "c:\\cache\\1.gif", 100, 1, true);
  Add(CAT_IECACHE, "c:\\cache\\2.js", 300, 1, true);
  Add(CAT_COOKIES, "c:\\cookies\\u@ad.txt", 5, 1, true);
  Build(true);
  ASSERT_EQ(tree.GroupCount(), 2);
  EXPECT_EQ(tree.ItemCount(0), 2);
  Build(false);
  EXPECT_EQ(tree.ItemCount(0), 0) << "only counted into its row";
  EXPECT_EQ(tree.Text(TTreeRow{0, -1}, 1), "2");
  EXPECT_EQ(tree.Text(TTreeRow{0, -1}, 2), misc::FormatSize(400));
  // Its check mark stands for every cache record, and for those alone.
  EXPECT_TRUE(tree.GroupChecked(0));
  tree.SetGroupChecked(0, false);
  EXPECT_FALSE(records[0]->Checked);
  EXPECT_FALSE(records[1]->Checked);
  EXPECT_TRUE(records[2]->Checked);
  EXPECT_FALSE(tree.GroupChecked(0));
  records[0]->Checked = true;
  EXPECT_FALSE(tree.GroupChecked(0)) << "checked only when every cache record is";
}

TEST_F(ReportTreeTest, ItemChecksAreTheRecordsOwn) {
  Add(CAT_WINTEMP, "c:\\w\\t\\1.tmp", 1, 1, false);
  Add(CAT_WINTEMP, "c:\\w\\t\\2.tmp", 1, 1, true);
  Build();
  // The tree shows what a clean would take: each record's own flag, even after a rebuild.
  EXPECT_FALSE(tree.ItemChecked(0, 0));
  EXPECT_TRUE(tree.ItemChecked(0, 1));
  tree.SetItemChecked(0, 0, true);
  EXPECT_TRUE(records[0]->Checked);
  tree.SetGroupChecked(0, false);  // a row with items leaves them to the tree
  EXPECT_TRUE(records[0]->Checked);
}

TEST_F(ReportTreeTest, GroupCheckPassedDownToTheRowsRecordsOnly) {
  Add(CAT_WINTEMP, "c:\\w\\t\\1.tmp", 1, 1, false);
  Add(CAT_PREFETCH, "c:\\w\\p\\x.pf", 1, 1, false);
  Add(CAT_WINTEMP, "c:\\w\\t\\2.tmp", 1, 1, true);
  Add(CAT_WINTEMP, "c:\\w\\t\\3.tmp", 1, 1, false);
  Build();
  ASSERT_EQ(tree.ItemCount(0), 3);
  // Through the tree, as a click on the category's check box passes it down.
  TTreeList list;
  list.SetSource(&tree);
  list.Reset();
  EXPECT_EQ(list.CheckState(TTreeRow{0, -1}), tcMixed);
  list.SetChecked(TTreeRow{0, -1}, true);
  EXPECT_EQ(list.CheckState(TTreeRow{0, -1}), tcChecked);
  EXPECT_TRUE(records[0]->Checked && records[2]->Checked && records[3]->Checked);
  EXPECT_FALSE(records[1]->Checked) << "another row's record";
  // A record the engine freed meanwhile is skipped and not counted.
  records.Free(3);
  EXPECT_EQ(tree.SetItemsChecked(0, 3, false), 0);
  EXPECT_FALSE(records[0]->Checked || records[2]->Checked);
  EXPECT_EQ(tree.SetItemsChecked(0, 3, true), 2);
  EXPECT_EQ(tree.SetItemsChecked(0, 99, true), 2) << "no more items than the row holds";
  EXPECT_EQ(tree.SetItemsChecked(5, 1, true), 0);
}

TEST_F(ReportTreeTest, CountOfMinusOneAndApplicationRows) {
  TCustomDefine app0("x.script", "Chrome"), app1("x.script", "Java");
  app0.Display = "Chrome cache";
  app1.Display = "Java cache";
  defines = {&app0, &app1};
  Add(CAT_CUSTOM + 1, "c:\\java\\1", 7, -1);
  Add(CAT_CUSTOM + 0, "c:\\chrome\\1", 8, 3);
  TFileRec* gone = Add(CAT_CUSTOM + 2, "c:\\gone\\1", 9, 1);  // an application the list no longer holds
  Add(CAT_IEHISTORY, "", 2048, -1, true, "", "Internet Explorer history");
  Build();
  EXPECT_FALSE(gone->Checked) << "a record no row shows is never removed";
  EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"Java cache", "Chrome cache", "Internet Explorer Additional"}));
  EXPECT_EQ(tree.Categories()[0].RowType, CAT_CUSTOM + 1);
  EXPECT_EQ(tree.Text(TTreeRow{0, 0}, 1), "") << "a count of -1 shows nothing";
  EXPECT_EQ(tree.Text(TTreeRow{0, -1}, 1), "1") << "and counts as one object";
  EXPECT_EQ(tree.Text(TTreeRow{2, 0}, 0), "Internet Explorer history") << "the name before the path";
}

// Community entries have rows of their own, named after the entry; a record of an entry the
// loaded definitions no longer hold has none, and is not removed unseen.
TEST_F(ReportTreeTest, CommunityEntryRows) {
  auto defs = std::make_shared<TCommunityDefs>();
  defs->Entries.resize(2);
  defs->Entries[0].Name = "Media Player Cache";
  defs->Entries[1].Name = "Browser Two";
  Add(CAT_COMMUNITY_FILES + 1, "c:\\b\\1", 5);
  Add(CAT_COMMUNITY_REGISTRY + 1, "HKCU\\Software\\B", 0, 1, true, "", "HKCU\\Software\\B");
  Add(CAT_COMMUNITY_FILES + 0, "c:\\m\\1", 6);
  TFileRec* unknown = Add(CAT_COMMUNITY_FILES + 7, "c:\\x\\1", 7);
  TReportSettings s;
  s.CustomDefines = &defines;
  s.Community = defs;
  tree.Build(records, s);
  EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"Browser Two", "Media Player Cache"}));
  EXPECT_EQ(tree.ItemCount(0), 2);
  EXPECT_FALSE(unknown->Checked);
  // Without the definitions no community row can be named: none is shown, none is removed.
  tree.Build(records, TReportSettings{});
  EXPECT_EQ(tree.GroupCount(), 0);
  for (const TFileRec* r : records) EXPECT_FALSE(r->Checked);
}

TEST_F(ReportTreeTest, ShortenedPaths) {
  Add(CAT_WINTEMP, "C:\\Windows\\Temp\\x.tmp", 1, 1, true, "c:\\windows\\temp\\");
  Add(CAT_MRU, "C:\\a\\b\\c\\file.txt", 1, 1, true, "C:\\a\\");
  Add(CAT_SYSJUNK, "D:\\data\\old.bak", 1, 1, true, "");
  Build(false, true);
  EXPECT_EQ(tree.Text(TTreeRow{0, 0}, 0), "x.tmp") << "the root taken out, whatever its case";
  EXPECT_EQ(tree.Text(TTreeRow{1, 0}, 0), "b\\c\\file.txt") << "MRU: the last two folders and the name";
  EXPECT_EQ(tree.Text(TTreeRow{2, 0}, 0), "D:\\data\\old.bak");
  Build(false, false);
  EXPECT_EQ(tree.Text(TTreeRow{0, 0}, 0), "C:\\Windows\\Temp\\x.tmp");
}

TEST_F(ReportTreeTest, HeaderClickSorting) {
  Add(CAT_USERTEMP, "c:\\u\\small", 10, 1);
  Add(CAT_USERTEMP, "c:\\u\\big", 500, 1);
  Add(CAT_USERTEMP, "c:\\u\\mid", 100, 1);
  Add(CAT_PREFETCH, "c:\\p\\1", 700, 1);
  Add(CAT_COOKIES, "c:\\c\\1", 1, 5);
  Add(CAT_COOKIES, "c:\\c\\2", 1, 5);
  Add(CAT_USERTEMP, "c:\\u\\mid2", 100, 1);
  Build();
  std::vector<int> order;
  tree.Sort(REPORT_COL_SIZE, true, &order);
  EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"User Junk files", "Prefetch files", "Tracking Cookies"}));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Column(0, 0), (std::vector<std::string>{"c:\\u\\big", "c:\\u\\mid", "c:\\u\\mid2", "c:\\u\\small"}))
      << "equal sizes keep their order";
  tree.Sort(REPORT_COL_SIZE, false, &order);
  EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"Tracking Cookies", "Prefetch files", "User Junk files"}));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(Column(2, 0), (std::vector<std::string>{"c:\\u\\small", "c:\\u\\mid", "c:\\u\\mid2", "c:\\u\\big"}));
  // The count sorts the category rows only.
  tree.Sort(REPORT_COL_COUNT, true, &order);
  EXPECT_EQ(GroupTexts(), (std::vector<std::string>{"Tracking Cookies", "User Junk files", "Prefetch files"}));
  EXPECT_EQ(Column(1, 0), (std::vector<std::string>{"c:\\u\\small", "c:\\u\\mid", "c:\\u\\mid2", "c:\\u\\big"}));
  tree.Sort(REPORT_COL_NAME, true, &order);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2})) << "the name column does not sort";
}

TEST_F(ReportTreeTest, SavedListText) {
  Add(CAT_PREFETCH, "C:\\Windows\\Prefetch\\SETUP.EXE-2A3B4C5D.pf", 34560, 1);
  Add(CAT_MRU, "", 0, -1, true, "", "Run MRU");
  Add(CAT_USERTEMP, "C:\\users\\root\\Temp\\\xE6\x97\xA5.tmp", 12288, 1);
  Add(CAT_IECACHE, "C:\\cache\\a.gif", 100, 1);
  Build(false);
  EXPECT_EQ(tree.ListText(),
            "[Prefetch files, objects 1, size 34560]\r\n"
            "    C:\\Windows\\Prefetch\\SETUP.EXE-2A3B4C5D.pf, type 8, count 1, size 34560\r\n"
            "[User Junk files, objects 2, size 12288]\r\n"
            "    , type 21, count -1, size 0\r\n"
            "    C:\\users\\root\\Temp\\\xE6\x97\xA5.tmp, type 4, count 1, size 12288\r\n"
            "[Internet Explorer Cache, objects 1, size 100]\r\n");
}

}  // namespace
}  // namespace tnx
