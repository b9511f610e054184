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
  MaskCase{"\xe9t\xe9.tmp", "*.tmp", true},
  // UTF-8: "?" and a set stand for one character whatever its length in bytes.
  MaskCase{"\xE6\x97\xA5\xE6\x9C\xAC.tmp", "??.tmp", true},           // two Japanese characters
  MaskCase{"\xE6\x97\xA5\xE6\x9C\xAC.tmp", "?.tmp", false},
  MaskCase{"\xE6\x97\xA5\xE6\x9C\xAC.tmp", "??????.tmp", false},      // not six bytes
  MaskCase{"\xF0\x9F\x98\x80.log", "?.log", true},                      // an emoji, four bytes
  MaskCase{"\xD0\xB6.log", "[\xD0\xB0-\xD1\x8F].log", true},              // Cyrillic range
  MaskCase{"z.log", "[\xD0\xB0-\xD1\x8F].log", false},
  MaskCase{"\xD0\xB6.log", "[!\xD0\xB0-\xD1\x8F].log", false},
  MaskCase{"\xE6\x97\xA5.tmp", "[\xE6\x97\xA5\xE6\x9C\xAC].tmp", true},  // a set of two characters
  MaskCase{"\xE6\x9C\xAC.tmp", "[\xE6\x97\xA5\xE6\x9C\xAC].tmp", true},
  MaskCase{"\xE6\x97\xAD.tmp", "[\xE6\x97\xA5\xE6\x9C\xAC].tmp", false},  // shares bytes with both
  // Full-width letters are other characters than the ASCII ones they look like.
  MaskCase{"report.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90", "*.tmp", false},
  MaskCase{"report.tmp", "*.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90", false},
  // e and a combining acute accent are two characters.
  MaskCase{"e\xCC\x81.tmp", "?.tmp", false},
  MaskCase{"e\xCC\x81.tmp", "??.tmp", true},
  // A literal byte of the code page never matches half of a UTF-8 character.
  MaskCase{"\xC3\xA9.tmp", "\xC3*", false},
  MaskCase{"\xC3\xA9.tmp", "\xC3\xA9*", true}
));

TEST(MaskErrors, UnclosedSetIsAnErrorTheCallerSees) {
  EXPECT_THROW(MatchesMask("a", "[abc"), EMaskError);
  EXPECT_THROW(MatchesMask("a", "*.[ch"), EMaskError);
  EXPECT_THROW(tnx::TMask("x["), EMaskError);
  EXPECT_NO_THROW(MatchesMask("a", "a]"));  // a lone closing bracket is literal
  EXPECT_TRUE(MatchesMask("a]", "a]"));
}
