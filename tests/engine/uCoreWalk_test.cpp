// Stages 3 and 4 on fixture trees: root reduction, the walk with its items and inherited masks,
// folder exclusion, the matching and re-filtering of names, acceptance by type and age, the
// completion of records, malformed masks, and links that are never entered.
#include <thread>

#include "uCoreTest.h"

using namespace tnx;
using namespace tnx::test;

namespace {

class WalkTest : public CoreTest {
 protected:
  // These tests read what the walk asks to post, folder by folder and mask by mask: the message
  // protocol posts every request then. Its rate limit and merging are tested on their own.
  void SetUp() override {
    CoreTest::SetUp();
    core_.Poster.SetInterval(0);
  }
  int32_t TypeOf(const std::string& path) {
    const TFileRec* r = FoundPath(path);
    return r ? r->Type : -1;
  }
};

TEST_F(WalkTest, DriveRootAndTheIECacheBelowIt) {
  TScratch d("drive", TScratch::DRIVE_C);
  const std::string cache = d.Path() + "users\\me\\inetcache\\";
  for (const char* f : {"a.tmp", "b.txt", "users\\f.tmp"}) WriteFile(d / f, "1");
  for (const char* f : {"c.txt", "desktop.ini", "d.tmp", "sub\\e.dat"}) WriteFile(cache + f, "22");
  // In the builders' order: the IE cache (2) before the system junk of the drive (15).
  TFolderItem* ie = AddItem(cache, CAT_IECACHE, "*", true, "desktop.ini|index.dat", "*\\AntiPhishing\\");
  TFolderItem* drive = AddItem(d.Path(), CAT_SYSJUNK, "*.tmp", true);
  Walk();
  EXPECT_EQ(core_.Roots, TStringList{d.Path()});
  EXPECT_TRUE(ie->Nested);
  EXPECT_TRUE(ie->Done && drive->Done);
  EXPECT_EQ(TypeOf(d / "a.tmp"), CAT_SYSJUNK);
  EXPECT_EQ(TypeOf(d / "users\\f.tmp"), CAT_SYSJUNK);
  EXPECT_EQ(TypeOf(cache + "c.txt"), CAT_IECACHE);
  EXPECT_EQ(TypeOf(cache + "d.tmp"), CAT_IECACHE) << "the cache's own masks, not the drive's";
  EXPECT_EQ(TypeOf(cache + "sub\\e.dat"), CAT_IECACHE);
  EXPECT_EQ(FoundPath(d / "b.txt"), nullptr);
  EXPECT_EQ(FoundPath(cache + "desktop.ini"), nullptr);
  EXPECT_EQ(FoundBelow(d.Path()).size(), 5u);
  ExpectFoundSumsMatch();
}

TEST_F(WalkTest, ExcludedFolderIsNeverEntered) {
  TScratch d("exclude", TScratch::DRIVE_C);
  WriteFile(d / "keep.tmp", "1");
  WriteFile(d / "Recycled\\x.tmp", "1");
  WriteFile(d / "Recycled\\sub\\y.tmp", "1");
  AddItem(d.Path(), CAT_SYSJUNK, "*.tmp", true, "", "*recycled\\");
  Walk();
  EXPECT_EQ(Names(FoundBelow(d.Path())), TStringList{"keep.tmp"});
  for (const std::string& text : sink_.Texts(WM_CORE_PROGRESS))
    EXPECT_EQ(LowerAZ(text).find("recycled"), std::string::npos) << text;
}

// An item of its own inside a folder that an enclosing walk excludes is still processed (a drive
// scan leaves out the profiles folder, where the IE cache lives); the excluded folder's other
// files and folders stay untouched.
TEST_F(WalkTest, ItemInsideAnExcludedFolderIsStillProcessed) {
  TScratch d("exclitem", TScratch::DRIVE_C);
  const std::string cache = d.Path() + "users\\me\\cache\\";
  WriteFile(d / "users\\x.tmp", "1");
  WriteFile(d / "users\\other\\y.tmp", "1");
  WriteFile(cache + "c.txt", "1");
  AddItem(cache, CAT_IECACHE, "*", true);
  AddItem(d.Path(), CAT_SYSJUNK, "*.tmp", true, "", d.Path() + "users\\");
  Walk();
  EXPECT_EQ(Names(FoundBelow(d.Path())), TStringList{"c.txt"});
  for (const std::string& text : sink_.Texts(WM_CORE_PROGRESS)) EXPECT_FALSE(SameTextAZ(text, d / "users\\other\\"));
}

// An earlier root that lies inside a later item without subfolders (the user's temp folder and
// LocalAppData for the icon cache) is still walked with its own masks.
TEST_F(WalkTest, EarlierRootInsideALaterItem) {
  TScratch d("earlier", TScratch::DRIVE_C);
  WriteFile(d / "temp\\old.txt", "1");
  SetAgeHours(d / "temp\\old.txt", 48, 48);
  WriteFile(d / "IconCache.db", "22");
  WriteFile(d / "other.txt", "1");
  TFolderItem* temp = AddItem(d / "temp\\", CAT_USERTEMP, "*", true);
  AddItem(d.Path(), CAT_DBCACHE, "IconCache.db");
  Walk();
  EXPECT_EQ(core_.Roots, TStringList{d.Path()});
  EXPECT_TRUE(temp->Done);
  EXPECT_EQ(TypeOf(d / "temp\\old.txt"), CAT_USERTEMP);
  EXPECT_EQ(TypeOf(d / "IconCache.db"), CAT_DBCACHE);
  EXPECT_EQ(FoundBelow(d.Path()).size(), 2u);
  ExpectFoundSumsMatch();
}

// A nested item listed before a second item of the same folder does not hide that second item.
TEST_F(WalkTest, SameFolderItemAfterANestedOne) {
  TScratch d("samefolder", TScratch::DRIVE_C);
  WriteFile(d / "x.a", "1");
  WriteFile(d / "x.b", "1");
  WriteFile(d / "sub\\y.n", "1");
  AddItem(d.Path(), CAT_CUSTOM, "*.a");
  AddItem(d / "sub\\", CAT_CUSTOM + 1, "*.n");
  AddItem(d.Path(), CAT_CUSTOM + 2, "*.b");
  Walk();
  EXPECT_EQ(TypeOf(d / "x.a"), CAT_CUSTOM);
  EXPECT_EQ(TypeOf(d / "sub\\y.n"), CAT_CUSTOM + 1);
  EXPECT_EQ(TypeOf(d / "x.b"), CAT_CUSTOM + 2);
  for (const auto& item : core_.Items) EXPECT_TRUE(item->Done);
}

// Several items of one folder, the first of them with subfolders: every item is processed with
// its own masks, age rule and RemEmpty, and no name is taken twice. The folder holds x.a, x.b,
// x.log (fresh), old.log and old.tmp (two days old); sub\ holds y.a, y.b, fresh.log and
// old2.log; own\ holds z.a and z.b, and in one layout has an item of its own.
struct TSameFolderItem {
  int32_t type;
  const char* masks;
  bool subfolders;
  bool remEmpty;
};
struct TSameFolderCase {
  const char* name;
  std::vector<TSameFolderItem> items;  // all on the test folder, in list order
  bool ownItem;                        // an item "*.b" of category 258 on own\, listed last
  std::vector<std::pair<const char*, int32_t>> found;  // path below the folder, type
};

void PrintTo(const TSameFolderCase& c, std::ostream* os) { *os << c.name; }

class SameFolderItemsTest : public CoreTest, public ::testing::WithParamInterface<TSameFolderCase> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    core_.Poster.SetInterval(0);
  }
};

TEST_P(SameFolderItemsTest, EveryItemOnceEachNameOnce) {
  const TSameFolderCase& c = GetParam();
  TScratch d("sameitems", TScratch::DRIVE_C);
  for (const char* f : {"x.a", "x.b", "x.log", "old.log", "old.tmp", "sub\\y.a", "sub\\y.b", "sub\\fresh.log",
                        "sub\\old2.log", "own\\z.a", "own\\z.b"})
    WriteFile(d / f, "1");
  for (const char* f : {"old.log", "old.tmp", "sub\\old2.log"}) SetAgeHours(d / f, 48, 48);
  std::vector<TFolderItem*> items;
  for (const TSameFolderItem& it : c.items) {
    items.push_back(AddItem(d.Path(), it.type, it.masks, it.subfolders));
    items.back()->RemEmpty = it.remEmpty;
  }
  if (c.ownItem) items.push_back(AddItem(d / "own\\", CAT_CUSTOM + 2, "*.b"));
  Walk();
  std::vector<std::pair<std::string, int32_t>> found, expected;
  for (const TFileRec* r : FoundObjects) found.emplace_back(r->Path.substr(d.Path().size()), r->Type);
  for (const auto& f : c.found) expected.emplace_back(f.first, f.second);
  // The exact objects with their categories; the order within a folder is the system's.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  for (const TFolderItem* item : items) EXPECT_TRUE(item->Done);
  // Each record carries the RemEmpty of the item that took it.
  for (const TFileRec* r : FoundObjects) {
    for (const TSameFolderItem& it : c.items) {
      if (it.type != r->Type) continue;
      EXPECT_EQ(r->RemEmpty, it.remEmpty) << r->Path;
    }
  }
  ExpectFoundSumsMatch();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SameFolderItemsTest,
    ::testing::Values(
        TSameFolderCase{"SecondWithoutSubfolders",
                        {{CAT_CUSTOM, "*.a", true, false}, {CAT_CUSTOM + 1, "*.b", false, true}},
                        false,
                        {{"x.a", CAT_CUSTOM}, {"x.b", CAT_CUSTOM + 1}, {"sub\\y.a", CAT_CUSTOM}, {"own\\z.a", CAT_CUSTOM}}},
        TSameFolderCase{"SecondWithSubfolders",
                        {{CAT_CUSTOM, "*.a", true, false}, {CAT_CUSTOM + 1, "*.b", true, true}},
                        false,
                        {{"x.a", CAT_CUSTOM},
                         {"x.b", CAT_CUSTOM + 1},
                         {"sub\\y.a", CAT_CUSTOM},
                         {"sub\\y.b", CAT_CUSTOM + 1},
                         {"own\\z.a", CAT_CUSTOM},
                         {"own\\z.b", CAT_CUSTOM + 1}}},
        // The user temp item takes what is older than a day; the application's masks then take
        // the fresh logs, never the old ones a second time.
        TSameFolderCase{"UserTempAndAScript",
                        {{CAT_USERTEMP, "*", true, false}, {CAT_CUSTOM + 1, "*.log", true, true}},
                        false,
                        {{"old.log", CAT_USERTEMP},
                         {"old.tmp", CAT_USERTEMP},
                         {"x.log", CAT_CUSTOM + 1},
                         {"sub\\old2.log", CAT_USERTEMP},
                         {"sub\\fresh.log", CAT_CUSTOM + 1}}},
        TSameFolderCase{"ThreeItemsOverlapping",
                        {{CAT_CUSTOM, "*.a", true, false},
                         {CAT_CUSTOM + 1, "x.*", false, false},
                         {CAT_CUSTOM + 3, "*.b", true, true}},
                        false,
                        {{"x.a", CAT_CUSTOM},
                         {"x.b", CAT_CUSTOM + 1},
                         {"x.log", CAT_CUSTOM + 1},
                         {"sub\\y.a", CAT_CUSTOM},
                         {"sub\\y.b", CAT_CUSTOM + 3},
                         {"own\\z.a", CAT_CUSTOM},
                         {"own\\z.b", CAT_CUSTOM + 3}}},
        // A folder's item of its own does not hide the recursive items above it: there too each
        // name is the first rule's, in the scripts' order.
        TSameFolderCase{"FolderWithAnItemOfItsOwn",
                        {{CAT_CUSTOM, "*.a", true, false}, {CAT_CUSTOM + 1, "*.b", true, true}},
                        true,
                        {{"x.a", CAT_CUSTOM},
                         {"x.b", CAT_CUSTOM + 1},
                         {"own\\z.a", CAT_CUSTOM},
                         {"own\\z.b", CAT_CUSTOM + 1},
                         {"sub\\y.a", CAT_CUSTOM},
                         {"sub\\y.b", CAT_CUSTOM + 1}}},
        // Without subfolders first, as before: the items one after the other, each name once.
        TSameFolderCase{"FirstWithoutSubfolders",
                        {{CAT_CUSTOM, "x.*", false, false}, {CAT_CUSTOM + 1, "*.b", true, true}},
                        false,
                        {{"x.a", CAT_CUSTOM},
                         {"x.b", CAT_CUSTOM},
                         {"x.log", CAT_CUSTOM},
                         {"sub\\y.b", CAT_CUSTOM + 1},
                         {"own\\z.b", CAT_CUSTOM + 1}}}),
    [](const ::testing::TestParamInfo<TSameFolderCase>& info) { return std::string(info.param.name); });

// Two rules for one folder that both walk its subfolders: each takes its turn, and a file both
// match is one object, the first rule's.
TEST_F(WalkTest, SecondRecursiveItemOfOneFolderIsWalkedAndSharedFilesAreTakenOnce) {
  TScratch d("tworecursive", TScratch::DRIVE_C);
  for (const char* f : {"x.log", "x.tmp", "sub\\y.log", "sub\\y.tmp", "sub\\both.log"}) WriteFile(d / f, "1");
  AddItem(d.Path(), CAT_CUSTOM, "*.log", true);
  AddItem(d.Path(), CAT_CUSTOM + 1, "*.tmp|both.*", true);
  Walk();
  EXPECT_EQ(TypeOf(d / "x.log"), CAT_CUSTOM);
  EXPECT_EQ(TypeOf(d / "sub\\y.log"), CAT_CUSTOM);
  EXPECT_EQ(TypeOf(d / "x.tmp"), CAT_CUSTOM + 1);
  EXPECT_EQ(TypeOf(d / "sub\\y.tmp"), CAT_CUSTOM + 1);
  EXPECT_EQ(TypeOf(d / "sub\\both.log"), CAT_CUSTOM);
  EXPECT_EQ(FoundBelow(d.Path()).size(), 5u);
  for (const auto& item : core_.Items) EXPECT_TRUE(item->Done);
}

// An application script's folder inside the junk sweep's folder: the sweep still finds its
// junk there and below, exactly what it finds without the script, and the script takes what is
// left to it. The folder holds a.tmp; app\ holds b.tmp and c.log; app\sub\ e.tmp and f.log.
struct TScriptBesideSweepCase {
  const char* name;
  bool recursive;  // the script's item walks its subfolders
  std::vector<std::pair<const char*, int32_t>> found;
};

void PrintTo(const TScriptBesideSweepCase& c, std::ostream* os) { *os << c.name; }

class ScriptBesideSweepTest : public CoreTest, public ::testing::WithParamInterface<TScriptBesideSweepCase> {};

TEST_P(ScriptBesideSweepTest, TheSweepFindsTheSameWithOrWithoutTheScript) {
  const TScriptBesideSweepCase& c = GetParam();
  TScratch d("scriptsweep", TScratch::DRIVE_C);
  for (const char* f : {"a.tmp", "app\\b.tmp", "app\\c.log", "app\\sub\\e.tmp", "app\\sub\\f.log"}) WriteFile(d / f, "1");
  auto walk = [&](bool script) {
    FoundObjects.Clear();
    sink_.Clear();
    core_.FreeItems();
    core_.Roots.clear();
    if (script) AddItem(d / "app\\", CAT_CUSTOM, "*.log|*.tmp", c.recursive);
    AddItem(d.Path(), CAT_SYSJUNK, "*.tmp", true);
    Walk();
    std::vector<std::pair<std::string, int32_t>> found;
    for (const TFileRec* r : FoundObjects) found.emplace_back(LowerAZ(r->Path.substr(d.Path().size())), r->Type);
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::pair<std::string, int32_t>> sweep = walk(false);
  const std::vector<std::pair<std::string, int32_t>> found = walk(true);
  std::vector<std::pair<std::string, int32_t>> expected;
  for (const auto& f : c.found) expected.emplace_back(f.first, f.second);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  std::vector<std::pair<std::string, int32_t>> sweepWithScript;
  for (const auto& f : found)
    if (f.second == CAT_SYSJUNK) sweepWithScript.push_back(f);
  EXPECT_EQ(sweepWithScript, sweep);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScriptBesideSweepTest,
    ::testing::Values(TScriptBesideSweepCase{"FlatScript",
                                             false,
                                             {{"a.tmp", CAT_SYSJUNK},
                                              {"app\\b.tmp", CAT_SYSJUNK},
                                              {"app\\c.log", CAT_CUSTOM},
                                              {"app\\sub\\e.tmp", CAT_SYSJUNK}}},
                      TScriptBesideSweepCase{"RecursiveScript",
                                             true,
                                             {{"a.tmp", CAT_SYSJUNK},
                                              {"app\\b.tmp", CAT_SYSJUNK},
                                              {"app\\c.log", CAT_CUSTOM},
                                              {"app\\sub\\e.tmp", CAT_SYSJUNK},
                                              {"app\\sub\\f.log", CAT_CUSTOM}}}),
    [](const ::testing::TestParamInfo<TScriptBesideSweepCase>& info) { return std::string(info.param.name); });

// The plain walk that reaches nested items enters only the folders on the way to them.
TEST_F(WalkTest, PlainWalkEntersOnlyFoldersOnTheWay) {
  TScratch d("plain", TScratch::DRIVE_C);
  WriteFile(d / "a.x", "1");
  WriteFile(d / "wide\\deep\\z.n", "1");
  WriteFile(d / "to\\item\\y.n", "1");
  AddItem(d.Path(), CAT_CUSTOM, "*.x");
  AddItem(d / "to\\item\\", CAT_CUSTOM + 1, "*.n");
  Walk();
  EXPECT_EQ(Names(FoundBelow(d.Path())), (TStringList{"a.x", "y.n"}));
  const std::vector<std::string> entered = sink_.Texts(WM_CORE_PROGRESS);
  EXPECT_EQ(entered, (std::vector<std::string>{d.Path(), d / "to\\", d / "to\\item\\"}));
}

struct TRootsCase {
  const char* name;
  std::vector<std::pair<const char*, bool>> items;  // folder below the test folder, SubFolders
  std::vector<const char*> roots;
  std::vector<bool> nested;
};

class CompileRootsTest : public CoreTest, public ::testing::WithParamInterface<TRootsCase> {};

TEST_P(CompileRootsTest, ReducesToRootsAndMarksNestedItems) {
  TScratch d("roots", TScratch::DRIVE_C);
  for (const char* f : {"a\\b\\", "x\\", "y\\"}) MakeDirs(d / f);
  for (const auto& it : GetParam().items) AddItem(*it.first ? d / it.first : std::string(), CAT_CUSTOM, "*", it.second);
  ASSERT_TRUE(core_.CompileRoots());
  TStringList roots;
  for (const char* r : GetParam().roots) roots.push_back(d / r);
  EXPECT_EQ(core_.Roots, roots);
  ASSERT_EQ(core_.Items.size(), GetParam().nested.size());
  for (size_t i = 0; i < core_.Items.size(); ++i) EXPECT_EQ(core_.Items[i]->Nested, GetParam().nested[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompileRootsTest,
    ::testing::Values(TRootsCase{"InnerWithoutSubfolders", {{"a\\", true}, {"a\\b\\", false}}, {"a\\"}, {false, true}},
                      TRootsCase{"InnerWithSubfolders", {{"a\\", false}, {"a\\b\\", true}}, {"a\\"}, {false, true}},
                      TRootsCase{"OuterReplacesInner", {{"a\\b\\", true}, {"a\\", true}}, {"a\\"}, {true, true}},
                      TRootsCase{"OuterWithoutSubfoldersAfterInner", {{"a\\b\\", true}, {"a\\", false}}, {"a\\"},
                                 {true, false}},
                      TRootsCase{"Unrelated", {{"x\\", false}, {"y\\", true}}, {"x\\", "y\\"}, {false, false}},
                      TRootsCase{"SameFolder", {{"a\\", false}, {"a\\", true}}, {"a\\"}, {false, true}},
                      TRootsCase{"MissingFolder", {{"missing\\", true}, {"x\\", false}}, {"x\\"}, {false, false}},
                      TRootsCase{"EmptyFolder", {{"", false}}, {}, {false}}),
    [](const ::testing::TestParamInfo<TRootsCase>& info) { return std::string(info.param.name); });

// One listing per folder: the records come mask by mask, each in listing order, and a name that
// two masks match is taken once, by the first.
TEST_F(WalkTest, MaskByMaskInListingOrderEachNameOnce) {
  TScratch d("order", TScratch::DRIVE_C);
  const std::vector<std::pair<const char*, int>> files = {{"b.log", 1},  {"a.tmp", 20},   {"c.log", 300},
                                                          {"d.tmp", 4000}, {"e.LOG", 50000}, {"setup.logx", 600000}};
  for (const auto& f : files) WriteFile(d / f.first, std::string(static_cast<size_t>(f.second), 'x'));
  const TStringList masks = {"*.log", "*.tmp", "*.*", "*"};
  AddItem(d.Path(), CAT_CUSTOM, JoinDelimited(masks, '|'));

  // What one search per mask followed by the mask filter gives, with this folder's order.
  std::vector<std::string> listing;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((d.Path() + "*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    if (fd.cFileName[0] != '.') listing.push_back(fd.cFileName);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  std::vector<std::string> expected;
  std::vector<int64_t> perMask;
  for (const std::string& m : masks) {
    int64_t n = 0;
    for (const std::string& name : listing)
      if (MatchesMask(name, m) && std::find(expected.begin(), expected.end(), name) == expected.end()) {
        expected.push_back(name);
        ++n;
      }
    if (n) perMask.push_back(n);
  }

  Walk();
  EXPECT_EQ(Names(FoundBelow(d.Path())), expected);
  EXPECT_EQ(expected.size(), files.size());
  std::vector<int64_t> counts;
  for (const TSinkMessage& m : sink_.Messages())
    if (m.Message == WM_CORE_FOUND) counts.push_back(m.Item.Count);
  EXPECT_EQ(counts, perMask);
  EXPECT_EQ(counts, (std::vector<int64_t>{3, 2, 1}));
  ExpectFoundSumsMatch();
}

TEST_F(WalkTest, NamesAreReFilteredWithTheProgramsOwnMatcher) {
  TScratch d("refilter", TScratch::DRIVE_C);
  for (const char* f : {"setup.log", "setup.logx", "a.LOG", "t.tmpl"}) WriteFile(d / f, "1");
  AddItem(d.Path(), CAT_CUSTOM, "*.log|*.tmp");
  Walk();
  std::vector<std::string> names = Names(FoundBelow(d.Path()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (TStringList{"a.LOG", "setup.log"}));
}

TEST_F(WalkTest, ExtensionExclusionsAndRecordFields) {
  TScratch d("fields", TScratch::DRIVE_C);
  WriteFile(d / "keep.dat", "12345");
  WriteFile(d / "skip.bak", "1");
  core_.Init.Options.SelFoundObjs = true;
  TFolderItem* item = AddItem(d.Path(), CAT_CUSTOM + 3, "*", false, "*.bak");
  item->RemEmpty = true;
  Walk();
  ASSERT_EQ(FoundBelow(d.Path()).size(), 1u);
  const TFileRec* r = FoundPath(d / "keep.dat");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Checked);
  EXPECT_FALSE(r->Locked);
  EXPECT_TRUE(r->RemEmpty);
  EXPECT_EQ(r->Type, CAT_CUSTOM + 3);
  EXPECT_EQ(r->Root.str(), d.Path());
  EXPECT_EQ(r->Size, 5);
  EXPECT_EQ(r->Count, 1);
  EXPECT_FALSE(r->Attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_NEAR(r->Written, NowDateTime(), 1.0);
  EXPECT_GT(r->Created, 0);
  EXPECT_GT(r->Accessed, 0);
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "FT 259 FN " + d.Path() + "keep.dat"));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Item found :: ft259 0 0 0 -1 " + d.Path() + " " + d.Path()));
}

struct TTypeCase {
  int32_t type;
  bool takesFile;
  bool takesFolder;
};

class AcceptTypeTest : public CoreTest, public ::testing::WithParamInterface<TTypeCase> {};

TEST_P(AcceptTypeTest, FilesAndFoldersByType) {
  TScratch d("types", TScratch::DRIVE_C);
  WriteFile(d / "f.x", "1");
  MakeDirs(d / "sub.d\\");
  SetAgeHours(d / "f.x", 24 * 40, 24 * 40);
  AddItem(d.Path(), GetParam().type, "*");
  Walk();
  EXPECT_EQ(FoundPath(d / "f.x") != nullptr, GetParam().takesFile);
  EXPECT_EQ(FoundPath(d / "sub.d") != nullptr, GetParam().takesFolder);
}

INSTANTIATE_TEST_SUITE_P(Types, AcceptTypeTest,
                         ::testing::Values(TTypeCase{CAT_RECENTS, true, true}, TTypeCase{CAT_WINTEMP, true, true},
                                           TTypeCase{CAT_DBCACHE, true, true}, TTypeCase{CAT_CUSTOM, true, false},
                                           TTypeCase{CAT_CUSTOM + 255, true, false},
                                           TTypeCase{CAT_IECACHE, true, false}, TTypeCase{CAT_FFCACHE, true, false},
                                           TTypeCase{CAT_FLOCKCACHE, true, false},
                                           TTypeCase{CAT_USERTEMP, true, false}, TTypeCase{CAT_SYSJUNK, true, false},
                                           TTypeCase{CAT_PREFETCH, true, true}, TTypeCase{CAT_NONE, false, false},
                                           TTypeCase{CAT_OLDELETED, false, false}, TTypeCase{CAT_MRU, false, false},
                                           TTypeCase{23, false, false}));

struct TAgeCase {
  const char* name;
  int32_t type;
  int32_t limitDays;  // DaysOlder or PrefetchDays
  double hoursAgo;    // of the access (types 4, 8) or of the creation (type 7)
  bool taken;
};

class AgeTest : public CoreTest, public ::testing::WithParamInterface<TAgeCase> {};

TEST_P(AgeTest, StrictlyOlderThanTheLimit) {
  const TAgeCase& c = GetParam();
  TScratch d("age", TScratch::DRIVE_C);
  WriteFile(d / "f.x", "1");
  if (c.type == CAT_SYSJUNK) SetAgeHours(d / "f.x", 0, c.hoursAgo);  // Wine: creation follows the write time
  else SetAgeHours(d / "f.x", c.hoursAgo, 0);
  core_.Init.Options.Core.System.DaysOlder = c.limitDays;
  core_.Init.Options.Core.PrefetchDays = c.limitDays;
  AddItem(d.Path(), c.type, "*");
  Walk();
  EXPECT_EQ(FoundPath(d / "f.x") != nullptr, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AgeTest,
    ::testing::Values(TAgeCase{"UserTemp23h", CAT_USERTEMP, 0, 23, false},
                      TAgeCase{"UserTemp25h", CAT_USERTEMP, 0, 25, true},
                      TAgeCase{"SysJunkNoLimit", CAT_SYSJUNK, 0, 0.1, true},
                      TAgeCase{"SysJunk29of30", CAT_SYSJUNK, 30, 29 * 24, false},
                      TAgeCase{"SysJunk31of30", CAT_SYSJUNK, 30, 31 * 24, true},
                      TAgeCase{"PrefetchNoLimit", CAT_PREFETCH, 0, 0.1, true},
                      TAgeCase{"Prefetch9of10", CAT_PREFETCH, 10, 9 * 24, false},
                      TAgeCase{"Prefetch11of10", CAT_PREFETCH, 10, 11 * 24, true}),
    [](const ::testing::TestParamInfo<TAgeCase>& info) { return std::string(info.param.name); });

// Only the exact name "index.dat" is a locked cookie file; "Index.dat" goes through the cookie
// test (no definitions: not taken) unless every cookie is taken.
TEST_F(WalkTest, IndexDatByItsExactName) {
  TScratch d("indexdat", TScratch::DRIVE_C);
  WriteFile(d / "exact\\index.dat", "1");
  WriteFile(d / "capital\\Index.dat", "1");
  AddItem(d / "exact\\", CAT_COOKIES, "*@*.txt|index.dat");
  AddItem(d / "capital\\", CAT_COOKIES, "*@*.txt|index.dat");
  Walk();
  ASSERT_NE(FoundPath(d / "exact\\index.dat"), nullptr);
  EXPECT_TRUE(FoundPath(d / "exact\\index.dat")->Locked);
  EXPECT_EQ(FoundPath(d / "capital\\Index.dat"), nullptr);

  FoundObjects.Clear();
  sink_.Clear();
  core_.FreeItems();
  core_.Init.Options.Core.Cookies.EraseAll = true;
  AddItem(d / "capital\\", CAT_COOKIES, "*@*.txt|index.dat");
  Walk();
  ASSERT_NE(FoundPath(d / "capital\\Index.dat"), nullptr);
  EXPECT_FALSE(FoundPath(d / "capital\\Index.dat")->Locked);
}

TEST_F(WalkTest, MalformedMaskEndsTheScanAfterTheMasksBeforeIt) {
  TScratch d("badmask", TScratch::DRIVE_C);
  WriteFile(d / "a.tmp", "1");
  WriteFile(d / "b.txt", "1");  // a name that the second mask has to look at
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  s.AddFolders = d.Path();
  s.AddExts = "*.tmp|[abc";
  EXPECT_FALSE(core_.Run());
  sink_.Drain();
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  EXPECT_TRUE(sink_.Last().Item.Failed);
  EXPECT_NE(FoundPath(d / "a.tmp"), nullptr);
  EXPECT_TRUE(trace_.Has(LVL_EXCEPT, "'[abc' is an invalid mask at (1)"));
  EXPECT_FALSE(trace_.HasText("5. Process others items"));
  ExpectFoundSumsMatch();

  // The engine stays usable.
  FoundObjects.Clear();
  sink_.Clear();
  s.AddExts = "*.tmp";
  EXPECT_TRUE(core_.Run());
  sink_.Drain();
  EXPECT_FALSE(sink_.Last().Item.Failed);
  EXPECT_NE(FoundPath(d / "a.tmp"), nullptr);
}

// Links made from the Linux side (see core.cmake): loops and links out of the tree are neither
// entered nor found, each with its trace line, and the walk ends.
TEST_F(WalkTest, LinksAreNeverEnteredNorFound) {
  const std::string tree = "c:\\tnx-core-links\\tree\\";
  ASSERT_TRUE(DirectoryExists(tree)) << "link fixture";
  AddItem(tree, CAT_CUSTOM, "*", true);
  Walk();
  std::vector<std::string> names = Names(FoundBelow("c:\\tnx-core-links\\"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (TStringList{"a.tmp", "b.tmp"}));
  EXPECT_EQ(FoundObjects.Count(), 2u);
  for (const char* link : {"loop", "up", "out", "sub\\out2"})
    EXPECT_TRUE(trace_.Has(LVL_DEBUG, std::string("Link skipped: ") + tree + link)) << link;
  EXPECT_EQ(sink_.CountOf(WM_CORE_PROGRESS), 2u) << "the tree and its one real subfolder";
  ExpectFoundSumsMatch();
}

// An item that only a link leads to is not walked through it, whether the folder above has a
// recursive item or a flat one.
TEST_F(WalkTest, ItemBehindALinkIsNotWalkedThroughIt) {
  const std::string tree = "c:\\tnx-core-links\\tree\\";
  ASSERT_TRUE(DirectoryExists(tree)) << "link fixture";
  for (bool recursive : {true, false}) {
    FoundObjects.Clear();
    sink_.Clear();
    core_.FreeItems();
    core_.Roots.clear();
    AddItem(tree, CAT_CUSTOM, "*.tmp", recursive);
    TFolderItem* behind = AddItem(tree + "out\\deep\\", CAT_CUSTOM + 1, "*.tmp");
    Walk();
    std::vector<std::string> names = Names(FoundBelow("c:\\tnx-core-links\\"));
    std::sort(names.begin(), names.end());
    const TStringList expected = recursive ? TStringList{"a.tmp", "b.tmp"} : TStringList{"a.tmp"};
    EXPECT_EQ(names, expected) << recursive;
    EXPECT_TRUE(behind->Done);
    EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Link skipped: " + tree + "out\\"));
  }
}

TEST_F(WalkTest, LinkAsAnItemsOwnFolderIsNotWalked) {
  const std::string out = "c:\\tnx-core-links\\tree\\out\\";
  AddItem(out, CAT_CUSTOM, "*", true);
  Walk();
  EXPECT_TRUE(FoundObjects.Empty());
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Link skipped: " + out));
}

}  // namespace
