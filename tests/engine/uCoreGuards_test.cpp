// The guards through the whole engine, on real files and keys of the prefix: a rule that reaches
// a protected place is refused at the scan and again at the clean (in a folder made inside the
// Windows folder for the purpose), the exclusion list at the scan and at the clean, a community
// registry key in HKLM\SYSTEM, and the user's own folders left out of the junk sweep.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uCleanTest.h"
#include "uCommunityIds.h"
#include "uCommunityOptions.h"
#include "uCommunityRegistry.h"
#include "uCoreTest.h"
#include "uHandles.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uTestFiles.h"
#include "uUnicode.h"

namespace tnx {
namespace {

class GuardsTest : public test::CleanTest {
 protected:
  void SetUp() override {
    CleanTest::SetUp();
    tag_ = "tnx-guard-" + test::ProcessTag();
    std::string win;
    ASSERT_TRUE(misc::GetFolder(MF_WINDOWS, win));
    win_ = IncludeTrailingBackslash(win) + tag_ + "\\";
    std::string temp;
    ASSERT_TRUE(misc::GetFolder(MF_WINDOWSTEMP, temp));
    temp_ = IncludeTrailingBackslash(temp) + tag_ + "\\";
    test::RemoveTree(win_);
    test::RemoveTree(temp_);
    TOptions& o = core_.Init.Options;
    o.Core = TCoreOptions();
    o.SelFoundObjs = true;
    o.MoveRemInRB = false;
  }
  void TearDown() override {
    test::RemoveTree(win_);
    test::RemoveTree(temp_);
    CleanTest::TearDown();
  }
  void Scan() {
    sink_.Clear();
    core_.Operation = OPTYPE_SCAN;
    ASSERT_TRUE(core_.Run());
  }
  std::vector<std::string> FoundPaths() const {
    std::vector<std::string> out;
    for (const TFileRec* r : FoundObjects)
      if (r && !r->Path.empty()) out.push_back(LowerAZ(r->Path));
    std::sort(out.begin(), out.end());
    return out;
  }
  bool Traced(const std::string& part) {
    for (const std::string& t : trace_.Texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  std::string tag_, win_, temp_;
};

TEST_F(GuardsTest, AFolderOfTheOptionsInTheWindowsFolderIsRefusedAtTheScanAndAtTheClean) {
  test::MakeDirs(win_);
  test::MakeDirs(temp_);
  test::WriteAll(win_ + "victim.dll", "MZ precious");
  test::WriteAll(win_ + "junk.tmp", "tmp");
  test::WriteAll(temp_ + "old.tmp", "old");
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  s.AddExts = "*.tmp|*.dll";
  s.AddFolders = JoinDelimited({win_, temp_}, LIST_SEP_FOLDERS);
  Scan();
  EXPECT_EQ(FoundPaths(), (std::vector<std::string>{LowerAZ(temp_ + "old.tmp")}))
      << "the Windows temps are open, the folder beside them is not";
  EXPECT_TRUE(Traced("refused " + LowerAZ(win_) + " (the Windows folder)"));

  // A record that reaches the folder anyway (a list made by an older build) stays at the clean.
  AddRec(CAT_SYSJUNK, win_ + "victim.dll", win_);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(test::ReadAll(win_ + "victim.dll"), "MZ precious");
  EXPECT_EQ(test::ReadAll(win_ + "junk.tmp"), "tmp");
  EXPECT_FALSE(test::Exists(temp_ + "old.tmp"));
  EXPECT_TRUE(Traced("Protected location, not removed: " + win_ + "victim.dll (the Windows folder)"));
}

// The short-name form of a program-files folder ("C:\\PROGRA~1\\...") leads to the same programs.
TEST_F(GuardsTest, AShortNameDoesNotLeadPastTheProgramFilesRule) {
  std::string pf;
  ASSERT_TRUE(misc::GetFolder(MF_PROGRAMFILES, pf));
  const std::string app = IncludeTrailingBackslash(pf) + tag_ + " long name\\";
  test::RemoveTree(app);
  test::MakeDirs(app);
  test::WriteAll(app + "app.exe", "MZ app");
  test::WriteAll(app + "junk.tmp", "tmp");
  wchar_t buf[MAX_PATH] = {};
  ASSERT_GT(::GetShortPathNameW(WidePath(app).c_str(), buf, MAX_PATH), 0u);
  std::string shortForm;
  ASSERT_TRUE(TryNarrow(buf, wcslen(buf), shortForm));
  ASSERT_NE(shortForm.find('~'), std::string::npos) << shortForm;
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  s.AddExts = "*.exe|*.tmp";
  s.AddFolders = shortForm;
  Scan();
  // The scan names what it finds by the long form, the form a removal's final-path check compares.
  EXPECT_EQ(FoundPaths(), (std::vector<std::string>{LowerAZ(app + "junk.tmp")}));
  AddRec(CAT_SYSJUNK, IncludeTrailingBackslash(shortForm) + "app.exe", shortForm);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(test::ReadAll(app + "app.exe"), "MZ app");
  EXPECT_FALSE(test::Exists(app + "junk.tmp"));
  test::RemoveTree(app);
}

TEST_F(GuardsTest, TheExclusionListIsHonouredAtTheScanAndAtTheClean) {
  const std::string tree = temp_;
  test::MakeDirs(tree + "keep\\deep\\");
  for (const char* f : {"a.tmp", "keep\\b.tmp", "keep\\deep\\c.tmp", "budget.xlsx.tmp", "Other.tmp"})
    test::WriteAll(tree + f, f);
  TCoreOptions& o = core_.Init.Options.Core;
  o.System.SelFolders = true;
  o.System.AddExts = "*.tmp";
  o.System.AddFolders = tree;
  o.Exclude = JoinDelimited({tree + "keep\\", "*.xlsx.tmp", tree + "other.tmp"}, LIST_SEP_FOLDERS);
  Scan();
  EXPECT_EQ(FoundPaths(), (std::vector<std::string>{LowerAZ(tree + "a.tmp")}));
  // The clean asks again: a record of an excluded file is not removed, nor an excluded folder
  // that the removal of emptied folders would take.
  AddRec(CAT_SYSJUNK, tree + "keep\\b.tmp", tree);
  test::MakeDirs(tree + "rem\\empty\\");
  test::WriteAll(tree + "rem\\x.tmp", "x");
  AddRec(CAT_SYSJUNK, tree + "rem\\x.tmp", tree)->RemEmpty = true;
  core_.Init.Options.Core.Exclude += "|" + tree + "rem\\empty\\";
  EXPECT_TRUE(RunClean());
  EXPECT_FALSE(test::Exists(tree + "rem\\x.tmp"));
  EXPECT_TRUE(test::Exists(tree + "rem\\empty"));
  EXPECT_FALSE(test::Exists(tree + "a.tmp"));
  for (const char* f : {"keep\\b.tmp", "keep\\deep\\c.tmp", "budget.xlsx.tmp", "Other.tmp"})
    EXPECT_EQ(test::ReadAll(tree + f), f) << f;
  EXPECT_TRUE(Traced("Excluded by the user, not removed: " + tree + "keep\\b.tmp"));
}

// A found folder takes what it holds along: one that holds something the exclusion list names
// is not taken whole, at the scan nor at the clean (where a list made before the exclusion still
// holds it). An update stays whole with its keys and its log; another folder stays, and what
// else the walk finds in it is taken on its own.
struct TFolderObjectCase {
  const char* name;
  int32_t type;      // CAT_WINUPDATES: an uninstall folder with its hotfix backup; CAT_WINTEMP: a folder
  const char* kept;   // the excluded file: "u\" in the uninstall folder, "b\" in the backup, "t\" in the folder
  const char* field;  // the list's field; "{}" is the folder that holds the file
  const char* hit;    // what the reason names: the first excluded object inside
  const char* trace;  // the reason's beginning
};

void PrintTo(const TFolderObjectCase& c, std::ostream* os) { *os << c.name; }

class GuardsFolderObjectTest : public GuardsTest, public ::testing::WithParamInterface<TFolderObjectCase> {
 protected:
  void SetUp() override {
    GuardsTest::SetUp();
    std::string win;
    ASSERT_TRUE(misc::GetFolder(MF_WINDOWS, win));
    windows_ = IncludeTrailingBackslash(win);
    id_ = "KB98" + test::ProcessTag();
    uninstall_ = windows_ + "$NtUninstall" + id_ + "$\\";
    hotfixes_ = windows_ + "$hf_mig$\\";
    madeHotfixes_ = !test::Exists(hotfixes_);
    backup_ = hotfixes_ + id_ + "\\";
    folder_ = temp_ + "cache\\";
  }
  void TearDown() override {
    test::RemoveTree(uninstall_);
    test::RemoveTree(madeHotfixes_ ? hotfixes_ : backup_);
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey().c_str());
    ::DeleteFileW(WidePath(Log()).c_str());
    GuardsTest::TearDown();
  }
  std::string UninstallKey() const { return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + id_; }
  std::string Log() const { return windows_ + id_ + ".log"; }
  std::string Where(const std::string& rel) const {
    const std::string base = rel[0] == 'u' ? uninstall_ : rel[0] == 'b' ? backup_ : folder_;
    return base + rel.substr(2);
  }
  // The scan of the one folder item of the case with the list `exclude`.
  void ScanWith(const TFolderObjectCase& c, const std::string& exclude) {
    FoundObjects.Clear();
    core_.Init.Options.Core.Exclude = exclude;
    ASSERT_TRUE(core_.CompileFolders());  // the guards of this run
    core_.FreeItems();
    if (c.type == CAT_WINUPDATES) AddItem(windows_, CAT_WINUPDATES, "$NtUninstall*");
    else AddItem(temp_, CAT_WINTEMP, "*", true);
    Walk();
  }
  std::string windows_, id_, uninstall_, hotfixes_, backup_, folder_;
  // A line of that level, compared without regard to case (the walk names the found folder as its
  // item does, lower-cased, and what lies in it as the listing does).
  bool TracedAt(int level, const std::string& text) {
    for (const auto& l : trace_.Lines())
      if (l.Level == level && LowerAZ(l.Text) == LowerAZ(text)) return true;
    return false;
  }
  bool madeHotfixes_ = false;
};

TEST_P(GuardsFolderObjectTest, AFolderHoldingAnExcludedFileIsNotTakenWhole) {
  const TFolderObjectCase& c = GetParam();
  const bool update = c.type == CAT_WINUPDATES;
  std::vector<std::string> files;
  if (update) {
    TOptions& o = core_.Init.Options;
    o.Core.WinUpdatesOptional = true;
    test::MakeDirs(uninstall_ + "spuninst\\");
    test::MakeDirs(uninstall_ + "keep\\");
    test::MakeDirs(backup_);
    test::WriteAll(uninstall_ + "spuninst\\spuninst.inf",
                   "[Version]\r\nNtServicePackVersionText=" + id_ + "\r\nNtServicePackVersionFullText=Update " + id_ + "\r\n");
    files = {uninstall_ + "file.dll", uninstall_ + "keep\\notes.txt", backup_ + "file.dll", backup_ + "keep.cfg"};
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                k.Put(), nullptr),
              ERROR_SUCCESS);
    test::WriteAll(Log(), "log");
  } else {
    test::MakeDirs(folder_);
    files = {folder_ + "a.tmp", folder_ + "keep.xlsx"};
  }
  for (const std::string& f : files) test::WriteAll(f, ExtractFileName(f));
  const std::string kept = Where(c.kept);
  std::string field = c.field;
  if (field.find("{}") != std::string::npos) field.replace(field.find("{}"), 2, ExtractFilePath(kept));
  const std::string object = LowerAZ(ExcludeTrailingBackslash(update ? uninstall_ : folder_));

  ScanWith(c, "");
  std::vector<std::string> found = FoundPaths();
  ASSERT_NE(std::find(found.begin(), found.end(), object), found.end()) << "without the list the folder is found";
  ScanWith(c, field);
  found = FoundPaths();
  EXPECT_EQ(std::find(found.begin(), found.end(), object), found.end());
  if (!update) {
    EXPECT_EQ(found, (std::vector<std::string>{LowerAZ(folder_ + "a.tmp")})) << "its other files are taken on their own";
  }
  const std::string reason = c.trace + Where(c.hit) + " (" + field + ")";
  EXPECT_TRUE(TracedAt(LVL_INFO, reason)) << reason;

  // A list made before the exclusion: the clean asks again, through the whole folder.
  if (update) {
    FoundObjects.Clear();
    TFileRec* r = AddRec(CAT_WINUPDATES, ExcludeTrailingBackslash(uninstall_), windows_);
    r->Extra = id_;
    r->ExtraFolder = backup_;
  } else {
    AddRec(CAT_WINTEMP, ExcludeTrailingBackslash(folder_), temp_);
  }
  EXPECT_TRUE(RunClean());
  for (const std::string& f : files) {
    if (!update && f == folder_ + "a.tmp") {
      EXPECT_FALSE(test::Exists(f)) << f;
    } else {
      EXPECT_EQ(test::ReadAll(f), ExtractFileName(f)) << f;
    }
  }
  EXPECT_TRUE(test::Exists(update ? uninstall_ + "spuninst\\spuninst.inf" : folder_));
  if (update) {
    EXPECT_TRUE(test::Exists(Log()));
    TRegKey k;
    EXPECT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), 0, KEY_READ, k.Put()), ERROR_SUCCESS);
  }
  EXPECT_TRUE(TracedAt(LVL_WARNING, reason)) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GuardsFolderObjectTest,
    ::testing::Values(
        TFolderObjectCase{"AnUpdatesUninstallFolder", CAT_WINUPDATES, "u\\keep\\notes.txt", "{}", "u\\keep",
                          "Excluded by the user, its update is left whole: "},
        TFolderObjectCase{"AnUpdatesHotfixBackup", CAT_WINUPDATES, "b\\keep.cfg", "*.cfg", "b\\keep.cfg",
                          "Excluded by the user, its update is left whole: "},
        TFolderObjectCase{"AnotherFoundFolder", CAT_WINTEMP, "t\\keep.xlsx", "*.xlsx", "t\\keep.xlsx",
                          "Excluded by the user, its folder is not taken whole: "}),
    [](const ::testing::TestParamInfo<TFolderObjectCase>& i) { return std::string(i.param.name); });

TEST_F(GuardsTest, ACommunityRuleOnTheWindowsFolderOrOnHklmSystemIsRefused) {
  const std::string key = "SYSTEM\\" + tag_;
  {
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(key + "\\Sub").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                k.Put(), nullptr),
              ERROR_SUCCESS);
  }
  test::MakeDirs(win_ + "empty\\");
  test::WriteAll(win_ + "hosts", "127.0.0.1 localhost");
  test::MakeDirs(temp_);
  const std::string file = temp_ + "winapp2.ini";
  test::WriteAll(file, "[Hostile *]\r\nLangSecRef=3021\r\nFileKey1=%WinDir%\\" + tag_ + "|*.*|REMOVESELF\r\nRegKey1=HKLM\\" + key +
                           "\r\n");
  TCOCommunity& c = core_.Init.Options.Core.Community;
  c.File = file;
  TCommunityChoice choice(c);
  choice.Set("Hostile", true);
  choice.Store(c);
  c.Defs = LoadCommunityDefinitions(core_.Init.Options, trace_.Get()).Defs;
  ASSERT_NE(c.Defs, nullptr);
  Scan();
  EXPECT_TRUE(FoundObjects.Empty());
  EXPECT_TRUE(Traced("Hostile: RegKey1: refused HKLM\\" + key + " (the system's registry hive HKLM\\SYSTEM)"));
  EXPECT_TRUE(Traced("refused " + LowerAZ(win_) + " (the Windows folder)"));

  // A registry object of that key that reaches the clean is refused there too.
  int32_t regId = 0;
  ASSERT_TRUE(CommunityRegistryCategory(0, regId));
  TCommunityRegObject obj;
  obj.Hive = TCommunityHive::LocalMachine;
  obj.Key = key;
  obj.View = KEY_WOW64_64KEY;
  TFileRec* rec = AddOther(regId, CommunityRegObjectName(obj), -1, 0);
  rec->Extra = EncodeCommunityRegObject(obj);
  EXPECT_TRUE(RunClean());
  TRegKey k;
  EXPECT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(key + "\\Sub").c_str(), 0, KEY_READ, k.Put()), ERROR_SUCCESS);
  EXPECT_TRUE(test::Exists(win_ + "hosts"));
  EXPECT_TRUE(test::Exists(win_ + "empty"));
  k.Reset();
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, Widen(key + "\\Sub").c_str());
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, Widen(key).c_str());
}

TEST_F(GuardsTest, TheJunkSweepLeavesTheUsersOwnFoldersUnlessTheFolderListNamesOne) {
  std::string profile;
  ASSERT_TRUE(misc::GetFolder(MF_USERPROFILE, profile));
  profile = IncludeTrailingBackslash(profile);
  const std::string docs = profile + "Documents\\", mine = docs + tag_ + "\\";
  ASSERT_TRUE(test::Exists(ExcludeTrailingBackslash(docs))) << "the prefix has real user folders";
  test::MakeDirs(mine);
  for (const char* f : {"budget-2026.xlsx.old", "Backup of thesis.wbk", "Hero.plr.bak"}) test::WriteAll(mine + f, f);
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  s.AddExts = "*.old|*.wbk|*.bak";

  // The profile named, Documents not: the backups stay the user's, unlisted.
  s.AddFolders = profile;
  ASSERT_TRUE(core_.CompileFolders());
  ASSERT_FALSE(core_.Items.empty());
  const TFolderItem& item = *core_.Items.back();
  ASSERT_TRUE(item.FolderExclude);
  EXPECT_NE(std::find(item.FolderExclude->begin(), item.FolderExclude->end(), LowerAZ(docs)), item.FolderExclude->end());
  EXPECT_TRUE(Traced("Left to the user: " + LowerAZ(docs)));
  core_.FreeItems();
  FoundObjects.Clear();
  // Documents named in the folder list: the user asked for it.
  s.AddFolders = JoinDelimited({profile + "NoSuchFolder\\", docs}, LIST_SEP_FOLDERS);
  Scan();
  std::vector<std::string> found;
  for (const std::string& p : FoundPaths())
    if (StartsWith(p, LowerAZ(mine))) found.push_back(ExtractFileName(p));
  EXPECT_EQ(found.size(), 3u) << "Documents named in the folder list is searched";
  test::RemoveTree(mine);
}

}  // namespace
}  // namespace tnx
