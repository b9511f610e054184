// Patterns of community entries against names, and the exclusion predicate over full paths.
#include <gtest/gtest.h>

#include "uCommunityMatch.h"

namespace tnx {
namespace {

struct TMaskCase {
  const char* name;
  const char* pattern;
  bool matches;
};

TEST(CommunityMask, TableOfNamesAndPatterns) {
  const TMaskCase cases[] = {
      {"error.log", "*.log", true},
      {"ERROR.LOG", "*.log", true},
      {"setup.logx", "*.log", false},  // the 8.3 name the system search would also return
      {"a.tmp", "*", true},
      {"", "*", true},
      {"Current Session", "Current Session", true},
      {"current session", "Current Session", true},
      {"Current Sessions", "Current Session", false},
      {"f_000123", "f_??????", true},
      {"f_00012", "f_??????", false},
      {"data_1.db", "data_?.db", true},
      {"[Content_Types].xml", "[Content_Types].xml", true},  // brackets are plain characters here
      {"C.xml", "[Content_Types].xml", false},
      {"caf\xC3\xA9.txt", "caf?.txt", true},  // "?" takes the whole two-byte character
      {"caf\xC3\xA9.txt", "caf??.txt", false},
      {"a.b.c.log", "*.*.log", true},
      {"Current Session", "*.*", true},  // every file, as the system's search reads it
      {"a.b", "*.*", true},
      {"abcabd", "*abd", true},
      {"aaaa", "*a*a*a*a*", true},
      {"aaa", "*a*a*a*a*", false},
  };
  for (const TMaskCase& c : cases) EXPECT_EQ(CommunityMaskMatches(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  EXPECT_TRUE(CommunityMaskMatchesAny("x.tmp", {"*.log", "*.tmp"}));
  EXPECT_FALSE(CommunityMaskMatchesAny("x.tmp", {}));
}

struct TExcludeCase {
  const char* path;
  bool excluded;
};

TEST(CommunityExclusions, EachKindKeepsWhatItNames) {
  TCommunityExclusions x;
  x.Add({TCommunityExcludeKind::Files, "c:\\app\\logs", {"keep.log", "important*"}});
  x.Add({TCommunityExcludeKind::PathPatterns, "C:\\App\\Profiles\\", {"*.db"}});
  x.Add({TCommunityExcludeKind::PathAll, "c:\\app\\safe\\", {}});
  const TExcludeCase cases[] = {
      // FILE: only directly in its folder.
      {"c:\\app\\logs\\keep.log", true},
      {"C:\\APP\\LOGS\\KEEP.LOG", true},
      {"c:\\app\\logs\\important-2.log", true},
      {"c:\\app\\logs\\other.log", false},
      {"c:\\app\\logs\\old\\keep.log", false},
      // PATH with patterns: anywhere below.
      {"c:\\app\\profiles\\a.db", true},
      {"c:\\app\\profiles\\p1\\deep\\b.db", true},
      {"c:\\app\\profiles\\p1\\cache.bin", false},
      // PATH alone: everything below, and not a sibling that merely starts alike.
      {"c:\\app\\safe\\x.bin", true},
      {"c:\\app\\safe\\sub\\y.bin", true},
      {"c:\\app\\safety\\x.bin", false},
      {"c:\\app\\x.db", false},
      {"nofolder", false},
  };
  for (const TExcludeCase& c : cases) EXPECT_EQ(x.IsExcluded(c.path), c.excluded) << c.path;

  EXPECT_TRUE(x.IsExcludedFolder("c:\\app\\safe"));
  EXPECT_TRUE(x.IsExcludedFolder("c:\\app\\safe\\sub\\"));
  EXPECT_FALSE(x.IsExcludedFolder("c:\\app\\"));  // holds the kept folder, but is not kept whole
  EXPECT_FALSE(x.IsExcludedFolder("c:\\app\\profiles\\"));
  EXPECT_FALSE(x.IsExcludedFolder("c:\\app\\safety\\"));
}

TEST(CommunityExclusions, NoneKeepNothing) {
  TCommunityExclusions x;
  EXPECT_TRUE(x.Empty());
  EXPECT_FALSE(x.IsExcluded("c:\\a\\b.txt"));
  EXPECT_FALSE(x.IsExcludedFolder("c:\\a\\"));
}

}  // namespace
}  // namespace tnx
