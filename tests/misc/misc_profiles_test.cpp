// misc.dll through its table: Mozilla profiles from a real "profiles.ini" with two profiles, one
// relative and one absolute.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uStrUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Builds a browser's profile tree with a profiles.ini, opens it through the Misc() table and asks
// for each profile's folder and cache by index. Profile 0 is relative: its folder lies beside the
// ini under APPDATA and its caches under LOCALAPPDATA. Profile 1 is an absolute folder that holds
// its own cache. The handle from MozProfilesOpen goes to the count, folder and cache calls until
// MozProfilesClose ends it. SetUp writes everything anew for each test, so a test may delete parts
// of the tree.
class MozProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    appBase_ = EnvVar("APPDATA") + "\\TarnixTestMoz\\Browser\\";
    localBase_ = EnvVar("LOCALAPPDATA") + "\\TarnixTestMoz\\Browser\\";
    MakeDirs(appBase_ + "Profiles\\abcd.default");
    MakeDirs(localBase_ + "Profiles\\abcd.default\\cache2\\entries");
    MakeDirs(localBase_ + "Profiles\\abcd.default\\Cache");
    MakeDirs(absolute_.Path() + "Cache");
    // The relative path is written with a forward slash, but the answers must use backslashes. The
    // Install section has a Default but no Path and must not count as a third profile.
    WriteAll(appBase_ + "profiles.ini",
                  "[General]\r\nStartWithLastProfile=1\r\n\r\n"
                  "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/abcd.default\r\nDefault=1\r\n\r\n"
                  "[Profile1]\r\nName=work\r\nIsRelative=0\r\nPath=" +
                      ExcludeTrailingBackslash(absolute_.Path()) + "\r\n\r\n[Install4F96D1932A9F858E]\r\nDefault=x\r\n");
  }
  void TearDown() override {
    RemoveTree(EnvVar("APPDATA") + "\\TarnixTestMoz");
    RemoveTree(EnvVar("LOCALAPPDATA") + "\\TarnixTestMoz");
  }
  static std::string Text(const std::function<int(char*, int)>& f) { return TextOf(f); }

  std::string appBase_, localBase_;
  // Being a member, it exists before SetUp runs, which needs its path for the ini.
  TScratch absolute_{"mozabs", TScratch::USER_TEMP};
};

TEST_F(MozProfiles, ListsBothProfilesWithFoldersAndCaches) {
  TMozProfilesHandle h = Misc().MozProfilesOpen("TarnixTestMoz\\Browser\\");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Misc().MozProfilesCount(h), 2);
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileFolder(h, 0, b, n); }),
            appBase_ + "Profiles\\abcd.default\\");
  // Profile 0 has both cache2\entries and Cache here, and the newer one wins.
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileCache(h, 0, b, n); }),
            localBase_ + "Profiles\\abcd.default\\cache2\\entries\\");
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileFolder(h, 1, b, n); }), absolute_.Path());
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileCache(h, 1, b, n); }), absolute_.Path() + "Cache\\");
  // Two profiles make 0 and 1 the valid indexes; 2 and -1 must fail.
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileFolder(h, 2, b, n); }), FAILED_TEXT);
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileCache(h, -1, b, n); }), FAILED_TEXT);
  Misc().MozProfilesClose(h);
}

TEST_F(MozProfiles, OldCacheFolderWhereTheNewOneIsMissing) {
  RemoveTree(localBase_ + "Profiles\\abcd.default\\cache2");
  RemoveTree(absolute_.Path() + "Cache");
  TMozProfilesHandle h = Misc().MozProfilesOpen("TarnixTestMoz\\Browser\\");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileCache(h, 0, b, n); }),
            localBase_ + "Profiles\\abcd.default\\Cache\\");
  // Profile 1 had only the Cache folder just removed, so nothing is left to fall back on.
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileCache(h, 1, b, n); }), FAILED_TEXT);
  Misc().MozProfilesClose(h);
}

TEST_F(MozProfiles, NoProfilesIniNoHandle) {
  EXPECT_EQ(Misc().MozProfilesOpen("TarnixTestMoz\\Missing\\"), nullptr);
  ::DeleteFileA((appBase_ + "profiles.ini").c_str());
  EXPECT_EQ(Misc().MozProfilesOpen("TarnixTestMoz\\Browser\\"), nullptr);
}

TEST_F(MozProfiles, StaleAndForeignHandlesAreHarmless) {
  TMozProfilesHandle h = Misc().MozProfilesOpen("TarnixTestMoz\\Browser\\");
  ASSERT_NE(h, nullptr);
  Misc().MozProfilesClose(h);
  // The closed handle still has its old value, so it has to be recognised as no longer open. It
  // then counts 0 profiles, and a second close does nothing.
  EXPECT_EQ(Misc().MozProfilesCount(h), 0);
  EXPECT_EQ(Text([&](char* b, int n) { return Misc().MozProfileFolder(h, 0, b, n); }), FAILED_TEXT);
  Misc().MozProfilesClose(h);
  int local = 0;
  // An address that MozProfilesOpen never returned is treated like a closed handle.
  EXPECT_EQ(Misc().MozProfilesCount(&local), 0);
  Misc().MozProfilesClose(nullptr);
}

}  // namespace
