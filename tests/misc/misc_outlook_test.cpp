// misc.dll through its table: Outlook through its automation interface, against the test double
// registered as "Outlook.Application" in the test prefix, and without any Outlook.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uOutlookDouble.h"
#include "uSysUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// The stand-in registered for the test's length; the test loads the same DLL to fill and read
// its folders.
class OutlookDouble : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(double_.Ready()); }

  TOutlookDouble double_;
};

TEST_F(OutlookDouble, IsAvailableWhenItsClassIsRegistered) { EXPECT_TRUE(Misc().OutlookAvailable()); }

TEST_F(OutlookDouble, CountsItemsAndTheirSizes) {
  double_.Fill(3, 4, 1000);
  double_.Fill(23, 2, 70);
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().OutlookFolderCount(3, &count, &size));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(size, 4000);
  ASSERT_TRUE(Misc().OutlookFolderCount(23, &count, &size));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 140);
  double_.Fill(3, 0, 0);
  ASSERT_TRUE(Misc().OutlookFolderCount(3, &count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(double_.Objects(), 0) << "every automation object is released";
}

TEST_F(OutlookDouble, EmptiesOnlyTheFolderAsked) {
  double_.Fill(3, 5, 10);
  double_.Fill(23, 3, 10);
  EXPECT_TRUE(Misc().OutlookEmptyFolder(3));
  EXPECT_EQ(double_.Count(3), 0);
  EXPECT_EQ(double_.Count(23), 3);
  // Junk items go the way Outlook deletes them: into the deleted items.
  EXPECT_TRUE(Misc().OutlookEmptyFolder(23));
  EXPECT_EQ(double_.Count(23), 0);
  EXPECT_EQ(double_.Count(3), 3);
  EXPECT_EQ(double_.Objects(), 0);
}

TEST_F(OutlookDouble, RefusesOtherFolders) {
  int64_t count = -1, size = -1;
  EXPECT_FALSE(Misc().OutlookFolderCount(6, &count, &size));  // the inbox is never touched
  EXPECT_FALSE(Misc().OutlookEmptyFolder(6));
  EXPECT_EQ(count, 0);
}

TEST(OutlookMissing, IsUnavailableAndFails) {
  // No class registered (the double's test removes its registration at the end).
  ASSERT_FALSE(Misc().OutlookAvailable());
  int64_t count = -1, size = -1;
  EXPECT_FALSE(Misc().OutlookFolderCount(3, &count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(Misc().OutlookEmptyFolder(23));
}

}  // namespace
