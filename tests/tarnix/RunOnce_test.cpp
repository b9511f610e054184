// The single-instance guard: a second guard of the same name is refused while the first is
// held, under either mutex name, and is granted again once the first is gone.
#include "RunOnce.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "uUnicode.h"

namespace tnx {
namespace {

TEST(RunOnce, OneHolderAtATime) {
  const std::string name = "TnxRunOnceTest" + std::to_string(::GetCurrentProcessId());
  EXPECT_TRUE(MutexFree("Global\\" + name + ".Running"));
  {
    THandle first = RunOnce(name);
    ASSERT_TRUE(first.Valid());
    EXPECT_FALSE(MutexFree("Global\\" + name + ".Running")) << "the global name is taken first";
    EXPECT_FALSE(RunOnce(name).Valid());
  }
  EXPECT_TRUE(RunOnce(name).Valid()) << "free again once the holder closed its handle";
  // A copy that could only make the local name (no right to the global one) still refuses.
  THandle local(::CreateMutexW(nullptr, FALSE, Widen(name + ".Running").c_str()));
  ASSERT_TRUE(local.Valid());
  EXPECT_FALSE(RunOnce(name).Valid());
}

}  // namespace
}  // namespace tnx
