// The walk's read-ahead: a walk with listing workers finds, posts and traces exactly what a walk
// that lists every folder itself does; the listings it hands out are the folders' own; what it
// holds stays within its bounds; a stop ends its listings; low priority reaches every walk thread.
#include <atomic>
#include <set>

#include "uCoreTest.h"
#include "uReadAhead.h"

using namespace tnx;
using namespace tnx::test;

namespace {

std::vector<std::string> EntryNames(const TFolderListing& l) {
  std::vector<std::string> names;
  for (const TFolderEntry& e : l.Entries) names.push_back(e.Name);
  return names;
}

// A tree of `folders` x `subs` folders with a few files each, names of every kind the masks meet.
void MakeTree(const std::string& root, int folders, int subs) {
  for (int f = 0; f < folders; ++f) {
    const std::string dir = root + StrFormat("d%02d\\", f);
    WriteFile(dir + "a.tmp", "1");
    WriteFile(dir + "b.log", "22");
    for (int s = 0; s < subs; ++s) {
      const std::string sub = dir + StrFormat("s%02d\\", s);
      WriteFile(sub + "c.tmp", "333");
      WriteFile(sub + "d.bak", "4444");
      if (s % 3 == 0) WriteFile(sub + "skip\\e.tmp", "5");
    }
  }
}

class ReadAheadWalkTest : public CoreTest {
 protected:
  struct TRun {
    std::vector<std::pair<std::string, int32_t>> records;
    std::vector<std::pair<UINT, std::string>> messages;  // message, text or count
    std::vector<std::string> trace;
  };
  // One scan of the items below over the tree with `workers` listing threads.
  TRun Scan(const std::string& root, int32_t workers) {
    FoundObjects.Clear();
    sink_.Clear();
    core_.FreeItems();
    core_.ReadAheadWorkers = workers;
    core_.Poster.SetInterval(0);
    const size_t before = trace_.Lines().size();
    AddItem(root, CAT_SYSJUNK, "*.tmp|*.log", true, "", "*\\skip\\");
    AddItem(root + "d03\\", CAT_CUSTOM, "*.bak", true);               // nested, with subfolders
    AddItem(root + "d05\\s01\\", CAT_CUSTOM + 1, "*");                // nested, without
    AddItem(root, CAT_CUSTOM + 2, "*.bak", true, "", "*\\d04\\");     // a second item of the root
    AddItem(root + "d02\\s00\\skip\\", CAT_CUSTOM + 3, "*.tmp");      // inside an excluded folder
    Walk();
    TRun run;
    for (const TFileRec* r : FoundObjects) run.records.emplace_back(r->Path, r->Type);
    for (const TSinkMessage& m : sink_.Messages())
      run.messages.emplace_back(m.Message, m.Message == WM_CORE_FOUND ? std::to_string(m.Item.Count) : m.Item.Text);
    const std::vector<TTestTrace::TLine> lines = trace_.Lines();
    for (size_t i = before; i < lines.size(); ++i) run.trace.push_back(lines[i].Text);
    ExpectFoundSumsMatch();
    return run;
  }
};

TEST_F(ReadAheadWalkTest, FindsPostsAndTracesWhatAWalkWithoutItDoes) {
  TScratch d("readahead", TScratch::DRIVE_C);
  MakeTree(d.Path(), 12, 8);
  const TRun alone = Scan(d.Path(), 0);
  ASSERT_GT(alone.records.size(), 150u);
  for (int32_t workers : {1, 4}) {
    const TRun ahead = Scan(d.Path(), workers);
    EXPECT_EQ(ahead.records, alone.records) << workers;
    EXPECT_EQ(ahead.messages, alone.messages) << workers;
    EXPECT_EQ(ahead.trace, alone.trace) << workers;
  }
}

// Each record carries the identity that its file's own handle gives, at every depth and on
// either drive (the two have serials of their own): a folder's volume comes from the folder above
// it, with and without listing workers, and never from another root's.
TEST_F(ReadAheadWalkTest, RecordsCarryTheIdentityOfTheirFilesOwnHandle) {
  TScratch onC("identity", TScratch::DRIVE_C);
  TScratch onT("identity");
  for (const TScratch* d : {&onC, &onT}) MakeTree(d->Path(), 2, 2);
  for (int32_t workers : {0, 1, 4}) {
    FoundObjects.Clear();
    sink_.Clear();
    core_.FreeItems();
    core_.ReadAheadWorkers = workers;
    AddItem(onC.Path(), CAT_CUSTOM, "*.tmp|*.bak", true);
    AddItem(onT.Path(), CAT_CUSTOM + 1, "*.tmp|*.bak", true);
    Walk();
    std::set<uint32_t> volumes;
    size_t deep = 0;
    for (const TFileRec* r : FoundObjects) {
      SCOPED_TRACE(r->Path + " workers " + std::to_string(workers));
      THandle h(::CreateFileW(WidePath(r->Path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
      BY_HANDLE_FILE_INFORMATION own{};
      ASSERT_TRUE(h && ::GetFileInformationByHandle(h.Get(), &own));
      EXPECT_TRUE(r->Identified);
      EXPECT_EQ(r->Volume, own.dwVolumeSerialNumber);
      EXPECT_EQ(r->FileIndex, (static_cast<uint64_t>(own.nFileIndexHigh) << 32) | own.nFileIndexLow);
      volumes.insert(r->Volume);
      if (r->Path.find("\\s0") != std::string::npos) ++deep;
    }
    EXPECT_EQ(volumes.size(), 2u) << "the two drives";
    EXPECT_GT(deep, 0u);
  }
}

// Names the walk leaves out (links and names Windows cannot hold, made on the Linux side, see
// core.cmake) keep their trace lines in the walk's order.
TEST_F(ReadAheadWalkTest, LeftOutNamesAreTracedInTheWalksOrder) {
  for (const char* tree : {"c:\\tnx-core-links\\", "c:\\tnx-core-names\\"}) {
    ASSERT_TRUE(DirectoryExists(tree)) << "fixture " << tree;
    std::vector<std::string> traces[2];
    for (int32_t workers : {0, 3}) {
      FoundObjects.Clear();
      sink_.Clear();
      core_.FreeItems();
      core_.ReadAheadWorkers = workers;
      const size_t before = trace_.Lines().size();
      AddItem(tree, CAT_CUSTOM, "*", true);
      Walk();
      const std::vector<TTestTrace::TLine> lines = trace_.Lines();
      for (size_t i = before; i < lines.size(); ++i) traces[workers ? 1 : 0].push_back(lines[i].Text);
    }
    EXPECT_EQ(traces[1], traces[0]) << tree;
    EXPECT_NE(std::find_if(traces[0].begin(), traces[0].end(),
                           [](const std::string& t) { return t.find(" skipped") != std::string::npos; }),
              traces[0].end())
        << tree;
  }
}

// Every walk thread runs below normal priority when the scan is asked to: the walk's own (seen
// from the posts it makes) for the whole scan, and each listing worker; and the walk's thread
// has its priority back afterwards.
TEST_F(ReadAheadWalkTest, LowPriorityReachesEveryWalkThread) {
  TScratch d("lowprio", TScratch::DRIVE_C);
  MakeTree(d.Path(), 3, 2);
  for (bool low : {true, false}) {
    std::set<int> seen;
    core_.Poster.SetPostFunction([&](HWND w, UINT m, WPARAM wp, LPARAM lp) {
      seen.insert(::GetThreadPriority(::GetCurrentThread()));
      return ::PostMessageW(w, m, wp, lp);
    });
    core_.Init.Options.ScanLowPriority = low;
    TCOSystem& s = core_.Init.Options.Core.System;
    s.SelFolders = true;
    s.AddFolders = d.Path();
    s.AddExts = "*.tmp";
    FoundObjects.Clear();
    sink_.Clear();
    ASSERT_TRUE(core_.Run());
    sink_.Drain();
    EXPECT_EQ(seen, std::set<int>{low ? LOW_SCAN_PRIORITY : THREAD_PRIORITY_NORMAL}) << low;
    EXPECT_EQ(::GetThreadPriority(::GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_FALSE(FoundObjects.Empty());
    TReadAhead ahead(3, low, [] { return false; });
    EXPECT_EQ(ahead.WorkerPriorities(), std::vector<int>(3, low ? LOW_SCAN_PRIORITY : THREAD_PRIORITY_NORMAL));
  }
  core_.Poster.SetPostFunction(nullptr);
}

TEST(ReadAheadListers, FollowTheMachineUpToAFewThreads) {
  const std::pair<size_t, size_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {15, MAX_LISTERS}, {64, MAX_LISTERS}};
  for (const auto& c : cases) EXPECT_EQ(ListersFor(c.first), c.second) << c.first;
  EXPECT_GE(ProcessCores(), 1u);
}

class ReadAheadTest : public ::testing::Test {
 protected:
  ReadAheadTest() : dir_("readahead-unit", TScratch::DRIVE_C) {}
  // `n` folders, folder i holding i % 7 + 1 files.
  std::vector<std::string> Folders(const std::string& under, int n) {
    std::vector<std::string> folders;
    for (int i = 0; i < n; ++i) {
      const std::string f = dir_.Path() + under + StrFormat("f%03d\\", i);
      for (int k = 0; k <= i % 7; ++k) WriteFile(f + StrFormat("x%d.dat", k), "1");
      folders.push_back(f);
    }
    return folders;
  }
  static TFolderListing Direct(const std::string& folder) {
    TFolderListing l;
    ListFolderEntries(folder, l, [] { return false; });
    return l;
  }
  TScratch dir_;
};

// A walk-like consumer over nested frames with tight bounds: each listing it takes is the
// folder's own, expected or not, taken in order or passed by, and the workers never hold more
// than the bounds allow.
TEST_F(ReadAheadTest, ListingsAreTheFoldersOwnWithinTheBounds) {
  const std::vector<std::string> outer = Folders("o\\", 40), inner = Folders("i\\", 30);
  const std::string unexpected = Folders("u\\", 1)[0];
  TReadAhead ahead(4, false, [] { return false; }, 8);
  ahead.Expect(outer);
  for (size_t i = 0; i < outer.size(); ++i) {
    if (i % 9 == 4) continue;  // passed by: dropped
    TFolderListing l;
    ahead.Take(outer[i], l);
    EXPECT_EQ(EntryNames(l), EntryNames(Direct(outer[i]))) << outer[i];
    if (i == 2) {
      // A deeper frame in the middle of the outer one, left before its end.
      ahead.Expect(inner);
      for (size_t k = 0; k < 20; ++k) {
        TFolderListing m;
        ahead.Take(inner[k], m);
        EXPECT_EQ(EntryNames(m), EntryNames(Direct(inner[k]))) << inner[k];
      }
      TFolderListing u;
      ahead.Take(unexpected, u);
      EXPECT_EQ(EntryNames(u), EntryNames(Direct(unexpected)));
      ahead.EndFrame();
    }
  }
  ahead.EndFrame();
  const TReadAhead::TStats st = ahead.Stats();
  EXPECT_LE(st.MostHeld, 8u);
  EXPECT_GT(st.TakenAhead, 0u);
  EXPECT_GE(st.ListedByWalk, 1u) << "the unexpected folder";
  EXPECT_EQ(st.TakenAhead + st.ListedByWalk, 36u + 20u + 1u);
}

TEST_F(ReadAheadTest, ABoundOfBytesHoldsAboutThatMuch) {
  const std::vector<std::string> folders = Folders("b\\", 60);
  TReadAhead ahead(4, false, [] { return false; }, TReadAhead::MAX_LISTINGS, 1);
  ahead.Expect(folders);
  for (const std::string& f : folders) {
    TFolderListing l;
    ahead.Take(f, l);
    EXPECT_EQ(EntryNames(l), EntryNames(Direct(f)));
  }
  ahead.EndFrame();
  // Over the bound no new listing starts; those under way (one per worker) still finish.
  EXPECT_LE(ahead.Stats().MostHeld, 4u);
}

// A stop ends a listing within one entry and starts no other; the walk lists what it still
// needs itself.
TEST_F(ReadAheadTest, AStopEndsTheListings) {
  const std::string big = dir_.Path() + "big\\";
  for (int k = 0; k < 3000; ++k) WriteFile(big + StrFormat("y%04d.dat", k), "1");
  std::atomic<int> asked{0};
  // Stopped from the 200th question on: a listing asks once per entry.
  TReadAhead ahead(2, false, [&] { return ++asked > 200; });
  const std::vector<std::string> after = Folders("s\\", 3);
  ahead.Expect({big});
  TFolderListing l;
  ahead.Take(big, l);
  EXPECT_LT(l.Entries.size(), 300u);
  ahead.EndFrame();
  const size_t listed = ahead.Stats().Listed;
  ahead.Expect(after);
  for (const std::string& f : after) {
    TFolderListing m;
    ahead.Take(f, m);
    EXPECT_TRUE(m.Entries.empty()) << "stopped before its first entry";
  }
  ahead.EndFrame();
  EXPECT_EQ(ahead.Stats().Listed, listed) << "no worker starts a listing after the stop";
}

}  // namespace
