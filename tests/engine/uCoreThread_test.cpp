// The worker thread: created asleep, woken and started in either order, a stop while idle or
// during a scan, shutdown during a long scan, a start right after an end message; and the
// message protocol over 100,000 files posted to a window that does not pump until the end.
#include <cstdio>

#include "uCoreTest.h"
#include "uCoreThread.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Made from the Linux side (clean.cmake): 100,000 one-byte files in 2,000 folders.
const char kBigTree[] = "c:\\tnx-big\\";
constexpr int64_t kBigFiles = 100000;

class CoreThreadTest : public ::testing::Test {
 protected:
  CoreThreadTest() : trace_(CurrentTestName()) {}
  void SetUp() override {
    ASSERT_TRUE(BindMisc());
    FoundObjects.Clear();
    TCoreInit init;
    thread_.GetInit(init);
    init.Trace = trace_.Get();
    init.Wnd = sink_.Wnd();
    init.Options.Main.ProgramFolder = ProgramFolder();
    thread_.SetInit(init);
  }
  void TearDown() override {
    EXPECT_EQ(thread_.Shutdown(), static_cast<DWORD>(WAIT_OBJECT_0));
    sink_.Drain();
    FoundObjects.Clear();
  }
  // The options of a scan of the big tree (system junk of an additional folder).
  void ScanBigTree() {
    TCoreInit init;
    thread_.GetInit(init);
    TCOSystem& s = init.Options.Core.System;
    s.SelFolders = true;
    s.AddFolders = kBigTree;
    s.AddExts = "*.tmp";
    thread_.SetInit(init);
    thread_.SetOperation(OPTYPE_SCAN);
  }
  void Go() {
    thread_.Wake();
    thread_.Start();
  }
  // posted_ is set once the engine has posted `message`: until then the test's thread, the
  // engine's window, does as a busy window does and takes no message.
  void BusyUntilPosted(UINT message) {
    posted_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.Engine().Poster.SetPostFunction([this, message](HWND w, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
      const BOOL ok = ::PostMessageW(w, m, wp, lp);
      if (m == message) ::SetEvent(posted_.Get());
      return ok;
    });
  }
  int64_t LiveRecords() const {
    int64_t n = 0;
    for (const TFileRec* r : FoundObjects)
      if (r) n += EffectiveCount(r->Count);
    return n;
  }

  TTestTrace trace_;
  TMessageSink sink_;
  THandle posted_;
  TCoreThread thread_;
};

TEST_F(CoreThreadTest, CreatedAsleep) {
  EXPECT_FALSE(thread_.IsRunning());
  EXPECT_NE(thread_.Handle(), nullptr);
  EXPECT_EQ(thread_.WaitFor(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "alive";
  EXPECT_FALSE(sink_.WaitFor(WM_CORE_SCANEND, 200));
}

TEST_F(CoreThreadTest, WokenBeforeStartRunsNothing) {
  thread_.SetOperation(OPTYPE_SCAN);
  thread_.Wake();
  EXPECT_FALSE(sink_.WaitFor(WM_CORE_SCANEND, 300));
  EXPECT_FALSE(thread_.IsRunning());
  EXPECT_FALSE(trace_.HasText("Running core procedure..."));
  thread_.Start();
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_SCANEND, 10000));
  EXPECT_EQ(sink_.Messages().size(), 1u);
}

TEST_F(CoreThreadTest, StartedButNotWokenWaitsForTheWake) {
  thread_.SetOperation(OPTYPE_CLEAN);
  thread_.Start();
  EXPECT_TRUE(thread_.IsRunning());
  EXPECT_FALSE(sink_.WaitFor(WM_CORE_CLEANEND, 300));
  thread_.Wake();
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_CLEANEND, 10000));
  EXPECT_EQ(thread_.WaitFor(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "asleep again, not ended";
}

TEST_F(CoreThreadTest, StopWhileIdleHasNoLastingEffect) {
  thread_.RequestStop();
  EXPECT_TRUE(thread_.Engine().IsStopped());
  thread_.SetOperation(OPTYPE_SCAN);
  Go();
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_SCANEND, 10000));
  EXPECT_FALSE(sink_.Last().Item.Aborted);
}

TEST_F(CoreThreadTest, OperationsOneAfterAnother) {
  for (int32_t op : {OPTYPE_SCAN, OPTYPE_CLEAN, OPTYPE_SCAN}) {
    sink_.Clear();
    thread_.SetOperation(op);
    Go();
    ASSERT_TRUE(sink_.WaitFor(op == OPTYPE_SCAN ? WM_CORE_SCANEND : WM_CORE_CLEANEND, 10000)) << op;
    EXPECT_EQ(sink_.Messages().size(), 1u);
  }
}

// The window may start the next operation the moment the end message arrives, before the worker
// has marked the last one finished: that start must not be lost.
TEST_F(CoreThreadTest, AStartRightAfterTheEndMessageRuns) {
  thread_.SetOperation(OPTYPE_CLEAN);
  Go();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(sink_.WaitFor(WM_CORE_CLEANEND, 10000)) << "run " << i;
    sink_.Clear();
    Go();
  }
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_CLEANEND, 10000));
}

TEST_F(CoreThreadTest, StopDuringAScanKeepsWhatWasFound) {
  ScanBigTree();
  Go();
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_FOUND, 60000));
  thread_.RequestStop();
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_SCANEND, 60000));
  const TSinkMessage end = sink_.Last();
  EXPECT_EQ(end.Message, WM_CORE_SCANEND);
  EXPECT_TRUE(end.Item.Aborted);
  EXPECT_FALSE(end.Item.Failed);
  const int64_t found = LiveRecords();
  EXPECT_GT(found, 0);
  EXPECT_LT(found, kBigFiles);
  EXPECT_EQ(sink_.SumCount(WM_CORE_FOUND), found);
  EXPECT_EQ(sink_.SumSize(WM_CORE_FOUND), found);
}

TEST_F(CoreThreadTest, ShutdownDuringALongScanEndsWithinTheWait) {
  ScanBigTree();
  Go();
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_FOUND, 60000));
  ASSERT_TRUE(thread_.IsRunning());
  // The thread's end within the wait, as the wait itself says.
  EXPECT_EQ(thread_.Shutdown(CORE_THREAD_SHUTDOWN_MS), static_cast<DWORD>(WAIT_OBJECT_0));
  sink_.Drain();
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND) << "the stopped scan still ends with its end message";
  EXPECT_TRUE(sink_.Last().Item.Aborted);
}

// What the message protocol may post in a run of `ms`: one progress text and one merged sum per
// 50 ms, plus what each stage flushes at its end and the end message.
size_t MessagesAllowedFor(DWORD ms) { return 2 * (static_cast<size_t>(ms) / 50 + 1) + 20; }

// 100,000 files found while the window is busy elsewhere (a modal dialog) for the whole scan:
// every count arrives, the end message last, in a few hundred messages.
TEST_F(CoreThreadTest, AScanOfAHundredThousandFilesToAWindowThatDoesNotPump) {
  ScanBigTree();
  BusyUntilPosted(WM_CORE_SCANEND);
  const DWORD start = ::GetTickCount();
  Go();
  // The window's thread is busy: it takes no message until the engine has posted its last.
  ASSERT_EQ(::WaitForSingleObject(posted_.Get(), 180000), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_SCANEND, 10000));
  const DWORD spent = ::GetTickCount() - start;
  sink_.Drain();
  EXPECT_EQ(LiveRecords(), kBigFiles);
  EXPECT_EQ(sink_.SumCount(WM_CORE_FOUND), kBigFiles);
  EXPECT_EQ(sink_.SumSize(WM_CORE_FOUND), kBigFiles);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  EXPECT_FALSE(sink_.Last().Item.Aborted);
  // Progress and merged sums leave at most once per 50 ms each, whatever the machine's load:
  // far fewer messages than objects, and no more than the run's length allows.
  const size_t messages = sink_.Messages().size();
  EXPECT_LE(messages, MessagesAllowedFor(spent));
  EXPECT_LT(messages, static_cast<size_t>(kBigFiles / 20));
  EXPECT_GT(messages, 2u);
  std::printf("scan of %lld files: %u ms, %u messages (%u progress, %u found)\n", static_cast<long long>(kBigFiles),
              static_cast<unsigned>(spent), static_cast<unsigned>(messages),
              static_cast<unsigned>(sink_.CountOf(WM_CORE_PROGRESS)), static_cast<unsigned>(sink_.CountOf(WM_CORE_FOUND)));
}

// The clean side: 2,000 files removed while the window does not pump at all.
TEST_F(CoreThreadTest, ACleanToAWindowThatDoesNotPump) {
  TScratch dir("thread-clean", TScratch::DRIVE_C);
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const std::string path = dir.Path() + StrFormat("d%02d\\f%04d.tmp", i % 20, i);
    WriteFile(path, "xyz");
    auto* r = new TFileRec;
    r->Type = CAT_SYSJUNK;
    r->Path = path;
    r->Root = dir.Path();
    r->Checked = true;
    r->Count = 1;
    r->Size = 3;
    FoundObjects.Add(r);
  }
  thread_.SetOperation(OPTYPE_CLEAN);
  BusyUntilPosted(WM_CORE_CLEANEND);
  const DWORD start = ::GetTickCount();
  Go();
  ASSERT_EQ(::WaitForSingleObject(posted_.Get(), 120000), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_CLEANEND, 10000));
  sink_.Drain();
  EXPECT_EQ(LiveRecords(), 0);
  EXPECT_EQ(sink_.SumCount(WM_CORE_CLEANED), n);
  EXPECT_EQ(sink_.SumSize(WM_CORE_CLEANED), 3 * n);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_CLEANEND);
  const DWORD spent = ::GetTickCount() - start;
  EXPECT_LE(sink_.Messages().size(), MessagesAllowedFor(spent));
  EXPECT_LT(sink_.Messages().size(), static_cast<size_t>(n / 4)) << "the removals are merged";
}

}  // namespace
