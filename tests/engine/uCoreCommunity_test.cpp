// Community entries through the whole engine, in the prefix's real profile folders and
// registry: a Chromium-style browser with two profiles, a media player cache, a program whose
// detection key is absent. A scan with a small definitions file finds exactly the expected
// objects and a clean removes exactly the checked ones, the emptied folders with them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "uCleanTest.h"
#include "uCommunityIds.h"
#include "uCommunityOptions.h"
#include "uCommunityPaths.h"
#include "uCommunityTestTree.h"
#include "uDefFiles.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace {

using test::MakeTree;

// "{L}" stands for this test's folder below %LocalAppData%, "{A}" below %AppData%, "{K}" for its
// key below HKCU\Software: the file is written as a user would get it, with variables.
const char* const kDefinitions =
    "; Version: 240101\r\n"
    "; # of entries: 7\r\n"
    "[Chromium Cache *]\r\n"
    "LangSecRef=3029\r\n"
    "DetectFile=%LocalAppData%\\{L}\\Chromium\\User Data\r\n"
    "FileKey1=%LocalAppData%\\{L}\\Chromium\\User Data\\*\\Cache|*|RECURSE\r\n"
    "FileKey2=%LocalAppData%\\{L}\\Chromium\\User Data\\*|Current Session;Last Tabs\r\n"
    "FileKey3=%LocalAppData%\\{L}\\Chromium\\User Data\\*\\Cache|*.tmp|RECURSE\r\n"
    "ExcludeKey1=FILE|%LocalAppData%\\{L}\\Chromium\\User Data\\Profile 1\\Cache\\|keep.idx\r\n"
    "ExcludeKey2=PATH|%LocalAppData%\\{L}\\Chromium\\User Data\\Default\\Cache\\Pinned\\\r\n"
    "[Media Player *]\r\n"
    "LangSecRef=3023\r\n"
    "Detect=HKCU\\Software\\{K}\\Player\r\n"
    "FileKey1=%AppData%\\{A}\\Player\\cache|*.tmp;*.dat|REMOVESELF\r\n"
    "FileKey2=%AppData%\\{A}\\Player\\Thumbs|*.*|REMOVESELF\r\n"
    "ExcludeKey1=PATH|%AppData%\\{A}\\Player\\cache\\sub\\|keep*\r\n"
    "RegKey1=HKCU\\Software\\{K}\\Player\\Recent\r\n"
    "RegKey2=HKCU\\Software\\{K}\\Player|LastFile\r\n"
    "RegKey3=HKCU\\Software\\{K}\\Player|NoSuchValue\r\n"
    "RegKey4=HKCU\\Software\r\n"
    "[Absent Program *]\r\n"
    "Detect=HKCU\\Software\\{K}\\Absent\r\n"
    "Default=True\r\n"
    "FileKey1=%AppData%\\{A}\\Player|*.ini\r\n"
    "[Left Off *]\r\n"
    "FileKey1=%AppData%\\{A}\\Player|*.ini\r\n"
    "[On By Default *]\r\n"
    "Default=True\r\n"
    "FileKey1=%AppData%\\{A}\\Player\\logs|*.log\r\n"
    "FileKey2=%WinDir%|*.log\r\n"
    "[Turned Off *]\r\n"
    "Default=True\r\n"
    "FileKey1=%AppData%\\{A}\\Player|*.ini\r\n"
    "this line is junk\r\n"
    "[Suggested Only *]\r\n"
    "Default=True\r\n"
    "FileKey1=%AppData%\\{A}\\Player|*.ini\r\n";

std::string Fill(std::string text, const std::string& tag) {
  for (const char* mark : {"{L}", "{A}", "{K}"})
    for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p)) text.replace(p, 3, tag);
  return text;
}

class CommunityCoreTest : public test::CleanTest {
 protected:
  void SetUp() override {
    CleanTest::SetUp();
    tag_ = "TnxCommunity-" + test::ProcessTag();
    const TCommunityFolders f = CommunityFoldersOfSystem();
    local_ = IncludeTrailingBackslash(f.LocalAppData) + tag_ + "\\";
    roaming_ = IncludeTrailingBackslash(f.AppData) + tag_ + "\\";
    key_ = "Software\\" + tag_;
    Cleanup();
    test::MakeDirs(local_);
    test::MakeDirs(roaming_);
    MakeTree(local_, {
                         "Chromium\\User Data\\Default\\Cache\\data_0",
                         "Chromium\\User Data\\Default\\Cache\\f_000001",
                         "Chromium\\User Data\\Default\\Cache\\x.tmp",
                         "Chromium\\User Data\\Default\\Cache\\Pinned\\p.bin",
                         "Chromium\\User Data\\Default\\Current Session",
                         "Chromium\\User Data\\Default\\Bookmarks",
                         "Chromium\\User Data\\Profile 1\\Cache\\data_0",
                         "Chromium\\User Data\\Profile 1\\Cache\\keep.idx",
                         "Chromium\\User Data\\Profile 1\\Cache\\index\\keep.idx",
                         "Chromium\\User Data\\Profile 1\\Last Tabs",
                     });
    MakeTree(roaming_, {
                           "Player\\cache\\a.tmp",
                           "Player\\cache\\sub\\b.tmp",
                           "Player\\cache\\sub\\keep.tmp",
                           "Player\\cache\\sub\\c.dat",
                           "Player\\cache\\old\\d.dat",
                           "Player\\cache\\empty\\",
                           "Player\\Thumbs\\x",
                           "Player\\Thumbs\\deep\\y.jpg",
                           "Player\\logs\\run.log",
                           "Player\\config.ini",
                       });
    Reg(key_ + "\\Player\\Recent\\Files", "1", "c:\\a.mp3");
    Reg(key_ + "\\Player", "LastFile", "c:\\b.mp3");
    Reg(key_ + "\\Player", "Volume", "80");

    TOptions& o = core_.Init.Options;
    o.Core = TCoreOptions();
    o.SelFoundObjs = true;
    o.MoveRemInRB = false;
    file_ = dir_ / "winapp2.ini";
    test::WriteFile(file_, Fill(kDefinitions, tag_));
    o.Core.Community.File = file_;
    TCommunityChoice choice(o.Core.Community);
    // "Suggested Only" is marked Default=True and never chosen: it stays off.
    for (const char* name : {"Chromium Cache", "Media Player", "Absent Program", "On By Default"}) choice.Set(name, true);
    choice.Set("Turned Off", false);
    choice.Store(o.Core.Community);
    o.Core.Community.Defs = LoadCommunityDefinitions(o, trace_.Get()).Defs;
    ASSERT_NE(o.Core.Community.Defs, nullptr);
  }
  void TearDown() override {
    Cleanup();
    CleanTest::TearDown();
  }
  void Cleanup() {
    test::RemoveTree(local_);
    test::RemoveTree(roaming_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, Widen(key_).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, Widen(key_).c_str());
  }
  static void Reg(const std::string& key, const std::string& name, const std::string& value) {
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.Put(),
                                nullptr),
              ERROR_SUCCESS);
    const std::wstring v = Widen(value);
    ::RegSetValueExW(k.Get(), Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                     static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
  }
  static bool ValueExists(const std::string& key, const std::string& name) {
    TRegKey k;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, KEY_READ, k.Put()) != ERROR_SUCCESS) return false;
    return ::RegQueryValueExW(k.Get(), Widen(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }
  static bool KeyExists(const std::string& key) {
    TRegKey k;
    return ::RegOpenKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, KEY_READ, k.Put()) == ERROR_SUCCESS;
  }

  void Scan() {
    sink_.Clear();
    core_.Operation = OPTYPE_SCAN;
    ASSERT_TRUE(core_.Run());
    ExpectFoundSumsMatch();
  }

  // What the scan found: "L:" / "A:" + the path below this test's folder (lower-cased, as the
  // walk gives its folders), "R:" + a registry object; each after its entry's index.
  std::vector<std::string> Found() const {
    std::vector<std::string> out;
    for (const TFileRec* r : FoundObjects) {
      if (!r) continue;
      size_t entry = 0;
      if (!CommunityEntryIndex(r->Type, entry)) continue;
      std::string what;
      if (IsCommunityRegistryCategory(r->Type)) what = "R:" + r->Name;
      else if (StartsWith(LowerAZ(r->Path), LowerAZ(local_))) what = "L:" + LowerAZ(r->Path.substr(local_.size()));
      else if (StartsWith(LowerAZ(r->Path), LowerAZ(roaming_))) what = "A:" + LowerAZ(r->Path.substr(roaming_.size()));
      else what = "?:" + r->Path;
      out.push_back(std::to_string(entry) + " " + what);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  TFileRec* FindRec(const std::string& shown) {
    for (TFileRec* r : FoundObjects)
      if (r && (r->Name == shown || SameTextAZ(r->Path, shown))) return r;
    return nullptr;
  }

  test::TScratch dir_{"community", test::TScratch::DRIVE_C};
  std::string tag_, local_, roaming_, key_, file_;
};

TEST_F(CommunityCoreTest, ScanFindsExactlyTheEnabledDetectedEntriesObjects) {
  Scan();
  const std::string k = "HKCU\\" + key_;
  EXPECT_EQ(Found(), (std::vector<std::string>{
                         "0 L:chromium\\user data\\default\\cache\\data_0",
                         "0 L:chromium\\user data\\default\\cache\\f_000001",
                         "0 L:chromium\\user data\\default\\cache\\x.tmp",
                         "0 L:chromium\\user data\\default\\current session",
                         "0 L:chromium\\user data\\profile 1\\cache\\data_0",
                         "0 L:chromium\\user data\\profile 1\\cache\\index\\keep.idx",
                         "0 L:chromium\\user data\\profile 1\\last tabs",
                         "1 A:player\\cache\\a.tmp",
                         "1 A:player\\cache\\old\\",
                         "1 A:player\\cache\\old\\d.dat",
                         "1 A:player\\cache\\sub\\b.tmp",
                         "1 A:player\\cache\\sub\\c.dat",
                         "1 A:player\\thumbs\\",
                         "1 A:player\\thumbs\\deep\\y.jpg",
                         "1 A:player\\thumbs\\x",
                         "1 R:" + k + "\\Player\\Recent",
                         "1 R:" + k + "\\Player|LastFile",
                         "4 A:player\\logs\\run.log",
                     }));
  // The folder objects come after every file of theirs, the registry objects last.
  const TFileRec* last = nullptr;
  for (const TFileRec* r : FoundObjects)
    if (r) last = r;
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(IsCommunityRegistryCategory(last->Type));
  EXPECT_TRUE(trace_.HasText("Absent Program: not detected"));
  EXPECT_TRUE(trace_.HasText("Community definitions line 34: malformed line skipped"));
  bool refused = false, topLevel = false;
  for (const std::string& t : trace_.Texts()) {
    refused = refused || (StartsWith(t, "On By Default: FileKey2 refused: ") && t.find("the Windows or system folder itself") != std::string::npos);
    topLevel = topLevel || t == "Media Player: RegKey4 refused: Software is a top-level key of its hive";
  }
  EXPECT_TRUE(refused) << "a FileKey on the Windows folder itself";
  EXPECT_TRUE(topLevel);
}

TEST_F(CommunityCoreTest, CleanRemovesExactlyTheCheckedObjectsAndTheEmptiedFolders) {
  Scan();
  const std::string player = key_ + "\\Player";
  // Unchecked: the registry value and one file of the browser.
  TFileRec* value = FindRec("HKCU\\" + player + "|LastFile");
  TFileRec* session = FindRec(local_ + "Chromium\\User Data\\Default\\Current Session");
  ASSERT_NE(value, nullptr);
  ASSERT_NE(session, nullptr);
  value->Checked = false;
  session->Checked = false;
  EXPECT_TRUE(RunClean());

  // Left: what no rule named, what the entries keep, and the unchecked objects.
  std::set<std::string> localLeft, roamingLeft;
  for (const char* p : {"Chromium\\User Data\\Default\\Cache\\Pinned\\p.bin", "Chromium\\User Data\\Default\\Current Session",
                        "Chromium\\User Data\\Default\\Bookmarks", "Chromium\\User Data\\Profile 1\\Cache\\keep.idx"})
    EXPECT_TRUE(test::Exists(local_ + p)) << p;
  for (const char* p : {"Chromium\\User Data\\Default\\Cache\\data_0", "Chromium\\User Data\\Profile 1\\Last Tabs",
                        "Chromium\\User Data\\Profile 1\\Cache\\index\\keep.idx"})
    EXPECT_FALSE(test::Exists(local_ + p)) << p;
  // Emptied folders of a rule without REMOVESELF stay.
  EXPECT_TRUE(test::Exists(local_ + "Chromium\\User Data\\Profile 1\\Cache\\index"));

  // The media player's cache: the emptied "old" went, "empty" was empty before the clean and
  // stays, "sub" holds the kept file and so does the cache folder; the thumbnails went whole.
  EXPECT_TRUE(test::Exists(roaming_ + "Player\\cache\\sub\\keep.tmp"));
  EXPECT_FALSE(test::Exists(roaming_ + "Player\\cache\\sub\\c.dat"));
  EXPECT_FALSE(test::Exists(roaming_ + "Player\\cache\\old"));
  EXPECT_TRUE(test::Exists(roaming_ + "Player\\cache\\empty"));
  EXPECT_FALSE(test::Exists(roaming_ + "Player\\Thumbs"));
  EXPECT_TRUE(test::Exists(roaming_ + "Player\\config.ini"));
  EXPECT_FALSE(test::Exists(roaming_ + "Player\\logs\\run.log"));

  // The registry: the checked key went with its subkeys, the unchecked value stayed.
  EXPECT_FALSE(KeyExists(player + "\\Recent"));
  EXPECT_TRUE(ValueExists(player, "LastFile"));
  EXPECT_TRUE(ValueExists(player, "Volume"));

  // Exactly the two unchecked records are left.
  std::vector<const TFileRec*> left;
  for (const TFileRec* r : FoundObjects)
    if (r) left.push_back(r);
  EXPECT_EQ(left.size(), 2u);
  EXPECT_TRUE(std::find(left.begin(), left.end(), value) != left.end());
  EXPECT_TRUE(std::find(left.begin(), left.end(), session) != left.end());
  // Progress texts name the entries.
  const std::vector<std::string> texts = sink_.Texts(WM_CORE_PROGRESS);
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "Media Player") != texts.end());
}

// An unchecked folder object leaves every folder in place, emptied or not.
TEST_F(CommunityCoreTest, UncheckedFolderObjectKeepsTheEmptiedFolders) {
  Scan();
  TFileRec* thumbs = FindRec(roaming_ + "Player\\Thumbs\\");
  ASSERT_NE(thumbs, nullptr);
  EXPECT_EQ(thumbs->Count, 2) << "the folder and the one below it";
  thumbs->Checked = false;
  EXPECT_TRUE(RunClean());
  EXPECT_TRUE(test::Exists(roaming_ + "Player\\Thumbs\\deep"));
  EXPECT_FALSE(test::Exists(roaming_ + "Player\\Thumbs\\deep\\y.jpg"));
}

// A key removed between the scan and the clean counts as removed; an object whose record was
// tampered with is not removed and says so.
TEST_F(CommunityCoreTest, RegistryObjectsGoneOrUnreadable) {
  Scan();
  TFileRec* key = FindRec("HKCU\\" + key_ + "\\Player\\Recent");
  TFileRec* value = FindRec("HKCU\\" + key_ + "\\Player|LastFile");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(value, nullptr);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, Widen(key_ + "\\Player\\Recent").c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, Widen(key_ + "\\Player\\Recent").c_str());
  value->Extra = "garbage";
  for (TFileRec* r : FoundObjects)
    if (r && r != key && r != value) r->Checked = false;
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  EXPECT_TRUE(ValueExists(key_ + "\\Player", "LastFile"));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Cannot delete: HKCU\\" + key_ + "\\Player|LastFile (not a registry object)"));
}

// The console's "--entries" for one run: only the named entries, whatever the defaults say.
TEST_F(CommunityCoreTest, OnlyTheNamedEntries) {
  TCOCommunity& c = core_.Init.Options.Core.Community;
  c.Enabled = "\"On By Default\"";
  c.Disabled.clear();
  c.OnlyEnabled = true;
  Scan();
  EXPECT_EQ(Found(), (std::vector<std::string>{"4 A:player\\logs\\run.log"}));
  c.Enabled.clear();
  FoundObjects.Clear();
  Scan();
  EXPECT_TRUE(Found().empty());
}

}  // namespace
}  // namespace tnx
