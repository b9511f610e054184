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
