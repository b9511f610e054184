// The engine over the prefix's real system: the builders in their order with the real special
// folders, Mozilla profiles, update uninstall folders and hotfix backups in the Windows folder
// with their uninstall keys, mail stores and cookie files, and stage 5 with Outlook (a test
// double), the typed-URL list and the MRU lists.
#include <cstring>

#include "uCoreTest.h"
#include "uCustomDefine.h"
#include "uDefFiles.h"
#include "uMiscWrapper.h"
#include "uOutlookDouble.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Cleans up through its destructor, so the tree goes even when a failing ASSERT returns from the
// test early. Declare it before the first file is written below the path.
struct TRemoveAtEnd {
  std::string path;
  ~TRemoveAtEnd() { RemoveTree(path); }
};

// Ends with a backslash, so an update identifier is appended to it directly to give the name of
// that update's key under HKEY_LOCAL_MACHINE.
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Gives the builders a program folder of the test's own with small definition files. Most of its
// tests stop after CompileFolders and look at core_.Items, so they check what would be scanned
// without walking a folder.
class BuilderTest : public CoreTest {
 protected:
  // The first line of a definition file is its version and the rest are masks. Those of
  // windows.def go to the item for the Windows folder's logs, those of extensions.def to the
  // system-junk items when UseDefExts is on. The tests name these masks in their expectations, so
  // a change here has to be made there too.
  void SetUp() override {
    CoreTest::SetUp();
    core_.Init.Options.Main.ProgramFolder = prog_.Path();
    WriteFile(prog_ / "defines\\windows.def", "[1.0.0]\r\n*.log\r\nmemory.dmp\r\n");
    WriteFile(prog_ / "defines\\extensions.def", "[1.0.0]\r\n*.tmp\r\n*.bak\r\n");
  }
  std::vector<int32_t> Types() {
    std::vector<int32_t> t;
    for (const auto& i : core_.Items) t.push_back(i->Type);
    return t;
  }
  // Finds the nth item of a type, counted from 0. The countdown stands behind the && and so runs
  // for items of that type alone: with nth 1 the first match lowers it to 0 and the second is
  // returned. The result is null when there are too few, and the pointer belongs to core_.Items,
  // so it must not be used after FreeItems.
  const TFolderItem* ItemOf(int32_t type, size_t nth = 0) {
    for (const auto& i : core_.Items)
      if (i->Type == type && nth-- == 0) return i.get();
    return nullptr;
  }
  TScratch prog_{"builders", TScratch::DRIVE_C};
};

// Serves two suites: the cookie cases fill include and leave exclude empty, the cache cases do the
// opposite. The name becomes the suffix of the test's name, so it must be unique within its suite
// and hold no spaces.
struct TMaskCase {
  const char* name;
  bool option;  // IndexDat or IEIndexDat
  TStringList include, exclude;
};

class CookieItemTest : public BuilderTest, public ::testing::WithParamInterface<TMaskCase> {};

TEST_P(CookieItemTest, MasksFollowIndexDat) {
  core_.Init.Options.Core.Cookies.Enabled = true;
  core_.Init.Options.Core.Cookies.IndexDat = GetParam().option;
  ASSERT_TRUE(core_.CompileFolders());
  ASSERT_EQ(core_.Items.size(), 1u);
  const TFolderItem& i = *core_.Items[0];
  EXPECT_EQ(i.Type, CAT_COOKIES);
  EXPECT_EQ(i.Folder, Folder(MF_COOKIES));
  // Where the system's cookie folder is that of Internet Explorer 10 and 11 (INetCookies, as
  // Wine has it), its files of random names and its Low\ folder are taken as well.
  const bool later = EndsWith(LowerAZ(Folder(MF_COOKIES)), "\\inetcookies\\");
  // A copy, because the parameter is const and the expected list may have to grow. The order
  // counts in the comparison: with IndexDat on and the INetCookies folder it is "*@*.txt",
  // "index.dat", "*.txt".
  TStringList include = GetParam().include;
  if (later) include.push_back("*.txt");
  EXPECT_EQ(*i.ExtInclude, include);
  // The list of exclusions is not there at all, which differs from a list that is there but empty.
  EXPECT_FALSE(i.ExtExclude);
  EXPECT_EQ(i.SubFolders, later);
  EXPECT_TRUE(trace_.Has(LVL_INFO, "Item cookies: ADD"));
}

INSTANTIATE_TEST_SUITE_P(IndexDat, CookieItemTest,
                         ::testing::Values(TMaskCase{"With", true, {"*@*.txt", "index.dat"}, {}},
                                           TMaskCase{"Without", false, {"*@*.txt"}, {}}),
                         [](const ::testing::TestParamInfo<TMaskCase>& i) { return std::string(i.param.name); });

class IECacheItemTest : public BuilderTest, public ::testing::WithParamInterface<TMaskCase> {};

// The option works the other way round from the cookies' one: there index.dat is added to the
// masks to find, here it is taken off the exclusions. The include mask is "*" in both cases, so
// the exclusions alone decide whether index.dat is found.
TEST_P(IECacheItemTest, ExclusionsFollowIEIndexDat) {
  core_.Init.Options.Core.IECache = true;
  core_.Init.Options.Core.IEIndexDat = GetParam().option;
  ASSERT_TRUE(core_.CompileFolders());
  ASSERT_EQ(core_.Items.size(), 1u);
  const TFolderItem& i = *core_.Items[0];
  EXPECT_EQ(i.Folder, Folder(MF_IECACHE));
  EXPECT_TRUE(i.SubFolders);
  EXPECT_EQ(*i.ExtInclude, TStringList{"*"});
  EXPECT_EQ(*i.ExtExclude, GetParam().exclude);
  EXPECT_EQ(*i.FolderExclude, TStringList{"*\\AntiPhishing\\"});
}

INSTANTIATE_TEST_SUITE_P(IEIndexDat, IECacheItemTest,
                         ::testing::Values(TMaskCase{"Off", false, {}, {"desktop.ini", "index.dat"}},
                                           TMaskCase{"On", true, {}, {"desktop.ini"}}),
                         [](const ::testing::TestParamInfo<TMaskCase>& i) { return std::string(i.param.name); });

// Switches on the builders together and checks three things: the types of the items in their
// order, the folder and masks of the single items, and the trace. FireFox and Flock stay off and
// yet have their opening line in the trace, so a builder announces itself before it looks at its
// option.
TEST_F(BuilderTest, EveryBuilderInItsOrder) {
  TCoreOptions& o = core_.Init.Options.Core;
  o.Cookies.Enabled = o.IECache = o.RecentsWindows = o.RecentsOffice = o.UserTemp = o.WinUpdates = true;
  o.WinTemp = o.WinUpdatesOrphan = o.IEUpdates = o.Prefetch = o.OEDeleted = o.DbCache = true;
  o.System.SelFolders = o.System.UseDefExts = true;
  o.System.AddFolders = prog_.Path();
  o.System.AddExts = "*.old";
  TCustomDefine script(prog_ / "none.script", "App");
  script.TypeId = CAT_CUSTOM;
  // A definition that is not selected adds no item, so the expected types have no entry for it,
  // although the builder's own trace line still appears.
  script.Selected = false;
  TCustomDefineList defines{&script};
  o.CustomDefines = &defines;
  ASSERT_TRUE(core_.CompileFolders());

  // Not every system has a folder for crash dumps. Without one the builder leaves that item out,
  // so the expected list must follow the system the test runs on.
  const bool crash = !Folder(MF_CRASHDUMPS).empty();
  // By builder: cookies 1, IE cache 2, Windows and Office recents 3 and 3, user temp 4, updates 5,
  // then five items of 6 for the logs, the temp folder, wbem, debug and csc. The crash dumps add a
  // sixth 6 right after them, before the orphans' 16, the two IE update folders' 9, prefetch 8,
  // Outlook Express 13, the icon cache 22 and system junk 7.
  std::vector<int32_t> expected = {1, 2, 3, 3, 4, 5, 6, 6, 6, 6, 6};
  if (crash) expected.push_back(6);
  for (int32_t t : {16, 9, 9, 8, 13, 22, 7}) expected.push_back(t);
  EXPECT_EQ(Types(), expected);

  const std::string win = Folder(MF_WINDOWS);
  const TFolderItem* logs = ItemOf(CAT_WINTEMP, 0);
  EXPECT_EQ(logs->Folder, win);
  EXPECT_FALSE(logs->Nested);
  EXPECT_EQ(*logs->ExtInclude, (TStringList{"*.log", "memory.dmp"}));
  EXPECT_EQ(ItemOf(CAT_WINTEMP, 1)->Folder, Folder(MF_WINDOWSTEMP));
  EXPECT_TRUE(ItemOf(CAT_WINTEMP, 1)->SubFolders);
  EXPECT_EQ(*ItemOf(CAT_WINTEMP, 1)->ExtInclude, TStringList{"*.*"});
  EXPECT_EQ(ItemOf(CAT_WINTEMP, 2)->Folder, Folder(MF_SYSTEM) + "wbem\\logs\\");
  EXPECT_EQ(*ItemOf(CAT_WINTEMP, 2)->ExtInclude, (TStringList{"*.log", "*.lo_"}));
  EXPECT_EQ(ItemOf(CAT_WINTEMP, 3)->Folder, win + "debug\\usermode\\");
  EXPECT_EQ(*ItemOf(CAT_WINTEMP, 3)->ExtInclude, (TStringList{"*.log", "*.bak"}));
  EXPECT_EQ(ItemOf(CAT_WINTEMP, 4)->Folder, win + "csc\\");
  EXPECT_EQ(*ItemOf(CAT_WINUPDATES)->ExtInclude,
            (TStringList{"$NtServicePackUninstall*", "$NtUninstall*", "$MSI??Uninstall*"}));
  EXPECT_EQ(ItemOf(CAT_WINUPDORPHAN)->Folder, win + "$hf_mig$\\");
  EXPECT_EQ(ItemOf(CAT_IEUPDATES, 0)->Folder, win + "ie7updates\\");
  EXPECT_EQ(ItemOf(CAT_IEUPDATES, 1)->Folder, win + "ie8updates\\");
  EXPECT_EQ(*ItemOf(CAT_PREFETCH)->ExtInclude, TStringList{"*.pf"});
  EXPECT_EQ(*ItemOf(CAT_OEDELETED)->ExtInclude, TStringList{"deleted?items.dbx"});
  EXPECT_EQ(ItemOf(CAT_DBCACHE)->Folder, Folder(MF_LOCALAPPDATA));
  EXPECT_EQ(*ItemOf(CAT_DBCACHE)->ExtInclude, TStringList{"IconCache.db"});
  const TFolderItem* junk = ItemOf(CAT_SYSJUNK);
  EXPECT_EQ(junk->Folder, prog_.Path());
  EXPECT_FALSE(junk->Nested);
  EXPECT_EQ(*junk->ExtInclude, (TStringList{"*.tmp", "*.bak", "*.old"})) << "the file's masks, then AddExts";
  for (const auto& i : core_.Items) EXPECT_EQ(i->Root, i->Folder);

  // Each search starts behind the line found before, so the loop checks the order and not just the
  // presence of the lines.
  int last = -1;
  for (const char* line : {"Item cookies...", "Item IE cahce...", "Item recents...", "Item user temps...",
                           "Item Windows updates...", "Item windows temps...", "Item Windows updates orphan...",
                           "Item IE updates...", "Item Prefetch...", "Item custom defines...",
                           "Item Outlook Express...", "Item FireFox...", "Item Flock...", "Item DB cache files...",
                           "Item system junks..."}) {
    const int at = trace_.IndexOf(line, last + 1);
    EXPECT_GT(at, last) << line;
    // A line that is missing leaves the position where it was, so the lines after it are still
    // checked and one gap is reported once.
    if (at > last) last = at;
  }
  for (const char* line : {"Item IE Cache: ADD", "Item Windows recents: ADD", "Item Office recents: ADD",
                           "Item user temps: ADD", "Item Windows updates: ADD", "Item Windows logs: ADD",
                           "Item Windwos temps: ADD", "Item Windwos wbem logs: ADD", "Item Windwos debug user logs: ADD",
                           "Item Client Side Cache: ADD", "Item Windows updates orphan: ADD", "Item IE 7 updates: ADD",
                           "Item IE 8 updates: ADD", "Item Prefetch: ADD", "Item Outlook Express: ADD",
                           "Item DB cache files: ADD", "Item system junks additional folders: ADD"})
    EXPECT_TRUE(trace_.Has(LVL_INFO, line)) << line;
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Count:2"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Count: 2")) << "windows.def, and the additional folders";
}

// A definition file without masks is no error, but it yields no item for the logs. Of the five
// items that WinTemp gives otherwise, four are left, or five of six where there is a folder for
// crash dumps, and the Windows temp folder moves up to the first place.
TEST_F(BuilderTest, WindowsDefWithOnlyItsVersionLine) {
  WriteFile(prog_ / "defines\\windows.def", "[1.0.0]\r\n");
  core_.Init.Options.Core.WinTemp = true;
  ASSERT_TRUE(core_.CompileFolders());
  EXPECT_FALSE(trace_.HasText("Item Windows logs: ADD"));
  EXPECT_EQ(core_.Items.size(), Folder(MF_CRASHDUMPS).empty() ? 4u : 5u);
  EXPECT_EQ(core_.Items[0]->Folder, Folder(MF_WINDOWSTEMP));
}

TEST_F(BuilderTest, MissingExtensionsDefFailsTheStage) {
  ::DeleteFileA((prog_ / "defines\\extensions.def").c_str());
  core_.Init.Options.Core.System.UseDefExts = true;  // read even though no system-junk item follows
  // A file that is missing is treated differently from one without masks: the stage returns false
  // and Failed is set.
  EXPECT_FALSE(core_.CompileFolders());
  EXPECT_TRUE(core_.Failed);
}

// Definition files are read as UTF-8 when they carry the mark or are valid UTF-8, and in the ANSI
// code page otherwise: the masks reach the items as UTF-8 either way.
TEST_F(BuilderTest, DefinitionFilesInUtf8OrInTheAnsiCodePage) {
  // The first text holds the single byte E9, which is "é" in code page 1252 but another character
  // in many others. The expected mask holds just under this code page, so the test stops here
  // under any other.
  ASSERT_EQ(::GetACP(), 1252u);
  const std::string utf8Mask = "*.\xC3\xA9t\xC3\xA9";  // "*.été"
  // The same two masks in three encodings. In the first, E9 followed by "t" is no valid UTF-8
  // sequence, which is what sends that file down the ANSI path.
  const std::string files[] = {
      "[1.0.0]\r\n*.tmp\r\n*.\xE9t\xE9\r\n",                        // ANSI
      "[1.0.0]\r\n*.tmp\r\n" + utf8Mask + "\r\n",                    // UTF-8
      "\xEF\xBB\xBF[1.0.0]\r\n*.tmp\r\n" + utf8Mask + "\r\n",        // UTF-8 with its mark
  };
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = s.UseDefExts = true;
  s.AddFolders = prog_.Path();
  for (const std::string& text : files) {
    WriteFile(prog_ / "defines\\extensions.def", text);
    // The item of the previous text has to go first, so that the size check and Items[0] speak of
    // this round's item.
    core_.FreeItems();
    ASSERT_TRUE(core_.CompileFolders());
    ASSERT_EQ(core_.Items.size(), 1u);
    EXPECT_EQ(*core_.Items[0]->ExtInclude, (TStringList{"*.tmp", utf8Mask}));
    EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Version: [1.0.0]")) << "the mark is no part of the version";
  }
}

// With both switches on, FixedDrives wins: there is one item for each drive and none for
// AddFolders. AddExts is still used, its mask following those of the definition file.
TEST_F(BuilderTest, FixedDrivesIgnoreTheAdditionalFolders) {
  TCOSystem& s = core_.Init.Options.Core.System;
  s.FixedDrives = s.SelFolders = s.UseDefExts = true;
  s.AddFolders = prog_.Path();
  s.AddExts = "*.old";
  ASSERT_TRUE(core_.CompileFolders());
  const TStringList drives = ParseDelimited(misc::GetFixedDrives("|"), '|');
  ASSERT_FALSE(drives.empty());
  ASSERT_EQ(core_.Items.size(), drives.size());
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Scan all fixed drives"));
  EXPECT_FALSE(trace_.HasText("Scan additonal folders"));
  const std::string common = Folder(MF_COMMONAPPDATA) + "microsoft\\";
  const std::string profiles = Folder(MF_PROFILES);
  for (size_t i = 0; i < drives.size(); ++i) {
    const TFolderItem& item = *core_.Items[i];
    EXPECT_EQ(item.Folder, LowerAZ(drives[i]));
    EXPECT_TRUE(item.SubFolders);
    EXPECT_EQ(*item.ExtInclude, (TStringList{"*.tmp", "*.bak", "*.old"}));
    EXPECT_FALSE(item.ExtExclude);
    // The order is part of the check: four patterns for each drive, then the full paths that apply
    // to that drive alone.
    TStringList excl = {"*recycled\\", "*recycler\\", "*$recycle.bin\\", "*system volume information\\"};
    // The first two characters, such as "c:", tell whether the folder lies on this drive. With
    // Windows on C:, the item for "c:\" gets both paths and an item for "d:\" keeps just the four
    // patterns.
    if (LowerAZ(drives[i]).compare(0, 2, common.substr(0, 2)) == 0) excl.push_back(common);
    if (LowerAZ(drives[i]).compare(0, 2, profiles.substr(0, 2)) == 0) excl.push_back(profiles);
    EXPECT_EQ(*item.FolderExclude, excl) << item.Folder;
    EXPECT_TRUE(trace_.Has(LVL_INFO, "drive: " + item.Folder + " ADD"));
  }
  // With the user's temp folder on, the profiles stay in the drive scan.
  core_.FreeItems();
  core_.Init.Options.Core.UserTemp = true;
  ASSERT_TRUE(core_.CompileFolders());
  // The list now holds the user's temp folder as well, so the drive is looked up by its type and
  // not by its place.
  const TFolderItem* c = ItemOf(CAT_SYSJUNK);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::count(c->FolderExclude->begin(), c->FolderExclude->end(), profiles), 0);
}

TEST_F(BuilderTest, NoMasksWithoutDefinitionsOrAdditions) {
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  // The two bars at the end make two empty fields. If these were taken as folders there would be
  // three items instead of one. UseDefExts is off and AddExts is not set, so the mask list exists
  // but stays empty.
  s.AddFolders = prog_.Path() + "||";
  ASSERT_TRUE(core_.CompileFolders());
  ASSERT_EQ(core_.Items.size(), 1u) << "empty fields name no folder";
  EXPECT_TRUE(core_.Items[0]->ExtInclude->empty());
}

// Two Firefox profiles (relative, as Firefox writes them) with both switches on.
TEST_F(BuilderTest, TwoFirefoxProfilesInProfileOrder) {
  const std::string appdata = Folder(MF_APPDATA) + "mozilla\\firefox\\";
  const std::string local = Folder(MF_LOCALAPPDATA) + "mozilla\\firefox\\";
  // The test works in the real application-data folders and removes these trees afterwards. It
  // therefore stops before writing anything if a Firefox folder is already there.
  ASSERT_FALSE(Exists(appdata)) << "left from another run";
  // The paths are written with a forward slash and a capital letter, "Profiles/aaaa.default",
  // while the items are expected with "profiles\aaaa.default\". The builder must convert them and
  // join them to two bases: the profile below AppData, its cache below LocalAppData.
  WriteFile(appdata + "profiles.ini",
            "[General]\r\nStartWithLastProfile=1\r\n\r\n"
            "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/aaaa.default\r\n\r\n"
            "[Profile1]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/bbbb.work\r\n");
  MakeDirs(appdata + "profiles\\aaaa.default\\");
  MakeDirs(appdata + "profiles\\bbbb.work\\");
  MakeDirs(local + "profiles\\aaaa.default\\cache2\\entries\\");
  MakeDirs(local + "profiles\\bbbb.work\\cache2\\entries\\");
  core_.Init.Options.Core.FirefoxCache = core_.Init.Options.Core.FirefoxCookies = true;
  // The result is kept and the trees are removed before the first ASSERT, since a failing one
  // leaves the test at once and the folders would block the next run at the Exists check. The
  // items hold their paths as text, so they can still be compared afterwards.
  const bool ok = core_.CompileFolders();
  RemoveTree(appdata);
  RemoveTree(local);
  ASSERT_TRUE(ok);
  // The items are grouped by profile and not by kind: cache 14 and cookies 15 of Profile0, then
  // the same pair for Profile1.
  ASSERT_EQ(Types(), (std::vector<int32_t>{14, 15, 14, 15}));
  EXPECT_EQ(core_.Items[0]->Folder, local + "profiles\\aaaa.default\\cache2\\entries\\");
  EXPECT_EQ(core_.Items[1]->Folder, appdata + "profiles\\aaaa.default\\");
  EXPECT_EQ(core_.Items[2]->Folder, local + "profiles\\bbbb.work\\cache2\\entries\\");
  EXPECT_EQ(core_.Items[3]->Folder, appdata + "profiles\\bbbb.work\\");
  EXPECT_EQ(*core_.Items[0]->ExtInclude, TStringList{"*"});
  EXPECT_EQ(*core_.Items[1]->ExtInclude, TStringList{"cookies.txt"});
  for (const char* line : {"Profile0 Cache: ADD", "Profile0 Cookies: ADD", "Profile1 Cache: ADD", "Profile1 Cookies: ADD"})
    EXPECT_TRUE(trace_.Has(LVL_INFO, line)) << line;
}

// The icon cache's item (LocalAppData, no subfolders) comes after the IE cache, which lies inside
// LocalAppData: the IE cache is still scanned.
TEST_F(BuilderTest, IECacheInsideLocalAppDataWithTheIconCache) {
  const std::string cache = Folder(MF_IECACHE) + "tnx-core-" + ProcessTag() + "\\";
  const TRemoveAtEnd remove{cache};
  WriteFile(cache + "page.htm", "<html>");
  core_.Init.Options.Core.IECache = core_.Init.Options.Core.DbCache = true;
  EXPECT_TRUE(core_.Run());
  const TFileRec* page = FoundPath(cache + "page.htm");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Type, CAT_IECACHE);
  ExpectFoundSumsMatch();
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
}

// Update uninstall folders in the Windows folder, their uninstall information and keys.
class UpdatesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    win_ = Folder(MF_WINDOWS);
    // Every path of this fixture is built from win_, and TearDown removes those paths. A failure
    // here keeps the test body from running with an empty base.
    ASSERT_FALSE(win_.empty());
    // Starts with "KB" so that the "KB*" masks of the Internet Explorer and orphan tests match the
    // folders. The tests add a letter or a suffix where they need several identifiers.
    tag_ = "KB9" + ProcessTag();
  }
  // The helpers and tests note a folder or key in made_ or keys_ before they create it, so one
  // that stops halfway is cleaned up too. Entries come with and without a backslash at the end,
  // and RemoveTree has to take both.
  void TearDown() override {
    for (const std::string& f : made_) RemoveTree(f);
    for (const std::string& k : keys_) {
      ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, k.c_str());
      ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, k.c_str());
    }
    CoreTest::TearDown();
  }
  // An uninstall folder with or without its information file.
  std::string MakeUpdate(const std::string& id, const std::string& title, bool inf, double hoursAgo = 24 * 60) {
    const std::string folder = win_ + "$NtUninstall" + id + "$\\";
    made_.push_back(folder);
    // These 5 bytes are part of the size that CompletionWithTheHotfixBackup adds up.
    WriteFile(folder + "file1.dll", "12345");
    if (inf)
      WriteFile(folder + "spuninst\\spuninst.inf", "[Version]\r\nNtServicePackVersionFullText=\"" + title +
                                                        "\"\r\nNtServicePackVersionText=\"" + id + "\"\r\n");
    // Set after the files are written, because the folder does not exist before. The default of 24
    // * 60 hours makes an update 60 days old, well past the 30 days that AgeLimitByCreation sets.
    SetAgeHours(ExcludeTrailingBackslash(folder), 0, hoursAgo);
    return ExcludeTrailingBackslash(folder);
  }
  // Can make four kinds of key: a null displayName leaves that value out while "" writes an empty
  // one, and a negative noRemove leaves that value out while 0 writes a zero. The ASSERT inside
  // ends just this helper; the calling test goes on.
  void MakeKey(const std::string& id, const char* displayName, int noRemove = -1) {
    const std::string key = kUninstall + id;
    keys_.push_back(key);
    HKEY h;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    if (displayName)
      ::RegSetValueExA(h, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(displayName),
                       static_cast<DWORD>(strlen(displayName) + 1));
    if (noRemove >= 0) {
      DWORD v = static_cast<DWORD>(noRemove);
      ::RegSetValueExA(h, "NoRemove", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    ::RegCloseKey(h);
  }
  void ScanWindows() {
    // The same three masks that the builder gives its updates item. Here they match folders, each
    // of which becomes one record. The real Windows folder may hold updates of its own, so the
    // tests look for their own path and do not count records.
    AddItem(win_, CAT_WINUPDATES, "$NtServicePackUninstall*|$NtUninstall*|$MSI??Uninstall*");
    Walk();
  }
  std::string win_, tag_;
  std::vector<std::string> made_, keys_;
};

// One uninstall folder and its key. In displayName null and "" are different cases: no key at all,
// or a key whose display name is empty.
struct TUpdateCase {
  const char* name;
  bool inf;
  const char* title;
  const char* displayName;  // null: no uninstall key
  bool optional;
  bool taken;
};

class UpdateAcceptTest : public UpdatesTest, public ::testing::WithParamInterface<TUpdateCase> {};

// Three rules decide in turn. Without spuninst.inf the folder is never taken, not even with the
// option on. With the option on any other is taken. With it off the word "security" is needed, in
// any case of letters, from the key's display name or, if there is no key, from the title in the
// file.
TEST_P(UpdateAcceptTest, SecurityUpdatesOnlyUnlessOptional) {
  const TUpdateCase& c = GetParam();
  const std::string id = tag_ + "A";
  const std::string path = MakeUpdate(id, c.title, c.inf);
  if (c.displayName) MakeKey(id, c.displayName);
  core_.Init.Options.Core.WinUpdatesOptional = c.optional;
  ScanWindows();
  EXPECT_EQ(FoundPath(path) != nullptr, c.taken);
}

// The cases with both texts show which one counts: "SecurityByDisplayName" is taken although its
// title says just "Update", and "NotSecurityByDisplayName" is refused although its title would do.
// "EmptyDisplayName" is refused as well, so an empty name in the key does not fall back to the
// title.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateAcceptTest,
    ::testing::Values(TUpdateCase{"NoUninstallInfo", false, "Security Update", "Security Update", true, false},
                      TUpdateCase{"SecurityByDisplayName", true, "Update", "Security Update for Windows", false, true},
                      TUpdateCase{"NotSecurityByDisplayName", true, "Security Update", "Update for Windows", false, false},
                      TUpdateCase{"SecurityByTitleWithoutKey", true, "Critical SECURITY fix", nullptr, false, true},
                      TUpdateCase{"EmptyDisplayName", true, "Security Update", "", false, false},
                      TUpdateCase{"EmptyTitleWithoutKey", true, "", nullptr, false, false},
                      TUpdateCase{"Optional", true, "Update", "Update for Windows", true, true}),
    [](const ::testing::TestParamInfo<TUpdateCase>& i) { return std::string(i.param.name); });

// One day on either side of the limit of 30 days, or 720 hours: 29 * 24 = 696 hours is too young,
// 31 * 24 = 744 is old enough. Both carry a security title, so the age alone decides.
TEST_F(UpdatesTest, AgeLimitByCreation) {
  const std::string young = MakeUpdate(tag_ + "Y", "Security Update", true, 29 * 24);
  const std::string old = MakeUpdate(tag_ + "O", "Security Update", true, 31 * 24);
  core_.Init.Options.Core.WinUpdatesDays = 30;
  ScanWindows();
  EXPECT_EQ(FoundPath(young), nullptr);
  EXPECT_NE(FoundPath(old), nullptr);
}

TEST_F(UpdatesTest, CompletionWithTheHotfixBackup) {
  const std::string id = tag_ + "H";
  const std::string path = MakeUpdate(id, "Security Update for Windows (" + id + ")", true);
  // The backup is found through the identifier in the information file: a folder of that name
  // below $hf_mig$ belongs to the update and is counted into its record.
  const std::string backup = win_ + "$hf_mig$\\" + id + "\\";
  made_.push_back(backup);
  WriteFile(backup + "a.dll", "1234567890");
  WriteFile(backup + "sub\\b.dll", "12");
  ScanWindows();
  const TFileRec* r = FoundPath(path);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "Security Update for Windows (" + id + ")");
  EXPECT_EQ(r->Extra, id);
  EXPECT_TRUE(SameTextAZ(r->ExtraFolder, backup)) << r->ExtraFolder;
  // Read back from the disk and not written as a number, since the text contains the identifier
  // and its length follows the process tag.
  const int64_t infSize = static_cast<int64_t>(ReadTextFile(path + "\\spuninst\\spuninst.inf").size());
  EXPECT_EQ(r->Size, 5 + infSize + 10 + 2);
  // Four files: file1.dll, spuninst.inf, a.dll and sub\b.dll. The folders themselves are not
  // counted here, unlike in the record of an orphan.
  EXPECT_EQ(r->Count, 4);
  EXPECT_TRUE(r->Attributes & FILE_ATTRIBUTE_DIRECTORY);
  ExpectFoundSumsMatch();
}

TEST_F(UpdatesTest, AnIdentifierThatIsNoPlainNameIsDropped) {
  const std::string path = MakeUpdate(tag_ + "P", "Security Update", true);
  WriteFile(path + "\\spuninst\\spuninst.inf",
            "[Version]\r\nNtServicePackVersionFullText=Security Update\r\nNtServicePackVersionText=..\\..\\users\r\n");
  core_.Init.Options.Core.WinUpdatesOptional = true;
  ScanWindows();
  const TFileRec* r = FoundPath(path);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Extra, "");
  EXPECT_EQ(r->ExtraFolder, "");
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Invalid update identifier: ..\\..\\users"));
}

TEST_F(UpdatesTest, InternetExplorerUpdatesNeedTheirUninstallInfo) {
  const std::string ie7 = win_ + "ie7updates\\";
  // Remembers whether the folder was there before, so that it is removed as a whole only if this
  // test made it. Otherwise just the two subfolders go, through made_.
  const bool had = Exists(ie7);
  MakeDirs(ie7);
  // Both names match "KB*", so what separates them is the information file that the second one
  // lacks.
  const std::string with = ie7 + tag_ + "-IE7", without = ie7 + tag_ + "-X";
  made_.push_back(with);
  made_.push_back(without);
  WriteFile(with + "\\spuninst\\spuninst.inf",
            "[Version]\r\nNtServicePackVersionFullText=IE7 update\r\nNtServicePackVersionText=" + tag_ + "\r\n");
  WriteFile(without + "\\x.dll", "1");
  AddItem(ie7, CAT_IEUPDATES, "KB*");
  Walk();
  if (!had) RemoveTree(ie7);
  ASSERT_NE(FoundPath(with), nullptr);
  EXPECT_EQ(FoundPath(with)->Name, "IE7 update");
  EXPECT_EQ(FoundPath(without), nullptr);
}

// Five hotfix folders, one for each rule. A has no uninstall key and is an orphan. B has a key
// with NoRemove 1 and is kept. C and D have a key and an uninstall folder, C in ie7updates and D
// as $NtUninstall, and are kept. E has a key with NoRemove 0 but no uninstall folder anywhere, so
// it is an orphan like A.
TEST_F(UpdatesTest, OrphanHotfixFolders) {
  const std::string hf = win_ + "$hf_mig$\\";
  const bool had = Exists(hf);
  auto make = [&](const std::string& id) {
    made_.push_back(hf + id);
    WriteFile(hf + id + "\\update.dll", "123");
    return hf + id;
  };
  const std::string noKey = make(tag_ + "A");
  const std::string noRemove = make(tag_ + "B");
  MakeKey(tag_ + "B", "x", 1);
  const std::string inIe7 = make(tag_ + "C");
  MakeKey(tag_ + "C", "x", 0);
  made_.push_back(win_ + "ie7updates\\" + tag_ + "C");
  MakeDirs(win_ + "ie7updates\\" + tag_ + "C\\");
  const std::string uninstallFolder = make(tag_ + "D");
  MakeKey(tag_ + "D", "x");
  made_.push_back(win_ + "$NtUninstall" + tag_ + "D$");
  MakeDirs(win_ + "$NtUninstall" + tag_ + "D$\\");
  const std::string keyOnly = make(tag_ + "E");
  MakeKey(tag_ + "E", "x", 0);
  AddItem(hf, CAT_WINUPDORPHAN, "KB*");
  Walk();
  // Done before the first ASSERT, which could end the test and leave the folder behind. The
  // records stay readable because they were filled during the walk.
  if (!had) RemoveTree(hf);
  ASSERT_NE(FoundPath(noKey), nullptr);
  EXPECT_EQ(FoundPath(noRemove), nullptr);
  EXPECT_EQ(FoundPath(inIe7), nullptr);
  EXPECT_EQ(FoundPath(uninstallFolder), nullptr);
  ASSERT_NE(FoundPath(keyOnly), nullptr);
  const TFileRec* r = FoundPath(noKey);
  EXPECT_EQ(r->Name, tag_ + "A");
  EXPECT_EQ(r->Extra, tag_ + "A");
  EXPECT_EQ(r->Size, 3);
  EXPECT_EQ(r->Count, 2) << "its files and the folder itself";
  ExpectFoundSumsMatch();
}

// Mail stores and Mozilla cookie files, from folders of the test's own.
class MailAndCookiesTest : public CoreTest {
 protected:
  // Builds the smallest store the tests need: zeros but for two fixed values at the start and the
  // number of messages at offset 0xC4. The engine's Count of 7 in the test below comes from that
  // field, as the file holds no messages at all.
  static std::string Dbx(uint32_t messages) {
    std::string bytes(0x24BC, '\0');
    // Writes the lowest byte first, whatever the machine's own order: 0xFE12ADCF becomes CF AD 12
    // FE, and 7 becomes 07 00 00 00.
    auto put = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, 0xFE12ADCFu);
    put(4, 0x6F74FDC5u);
    put(0xC4, messages);
    return bytes;
  }
  TScratch dir_{"mail", TScratch::DRIVE_C};
};

// A store without messages and a file that is no store are both passed over without a record. The
// mask reaches all three files: "?" stands for the space, and the case of the letters does not
// matter.
TEST_F(MailAndCookiesTest, OutlookExpressStoresWithMessagesOnly) {
  WriteFile(dir_ / "full\\Deleted Items.dbx", Dbx(7));
  WriteFile(dir_ / "empty\\Deleted Items.dbx", Dbx(0));
  WriteFile(dir_ / "broken\\Deleted Items.dbx", "not a store");
  for (const char* f : {"full\\", "empty\\", "broken\\"}) AddItem(dir_ / f, CAT_OEDELETED, "deleted?items.dbx");
  Walk();
  ASSERT_EQ(FoundBelow(dir_.Path()).size(), 1u);
  const TFileRec* r = FoundPath(dir_ / "full\\Deleted Items.dbx");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "Deleted Items");
  EXPECT_EQ(r->Count, 7);
  ExpectFoundSumsMatch();
}

// The listed name "tracker.example" also covers the host "ad.tracker.example". The first file
// repeats its listed line, and both copies count; the second file has no listed cookie and gives
// no record.
TEST_F(MailAndCookiesTest, MozillaCookieFilesWithListedCookies) {
  const std::string listed = "ad.tracker.example\tTRUE\t/\tFALSE\t2000000000\tid\tabc\n";
  const std::string other = "www.friend.example\tFALSE\t/\tFALSE\t2000000000\tk\tv\n";
  WriteFile(dir_ / "p0\\cookies.txt", "# Netscape HTTP Cookie File\n" + listed + other + listed);
  WriteFile(dir_ / "p1\\cookies.txt", "# Netscape HTTP Cookie File\n" + other);
  core_.CookieDefs = {"tracker.example"};
  AddItem(dir_ / "p0\\", CAT_FFCOOKIES, "cookies.txt");
  AddItem(dir_ / "p1\\", CAT_FLOCKCOOKIES, "cookies.txt");
  Walk();
  ASSERT_EQ(FoundBelow(dir_.Path()).size(), 1u);
  const TFileRec* r = FoundPath(dir_ / "p0\\cookies.txt");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Count, 2);
  // A listed line has 50 bytes with its tabs and its line end, so the size is 100. The comment
  // line and the friend's cookie add nothing.
  EXPECT_EQ(r->Size, static_cast<int64_t>(2 * listed.size())) << "the listed cookies, not the file";
  ExpectFoundSumsMatch();
}

// The mask matches both files, so it is the list in CookieDefs that leaves the second one out.
TEST_F(MailAndCookiesTest, InternetExplorerCookieFiles) {
  const std::string rec = "id\nabc\ntracker.example/\n1024\n1\n2\n3\n4\n*\n";
  WriteFile(dir_ / "c\\me@tracker.example[1].txt", rec);
  WriteFile(dir_ / "c\\me@friend.example[1].txt", "id\nv\nfriend.example/\n1024\n1\n2\n3\n4\n*\n");
  core_.CookieDefs = {"tracker.example"};
  AddItem(dir_ / "c\\", CAT_COOKIES, "*@*.txt");
  Walk();
  EXPECT_EQ(Names(FoundBelow(dir_.Path())), TStringList{"me@tracker.example[1].txt"});
}

// Stage 5: Outlook through the test double (registered for the machine: Wine's class lookup
// does not read the per-user classes), the typed URLs and the MRU lists.
class OthersTest : public CoreTest {
 protected:
  // Called by the one test that needs Outlook. The others run without the double, which
  // WithoutOutlookEachStepCostsOnlyItself relies on for its warnings.
  void RegisterOutlook() {
    outlook_ = std::make_unique<TOutlookDouble>();
    ASSERT_TRUE(outlook_->Ready());
  }
  void TearDown() override {
    outlook_.reset();
    CoreTest::TearDown();
  }
  std::unique_ptr<TOutlookDouble> outlook_;
};

// Folder 3 holds 4 messages of 1000 bytes, so its record has the size 4000. Folder 23 is empty:
// the junk step still shows its text, but adds no record and posts no WM_CORE_FOUND. That gives
// two progress texts against one found message.
TEST_F(OthersTest, OutlookFoldersAndTheirMessages) {
  RegisterOutlook();
  outlook_->Fill(3, 4, 1000);
  outlook_->Fill(23, 0, 0);
  core_.Init.Options.Core.OLDeleted = core_.Init.Options.Core.OLJunk = true;
  core_.Init.Options.SelFoundObjs = true;
  ASSERT_TRUE(core_.ProcessOthers());
  sink_.Drain();
  ASSERT_EQ(FoundObjects.Count(), 1u);
  const TFileRec* r = FoundObjects[0];
  EXPECT_EQ(r->Type, CAT_OLDELETED);
  EXPECT_EQ(r->Name, "Outlook Deleted Items");
  EXPECT_EQ(r->Path, "");
  EXPECT_EQ(r->Count, 4);
  EXPECT_EQ(r->Size, 4000);
  EXPECT_TRUE(r->Checked);
  EXPECT_EQ(r->Created, 0);
  EXPECT_EQ(sink_.Texts(WM_CORE_PROGRESS),
            (std::vector<std::string>{"Office Outlook Deleted Items", "Office Outlook Junk Items"}));
  EXPECT_EQ(sink_.CountOf(WM_CORE_FOUND), 1u);
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Scanning Office Outlook Deleted Items"));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Scanning Office Outlook Junk Items"));
  ExpectFoundSumsMatch();
}

// A step that cannot reach Outlook writes its warning and leaves the stage running: the second
// step follows, and ProcessOthers still returns true. Both progress texts come, because each is
// posted before the step tries its work.
TEST_F(OthersTest, WithoutOutlookEachStepCostsOnlyItself) {
  core_.Init.Options.Core.OLDeleted = core_.Init.Options.Core.OLJunk = true;
  ASSERT_TRUE(core_.ProcessOthers());
  sink_.Drain();
  EXPECT_TRUE(FoundObjects.Empty());
  EXPECT_EQ(sink_.CountOf(WM_CORE_PROGRESS), 2u);
  EXPECT_EQ(sink_.CountOf(WM_CORE_FOUND), 0u);
  size_t warnings = 0;
  for (const auto& l : trace_.Lines())
    if (l.Level == LVL_WARNING && l.Text == "Outlook not initialized correctly!") ++warnings;
  EXPECT_EQ(warnings, 2u);
}

// Two passes over the same options. In the first the typed-URL key has been deleted and one entry
// is put into RunMRU, so just the MRU step finds something; in the second the roles are swapped.
TEST_F(OthersTest, HistoriesAndTheirMessages) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\TypedURLs");
  TTempKey run(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU");
  run.SetString("a", "notepad\\1");
  run.SetString("MRUList", "a");
  TCoreOptions& o = core_.Init.Options.Core;
  o.IEAddrBarUrls = o.MruHistory = true;
  ASSERT_TRUE(core_.ProcessOthers());
  sink_.Drain();
  EXPECT_EQ(sink_.Texts(WM_CORE_PROGRESS),
            (std::vector<std::string>{"Internet Explorer Address Bar History", "MRU History"}));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Scanning IE Address Bar History"));
  ASSERT_EQ(FoundObjects.Count(), 1u) << "an empty typed-URL list adds nothing";
  EXPECT_EQ(FoundObjects[0]->Type, CAT_MRU);
  EXPECT_EQ(FoundObjects[0]->Name, "MRU History");
  // A lower bound, since the other MRU lists of the system may hold entries besides the one
  // written here.
  EXPECT_GE(FoundObjects[0]->Count, 1);
  ExpectFoundSumsMatch();

  // Typed URLs.
  FoundObjects.Clear();
  // Emptied together with FoundObjects, so that the sums of the second pass are compared with its
  // own records and not with those of the first.
  sink_.Clear();
  o.MruHistory = false;
  TTempKey typed(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\TypedURLs");
  typed.SetString("url1", "http://a.example/");
  typed.SetString("url2", "http://b.example/");
  ASSERT_TRUE(core_.ProcessOthers());
  ASSERT_EQ(FoundObjects.Count(), 1u);
  EXPECT_EQ(FoundObjects[0]->Type, CAT_IEADDRBAR);
  EXPECT_EQ(FoundObjects[0]->Name, "Internet Explorer Address Bar History");
  EXPECT_EQ(FoundObjects[0]->Count, 2);
  ExpectFoundSumsMatch();
}

// A history entry of the user's history folder becomes one record with the history's count and
// size: Wine keeps its history there, its URL history object answers E_NOTIMPL.
TEST_F(OthersTest, InternetExplorerHistoryStep) {
  const std::string history = HistoryFolder();
  ASSERT_FALSE(history.empty());
  // The system may already have a history, so its count and size are taken before the seed is
  // written and the expectations are built on them.
  int64_t before = 0, beforeSize = 0;
  ASSERT_TRUE(misc::IEHistoryCount(before, beforeSize));
  const TRemoveAtEnd seed{history + "History.IE5\\MSHist01tnx" + ProcessTag() + "\\"};
  WriteFile(seed.path + "index.dat", std::string(1000, 'i'));
  WriteFile(seed.path + "entry.url", std::string(234, 'u'));
  core_.Init.Options.Core.IEHistory = true;
  core_.Init.Options.SelFoundObjs = true;
  ASSERT_TRUE(core_.ProcessOthers());
  sink_.Drain();
  EXPECT_EQ(sink_.Texts(WM_CORE_PROGRESS), std::vector<std::string>{"Internet Explorer History"});
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Scanning IE History"));
  ASSERT_EQ(FoundObjects.Count(), 1u);
  const TFileRec* r = FoundObjects[0];
  EXPECT_EQ(r->Type, CAT_IEHISTORY);
  EXPECT_EQ(r->Name, "Internet Explorer History");
  EXPECT_EQ(r->Path, "");
  // Both seeded files count as entries, index.dat as well as entry.url, and their 1000 and 234
  // bytes make the 1234 of the size.
  EXPECT_EQ(r->Count, before + 2);
  EXPECT_EQ(r->Size, beforeSize + 1234);
  EXPECT_TRUE(r->Checked);
  EXPECT_EQ(sink_.SumCount(WM_CORE_FOUND), before + 2);
  ExpectFoundSumsMatch();
}

// The stop is set before the stage begins, so neither step posts a text or adds a record.
// ProcessOthers still returns true: a stop is not a failure.
TEST_F(OthersTest, NothingAfterAStop) {
  core_.Init.Options.Core.OLDeleted = core_.Init.Options.Core.MruHistory = true;
  core_.SetStop(true);
  ASSERT_TRUE(core_.ProcessOthers());
  sink_.Drain();
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_TRUE(FoundObjects.Empty());
  core_.SetStop(false);
}

}  // namespace
