// The relation of two folders: same, inside, contains, unrelated, undecidable.
#include "uFolderRel.h"

#include <gtest/gtest.h>

struct RelCase {
  const char* a;
  const char* b;
  int result;
};

class FolderRelTest : public ::testing::TestWithParam<RelCase> {};

TEST_P(FolderRelTest, Relates) {
  const RelCase& c = GetParam();
  EXPECT_EQ(tnx::IsSubFolder(c.a, c.b), c.result) << "[" << c.a << "] [" << c.b << "]";
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderRelTest, ::testing::Values(
  RelCase{"c:\\a\\", "c:\\a\\b\\", 1},        // b lies inside a
  RelCase{"c:\\a\\b\\", "c:\\a\\", -1},       // a lies inside b
  RelCase{"C:/A", "c:\\a\\", 0},
  RelCase{"c:\\a\\", "d:\\a\\", 2},
  RelCase{"c:\\ab\\", "c:\\a\\", 2},          // a prefix of a name is not a parent
  RelCase{"c:\\a\\", "c:\\a\\", 0},
  RelCase{"c:\\", "c:\\windows\\temp\\", 1},
  RelCase{"c:\\\\a\\\\b", "c:\\a\\b\\", 0},   // empty parts do not count
  RelCase{"", "", 0},
  RelCase{"", "c:\\", 2},
  RelCase{"c:\\", "", 2},
  RelCase{"\\\\", "c:\\a\\", 255},            // backslashes only
  RelCase{"c:\\a\\", "\\", 255},
  RelCase{"\\", "\\\\", 255}
));
