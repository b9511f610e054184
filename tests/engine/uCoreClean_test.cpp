// The clean on folders of the test's own: direct deletion, locked files through delete.bin (and
// a missing or hanging helper), Mozilla cookie files, the empty-folder passes with KeepFolder,
// the progress per category group, a clean with nothing checked, a stop mid-clean, the trace
// lines, and links that appeared after the scan.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <windows.h>
#include <tlhelp32.h>

#include <thread>

#include "uCleanTest.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// How long the hanging helper (clean_hang.cpp) sleeps before it would end on its own.
constexpr DWORD kHangMs = 60000;

// Whether a program of that name that this process started still runs.
bool ChildRuns(const wchar_t* exe) {
  THandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return false;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  for (BOOL more = ::Process32FirstW(snap.Get(), &pe); more; more = ::Process32NextW(snap.Get(), &pe))
    if (pe.th32ParentProcessID == ::GetCurrentProcessId() && _wcsicmp(pe.szExeFile, exe) == 0) return true;
  return false;
}

class CleanObjectsTest : public CleanTest {
 protected:
  TScratch dir_{"clean", TScratch::DRIVE_C};
};

TEST_F(CleanObjectsTest, DeletesTheCheckedFilesAndFreesTheirSlots) {
  WriteFile(dir_ / "a.tmp", "12345");
  WriteFile(dir_ / "b.tmp", "1");
  WriteFile(dir_ / "keep.tmp", "22");
  AddRec(CAT_USERTEMP, dir_ / "a.tmp", dir_.Path());
  AddRec(CAT_USERTEMP, dir_ / "keep.tmp", dir_.Path(), false);
  AddRec(CAT_USERTEMP, dir_ / "b.tmp", dir_.Path());
  EXPECT_TRUE(RunClean());
  EXPECT_FALSE(Exists(dir_ / "a.tmp"));
  EXPECT_FALSE(Exists(dir_ / "b.tmp"));
  EXPECT_TRUE(Exists(dir_ / "keep.tmp"));
  EXPECT_EQ(FoundObjects[0], nullptr);
  ASSERT_NE(FoundObjects[1], nullptr);
  EXPECT_EQ(FoundObjects[2], nullptr);
  EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), 2);
  EXPECT_EQ(sink_.SumSize(WM_CORE_CLEANED), 6);
  EXPECT_FALSE(sink_.Last().Item.Aborted);
  EXPECT_FALSE(sink_.Last().Item.Failed);
  // The trace of one removed object, in its order and at its level.
  const int at = trace_.IndexOf("POST Update Clean");
  ASSERT_GE(at, 0);
  EXPECT_EQ(trace_.IndexOf(dir_ / "a.tmp", at), at + 1);
  EXPECT_EQ(trace_.IndexOf("count -1, size -5", at), at + 2);
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "count -1, size -5"));
  EXPECT_TRUE(trace_.Has(LVL_INFO, "Start cleaning..."));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "1. Direct clean"));
  EXPECT_LT(trace_.IndexOf("Start cleaning..."), trace_.IndexOf("Cleaning others..."));
}

TEST_F(CleanObjectsTest, AFailureKeepsTheRecordCheckedWithItsWarnings) {
  WriteFile(dir_ / "held.tmp", "abc");
  // Held open without delete sharing: Windows refuses to delete it.
  THandle held(::CreateFileA((dir_ / "held.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  TFileRec* r = AddRec(CAT_SYSJUNK, dir_ / "held.tmp", dir_.Path());
  r->Count = -1;  // counts as one
  AddRec(CAT_SYSJUNK, dir_ / "gone.tmp", dir_.Path());
  EXPECT_TRUE(RunClean());
  held.Reset();
  EXPECT_TRUE(Exists(dir_ / "held.tmp"));
  ASSERT_EQ(FoundObjects[0], r);
  EXPECT_TRUE(r->Checked);
  EXPECT_NE(FoundObjects[1], nullptr) << "an object already gone is no removal of ours";
  EXPECT_EQ(sink_.CountOf(WM_CORE_CLEANED), 0u);
  const int at = trace_.IndexOf("Not delete");
  ASSERT_GE(at, 0);
  EXPECT_EQ(trace_.IndexOf(dir_ / "held.tmp", at), at + 1);
  EXPECT_EQ(trace_.IndexOf("count -1, size -3", at), at + 2);
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "count -1, size -3"));
}

TEST_F(CleanObjectsTest, NothingCheckedPostsOnlyTheEndAfterThePasses) {
  WriteFile(dir_ / "a.tmp", "1");
  AddRec(CAT_USERTEMP, dir_ / "a.tmp", dir_.Path(), false);
  EXPECT_TRUE(RunClean());
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_CLEANEND);
  EXPECT_TRUE(Exists(dir_ / "a.tmp"));
  EXPECT_TRUE(trace_.HasText("Cleaning others..."));

  FoundObjects.Clear();
  EXPECT_TRUE(RunClean());
  ASSERT_EQ(sink_.Messages().size(), 1u) << "an empty list";
  EXPECT_EQ(sink_.Last().Message, WM_CORE_CLEANEND);
}

// One WM_CORE_PROGRESS per group of one category; an unchecked record between two of the same
// category does not break their group. (Interval 0: every progress the engine asks for is posted.)
TEST_F(CleanObjectsTest, OneProgressPerCategoryGroup) {
  core_.Poster.SetInterval(0);
  const struct {
    int32_t type;
    bool checked;
  } recs[] = {{CAT_USERTEMP, true},  {CAT_USERTEMP, true}, {CAT_WINTEMP, false}, {CAT_USERTEMP, true},
              {CAT_SYSJUNK, true},   {CAT_SYSJUNK, true},  {CAT_CUSTOM + 1, true}, {CAT_USERTEMP, true}};
  int i = 0;
  for (const auto& r : recs) {
    const std::string path = dir_ / ("f" + std::to_string(i++) + ".tmp");
    WriteFile(path, "1");
    AddRec(r.type, path, dir_.Path(), r.checked);
  }
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(sink_.Texts(WM_CORE_PROGRESS),
            (std::vector<std::string>{"User Junk files", "System Junk files", "Custom files", "User Junk files"}));
  EXPECT_EQ(Removed(), 7u);
  // Each category text comes before the objects of its group.
  EXPECT_EQ(sink_.Messages().front().Message, WM_CORE_PROGRESS);
}

// With the protocol's interval the last category of the clean still reaches the window.
TEST_F(CleanObjectsTest, TheLastCategoryIsShownBeforeTheEnd) {
  for (int i = 0; i < 3; ++i) {
    WriteFile(dir_ / ("a" + std::to_string(i)), "1");
    AddRec(CAT_USERTEMP, dir_ / ("a" + std::to_string(i)), dir_.Path());
  }
  WriteFile(dir_ / "b", "1");
  AddRec(CAT_SYSJUNK, dir_ / "b", dir_.Path());
  EXPECT_TRUE(RunClean());
  const std::vector<std::string> texts = sink_.Texts(WM_CORE_PROGRESS);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "System Junk files");
  EXPECT_LE(texts.size(), 2u);
}

// Every entry below a folder, relative to it, sorted; folders end in a backslash.
void EntriesBelow(const std::string& folder, const std::string& rel, std::vector<std::string>& out) {
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(folder + rel + "*").c_str(), &fd));
  if (!h) return;
  do {
    const std::string n = Narrow(fd.cFileName);
    if (n == "." || n == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.push_back(rel + n + "\\");
      EntriesBelow(folder, rel + n + "\\", out);
    } else {
      out.push_back(rel + n);
    }
  } while (::FindNextFileW(h.Get(), &fd));
}
std::vector<std::string> EntriesBelow(const std::string& folder) {
  std::vector<std::string> out;
  EntriesBelow(folder, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

// Found folders (the categories that take directories) in a clean: each waits for the checked
// records inside it, which go one by one, and goes itself only once it is empty. The folder
// holds keep.txt (never a record), box\ with a.tmp, b.tmp and inner\ with c.tmp.
struct TFolderObjectCase {
  const char* name;
  // The records in list order: a path below the folder (a folder without its backslash), and
  // whether it is checked.
  std::vector<std::pair<const char*, bool>> records;
  bool unseen;   // box\ also holds unseen.txt, which no record shows
  bool remEmpty;
  std::vector<std::string> left;       // what stays below the folder
  std::vector<std::string> notRemoved; // the records that stay in the list
};

void PrintTo(const TFolderObjectCase& c, std::ostream* os) { *os << c.name; }

class FolderObjectTest : public CleanTest, public ::testing::WithParamInterface<TFolderObjectCase> {
 protected:
  TScratch dir_{"folderobj", TScratch::DRIVE_C};
};

TEST_P(FolderObjectTest, InsideFirstThenTheFolderOnlyWhenEmpty) {
  const TFolderObjectCase& c = GetParam();
  WriteFile(dir_ / "keep.txt", "k");
  WriteFile(dir_ / "box\\a.tmp", "aa");
  WriteFile(dir_ / "box\\b.tmp", "bbb");
  WriteFile(dir_ / "box\\inner\\c.tmp", "cccc");
  if (c.unseen) WriteFile(dir_ / "box\\unseen.txt", "u");
  for (const auto& r : c.records) AddRec(CAT_WINTEMP, dir_ / r.first, dir_.Path(), r.second)->RemEmpty = c.remEmpty;
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(EntriesBelow(dir_.Path()), c.left);
  std::vector<std::string> stayed;
  for (const TFileRec* r : FoundObjects)
    if (r) stayed.push_back(r->Path.substr(dir_.Path().size()));
  EXPECT_EQ(stayed, c.notRemoved);
  for (const std::string& rel : c.notRemoved) {
    if (rel != "box") continue;
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Folder not empty, not removed: " + dir_ / "box"));
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FolderObjectTest,
    ::testing::Values(
        // As the walk lists them: each folder before what it holds.
        TFolderObjectCase{"AllChecked",
                          {{"box", true}, {"box\\a.tmp", true}, {"box\\inner", true}, {"box\\b.tmp", true},
                           {"box\\inner\\c.tmp", true}},
                          false,
                          false,
                          {"keep.txt"},
                          {}},
        TFolderObjectCase{"UncheckedInsideKeepsTheFolder",
                          {{"box", true}, {"box\\a.tmp", true}, {"box\\b.tmp", false}, {"box\\inner", true},
                           {"box\\inner\\c.tmp", true}},
                          false,
                          false,
                          {"box\\", "box\\b.tmp", "keep.txt"},
                          {"box", "box\\b.tmp"}},
        TFolderObjectCase{"AFileNotShownKeepsTheFolder",
                          {{"box", true}, {"box\\a.tmp", true}, {"box\\b.tmp", true}, {"box\\inner", true},
                           {"box\\inner\\c.tmp", true}},
                          true,
                          false,
                          {"box\\", "box\\unseen.txt", "keep.txt"},
                          {"box"}},
        TFolderObjectCase{"AFolderNotShownKeepsTheFolder",
                          {{"box", true}, {"box\\a.tmp", true}, {"box\\b.tmp", true}},
                          false,
                          false,
                          {"box\\", "box\\inner\\", "box\\inner\\c.tmp", "keep.txt"},
                          {"box"}},
        // inner\ is no record (its name did not match): empty once c.tmp went, it goes with box\.
        TFolderObjectCase{"AnEmptyFolderNotShownGoesWithIt",
                          {{"box", true}, {"box\\a.tmp", true}, {"box\\b.tmp", true}, {"box\\inner\\c.tmp", true}},
                          false,
                          false,
                          {"keep.txt"},
                          {}},
        TFolderObjectCase{"ContentsListedBeforeTheFolder",
                          {{"box\\inner\\c.tmp", true}, {"box\\a.tmp", true}, {"box\\inner", true}, {"box\\b.tmp", true},
                           {"box", true}},
                          false,
                          false,
                          {"keep.txt"},
                          {}},
        // The empty-folder pass of a record inside leaves the folder to its own turn, where it
        // is removed and counted.
        TFolderObjectCase{"RemEmptyInside",
                          {{"box", true}, {"box\\a.tmp", true}, {"box\\inner", true}, {"box\\b.tmp", true},
                           {"box\\inner\\c.tmp", true}},
                          false,
                          true,
                          {"keep.txt"},
                          {}}),
    [](const ::testing::TestParamInfo<TFolderObjectCase>& info) { return std::string(info.param.name); });

// Scan and clean of a temp folder whose item takes folders too: the found folder and everything
// in it go, each counted once.
TEST_F(CleanObjectsTest, AScannedFolderGoesWithWhatItHolds) {
  WriteFile(dir_ / "a.tmp", "1");
  WriteFile(dir_ / "sub\\b.tmp", "22");
  WriteFile(dir_ / "sub\\deep\\c.tmp", "333");
  core_.Init.Options.SelFoundObjs = true;
  AddItem(dir_.Path(), CAT_WINTEMP, "*", true);
  Walk();
  ASSERT_EQ(FoundObjects.Count(), 5u) << "a.tmp, sub, sub\\b.tmp, sub\\deep, sub\\deep\\c.tmp";
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(EntriesBelow(dir_.Path()), std::vector<std::string>{});
  EXPECT_EQ(Removed(), 5u);
  EXPECT_EQ(sink_.SumSize(WM_CORE_CLEANED), 6);
  EXPECT_FALSE(trace_.HasText("Not delete"));
}

TEST_F(CleanObjectsTest, MozillaCookieFilesLoseTheListedCookies) {
  const std::string listed = "ad.tracker.example\tTRUE\t/\tFALSE\t2000000000\tid\tabc\n";
  const std::string other = "www.friend.example\tFALSE\t/\tFALSE\t2000000000\tk\tv\n";
  WriteFile(dir_ / "ff\\cookies.txt", "# Netscape HTTP Cookie File\n" + listed + other);
  WriteFile(dir_ / "flock\\cookies.txt", "# Netscape HTTP Cookie File\n" + other);
  core_.CookieDefs = {"tracker.example"};
  core_.Init.Options.MoveRemInRB = true;  // rewritten in place, never recycled
  AddRec(CAT_FFCOOKIES, dir_ / "ff\\cookies.txt", dir_ / "ff\\");
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  const std::string left = ReadAll(dir_ / "ff\\cookies.txt");
  EXPECT_EQ(left.find("tracker.example"), std::string::npos) << left;
  EXPECT_NE(left.find("friend.example"), std::string::npos) << left;

  // Erase all: the friend's cookie goes too.
  FoundObjects.Clear();
  core_.Init.Options.Core.Cookies.EraseAll = true;
  AddRec(CAT_FLOCKCOOKIES, dir_ / "flock\\cookies.txt", dir_ / "flock\\");
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  EXPECT_EQ(ReadAll(dir_ / "flock\\cookies.txt").find("friend.example"), std::string::npos);
}

// "index.dat" marked Locked goes to delete.bin whatever MoveRemInRB says; a missing or hanging
// helper leaves it in place as not removed.
struct TLockedCase {
  const char* name;
  bool recycle;
  const char* deleter;  // below the program folder; null: delete.bin
  bool removed;
};

class LockedTest : public CleanObjectsTest, public ::testing::WithParamInterface<TLockedCase> {};

TEST_P(LockedTest, AlwaysThroughTheHelper) {
  const TLockedCase& c = GetParam();
  WriteFile(dir_ / "cookies\\index.dat", std::string(100, 'i'));
  TFileRec* r = AddRec(CAT_COOKIES, dir_ / "cookies\\index.dat", dir_ / "cookies\\");
  r->Locked = true;
  core_.Init.Options.MoveRemInRB = c.recycle;
  if (c.deleter) core_.LockedDeleter = ProgramFolder() + c.deleter;
  const DWORD start = ::GetTickCount();
  EXPECT_TRUE(RunClean());
  const DWORD spent = ::GetTickCount() - start;
  EXPECT_EQ(!Exists(dir_ / "cookies\\index.dat"), c.removed);
  EXPECT_EQ(Removed(), c.removed ? 1u : 0u);
  if (!c.removed) {
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
  }
  if (c.deleter && std::string(c.deleter) == "hang.exe") {
    // A hanging helper is given 2500 ms: the wait ran out (never the helper's own end, a minute
    // on), and the helper was ended rather than left running.
    EXPECT_GE(spent, 2400u);
    EXPECT_LT(spent, kHangMs);
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "delete.bin did not end in time: " + (dir_ / "cookies\\index.dat")));
    const ULONGLONG end = ::GetTickCount64() + 10000;
    while (ChildRuns(L"hang.exe") && ::GetTickCount64() < end) ::Sleep(10);
    EXPECT_FALSE(ChildRuns(L"hang.exe")) << "the hanging helper was ended";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedTest,
                         ::testing::Values(TLockedCase{"Delete", false, nullptr, true},
                                           TLockedCase{"RecycleOption", true, nullptr, true},
                                           TLockedCase{"MissingHelper", false, "missing\\delete.bin", false},
                                           TLockedCase{"MissingHelperWithRecycle", true, "missing\\delete.bin", false},
                                           TLockedCase{"HangingHelper", false, "hang.exe", false}),
                         [](const ::testing::TestParamInfo<TLockedCase>& i) { return std::string(i.param.name); });

TEST_F(CleanObjectsTest, DeleteLockedQuotesThePathAndRefusesAQuote) {
  WriteFile(dir_ / "with blank\\index.dat", "x");
  EXPECT_TRUE(core_.DeleteLocked(dir_ / "with blank\\index.dat"));
  EXPECT_FALSE(Exists(dir_ / "with blank\\index.dat"));
  EXPECT_FALSE(core_.DeleteLocked(dir_ / "with blank\\index.dat")) << "already gone";
  EXPECT_FALSE(core_.DeleteLocked(dir_.Path() + "a\" \"c:\\other"));
  EXPECT_FALSE(core_.DeleteLocked(""));
}

// An application script's file with RemEmpty: a folder goes only when this clean emptied it
// (it held a removed object, directly or through folders the clean emptied), up to the item's
// root; a folder that was empty before the clean stays, and so does every folder holding one.
struct TRemEmptyCase {
  const char* name;
  std::vector<std::string> files;    // below app\, before the clean
  std::vector<std::string> folders;  // empty folders below app\, before the clean
  std::vector<std::string> removed;  // the records (below app\), each with RemEmpty
  std::vector<std::string> left;     // everything below the scratch folder afterwards
  size_t removedCount;
};

void PrintTo(const TRemEmptyCase& c, std::ostream* os) { *os << c.name; }

class RemEmptyTest : public CleanTest, public ::testing::WithParamInterface<TRemEmptyCase> {
 protected:
  TScratch dir_{"remempty", TScratch::DRIVE_C};
};

TEST_P(RemEmptyTest, OnlyWhatThisCleanEmptied) {
  const TRemEmptyCase& c = GetParam();
  const std::string app = dir_ / "app\\";
  MakeDirs(app);
  for (const std::string& f : c.files) WriteFile(app + f, "1");
  for (const std::string& f : c.folders) MakeDirs(app + f);
  for (const std::string& r : c.removed) AddRec(CAT_CUSTOM, app + r, app)->RemEmpty = true;
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), c.removedCount);
  EXPECT_EQ(EntriesBelow(dir_.Path()), c.left);
  if (c.removedCount) {
    EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Starting deltree " + ExtractFilePath(app + c.removed[0])));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RemEmptyTest,
    ::testing::Values(
        // The emptied chain goes up to the item's root, the root included.
        TRemEmptyCase{"EmptiedChainUpToTheRoot", {"cache\\deep\\x.tmp"}, {}, {"cache\\deep\\x.tmp"}, {}, 1},
        // Folders empty before the clean stay, and keep the folder that holds them.
        TRemEmptyCase{"EmptyBeforeStays",
                      {"cache\\x.tmp", "other.dat"},
                      {"cache\\empty\\", "cache\\deeper\\e2\\"},
                      {"cache\\x.tmp"},
                      {"app\\", "app\\cache\\", "app\\cache\\deeper\\", "app\\cache\\deeper\\e2\\",
                       "app\\cache\\empty\\", "app\\other.dat"},
                      1},
        // A folder that still holds a file stays; the emptied one beside it goes.
        TRemEmptyCase{"AFolderWithAFileStays",
                      {"x.tmp", "full\\keep.dat", "gone\\y.tmp"},
                      {},
                      {"x.tmp", "gone\\y.tmp"},
                      {"app\\", "app\\full\\", "app\\full\\keep.dat"},
                      2},
        // A removal that failed empties nothing: the empty folders stay.
        TRemEmptyCase{"NothingRemovedNothingEmptied", {}, {"empty\\"}, {"gone.tmp"}, {"app\\", "app\\empty\\"}, 0}),
    [](const ::testing::TestParamInfo<TRemEmptyCase>& info) { return std::string(info.param.name); });

TEST_F(CleanObjectsTest, KeepFolderSurvivesWhateverItsCase) {
  const std::string top = dir_ / "top\\";
  MakeDirs(top + "a\\b\\");
  MakeDirs(top + "c\\");
  WriteFile(top + "d\\file.txt", "1");
  core_.KeepFolder = UpperAZ(top);
  EXPECT_TRUE(core_.RemoveEmptyTree(top));
  EXPECT_TRUE(Exists(top));
  EXPECT_FALSE(Exists(top + "a\\"));
  EXPECT_FALSE(Exists(top + "c\\"));
  EXPECT_TRUE(Exists(top + "d\\file.txt"));
  EXPECT_FALSE(trace_.HasText("Deltree failed: " + top)) << "the folder kept is not tried";

  core_.KeepFolder.clear();
  EXPECT_TRUE(core_.RemoveEmptyTree(top));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Deltree failed: " + top)) << "it still holds d\\";
}

TEST_F(CleanObjectsTest, RemoveEmptyTreeWalksOnlyFullPaths) {
  EXPECT_FALSE(core_.RemoveEmptyTree(""));
  EXPECT_FALSE(core_.RemoveEmptyTree("\\"));
  EXPECT_FALSE(core_.RemoveEmptyTree("relative\\"));
  EXPECT_TRUE(core_.RemoveEmptyTree(dir_ / "missing\\")) << "nothing there, nothing to do";
  EXPECT_FALSE(trace_.HasText("Deltree failed: " + (dir_ / "missing\\")));
}

// The second pass of a clean: the empty subfolders of the user's temp folder, never the folder
// itself. The process's TMP points it at a folder of the test's own.
TEST_F(CleanObjectsTest, UserTempPassKeepsTheTempFolder) {
  const std::string temp = dir_ / "Temp\\";
  MakeDirs(temp + "empty\\inner\\");
  WriteFile(temp + "full\\f.tmp", "1");
  char old[MAX_PATH + 1] = {};
  const DWORD had = ::GetEnvironmentVariableA("TMP", old, sizeof old);
  ::SetEnvironmentVariableA("TMP", temp.c_str());
  core_.Init.Options.Core.UserTemp = true;
  const bool result = RunClean();
  ::SetEnvironmentVariableA("TMP", had ? old : nullptr);
  EXPECT_TRUE(result);
  EXPECT_TRUE(Exists(temp));
  EXPECT_FALSE(Exists(temp + "empty\\"));
  EXPECT_TRUE(Exists(temp + "full\\f.tmp"));
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Cleaning User temp subfolders..."));
  EXPECT_TRUE(SameTextAZ(core_.KeepFolder, temp)) << core_.KeepFolder;
  ASSERT_EQ(sink_.Messages().size(), 1u);
}

// A stop ends the clean before the next object; the passes still run; the end says Aborted.
// Locked files take the helper's start each, so the stop comes while most are left.
TEST_F(CleanObjectsTest, StopMidClean) {
  const int n = 12;
  for (int i = 0; i < n; ++i) {
    const std::string path = dir_ / ("c" + std::to_string(i) + "\\index.dat");
    WriteFile(path, "xx");
    AddRec(CAT_COOKIES, path, dir_.Path())->Locked = true;
  }
  bool result = false;
  std::thread worker([&] {
    core_.Operation = OPTYPE_CLEAN;
    result = core_.Run();
  });
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_CLEANED, 30000));
  core_.SetStop(true);
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_CLEANEND, 30000));
  worker.join();
  core_.SetStop(false);
  EXPECT_TRUE(result);
  EXPECT_TRUE(sink_.Last().Item.Aborted);
  const size_t removed = Removed();
  EXPECT_GE(removed, 1u);
  EXPECT_LT(removed, static_cast<size_t>(n));
  EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), static_cast<int64_t>(removed));
  EXPECT_EQ(sink_.SumSize(WM_CORE_CLEANED), static_cast<int64_t>(2 * removed));
  for (const TFileRec* r : FoundObjects)
    if (r) {
      EXPECT_TRUE(Exists(r->Path) && r->Checked) << r->Path;
    }
  EXPECT_TRUE(trace_.HasText("Cleaning others..."));
}

// Links made from the Linux side (clean.cmake): a folder swapped for a link after the scan, an
// object that is now a link itself, and a tree to prune that holds a link.
class CleanLinksTest : public CleanTest {
 protected:
  const std::string links_ = "c:\\tnx-clean-links\\";
};

// Records as a scan of the tree made them while sub\ and deep\ were real folders; since then
// each has become a link to a folder outside the tree.
struct TSwapCase {
  const char* name;
  const char* rel;      // the record below tree\ (the item's root)
  const char* link;     // the folder that is a link now
  const char* outside;  // where the link leads, which must stay as it is
};

class SwappedFolderTest : public CleanLinksTest, public ::testing::WithParamInterface<TSwapCase> {};

TEST_P(SwappedFolderTest, AFolderReplacedByALinkAfterTheScanIsLeftAlone) {
  const TSwapCase& c = GetParam();
  const std::string tree = links_ + "tree\\";
  ASSERT_TRUE(::GetFileAttributesA((tree + c.link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "link fixture";
  for (bool recycle : {false, true}) {
    core_.Init.Options.MoveRemInRB = recycle;
    AddRec(CAT_SYSJUNK, tree + c.rel, tree)->RemEmpty = true;
    EXPECT_TRUE(RunClean());
    EXPECT_EQ(Removed(), 0u);
    EXPECT_TRUE(Exists(links_ + c.outside)) << "nothing behind the link is deleted";
    EXPECT_TRUE(Exists(links_ + "outside\\emptydir\\")) << "the empty-folder pass does not follow the link";
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Link skipped: " + tree + c.link));
    FoundObjects.Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedFolderTest,
                         ::testing::Values(TSwapCase{"ItsFolder", "sub\\victim.tmp", "sub", "outside\\victim.tmp"},
                                           TSwapCase{"AFolderAbove", "deep\\x\\victim.tmp", "deep",
                                                     "outside5\\x\\victim.tmp"}),
                         [](const ::testing::TestParamInfo<TSwapCase>& i) { return std::string(i.param.name); });

// What a scan showed is replaced before the clean: by a link somewhere on its path (above the
// item's root too, where the walk never looked), by a link in place of the file, by a rewrite,
// or by another file that its short name now reaches. Nothing of the new object goes, and the
// trace says why.
struct TChangedCase {
  const char* name;
  // Makes the object below `base` and returns the item's root to scan.
  std::string (*make)(const std::string& base);
  // Changes what the scan found.
  void (*change)(const std::string& base);
  const char* found;  // the object the scan shows, below `base`
  const char* kept;   // the file that must stay as it is, below the links' fixture or `base`
  const char* content;
};

void PrintTo(const TChangedCase& c, std::ostream* os) { *os << c.name; }

void Rename(const std::string& from, const std::string& to) {
  ASSERT_TRUE(::MoveFileW(WidePath(ExcludeTrailingBackslash(from)).c_str(), WidePath(ExcludeTrailingBackslash(to)).c_str()))
      << from << ": " << ::GetLastError();
}

const char kLinks[] = "c:\\tnx-clean-links\\";

const TChangedCase kChanged[] = {
    // swap\above\r1\ is a real folder at the scan, the root lies inside it; then swap\above\ is
    // replaced by a folder whose r1 is a link to outside6\.
    {"ALinkAboveTheRoot",
     [](const std::string&) {
       WriteFile(std::string(kLinks) + "swap\\above\\r1\\a\\x.tmp", "junk");
       return std::string(kLinks) + "swap\\above\\r1\\a\\";
     },
     [](const std::string&) {
       Rename(std::string(kLinks) + "swap\\above", std::string(kLinks) + "swap\\above-old");
       Rename(std::string(kLinks) + "swap\\stage-above", std::string(kLinks) + "swap\\above");
     },
     "\x01swap\\above\\r1\\a\\x.tmp", "\x01outside6\\a\\x.tmp", "precious"},
    // The found file's folder is replaced by one in which the same name is a file link.
    {"AFileBecameALink",
     [](const std::string&) {
       WriteFile(std::string(kLinks) + "swap\\file\\x.tmp", "junk");
       return std::string(kLinks) + "swap\\file\\";
     },
     [](const std::string&) {
       Rename(std::string(kLinks) + "swap\\file", std::string(kLinks) + "swap\\file-old");
       Rename(std::string(kLinks) + "swap\\stage-file", std::string(kLinks) + "swap\\file");
     },
     "\x01swap\\file\\x.tmp", "\x01outside7\\keeper.doc", "thesis"},
    // Six bytes were shown; 33 other bytes are there now.
    {"ARewrittenFile",
     [](const std::string& base) {
       WriteFile(base + "w.tmp", "junk06");
       return base;
     },
     [](const std::string& base) { WriteFile(base + "w.tmp", "a fresh document of thirty-three."); },
     "w.tmp", "w.tmp", "a fresh document of thirty-three."},
    // Another file in its place with the same bytes and the same write time: only the file index
    // tells them apart.
    {"ACopyInItsPlace",
     [](const std::string& base) {
       WriteFile(base + "c.tmp", "junk06");
       return base;
     },
     [](const std::string& base) {
       const std::wstring path = WidePath(base + "c.tmp");
       WIN32_FILE_ATTRIBUTE_DATA a{};
       ASSERT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a));
       WriteFile(base + "c2.tmp", "junk06");
       ASSERT_TRUE(::DeleteFileW(path.c_str()));
       ASSERT_TRUE(::MoveFileW(WidePath(base + "c2.tmp").c_str(), path.c_str()));
       THandle f(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
       ASSERT_TRUE(f.Valid());
       ASSERT_TRUE(::SetFileTime(f.Get(), nullptr, nullptr, &a.ftLastWriteTime));
     },
     "c.tmp", "c.tmp", "junk06"},
    // The old junk file literally named like the short name of a fresh file: gone at the clean,
    // its name now reaches the fresh file.
    {"AShortNameTwin",
     [](const std::string& base) {
       WriteFile(base + "IMPO~PWZ.TMP", "old junk");
       return base;
     },
     [](const std::string& base) {
       ASSERT_TRUE(::DeleteFileW(WidePath(base + "IMPO~PWZ.TMP").c_str()));
       WriteFile(base + "Important keeper report.tmp", "keeper");
       wchar_t shortName[MAX_PATH] = {};
       ::GetShortPathNameW(WidePath(base + "Important keeper report.tmp").c_str(), shortName, MAX_PATH);
       ASSERT_EQ(ExtractFileName(Narrow(shortName)), "IMPO~PWZ.TMP") << "the platform's short name of the fixture";
     },
     "IMPO~PWZ.TMP", "Important keeper report.tmp", "keeper"},
};

class ChangedSinceTheScanTest : public CleanLinksTest, public ::testing::WithParamInterface<TChangedCase> {
 protected:
  TScratch dir_{"changed", TScratch::DRIVE_C};
  // A path of the table: below the links' fixture when it starts with \x01, else below the
  // test's own folder.
  std::string At(const char* rel) const { return rel[0] == '\x01' ? links_ + (rel + 1) : dir_ / rel; }
};

TEST_P(ChangedSinceTheScanTest, TheNewObjectStays) {
  const TChangedCase& c = GetParam();
  for (bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "to the Recycle Bin" : "deleted");
    core_.Init.Options.MoveRemInRB = recycle;
    core_.Init.Options.SelFoundObjs = true;
    core_.Items.clear();
    if (recycle) {
      // The first round changed the fixture: the second starts from what the first left.
      if (c.name == std::string("ALinkAboveTheRoot") || c.name == std::string("AFileBecameALink")) break;
      ::DeleteFileW(WidePath(At(c.found)).c_str());
      ::DeleteFileW(WidePath(At(c.kept)).c_str());
    }
    const std::string root = c.make(dir_.Path());
    AddItem(root, CAT_SYSJUNK, "*.tmp", true);
    Walk();
    ASSERT_NE(FoundPath(At(c.found)), nullptr) << "the scan shows the object";
    c.change(dir_.Path());
    EXPECT_TRUE(RunClean());
    EXPECT_EQ(Removed(), 0u);
    EXPECT_EQ(ReadAll(At(c.kept)), c.content) << "byte for byte";
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Changed since the scan, not removed: " + LowerAZ(ExtractFilePath(At(c.found))) +
                                            ExtractFileName(At(c.found))));
    FoundObjects.Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedSinceTheScanTest, ::testing::ValuesIn(kChanged),
                         [](const ::testing::TestParamInfo<TChangedCase>& i) { return std::string(i.param.name); });

// A scan itself never takes what lies behind those links.
TEST_F(CleanLinksTest, TheScanDoesNotEnterThem) {
  AddItem(links_ + "tree\\", CAT_SYSJUNK, "*.tmp", true);
  Walk();
  EXPECT_TRUE(FoundBelow(links_).empty());
}

struct TLinkCase {
  const char* name;
  bool recycle;
  bool locked;
};

class LinkedObjectTest : public CleanLinksTest, public ::testing::WithParamInterface<TLinkCase> {};

// The scan took a folder (Windows temp entries may be folders); it is a link now.
TEST_P(LinkedObjectTest, AnObjectThatIsNowALinkIsNotRemoved) {
  const std::string entry = links_ + "tree2\\entry";
  ASSERT_TRUE(::GetFileAttributesA(entry.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "link fixture";
  core_.Init.Options.MoveRemInRB = GetParam().recycle;
  AddRec(CAT_WINTEMP, entry, links_ + "tree2\\")->Locked = GetParam().locked;
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 0u);
  EXPECT_TRUE(::GetFileAttributesA(entry.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_TRUE(Exists(links_ + "outside3\\inner.tmp"));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Link skipped: " + entry));
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkedObjectTest,
                         ::testing::Values(TLinkCase{"Delete", false, false}, TLinkCase{"Recycle", true, false},
                                           TLinkCase{"Locked", false, true}),
                         [](const ::testing::TestParamInfo<TLinkCase>& i) { return std::string(i.param.name); });

TEST_F(CleanLinksTest, RemoveEmptyTreeNeverEntersOrRemovesALink) {
  const std::string prune = links_ + "prune\\";
  ASSERT_TRUE(Exists(prune + "b\\")) << "link fixture";
  EXPECT_TRUE(core_.RemoveEmptyTree(prune));
  EXPECT_FALSE(Exists(prune + "b\\"));
  EXPECT_TRUE(::GetFileAttributesA((prune + "a\\lnk").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_TRUE(Exists(links_ + "outside4\\keep\\")) << "not entered";
  EXPECT_FALSE(trace_.HasText("Deltree failed: " + prune + "a\\")) << "a folder with a link is not empty";
  EXPECT_FALSE(core_.RemoveEmptyTree(prune + "a\\lnk\\")) << "a link as the top";
  EXPECT_TRUE(Exists(links_ + "outside4\\keep\\"));
}

}  // namespace
