// Removal of emptied folders: leaves first, the folder itself included, never above it, never
// through a link, and never a folder the rule keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uCommunityTestTree.h"
#include "uEmptyFolders.h"
#include "uTestFiles.h"

namespace tnx {
namespace {

using test::MakeTree;
using test::NamesIn;
using test::TScratch;

TEST(EmptyFolders, EmptiedFoldersGoFromTheLeavesUpAndKeptOnesStay) {
  TScratch s("prune");
  MakeTree(s.Path(), {"rule\\a\\", "rule\\b\\c\\d\\", "rule\\files\\left.txt", "rule\\kept\\", "rule\\deep\\kept\\inner\\",
                      "rule\\Caf\xC3\xA9\\"});
  const std::string rule = s / "rule\\";
  const TEmptyFolderResult r = RemoveEmptyFolders(rule, [&](const std::string& f) {
    return SameTextAZ(f, rule + "kept\\") || SameTextAZ(f, rule + "deep\\kept\\");
  });
  // a, b\c\d, b\c, b, inner (below a kept folder: kept only stops what lies above it), Café.
  EXPECT_EQ(r.Removed, 6u);
  EXPECT_TRUE(r.Failed.empty());
  EXPECT_EQ(NamesIn(rule), (std::vector<std::string>{"deep", "files", "kept"}));
  EXPECT_EQ(NamesIn(rule + "deep"), (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(NamesIn(rule + "deep\\kept").empty());
  EXPECT_EQ(NamesIn(rule + "files"), (std::vector<std::string>{"left.txt"}));
}

TEST(EmptyFolders, TheFolderItselfGoesButNothingAboveIt) {
  TScratch s("prune-self");
  MakeTree(s.Path(), {"parent\\rule\\x\\y\\"});
  const TEmptyFolderResult r = RemoveEmptyFolders(s / "parent\\rule", {});
  EXPECT_EQ(r.Removed, 3u);
  EXPECT_TRUE(DirectoryExists(s / "parent"));
  EXPECT_TRUE(NamesIn(s / "parent").empty());
  // Gone already: nothing to do.
  EXPECT_EQ(RemoveEmptyFolders(s / "parent\\rule", {}).Removed, 0u);
}

TEST(EmptyFolders, AStopLeavesTheRest) {
  TScratch s("prune-stop");
  MakeTree(s.Path(), {"rule\\a\\", "rule\\b\\"});
  int asked = 0;
  const TEmptyFolderResult r = RemoveEmptyFolders(s / "rule", {}, [&] { return ++asked > 1; });
  EXPECT_EQ(r.Removed, 0u);  // the subfolders were not reached, so the folder is not empty
  EXPECT_TRUE(DirectoryExists(s / "rule"));
}

TEST(EmptyFolders, NeverThroughALink) {
  const std::string root = "C:\\tnx-community-links\\";
  ASSERT_TRUE(DirectoryExists(root + "prune\\holder\\lnk")) << "the link fixture is missing";
  // A folder that holds a link is not empty; what the link leads to is not touched.
  const TEmptyFolderResult r = RemoveEmptyFolders(root + "prune\\holder", {});
  EXPECT_EQ(r.Removed, 1u);  // holder\empty
  EXPECT_TRUE(DirectoryExists(root + "prune\\holder"));
  EXPECT_TRUE(DirectoryExists(root + "target\\inner"));
  // Started at a link: nothing at all.
  EXPECT_EQ(RemoveEmptyFolders(root + "prune\\asLink", {}).Removed, 0u);
  EXPECT_TRUE(DirectoryExists(root + "target\\inner"));
}

}  // namespace
}  // namespace tnx
