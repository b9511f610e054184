// The clean on state the whole prefix shares: the Recycle Bin against direct deletion, Outlook's
// folders through the stand-in, the history lists, update uninstall folders in the Windows
// folder with their registry keys, log files and hotfix backups, and the IE cache pass.
#include <memory>

#include "uCleanTest.h"
#include "uHandles.h"
#include "uMiscWrapper.h"
#include "uOutlookDouble.h"

using namespace tnx;
using namespace tnx::test;

namespace {

int64_t BinCount() {
  int64_t count = 0, size = 0;
  misc::QueryRecycleBin(count, size);
  return count;
}

// Wine keeps the Recycle Bin in the XDG trash, and its SHEmptyRecycleBin leaves the folders
// there: those a test sent to the bin are taken out of the trash by hand (Windows empties them).
void EmptyBinOfFolders() {
  if (misc::EmptyRecycleBin(false, false, true)) return;
  using TDosName = WCHAR*(CDECL*)(LPCSTR);
  const auto dosName = reinterpret_cast<TDosName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  char xdg[MAX_PATH] = {};
  if (!dosName || !::GetEnvironmentVariableA("XDG_DATA_HOME", xdg, sizeof xdg)) return;
  for (const char* sub : {"/Trash/files", "/Trash/info"}) {
    WCHAR* dos = dosName((std::string(xdg) + sub).c_str());
    if (!dos) continue;
    const std::wstring folder = std::wstring(dos) + L"\\";
    ::HeapFree(::GetProcessHeap(), 0, dos);
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileW((folder + L"*").c_str(), &fd));
    if (!h) continue;
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(Narrow(folder + name));
      else ::DeleteFileW((folder + name).c_str());
    } while (::FindNextFileW(h.Get(), &fd));
  }
}

int CountValues(HKEY root, const std::string& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
  DWORD values = 0;
  ::RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
  ::RegCloseKey(h);
  return static_cast<int>(values);
}

bool KeyExists(const std::string& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

// MoveRemInRB sends files to the Recycle Bin, except IE cache files with IEForceDel.
struct TBinCase {
  const char* name;
  int32_t type;
  bool recycle;
  bool forceDel;
  bool toBin;
};

class RecycleTest : public CleanTest, public ::testing::WithParamInterface<TBinCase> {
 protected:
  void TearDown() override {
    EmptyBinOfFolders();
    CleanTest::TearDown();
  }
  TScratch dir_{"recycle", TScratch::DRIVE_C};
};

TEST_P(RecycleTest, BinOrDirect) {
  const TBinCase& c = GetParam();
  WriteFile(dir_ / "file.tmp", "1234");
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  core_.Init.Options.MoveRemInRB = c.recycle;
  core_.Init.Options.Core.IEForceDel = c.forceDel;
  AddRec(c.type, dir_ / "file.tmp", dir_.Path());
  EXPECT_TRUE(RunClean());
  EXPECT_FALSE(Exists(dir_ / "file.tmp"));
  EXPECT_EQ(Removed(), 1u);
  EXPECT_EQ(BinCount(), c.toBin ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecycleTest,
    ::testing::Values(TBinCase{"IECacheToTheBin", CAT_IECACHE, true, false, true},
                      TBinCase{"IECacheForcedDeleted", CAT_IECACHE, true, true, false},
                      TBinCase{"IECacheDeleted", CAT_IECACHE, false, true, false},
                      TBinCase{"OtherCategoryIgnoresForceDel", CAT_USERTEMP, true, true, true},
                      TBinCase{"OtherCategoryDeleted", CAT_SYSJUNK, false, false, false},
                      TBinCase{"ApplicationFileToTheBin", CAT_CUSTOM + 2, true, false, true}),
    [](const ::testing::TestParamInfo<TBinCase>& i) { return std::string(i.param.name); });

// Names outside every code page go to the Recycle Bin as they are.
TEST_F(RecycleTest, UnicodeNamesGoToTheBin) {
  const std::string names[] = {"\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.tmp",
                               "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.tmp", "\xF0\x9F\x98\x80.tmp",
                               "report.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90"};
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  core_.Init.Options.MoveRemInRB = true;
  WriteFile(dir_ / "report.tmp", "stays");
  for (const std::string& n : names) {
    WriteFile(dir_ / n, "1234");
    AddRec(CAT_SYSJUNK, dir_ / n, dir_.Path());
  }
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), std::size(names));
  for (const std::string& n : names) EXPECT_FALSE(Exists(dir_ / n)) << n;
  EXPECT_TRUE(Exists(dir_ / "report.tmp")) << "the look-alike's best-fit twin stays";
  EXPECT_EQ(BinCount(), static_cast<int64_t>(std::size(names)));
}

// With the Recycle Bin, a found folder no longer takes its whole tree along: what it holds goes
// to the bin object by object, the folder follows once empty, and an unchecked object inside it
// keeps it where it is.
TEST_F(RecycleTest, AFoundFolderFollowsWhatItHolds) {
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  core_.Init.Options.MoveRemInRB = true;
  for (const char* box : {"box1", "box2"}) {
    WriteFile(dir_ / box + "\\a.tmp", "aa");
    WriteFile(dir_ / box + "\\inner\\c.tmp", "cccc");
    AddRec(CAT_RECENTS, dir_ / box, dir_.Path());
    AddRec(CAT_RECENTS, dir_ / box + "\\a.tmp", dir_.Path(), std::string(box) == "box1");
    AddRec(CAT_RECENTS, dir_ / box + "\\inner", dir_.Path());
    AddRec(CAT_RECENTS, dir_ / box + "\\inner\\c.tmp", dir_.Path());
  }
  EXPECT_TRUE(RunClean());
  EXPECT_FALSE(Exists(dir_ / "box1"));
  EXPECT_TRUE(Exists(dir_ / "box2\\a.tmp"));
  EXPECT_FALSE(Exists(dir_ / "box2\\inner"));
  ASSERT_NE(FoundObjects[4], nullptr) << "box2 stays with its unchecked a.tmp";
  EXPECT_NE(FoundObjects[5], nullptr);
  EXPECT_EQ(Removed(), 6u);
  // box1: a.tmp, c.tmp, inner, box1; box2: c.tmp, inner.
  EXPECT_EQ(BinCount(), 6);
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Folder not empty, not removed: " + dir_ / "box2"));
}

class OutlookCleanTest : public CleanTest {};

TEST_F(OutlookCleanTest, EmptiesBothFoldersThroughOutlook) {
  TOutlookDouble outlook;
  ASSERT_TRUE(outlook.Ready());
  outlook.Fill(OL_FOLDER_DELETED, 4, 1000);
  outlook.Fill(OL_FOLDER_JUNK, 2, 70);
  AddOther(CAT_OLDELETED, "Outlook Deleted Items", 4, 4000);
  AddOther(CAT_OLJUNK, "Outlook Junk Items", 2, 140);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 2u);
  EXPECT_EQ(outlook.Count(OL_FOLDER_JUNK), 0);
  EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), 6);
  EXPECT_TRUE(trace_.HasText("POST Update Clean"));
}

// Without an Outlook to drive, each row fails with its own trace level and keeps its record.
TEST_F(OutlookCleanTest, WithoutOutlookBothStay) {
  AddOther(CAT_OLDELETED, "Outlook Deleted Items", 4, 4000);
  AddOther(CAT_OLJUNK, "Outlook Junk Items", 2, 140);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 0u);
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Cannot delete: Outlook Deleted Items"));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Cannot delete: Outlook Junk Items"));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "count -4, size -4000"));
}

class HistoryCleanTest : public CleanTest {};

TEST_F(HistoryCleanTest, TypedUrlsAndMruListsAreEmptied) {
  const char kTyped[] = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
  const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
  TTempKey typed(HKEY_CURRENT_USER, kTyped);
  typed.SetString("url1", "http://a.example/");
  typed.SetString("url2", "http://b.example/");
  TTempKey run(HKEY_CURRENT_USER, kRun);
  run.SetString("a", "notepad\\1");
  run.SetString("MRUList", "a");
  AddOther(CAT_IEADDRBAR, "Internet Explorer Address Bar History", 2, 36);
  AddOther(CAT_MRU, "MRU History", 1, 20);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 2u);
  EXPECT_EQ(CountValues(HKEY_CURRENT_USER, kTyped), 0);
  EXPECT_LE(CountValues(HKEY_CURRENT_USER, kRun), 0);
  EXPECT_EQ(sink_.Texts(WM_CORE_PROGRESS).front(), "IE's Address Bar History");
}

TEST_F(HistoryCleanTest, InternetExplorerHistory) {
  AddOther(CAT_IEHISTORY, "Internet Explorer History", 3, 300);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  int64_t count = -1, size = -1;
  EXPECT_TRUE(misc::IEHistoryCount(count, size));
  EXPECT_EQ(count, 0);
}

// Update uninstall folders in the Windows folder: the three keys, the log file, the folder and
// the hotfix backup.
class UpdateCleanTest : public CleanTest {
 protected:
  void SetUp() override {
    CleanTest::SetUp();
    win_ = Folder(MF_WINDOWS);
    ASSERT_FALSE(win_.empty());
    id_ = "KB97" + ProcessTag();
    for (const char* f : {"$hf_mig$\\", "ie7updates\\"}) {
      if (!Exists(win_ + f)) made_.push_back(win_ + f);  // removed at the end, after their content
    }
  }
  void TearDown() override {
    for (auto it = content_.rbegin(); it != content_.rend(); ++it) RemoveTree(*it);
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveTree(*it);
    for (const std::string& k : Keys()) {
      ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, k.c_str());
      ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, k.c_str());
    }
    ::DeleteFileA(Log().c_str());
    CleanTest::TearDown();
  }
  std::vector<std::string> Keys() const {
    return {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + id_,
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\" + id_,
            "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\HotFix\\" + id_};
  }
  std::string Log() const { return win_ + id_ + ".log"; }
  void MakeKeysAndLog() {
    for (const std::string& k : Keys()) {
      HKEY h = nullptr;
      ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, k.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                ERROR_SUCCESS);
      ::RegCloseKey(h);
    }
    WriteFile(Log(), "log");
  }
  std::string MakeDirs(const std::string& folder) {
    content_.push_back(folder);
    WriteFile(folder + "file.dll", "12345");
    WriteFile(folder + "spuninst\\spuninst.inf", "[Version]\r\n");
    return folder;
  }
  TFileRec* AddUpdate(int32_t type, const std::string& folder, const std::string& root, bool backup) {
    TFileRec* r = AddRec(type, ExcludeTrailingBackslash(folder), root);
    r->Extra = id_;
    r->Name = "Update " + id_;
    r->Count = 2;
    if (backup) r->ExtraFolder = MakeDirs(win_ + "$hf_mig$\\" + id_ + "\\");
    return r;
  }
  std::string win_, id_;
  std::vector<std::string> made_, content_;
};

struct TUpdateCase {
  const char* name;
  int32_t type;
  const char* folder;  // in the Windows folder; %s is the identifier
  const char* root;
  bool backup;
};

class UpdateRowTest : public UpdateCleanTest, public ::testing::WithParamInterface<TUpdateCase> {};

TEST_P(UpdateRowTest, FolderKeysLogAndBackupGo) {
  const TUpdateCase& c = GetParam();
  MakeKeysAndLog();
  const std::string folder = MakeDirs(win_ + StrFormat(c.folder, id_.c_str()));
  TFileRec* r = AddUpdate(c.type, folder, win_ + c.root, c.backup);
  const std::string backup = r->ExtraFolder;
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  EXPECT_FALSE(Exists(folder));
  if (c.backup) {
    EXPECT_FALSE(Exists(backup));
  }
  for (const std::string& k : Keys()) EXPECT_FALSE(KeyExists(k)) << k;
  EXPECT_FALSE(Exists(Log()));
  for (const auto& l : trace_.Lines()) EXPECT_NE(l.Level, LVL_WARNING) << l.Text;
  EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), 2);
}

INSTANTIATE_TEST_SUITE_P(Types, UpdateRowTest,
                         ::testing::Values(TUpdateCase{"WindowsUpdate", CAT_WINUPDATES, "$NtUninstall%s$\\", "", true},
                                           TUpdateCase{"IEUpdate", CAT_IEUPDATES, "ie7updates\\%s\\", "ie7updates\\",
                                                       false},
                                           TUpdateCase{"Orphan", CAT_WINUPDORPHAN, "$hf_mig$\\%s\\", "$hf_mig$\\",
                                                       false}),
                         [](const ::testing::TestParamInfo<TUpdateCase>& i) { return std::string(i.param.name); });

TEST_F(UpdateCleanTest, MissingKeysAndLogAreWarningsOnly) {
  const std::string folder = MakeDirs(win_ + "$NtUninstall" + id_ + "$\\");
  AddUpdate(CAT_WINUPDATES, folder, win_, false);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  for (const std::string& k : Keys()) EXPECT_TRUE(trace_.Has(LVL_WARNING, "Cannot delete regkey HKLM\\" + k)) << k;
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Cannot delete: " + Log()));
}

// An update takes its log file with it; the Windows logs found the same file as an object of its
// own, which is then gone at its turn: removed once, counted once, no failure.
TEST_F(UpdateCleanTest, ALogAlsoFoundAsAWindowsLogGoesWithItsUpdateAndCountsAsRemoved) {
  MakeKeysAndLog();
  const std::string folder = MakeDirs(win_ + "$NtUninstall" + id_ + "$\\");
  AddUpdate(CAT_WINUPDATES, folder, win_, false);
  const TFileRec* log = AddRec(CAT_WINTEMP, Log(), win_);
  const int64_t logSize = log->Size;
  ASSERT_GT(logSize, 0);
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 2u);
  EXPECT_FALSE(Exists(Log()));
  EXPECT_FALSE(trace_.Has(LVL_WARNING, "Not delete"));
  EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), 3);
  EXPECT_EQ(sink_.SumSize(WM_CORE_CLEANED), logSize);
}

// A log of that name that is gone for another reason (no update took it) is still a failure.
TEST_F(UpdateCleanTest, AWindowsLogThatVanishedWithoutItsUpdateIsNotRemoved) {
  MakeKeysAndLog();
  AddRec(CAT_WINTEMP, Log(), win_);
  ASSERT_TRUE(::DeleteFileW(WidePath(Log()).c_str()));
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 0u);
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
}

// An update whose hotfix backup holds a file another program has open is left whole: its folder,
// its backup, its keys and its log stay, so that it is reported as not removed and the next scan
// finds it as it was.
TEST_F(UpdateCleanTest, AHeldFileKeepsTheWholeUpdate) {
  MakeKeysAndLog();
  const std::string folder = MakeDirs(win_ + "$NtUninstall" + id_ + "$\\");
  WriteFile(folder + "spuninst\\spuninst.exe", "exe");
  TFileRec* r = AddUpdate(CAT_WINUPDATES, folder, win_, true);
  THandle held(::CreateFileA((r->ExtraFolder + "file.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  EXPECT_TRUE(RunClean());
  held.Reset();
  EXPECT_TRUE(Exists(folder + "spuninst\\spuninst.exe"));
  EXPECT_TRUE(Exists(r->ExtraFolder + "file.dll"));
  EXPECT_TRUE(Exists(Log()));
  for (const std::string& k : Keys()) EXPECT_TRUE(KeyExists(k)) << k;
  EXPECT_EQ(Removed(), 0u);
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "In use or not accessible, not removed: " + r->ExtraFolder + "file.dll"));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
  EXPECT_EQ(sink_.CountOf(WM_CORE_CLEANED), 0u);
}

// The first pass of a clean: the IE cache's empty subfolders go, the cache folder stays.
TEST_F(CleanTest, IECachePassKeepsTheCacheFolder) {
  const std::string cache = Folder(MF_IECACHE);
  ASSERT_FALSE(cache.empty());
  MakeDirs(cache);
  const std::string mine = cache + "tnx-clean-" + ProcessTag() + "\\";
  struct TRemoveAtEnd {
    std::string path;
    ~TRemoveAtEnd() { RemoveTree(path); }
  } removeAtEnd{mine};
  MakeDirs(mine + "empty\\");
  WriteFile(mine + "full\\f.tmp", "1");
  core_.Init.Options.Core.IECache = true;
  EXPECT_TRUE(RunClean());
  EXPECT_TRUE(Exists(cache));
  EXPECT_FALSE(Exists(mine + "empty\\"));
  EXPECT_TRUE(Exists(mine + "full\\f.tmp"));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Cleaning IE Cache subfolders..."));
  EXPECT_TRUE(SameTextAZ(core_.KeepFolder, cache));
}

}  // namespace
