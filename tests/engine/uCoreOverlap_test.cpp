// Rules that overlap, through the whole engine in the prefix's real folders and registry: nested
// rules of one entry, rules of two entries on one folder, a built-in category or the junk sweep
// on the same subtree as an entry, the 64-bit system folder, a removed tree with a folder it
// keeps, and the registry forms. Each layout lists the exact objects a scan finds; the clean then
// removes every one of them, and what it reports removed is gone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uCleanTest.h"
#include "uCommunityIds.h"
#include "uCommunityOptions.h"
#include "uCommunityPaths.h"
#include "uCommunityRegistry.h"
#include "uCommunityTestTree.h"
#include "uDefFiles.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// In the definitions, keys and expected objects: "{L}" this test's folder below %LocalAppData%,
// "{T}" below %Temp%, "{P}" below %UserProfile%, "{S}" its name below the system folder's
// folders, "{K}" its key name. Files are "L:path" (and T:, P:, S:, N:, the last two below
// System32\LogFiles and System32\catroot2 of the 64-bit system), "@48" at the end makes one 48
// hours old. Found
// objects are "eN where" for community entry N, "cN where" for category N.
struct TOverlapCase {
  const char* name;
  const char* definitions;
  std::vector<const char*> files;
  std::vector<const char*> keys;  // "HKCU\key|value" or "HKLM\key": made in the 64-bit view
  std::vector<const char*> found;
  std::vector<const char*> keptAfterClean;  // files and keys that must be left
  bool userTemp = false;
  const char* sweep = nullptr;  // the junk sweep's folder ("P:" or "C:\"), masks "*.tnxjunk"
  // The start of the refusal trace line expected of the protected-locations table.
  const char* refused = nullptr;
};

void PrintTo(const TOverlapCase& c, std::ostream* os) { *os << c.name; }

std::string Replace(std::string text, const std::string& mark, const std::string& by) {
  for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + by.size())) text.replace(p, mark.size(), by);
  return text;
}

HKEY HiveOf(const std::string& name) {
  if (name == "HKLM") return HKEY_LOCAL_MACHINE;
  if (name == "HKU") return HKEY_USERS;
  return HKEY_CURRENT_USER;
}

class OverlapTest : public test::CleanTest, public ::testing::WithParamInterface<TOverlapCase> {
 protected:
  void SetUp() override {
    CleanTest::SetUp();
    core_.Poster.SetInterval(0);
    tag_ = "TnxOverlap-" + test::ProcessTag();
    const TCommunityFolders f = CommunityFoldersOfSystem();
    roots_ = {
        {"L:", IncludeTrailingBackslash(f.LocalAppData) + tag_ + "\\"},
        {"T:", IncludeTrailingBackslash(f.Temp) + tag_ + "\\"},
        {"P:", IncludeTrailingBackslash(f.UserProfile) + tag_ + "\\"},
        {"S:", IncludeTrailingBackslash(f.WinDir) + "Sysnative\\LogFiles\\" + tag_ + "\\"},
        {"N:", IncludeTrailingBackslash(f.WinDir) + "Sysnative\\catroot2\\" + tag_ + "\\"},
    };
    Cleanup();
  }
  void TearDown() override {
    Cleanup();
    CleanTest::TearDown();
  }
  void Cleanup() {
    for (const auto& r : roots_) test::RemoveTree(r.second);
    const std::wstring k = Widen("Software\\" + tag_);
    const std::wstring classes = Widen("Software\\Classes\\" + tag_);
    const std::wstring users = Widen(".DEFAULT\\Software\\" + tag_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, k.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, k.c_str());
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegKey open;
      if (::RegOpenKeyExW(hive, classes.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, open.Put()) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(open.Get(), nullptr);
        open.Reset();
        ::RegDeleteKeyExW(hive, classes.c_str(), KEY_WOW64_64KEY, 0);
      }
    }
    ::RegDeleteTreeW(HKEY_USERS, users.c_str());
    ::RegDeleteKeyW(HKEY_USERS, users.c_str());
  }

  // Whether a path or a key name is one of this test's (the walk lower-cases folder names).
  bool Ours(const std::string& text) const { return LowerAZ(text).find(LowerAZ(tag_)) != std::string::npos; }

  std::string Fill(std::string text) const {
    text = Replace(text, "{L}", tag_);
    text = Replace(text, "{T}", tag_);
    text = Replace(text, "{P}", tag_);
    text = Replace(text, "{S}", tag_);
    return Replace(text, "{K}", tag_);
  }
  std::string Where(const std::string& marked) const {
    for (const auto& r : roots_)
      if (marked.compare(0, 2, r.first) == 0) return r.second + marked.substr(2);
    return marked;
  }

  void MakeFiles(const TOverlapCase& c) {
    for (const char* entry : c.files) {
      std::string rel = entry;
      double hours = 0;
      const size_t at = rel.find('@');
      if (at != std::string::npos) {
        hours = std::stod(rel.substr(at + 1));
        rel.resize(at);
      }
      const std::string path = Where(rel);
      test::MakeDirs(ExtractFilePath(path));
      if (path.back() == '\\') continue;
      test::WriteFile(path, rel);
      if (hours > 0) test::SetAgeHours(path, hours, hours);
    }
  }
  static bool SplitKey(const std::string& text, HKEY& hive, std::string& key, std::string& value, bool& hasValue) {
    const size_t slash = text.find('\\');
    if (slash == std::string::npos) return false;
    hive = HiveOf(text.substr(0, slash));
    key = text.substr(slash + 1);
    const size_t bar = key.find('|');
    hasValue = bar != std::string::npos;
    if (hasValue) {
      value = key.substr(bar + 1);
      key.resize(bar);
    }
    return true;
  }
  void MakeKeys(const TOverlapCase& c) {
    for (const char* entry : c.keys) {
      HKEY hive = nullptr;
      std::string key, value;
      bool hasValue = false;
      ASSERT_TRUE(SplitKey(Fill(entry), hive, key, value, hasValue)) << entry;
      TRegKey k;
      ASSERT_EQ(::RegCreateKeyExW(hive, Widen(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                                  k.Put(), nullptr),
                ERROR_SUCCESS)
          << entry;
      if (!hasValue) continue;
      const std::wstring v = L"x";
      ::RegSetValueExW(k.Get(), Widen(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
    }
  }
  static bool KeyOrValueExists(const std::string& text) {
    HKEY hive = nullptr;
    std::string key, value;
    bool hasValue = false;
    if (!SplitKey(text, hive, key, value, hasValue)) return false;
    TRegKey k;
    if (::RegOpenKeyExW(hive, Widen(key).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, k.Put()) != ERROR_SUCCESS) return false;
    return !hasValue || ::RegQueryValueExW(k.Get(), Widen(value).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  void Options(const TOverlapCase& c, bool entriesOn) {
    TOptions& o = core_.Init.Options;
    o.Core = TCoreOptions();
    o.SelFoundObjs = true;
    o.MoveRemInRB = false;
    o.Core.UserTemp = c.userTemp;
    if (c.sweep) {
      o.Core.System.SelFolders = true;
      o.Core.System.AddFolders = Where(c.sweep);
      o.Core.System.AddExts = "*.tnxjunk";
    }
    file_ = dir_ / "winapp2.ini";
    test::WriteFile(file_, Fill(c.definitions));
    o.Core.Community.File = file_;
    o.Core.Community.Defs = LoadCommunityDefinitions(o, trace_.Get()).Defs;
    ASSERT_NE(o.Core.Community.Defs, nullptr);
    TCommunityChoice choice(o.Core.Community);
    for (const TCommunityEntry& e : o.Core.Community.Defs->Entries) choice.Set(e.Name, entriesOn);
    choice.Store(o.Core.Community);
  }

  void Scan() {
    FoundObjects.Clear();
    sink_.Clear();
    core_.Operation = OPTYPE_SCAN;
    ASSERT_TRUE(core_.Run());
    ExpectFoundSumsMatch();
  }

  // What the scan found in this test's folders and keys, sorted.
  std::vector<std::string> Found() const {
    std::vector<std::string> out;
    for (const TFileRec* r : FoundObjects) {
      if (!r) continue;
      size_t entry = 0;
      const std::string who = CommunityEntryIndex(r->Type, entry) ? "e" + std::to_string(entry) : "c" + std::to_string(r->Type);
      std::string what;
      if (IsCommunityRegistryCategory(r->Type)) {
        if (!Ours(r->Name)) continue;
        what = "R:" + Replace(r->Name, tag_, "{K}");
      } else {
        const std::string lower = LowerAZ(r->Path);
        for (const auto& root : roots_)
          if (StartsWith(lower, LowerAZ(root.second))) what = root.first + lower.substr(root.second.size());
        if (what.empty()) continue;
      }
      out.push_back(who + " " + what);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string tag_, file_;
  std::vector<std::pair<std::string, std::string>> roots_;
  test::TScratch dir_{"overlap", test::TScratch::DRIVE_C};
};

TEST_P(OverlapTest, EveryRuleReachesEveryFileItNames) {
  const TOverlapCase& c = GetParam();
  MakeFiles(c);
  MakeKeys(c);

  // The built-in categories and the sweep find the same whether the entries are on or off.
  Options(c, false);
  Scan();
  const std::vector<std::string> without = Found();
  Options(c, true);
  Scan();
  const std::vector<std::string> found = Found();
  std::vector<std::string> expected(c.found.begin(), c.found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // One walk: every folder of this test is entered once, however many rules apply there.
  std::vector<std::string> entered;
  for (const std::string& t : sink_.Texts(WM_CORE_PROGRESS))
    if (Ours(t) && t.back() == '\\') entered.push_back(LowerAZ(t));
  std::sort(entered.begin(), entered.end());
  EXPECT_EQ(std::adjacent_find(entered.begin(), entered.end()), entered.end()) << "a folder walked twice";
  std::vector<std::string> builtIn;
  for (const std::string& f : found)
    if (f[0] == 'c') builtIn.push_back(f);
  EXPECT_EQ(without, builtIn) << "an entry changed what the built-in categories find";
  if (c.refused) {
    std::string refusals;
    for (const std::string& t : trace_.Texts())
      if (t.find("refused") != std::string::npos) refusals += t + "\n";
    EXPECT_NE(refusals.find(Fill(c.refused)), std::string::npos) << c.refused << "\nrefusals traced:\n" << refusals;
  }

  // The clean removes every object it lists, and each one it reports removed is gone.
  std::vector<std::string> paths, keys;
  for (const TFileRec* r : FoundObjects) {
    if (!r) continue;
    if (IsCommunityRegistryCategory(r->Type)) {
      if (Ours(r->Name)) keys.push_back(r->Name);
    } else if (Ours(r->Path)) {
      paths.push_back(r->Path);
    }
  }
  // Only this test's objects are checked: the user's temp folder and the drive are shared.
  for (TFileRec* r : FoundObjects)
    if (r && !Ours(r->Path.empty() ? r->Name.str() : r->Path)) r->Checked = false;
  EXPECT_TRUE(RunClean());
  for (const TFileRec* r : FoundObjects) {
    if (!r) continue;
    const std::string shown = r->Path.empty() ? std::string(r->Name) : r->Path;
    EXPECT_FALSE(Ours(shown)) << "not removed: " << shown;
  }
  for (const std::string& p : paths) EXPECT_FALSE(test::Exists(ExcludeTrailingBackslash(p))) << p;
  for (const std::string& k : keys) EXPECT_FALSE(KeyOrValueExists(k)) << k;
  for (const char* kept : c.keptAfterClean) {
    const std::string k = Fill(kept);
    if (k.compare(0, 2, "HK") == 0) {
      EXPECT_TRUE(KeyOrValueExists(k)) << k;
    } else {
      EXPECT_TRUE(test::Exists(Where(k))) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OverlapTest,
    ::testing::Values(
        // A browser's caches: one recursive rule on the profiles' folder, flat rules on a
        // profile and on a folder of it; each finds its own, none hides the others.
        TOverlapCase{"NestedRulesOfOneEntry",
                     "[Chrome Caches *]\n"
                     "FileKey1=%LocalAppData%\\{L}\\Google\\Chrome*\\User Data|*-journal|RECURSE\n"
                     "FileKey2=%LocalAppData%\\{L}\\Google\\Chrome*\\User Data\\Default|*.ldb\n"
                     "FileKey3=%LocalAppData%\\{L}\\Google\\Chrome*\\User Data\\Default\\databases|*.db\n"
                     "FileKey4=%LocalAppData%\\{L}\\Google\\Chrome*\\User Data\\*|Visited Links\n",
                     {"L:Google\\Chrome\\User Data\\Default\\History-journal",
                      "L:Google\\Chrome\\User Data\\Default\\databases\\Databases.db-journal",
                      "L:Google\\Chrome\\User Data\\Default\\databases\\x.db", "L:Google\\Chrome\\User Data\\Default\\a.ldb",
                      "L:Google\\Chrome\\User Data\\Default\\Visited Links", "L:Google\\Chrome\\User Data\\Default\\Bookmarks",
                      "L:Google\\Chrome\\User Data\\Default\\sub\\b.ldb"},
                     {},
                     {"e0 L:google\\chrome\\user data\\default\\a.ldb",
                      "e0 L:google\\chrome\\user data\\default\\databases\\databases.db-journal",
                      "e0 L:google\\chrome\\user data\\default\\databases\\x.db",
                      "e0 L:google\\chrome\\user data\\default\\history-journal",
                      "e0 L:google\\chrome\\user data\\default\\visited links"},
                     {"L:Google\\Chrome\\User Data\\Default\\Bookmarks", "L:Google\\Chrome\\User Data\\Default\\sub\\b.ldb"}},
        // The logs folder and a flat rule on a folder of it.
        TOverlapCase{"RecursiveAndFlatRuleBelowIt",
                     "[Windows Logs *]\nFileKey1=%LocalAppData%\\{L}\\Logs|*.log|RECURSE\n"
                     "FileKey2=%LocalAppData%\\{L}\\Logs\\CBS|*.cab\n",
                     {"L:Logs\\a.log", "L:Logs\\CBS\\CBS.log", "L:Logs\\CBS\\x.cab", "L:Logs\\CBS\\deep\\d.log",
                      "L:Logs\\CBS\\deep\\e.cab"},
                     {},
                     {"e0 L:logs\\a.log", "e0 L:logs\\cbs\\cbs.log", "e0 L:logs\\cbs\\deep\\d.log", "e0 L:logs\\cbs\\x.cab"},
                     {"L:Logs\\CBS\\deep\\e.cab"}},
        // Two entries on one folder: a name both match is the first entry's in file order.
        TOverlapCase{"TwoEntriesOnOneFolder",
                     "[Outer *]\nFileKey1=%LocalAppData%\\{L}\\App|*.log|RECURSE\n"
                     "[Inner *]\nFileKey1=%LocalAppData%\\{L}\\App\\sub|*.log;*.tmp\n",
                     {"L:App\\x.log", "L:App\\x.tmp", "L:App\\sub\\a.log", "L:App\\sub\\b.tmp", "L:App\\sub\\deep\\c.tmp"},
                     {},
                     {"e0 L:app\\sub\\a.log", "e0 L:app\\x.log", "e1 L:app\\sub\\b.tmp"},
                     {"L:App\\x.tmp", "L:App\\sub\\deep\\c.tmp"}},
        TOverlapCase{"TwoEntriesOnOneFolderTheOtherWayRound",
                     "[Inner *]\nFileKey1=%LocalAppData%\\{L}\\App\\sub|*.log;*.tmp\n"
                     "[Outer *]\nFileKey1=%LocalAppData%\\{L}\\App|*.log|RECURSE\n",
                     {"L:App\\x.log", "L:App\\sub\\a.log", "L:App\\sub\\b.tmp", "L:App\\sub\\deep\\c.log"},
                     {},
                     {"e0 L:app\\sub\\a.log", "e0 L:app\\sub\\b.tmp", "e1 L:app\\sub\\deep\\c.log", "e1 L:app\\x.log"},
                     {}},
        // The user's temp folder (files not used for a day) and an entry on a folder inside it:
        // the built-in category comes first, the entry takes what it leaves.
        TOverlapCase{"BuiltInCategoryAndAnEntryOnOneSubtree",
                     "[Temp Tool *]\nFileKey1=%Temp%\\{T}|*.tmp|RECURSE\n",
                     {"T:old.tmp@48", "T:new.tmp", "T:sub\\old.log@48", "T:sub\\new.tmp", "T:sub\\new.log"},
                     {},
                     {"c4 T:old.tmp", "c4 T:sub\\old.log", "e0 T:new.tmp", "e0 T:sub\\new.tmp"},
                     {"T:sub\\new.log"},
                     true},
        // A rule on a folder of the user's profile with the junk sweep on the drive: the sweep
        // still finds its junk there and below.
        TOverlapCase{"ProfileRuleBesideTheSweep",
                     "[AMD *]\nFileKey1=%UserProfile%\\{P}\\home|*.log\n",
                     {"P:top.tnxjunk", "P:home\\a.log", "P:home\\x.tnxjunk", "P:home\\deep\\y.tnxjunk", "P:home\\deep\\b.log"},
                     {},
                     {"c7 P:home\\deep\\y.tnxjunk", "c7 P:home\\x.tnxjunk", "c7 P:top.tnxjunk", "e0 P:home\\a.log"},
                     {"P:home\\deep\\b.log"},
                     false,
                     "C:\\"},
        // The 64-bit system folder of a 32-bit process, with an item on the drive root: reached
        // through Sysnative, which no listing of the Windows folder shows.
        TOverlapCase{"SystemLogFilesWithADriveRootItem",
                     "[System Logs *]\nFileKey1=%WinDir%\\System32\\LogFiles\\{S}|*.log|RECURSE\n",
                     {"S:a.log", "S:sub\\b.log", "S:keep.txt"},
                     {},
                     {"e0 S:a.log", "e0 S:sub\\b.log"},
                     {"S:keep.txt"},
                     false,
                     "C:\\"},
        // catroot2 is the live catalogue database of the system: refused with its reason.
        TOverlapCase{"SystemCatroot2IsRefused",
                     "[Catalogue *]\nFileKey1=%WinDir%\\System32\\catroot2\\{S}|*.log\n",
                     {"N:x.log"},
                     {},
                     {},
                     {"N:x.log"},
                     false,
                     "C:\\",
                     "Catalogue: refused "},
        // A removed tree with a folder its entry keeps and one that was empty before the clean
        // (which stays, and with it the folder that holds it): only the folders that go are
        // listed, each counted with the folders below it, and each reported removed is gone.
        TOverlapCase{"RemoveSelfWithAnExclusion",
                     "[Spotify *]\nFileKey9=%LocalAppData%\\{L}\\Spotify|*|REMOVESELF\n"
                     "ExcludeKey1=PATH|%LocalAppData%\\{L}\\Spotify\\Storage\\\n",
                     {"L:Spotify\\prefs", "L:Spotify\\Data\\a.file", "L:Spotify\\Browser\\b\\c.pak", "L:Spotify\\Browser\\e\\",
                      "L:Spotify\\Storage\\s.file", "L:Spotify\\Storage\\sub\\t.file"},
                     {},
                     {"e0 L:spotify\\browser\\b\\", "e0 L:spotify\\browser\\b\\c.pak", "e0 L:spotify\\data\\",
                      "e0 L:spotify\\data\\a.file", "e0 L:spotify\\prefs"},
                     {"L:Spotify\\Storage\\s.file", "L:Spotify\\Storage\\sub\\t.file", "L:Spotify\\Browser\\e\\"}},
        // HKEY_USERS as it is; HKCR wherever the merged view finds it; registry exclusions of a
        // key and of a value inside a key that is removed.
        TOverlapCase{"RegistryForms",
                     "[Users *]\nRegKey1=HKU\\.DEFAULT\\Software\\{K}\\A\n"
                     "[Classes *]\nRegKey1=HKCR\\{K}\\Shell\nRegKey2=HKCR\\{K}|Val\n"
                     "[Bags *]\nRegKey1=HKCU\\Software\\{K}\\Bags\n"
                     "ExcludeKey1=REG|HKCU\\Software\\{K}\\Bags\\AllFolders\nExcludeKey2=REG|HKCU\\Software\\{K}\\Bags|Keep\n",
                     {},
                     {"HKU\\.DEFAULT\\Software\\{K}\\A\\B|v", "HKCU\\Software\\Classes\\{K}\\Shell\\Open",
                      "HKLM\\Software\\Classes\\{K}\\Shell", "HKLM\\Software\\Classes\\{K}|Val",
                      "HKCU\\Software\\{K}\\Bags\\1\\Shell|x", "HKCU\\Software\\{K}\\Bags\\AllFolders\\Shell|x",
                      "HKCU\\Software\\{K}\\Bags|Keep", "HKCU\\Software\\{K}\\Bags|Drop"},
                     {"e0 R:HKU\\.DEFAULT\\Software\\{K}\\A", "e1 R:HKCU\\Software\\Classes\\{K}\\Shell",
                      "e1 R:HKLM\\Software\\Classes\\{K}\\Shell", "e1 R:HKLM\\Software\\Classes\\{K}|Val",
                      "e2 R:HKCU\\Software\\{K}\\Bags\\1", "e2 R:HKCU\\Software\\{K}\\Bags|Drop"},
                     {"HKCU\\Software\\{K}\\Bags\\AllFolders\\Shell|x", "HKCU\\Software\\{K}\\Bags|Keep"}}),
    [](const ::testing::TestParamInfo<TOverlapCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tnx
