// The one handle owner: what it closes, and the live count a counting traits type keeps through
// every way a handle comes and goes (taken, replaced, moved, given up).
#include "uHandles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace tnx {
namespace {

std::vector<int> gClosed;
std::atomic<long> gLive{0};

// Handles are small integers here; 0 is none.
struct TPlainTraits {
  static int Invalid() { return 0; }
  static bool IsValid(int h) { return h != 0; }
  static void Close(int h) { gClosed.push_back(h); }
};
struct TCountedTraits : TPlainTraits {
  static std::atomic<long>& Counter() { return gLive; }
};
using TPlain = TUniqueHandle<int, TPlainTraits>;
using TCounted = TUniqueHandle<int, TCountedTraits>;

class HandleOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    gClosed.clear();
    gLive = 0;
  }
};

TEST_F(HandleOwner, ClosesWhatItHoldsOnceAndNothingElse) {
  {
    TPlain a(7);
    a.Reset(8);
    EXPECT_EQ(gClosed, std::vector<int>{7});
    TPlain b(std::move(a));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(b.Get(), 8);
    EXPECT_EQ(b.Release(), 8);
    EXPECT_FALSE(b.Valid());
    *b.Put() = 9;
  }
  EXPECT_EQ(gClosed, (std::vector<int>{7, 9})) << "a released handle is the caller's";
}

TEST_F(HandleOwner, TheCountFollowsEveryHandleHeld) {
  TCounted a(1);
  EXPECT_EQ(gLive, 1);
  TCounted none(0);
  EXPECT_EQ(gLive, 1) << "no handle is not counted";
  a.Reset(2);
  EXPECT_EQ(gLive, 1) << "a replaced handle leaves the count";
  TCounted b(std::move(a));
  EXPECT_EQ(gLive, 1) << "a move takes the count along";
  TCounted c(3);
  c = std::move(b);
  EXPECT_EQ(gLive, 1) << "the handle moved over closes the one it replaces";
  const int given = c.Release();
  EXPECT_EQ(given, 2);
  EXPECT_EQ(gLive, 0) << "a handle given up leaves the count with it";
  {
    TCounted d(4);
    EXPECT_EQ(gLive, 1);
  }
  EXPECT_EQ(gLive, 0);
  EXPECT_EQ(gClosed, (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace tnx
