// The message protocol on its own, with a clock and a post function of the test's: the progress
// rate limit with the newest text, merged sums that stay exact, the end message last, and the
// retry of posts that a full queue refuses; then a whole scan whose posts fail for a while.
#include <atomic>
#include <thread>

#include "uCoreTest.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Takes every post as a window would, at once, and keeps a copy of what it carried.
class TRecorder {
 public:
  TCorePoster::TPostFunction Function() {
    return [this](HWND, UINT m, WPARAM wp, LPARAM) -> BOOL {
      std::unique_ptr<TUpdateItem> item(reinterpret_cast<TUpdateItem*>(wp));
      got.push_back({m, *item});
      return TRUE;
    };
  }
  std::vector<TSinkMessage> got;
  std::vector<UINT> Messages() const {
    std::vector<UINT> m;
    for (const TSinkMessage& g : got) m.push_back(g.Message);
    return m;
  }
};

class PosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    poster_.SetPostFunction(rec_.Function());
    poster_.SetClock([this] { return now_; });
  }
  bool Post(UINT m, const std::string& text = "", int64_t size = 0, int64_t count = 0, bool aborted = false) {
    return poster_.Post(wnd_, m, text, aborted, size, count, false);
  }
  // Any non-null handle: the recorder never looks at it.
  HWND wnd_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  DWORD now_ = 1000;
  TRecorder rec_;
  TCorePoster poster_;
};

TEST_F(PosterTest, ProgressAtMostOncePerIntervalWithTheNewestText) {
  EXPECT_TRUE(Post(WM_CORE_PROGRESS, "a"));  // the first goes at once
  now_ += 10;
  EXPECT_TRUE(Post(WM_CORE_PROGRESS, "b"));
  now_ += 10;
  EXPECT_TRUE(Post(WM_CORE_PROGRESS, "c"));
  ASSERT_EQ(rec_.got.size(), 1u);
  now_ += 30;  // 50 ms after "a"
  EXPECT_TRUE(Post(WM_CORE_PROGRESS, "d"));
  ASSERT_EQ(rec_.got.size(), 2u);
  EXPECT_EQ(rec_.got[0].Item.Text, "a");
  EXPECT_EQ(rec_.got[1].Item.Text, "d") << "the newest text, not the one held before it";
  now_ += 5;
  Post(WM_CORE_PROGRESS, "e");
  EXPECT_TRUE(poster_.Flush());
  ASSERT_EQ(rec_.got.size(), 3u);
  EXPECT_EQ(rec_.got[2].Item.Text, "e") << "the last one of a stage is shown";
}

TEST_F(PosterTest, AHeldTextGoesWithTheNextMessageAfterTheInterval) {
  Post(WM_CORE_PROGRESS, "a");
  now_ += 1;
  Post(WM_CORE_PROGRESS, "b");
  now_ += 60;
  Post(WM_CORE_FOUND, "", 5, 1);
  EXPECT_EQ(rec_.Messages(), (std::vector<UINT>{WM_CORE_PROGRESS, WM_CORE_PROGRESS, WM_CORE_FOUND}));
  EXPECT_EQ(rec_.got[1].Item.Text, "b");
}

TEST_F(PosterTest, SumsAreMergedAndFlushedBeforeTheEnd) {
  Post(WM_CORE_FOUND, "", 10, 1);
  for (int i = 0; i < 1000; ++i) {
    now_ += 1;
    Post(WM_CORE_FOUND, "", 10, 2);
    Post(WM_CORE_PROGRESS, "folder " + std::to_string(i));
  }
  Post(WM_CORE_SCANEND, "", 0, 0, true);
  int64_t count = 0, size = 0;
  for (const TSinkMessage& m : rec_.got)
    if (m.Message == WM_CORE_FOUND) {
      count += m.Item.Count;
      size += m.Item.Size;
    }
  EXPECT_EQ(count, 1 + 2000);
  EXPECT_EQ(size, 10 + 10000);
  EXPECT_LE(rec_.got.size(), 2u * (1000 / 50) + 5) << "about one of each kind per 50 ms";
  EXPECT_EQ(rec_.got.back().Message, WM_CORE_SCANEND);
  EXPECT_TRUE(rec_.got.back().Item.Aborted);
  EXPECT_EQ(rec_.got[rec_.got.size() - 2].Item.Text, "folder 999");
}

TEST_F(PosterTest, OnlyRecordsOfTheSameTextAndFlagsAreMerged) {
  Post(WM_CORE_CLEANED, "", 1, 1);
  Post(WM_CORE_CLEANED, "", 2, 1);
  Post(WM_CORE_CLEANED, "x", 4, 1);
  Post(WM_CORE_CLEANED, "x", 8, 1, true);
  poster_.Flush();
  ASSERT_EQ(rec_.got.size(), 4u);
  EXPECT_EQ(rec_.got[1].Item.Size, 2);
  EXPECT_EQ(rec_.got[2].Item.Text, "x");
  EXPECT_TRUE(rec_.got[3].Item.Aborted);
}

TEST_F(PosterTest, TheFailedFlagOfTheLatestRequest) {
  poster_.Post(wnd_, WM_CORE_FOUND, "", false, 1, 1, false);
  poster_.Post(wnd_, WM_CORE_FOUND, "", false, 1, 1, false);
  poster_.Post(wnd_, WM_CORE_FOUND, "", false, 1, 1, true);
  poster_.Flush();
  ASSERT_EQ(rec_.got.size(), 2u);
  EXPECT_FALSE(rec_.got[0].Item.Failed);
  EXPECT_TRUE(rec_.got[1].Item.Failed);
  EXPECT_EQ(rec_.got[1].Item.Count, 2);
}

TEST_F(PosterTest, IntervalZeroPostsEveryMessage) {
  poster_.SetInterval(0);
  for (int i = 0; i < 10; ++i) {
    Post(WM_CORE_PROGRESS, std::to_string(i));
    Post(WM_CORE_CLEANED, "", 1, 1);
  }
  EXPECT_EQ(rec_.got.size(), 20u);
}

TEST_F(PosterTest, TheClockMayWrap) {
  now_ = 0xFFFFFFF0u;
  Post(WM_CORE_PROGRESS, "a");
  now_ += 0x40;  // wrapped: 0x30, 64 ms after "a"
  Post(WM_CORE_PROGRESS, "b");
  EXPECT_EQ(rec_.got.size(), 2u);
}

// The retry: a post function that refuses with ERROR_NOT_ENOUGH_QUOTA, as Windows does when the
// window's queue holds 10,000 posts, and then lets posts through to the real window.
class QuotaTest : public ::testing::Test {
 protected:
  // Refuses `refusals` posts, then posts for real.
  TCorePoster::TPostFunction Refusing(int refusals, DWORD error = ERROR_NOT_ENOUGH_QUOTA) {
    left_ = refusals;
    return [this, error](HWND w, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
      ++calls_;
      if (left_ < 0 || left_-- > 0) {
        ::SetLastError(error);
        return FALSE;
      }
      return ::PostMessageA(w, m, wp, lp);
    };
  }
  TMessageSink sink_;
  TCorePoster poster_;
  std::atomic<int> left_{0};
  std::atomic<int> calls_{0};
};

TEST_F(QuotaTest, ARefusedPostIsRetriedUntilItGoesThrough) {
  poster_.SetPostFunction(Refusing(6));
  const DWORD start = ::GetTickCount();
  EXPECT_TRUE(poster_.Post(sink_.Wnd(), WM_CORE_CLEANEND, "", true, 0, 0, false));
  const DWORD spent = ::GetTickCount() - start;
  EXPECT_EQ(calls_, 7);
  EXPECT_GE(spent, 5u + 10 + 20 + 40 + 80 + 100 - 10) << "pauses that grow to 100 ms";
  sink_.Drain();
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_CLEANEND);
  EXPECT_TRUE(sink_.Last().Item.Aborted);
}

TEST_F(QuotaTest, OtherFailuresAreNotRetried) {
  poster_.SetPostFunction(Refusing(-1, ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(poster_.Post(sink_.Wnd(), WM_CORE_SCANEND, "", false, 0, 0, false));
  EXPECT_EQ(calls_, 1);
}

TEST_F(QuotaTest, GivenUpWhenTheWindowIsGone) {
  poster_.SetPostFunction(Refusing(-1));
  TMessageSink gone;
  const HWND wnd = gone.Wnd();
  ::DestroyWindow(wnd);
  EXPECT_FALSE(poster_.Post(wnd, WM_CORE_SCANEND, "", false, 0, 0, false));
  EXPECT_EQ(calls_, 1);
}

TEST_F(QuotaTest, GivenUpWhenAbandonedAtShutdown) {
  // The shutdown comes while the poster keeps retrying: after its third refused post.
  THandle retrying(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  TCorePoster::TPostFunction refuse = Refusing(-1);
  poster_.SetPostFunction([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
    const BOOL r = refuse(w, m, wp, lp);
    if (calls_ >= 3) ::SetEvent(retrying.Get());
    return r;
  });
  std::thread shutdown([&] {
    ::WaitForSingleObject(retrying.Get(), 30000);
    poster_.Abandon(true);
  });
  // The post returns once abandoned, whatever the machine's load: its answer is the proof.
  EXPECT_FALSE(poster_.Post(sink_.Wnd(), WM_CORE_SCANEND, "", false, 0, 0, false));
  shutdown.join();
  EXPECT_GE(calls_, 3);
  sink_.Drain();
  EXPECT_TRUE(sink_.Messages().empty());
}

// The protocol behind the engine's PostUpdate.
class EnginePostTest : public CoreTest {};

// A whole scan whose posts the queue refuses for its first 300 ms: nothing is lost.
TEST_F(EnginePostTest, NothingIsLostWhileTheQueueIsFull) {
  TScratch dir("quota", TScratch::DRIVE_C);
  for (int d = 0; d < 40; ++d)
    for (int f = 0; f < 10; ++f) WriteFile(dir.Path() + StrFormat("d%02d\\f%d.tmp", d, f), std::string(d + 1, 'x'));
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  s.AddFolders = dir.Path();
  s.AddExts = "*.tmp";
  std::atomic<int> refused{0};
  const DWORD until = ::GetTickCount() + 300;
  core_.Poster.SetPostFunction([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
    if (static_cast<LONG>(::GetTickCount() - until) < 0) {
      ++refused;
      ::SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return FALSE;
    }
    return ::PostMessageA(w, m, wp, lp);
  });
  EXPECT_TRUE(core_.Run());
  sink_.Drain();
  EXPECT_GT(refused, 0);
  EXPECT_EQ(FoundBelow(dir.Path()).size(), 400u);
  EXPECT_EQ(sink_.SumCount(WM_CORE_FOUND), 400);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  EXPECT_EQ(sink_.CountOf(WM_CORE_SCANEND), 1u);
  // TearDown checks the sizes as well.
}

// The steps of stage 5 come in quick succession, and each is shown before its count, which may
// take long: none of their texts is dropped.
TEST_F(EnginePostTest, EveryStepOfStageFiveIsShown) {
  TCoreOptions& o = core_.Init.Options.Core;
  o.IEHistory = o.IEAddrBarUrls = o.MruHistory = true;
  ASSERT_TRUE(core_.ProcessOthers());
  sink_.Drain();
  EXPECT_EQ(sink_.Texts(WM_CORE_PROGRESS),
            (std::vector<std::string>{"Internet Explorer History", "Internet Explorer Address Bar History",
                                      "MRU History"}));
}

}  // namespace
