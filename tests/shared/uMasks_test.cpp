// File masks: wildcards, sets, ranges, negation and case.
#include "uMasks.h"

#include <gtest/gtest.h>

using tnx::EMaskError;
using tnx::MatchesMask;

struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, Matches) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskTest, ::testing::Values(
  MaskCase{"setup.log", "*.log", true},
  MaskCase{"setup.logx", "*.log", false},       // the system search returns it; the matcher does not
  MaskCase{"a.LOG", "*.log", true},             // A to Z ignore case
  MaskCase{"t.tmpl", "*.tmp", false},
  MaskCase{"", "*", true},
  MaskCase{"", "?", false},
  MaskCase{"abc", "a*", true},
  MaskCase{"abc", "*c", true},
  MaskCase{"abc", "a?c", true},
  MaskCase{"ac", "a?c", false},
  MaskCase{"aXbXc", "a*b*c", true},
  MaskCase{"abcbd", "*b?", true},
  MaskCase{"mississippi", "*sip*", true},
  MaskCase{"deleted items.dbx", "deleted?items.dbx", true},
  MaskCase{"$NtUninstallKB123$", "$ntuninstall*", true},
  MaskCase{"$MSI31Uninstall_KB1$", "$MSI??Uninstall*", true},
  MaskCase{"$MSI3Uninstall_KB1$", "$MSI??Uninstall*", false},
  MaskCase{"file1.txt", "file[0-9].txt", true},
  MaskCase{"filea.txt", "file[0-9].txt", false},
  MaskCase{"filea.txt", "file[!0-9].txt", true},
  MaskCase{"file1.txt", "file[!0-9].txt", false},
  MaskCase{"b", "[abc]", true},
  MaskCase{"B", "[abc]", true},
  MaskCase{"d", "[abc]", false},
  MaskCase{"-", "[a-]", true},                  // hyphen at the end is literal
  MaskCase{"x", "[]", false},
  MaskCase{"x", "[!]", true},
  MaskCase{"c:\\docs\\antiphishing\\", "*\\AntiPhishing\\", true},
  MaskCase{"c:\\docs\\antiphishing2\\", "*\\AntiPhishing\\", false},
  MaskCase{"c:\\recycled\\", "*recycled\\", true},
  MaskCase{"c:\\system volume information\\", "*system volume information\\", true},
  MaskCase{"user@site[1].txt", "*@*.txt", true},
  MaskCase{"a*b", "a*b", true},
  MaskCase{"\xe9t\xe9.tmp", "*.tmp", true}
));

TEST(MaskErrors, UnclosedSetIsAnErrorTheCallerSees) {
  EXPECT_THROW(MatchesMask("a", "[abc"), EMaskError);
  EXPECT_THROW(MatchesMask("a", "*.[ch"), EMaskError);
  EXPECT_THROW(tnx::TMask("x["), EMaskError);
  EXPECT_NO_THROW(MatchesMask("a", "a]"));  // a lone closing bracket is literal
  EXPECT_TRUE(MatchesMask("a]", "a]"));
}
