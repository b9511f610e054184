// misc.dll through its table: tree sizes, deletions, links, version texts and size texts.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// The link fixture made from the Linux side (tests/misc/CMakeLists.txt, misc_links_setup).
const std::string kLinks = "C:\\tnx-misc-links\\";

void MakeTree(const std::string& root) {
  MakeDirs(root + "sub\\deeper");
  WriteAll(root + "a.txt", std::string(10, 'a'));
  WriteAll(root + "sub\\b.txt", std::string(20, 'b'));
  WriteAll(root + "sub\\deeper\\c.txt", std::string(300, 'c'));
}

TEST(MiscFolderSize, CountsEveryFileOfTheTree) {
  TScratch t("size", TScratch::USER_TEMP);
  MakeTree(t.Path());
  int64_t size = -1, count = -1;
  ASSERT_TRUE(Misc().FolderSize(t.Path().c_str(), &size, &count));
  EXPECT_EQ(size, 330);
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(Misc().FolderSize(ExcludeTrailingBackslash(t.Path() + "sub").c_str(), &size, &count));
  EXPECT_EQ(size, 320);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(Misc().FolderSize((t.Path() + "missing").c_str(), &size, &count));
  EXPECT_FALSE(Misc().FolderSize((t.Path() + "a.txt").c_str(), &size, &count));
  EXPECT_FALSE(Misc().FolderSize("", &size, &count));
}

TEST(MiscFolderSize, NeverCountsThroughALink) {
  // size\: a.txt (10), sub\b.txt (20), sub\out -> ..\..\target, loop -> . , up -> ..
  const std::string tree = kLinks + "size\\";
  ASSERT_TRUE(Exists(tree + "sub\\out")) << "link fixture missing";
  EXPECT_TRUE(PathIsReparsePoint(tree + "loop"));
  int64_t size = -1, count = -1;
  ASSERT_TRUE(Misc().FolderSize(tree.c_str(), &size, &count));
  EXPECT_EQ(size, 30);
  EXPECT_EQ(count, 2);
  // A link given itself: nothing of it is counted.
  ASSERT_TRUE(Misc().FolderSize((tree + "sub\\out").c_str(), &size, &count));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(count, 0);
}

TEST(MiscDelTree, RemovesTheWholeTreeReadOnlyFilesToo) {
  TScratch t("deltree", TScratch::USER_TEMP);
  MakeTree(t.Path() + "victim\\");
  ::SetFileAttributesA((t.Path() + "victim\\sub\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesA((t.Path() + "victim\\sub\\deeper").c_str(), FILE_ATTRIBUTE_HIDDEN);
  WriteAll(t.Path() + "neighbour.txt", "stay");
  EXPECT_TRUE(Misc().DelTree((t.Path() + "victim").c_str()));
  EXPECT_FALSE(Exists(t.Path() + "victim"));
  EXPECT_TRUE(Exists(t.Path() + "neighbour.txt"));
  EXPECT_FALSE(Misc().DelTree((t.Path() + "victim").c_str()));
  EXPECT_FALSE(Misc().DelTree((t.Path() + "neighbour.txt").c_str()));
}

TEST(MiscDelTree, RefusesRootsAndWildcards) {
  EXPECT_FALSE(Misc().DelTree("C:\\"));
  EXPECT_FALSE(Misc().DelTree("C:"));
  EXPECT_FALSE(Misc().DelTree(""));
  EXPECT_FALSE(Misc().DelTree("C:\\tnx-*"));
  EXPECT_TRUE(DirectoryExists("C:\\windows"));
}

TEST(MiscDelTree, LeavesTheTargetOfALinkIntact) {
  // del\: a.txt, sub\b.txt, sub\out -> ..\..\target, loop -> . , up -> ..
  const std::string tree = kLinks + "del\\";
  ASSERT_TRUE(Exists(tree + "sub\\out")) << "link fixture missing";
  WriteAll(tree + "a.txt", std::string(10, 'a'));
  WriteAll(tree + "sub\\b.txt", std::string(20, 'b'));
  bool removed = Misc().DelTree(tree.c_str()) != FALSE;
  // What it points to is untouched, and the plain files of the tree are gone.
  EXPECT_EQ(ReadAll(kLinks + "target\\keep.txt"), "keep");
  EXPECT_EQ(ReadAll(kLinks + "target\\inner\\deep.txt"), "deep");
  EXPECT_FALSE(Exists(tree + "a.txt"));
  EXPECT_FALSE(Exists(tree + "sub\\b.txt"));
  // Windows removes the links themselves; Wine cannot remove a Unix symlink through Win32, so
  // there the tree stays with its links. Either way the result says what happened.
  EXPECT_EQ(removed, !Exists(tree));
  // A link given itself is removed as a link or not at all, never emptied.
  Misc().DelTree((kLinks + "del-link").c_str());
  EXPECT_EQ(ReadAll(kLinks + "target\\keep.txt"), "keep");
  EXPECT_TRUE(Exists(kLinks + "target\\inner"));
}

TEST(MiscRemoveFile, DeletesPlainAndReadOnlyFilesButNoFolder) {
  TScratch t("remove", TScratch::USER_TEMP);
  WriteAll(t.Path() + "plain.txt", "x");
  WriteAll(t.Path() + "ro.txt", "x");
  ::SetFileAttributesA((t.Path() + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  MakeDirs(t.Path() + "dir");
  EXPECT_TRUE(Misc().RemoveFile((t.Path() + "plain.txt").c_str()));
  EXPECT_TRUE(Misc().RemoveFile((t.Path() + "ro.txt").c_str()));
  EXPECT_FALSE(Exists(t.Path() + "plain.txt"));
  EXPECT_FALSE(Exists(t.Path() + "ro.txt"));
  EXPECT_FALSE(Misc().RemoveFile((t.Path() + "plain.txt").c_str()));
  EXPECT_FALSE(Misc().RemoveFile((t.Path() + "dir").c_str()));
  EXPECT_TRUE(Exists(t.Path() + "dir"));
  EXPECT_FALSE(Misc().RemoveFile((t.Path() + "*.txt").c_str()));
}

TEST(MiscRemoveFile, FailsOnAFileHeldWithoutDeleteSharing) {
  TScratch t("held", TScratch::USER_TEMP);
  WriteAll(t.Path() + "held.txt", "x");
  HANDLE h = ::CreateFileA((t.Path() + "held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Misc().RemoveFile((t.Path() + "held.txt").c_str()));
  ::CloseHandle(h);
  EXPECT_TRUE(Exists(t.Path() + "held.txt"));
}

// Wine shows a Unix symlink to a file as a plain file and deletes its target through it, so the
// fixture has links to folders only.
TEST(MiscRemoveFile, RemovesAFolderLinkAsALinkOnly) {
  ASSERT_TRUE(PathIsReparsePoint(kLinks + "rm-link")) << "link fixture missing";
  bool removed = Misc().RemoveFile((kLinks + "rm-link").c_str()) != FALSE;
  EXPECT_EQ(removed, !Exists(kLinks + "rm-link"));
  EXPECT_EQ(ReadAll(kLinks + "target\\keep.txt"), "keep");
  EXPECT_TRUE(Exists(kLinks + "target\\inner\\deep.txt"));
}

TEST(MiscRecycleFile, MovesTheFileIntoTheRecycleBin) {
  TScratch t("recycle", TScratch::USER_TEMP);
  const std::string name = StrFormat("tnx-recycled-%lu.txt", ::GetCurrentProcessId());
  WriteAll(t.Path() + name, "recycled content");
  ASSERT_TRUE(Misc().RecycleFile((t.Path() + name).c_str()));
  EXPECT_FALSE(Exists(t.Path() + name));
  EXPECT_FALSE(Misc().RecycleFile((t.Path() + name).c_str()));
}

// Names outside every code page and paths past the classic limit, through the table's UTF-8.
const char* const kNames[] = {"\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.txt", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt",
                              "\xF0\x9F\x98\x80.txt"};

std::string LongFolder(const std::string& base) {
  std::string f = base;
  for (int i = 0; f.size() < 320; ++i) f += std::string(90, static_cast<char>('a' + i)) + "\xE6\x97\xA5\\";
  MakeDirs(f);
  return f;
}

TEST(MiscUnicode, SizesAndDeletionsTakeEveryName) {
  TScratch t("unicode", TScratch::USER_TEMP);
  const std::string deep = LongFolder(t.Path() + "tree\\");
  for (const char* n : kNames) WriteAll(t.Path() + "tree\\" + n, "1234");
  WriteAll(deep + kNames[0], "12345678");
  int64_t size = -1, count = -1;
  ASSERT_TRUE(Misc().FolderSize((t.Path() + "tree").c_str(), &size, &count));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(size, 3 * 4 + 8);
  EXPECT_TRUE(Misc().RemoveFile((t.Path() + "tree\\" + kNames[1]).c_str()));
  EXPECT_FALSE(Exists(t.Path() + "tree\\" + kNames[1]));
  EXPECT_TRUE(Misc().RemoveFile((deep + kNames[0]).c_str())) << "a long path, deleted directly";
  EXPECT_FALSE(Exists(deep + kNames[0]));
  EXPECT_TRUE(Misc().DelTree((t.Path() + "tree").c_str()));
  EXPECT_FALSE(Exists(t.Path() + "tree"));
}

TEST(MiscUnicode, RecycleTakesUnicodeNamesButNoLongPath) {
  TScratch t("unicode-bin", TScratch::USER_TEMP);
  const std::string name = t.Path() + StrFormat("%lu-", ::GetCurrentProcessId()) + kNames[2];
  WriteAll(name, "x");
  EXPECT_TRUE(Misc().RecycleFile(name.c_str()));
  EXPECT_FALSE(Exists(name));
  // The shell's operation takes no "\\?\" path: refused, and the file is left, not deleted.
  const std::string deep = LongFolder(t.Path()) + "old.txt";
  WriteAll(deep, "x");
  EXPECT_FALSE(Misc().RecycleFile(deep.c_str()));
  EXPECT_TRUE(Exists(deep));
}

// Made on the Linux side (CMakeLists.txt): names\plain.txt, names\colon:x.txt, names\inner\q?.txt.
TEST(MiscUnicode, NamesWindowsCannotHoldAreNeverHandedToADeletion) {
  const std::string names = kLinks + "names\\";
  ASSERT_TRUE(Exists(names + "plain.txt")) << "names fixture";
  EXPECT_FALSE(Misc().RemoveFile((names + "colon:x.txt").c_str())) << "a stream name";
  EXPECT_TRUE(Exists(names + "colon:x.txt"));
  EXPECT_FALSE(Misc().DelTree(names.c_str())) << "what it cannot remove stays, and the folder with it";
  EXPECT_FALSE(Exists(names + "plain.txt"));
  EXPECT_TRUE(Exists(names + "colon:x.txt"));
  // "?" is a pattern to every file call: the listing shows the name is still there.
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW(Widen(names + "inner\\*.txt").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::wstring(fd.cFileName), L"q?.txt");
  ::FindClose(h);
}

TEST(MiscRecycleFile, RefusesRelativeAndWildcardPaths) {
  TScratch t("recycle2", TScratch::USER_TEMP);
  WriteAll(t.Path() + "a.txt", "x");
  EXPECT_FALSE(Misc().RecycleFile((t.Path() + "*.txt").c_str()));
  EXPECT_FALSE(Misc().RecycleFile("a.txt"));
  EXPECT_FALSE(Misc().RecycleFile(""));
  EXPECT_FALSE(Misc().RecycleFile("C:\\"));
  EXPECT_TRUE(Exists(t.Path() + "a.txt"));
}

TEST(MiscFileVersion, ReadsTheVersionResource) {
  std::string v = TextOf([](char* b, int n) { return Misc().FileVersion((ProgramFolder() + "misc.dll").c_str(), b, n); });
  EXPECT_EQ(v, MISC_TEST_VERSION);
  TScratch t("version", TScratch::USER_TEMP);
  WriteAll(t.Path() + "plain.txt", "no resource");
  EXPECT_EQ(TextOf([&](char* b, int n) { return Misc().FileVersion((t.Path() + "plain.txt").c_str(), b, n); }),
            FAILED_TEXT);
  EXPECT_EQ(TextOf([&](char* b, int n) { return Misc().FileVersion((t.Path() + "missing.dll").c_str(), b, n); }),
            FAILED_TEXT);
}

struct TSizeCase {
  int64_t bytes;
  const char* text;
};

class SizeTexts : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(SizeTexts, AreTheShellsFormatting) {
  EXPECT_EQ(TextOf([&](char* b, int n) { return Misc().FormatSize(GetParam().bytes, b, n); }), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeTexts,
                         ::testing::Values(TSizeCase{0, "0 bytes"}, TSizeCase{532, "532 bytes"},
                                           TSizeCase{1536, "1.50 KB"}, TSizeCase{123456789012LL, "114 GB"}));

}  // namespace
