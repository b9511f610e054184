// Saved lists on disk: the proposed name, the folder made with its parents, the text written in
// the ANSI code page or, for names outside it, as UTF-8 with its mark, and the start-up pruning.
#include "uSavedLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uFileIO.h"
#include "uSysUtils.h"
#include "uTestFiles.h"
#include "uUnicode.h"

namespace tnx {
namespace {

std::string Bytes(const std::string& path) { return test::ReadAll(path); }

TEST(SavedLists, ProposedNameHasTheHour) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 7;
  t.wHour = 9;
  t.wMinute = 59;
  EXPECT_EQ(SavedListFileName(t), "tnxpro_log_2026030709.txt");
  t.wMinute = 1;
  EXPECT_EQ(SavedListFileName(t), "tnxpro_log_2026030709.txt") << "twice within the hour: the same name";
}

TEST(SavedLists, FolderWrittenAndReplaced) {
  test::TScratch dir("saved_lists_write");
  const std::string program = dir.Path() + "deep\\program\\";
  const std::string folder = SavedListFolder(program);
  ASSERT_EQ(folder, program + "saves\\");
  ASSERT_TRUE(DirectoryExists(folder));
  DWORD error = 0;
  const std::string path = folder + "tnxpro_log_2026030709.txt";
  ASSERT_TRUE(WriteSavedList(path, "[Prefetch files, objects 1, size 2]\r\n", error));
  EXPECT_EQ(Bytes(path), "[Prefetch files, objects 1, size 2]\r\n");
  // Western accents fit the ANSI code page; a Japanese name does not and keeps its characters.
  ASSERT_TRUE(WriteSavedList(path, "    C:\\Caf\xC3\xA9.tmp\r\n", error));
  EXPECT_EQ(Bytes(path), "    C:\\Caf\xE9.tmp\r\n");
  ASSERT_TRUE(WriteSavedList(path, "    C:\\\xE6\x97\xA5.tmp\r\n", error));
  EXPECT_EQ(Bytes(path), "\xEF\xBB\xBF    C:\\\xE6\x97\xA5.tmp\r\n");
  EXPECT_EQ(TextFileToUtf8(Bytes(path)), "    C:\\\xE6\x97\xA5.tmp\r\n");
  EXPECT_FALSE(WriteSavedList(dir.Path() + "missing\\x.txt", "x", error));
  EXPECT_NE(error, 0u);
}

TEST(SavedLists, PruningKeepsTheNewest) {
  struct {
    int32_t keep;
    int deleted;
  } const cases[] = {{3, 2}, {5, 0}, {9, 0}, {0, 0}, {-1, 0}, {1, 4}};
  for (const auto& c : cases) {
    test::TScratch dir("saved_lists_prune");
    const std::string saves = dir.Path() + "saves\\";
    ::CreateDirectoryW(WidePath(saves).c_str(), nullptr);
    // Five lists, written out of order and in mixed case, and what is no list of ours.
    for (const char* n : {"tnxpro_log_2026010310.txt", "TNXPRO_LOG_2026010109.txt", "tnxpro_log_2026010500.txt",
                          "tnxpro_log_2026010208.txt", "tnxpro_log_2026010411.txt", "notes.txt",
                          "tnxpro_log_2026010100.txtx"})
      test::WriteAll(saves + n, "x");
    ::CreateDirectoryW(WidePath(saves + "tnxpro_log_2020.txt").c_str(), nullptr);
    EXPECT_EQ(PruneSavedLists(dir.Path(), c.keep), c.deleted) << "keep " << c.keep;
    std::vector<std::string> left;
    for (const char* n : {"TNXPRO_LOG_2026010109.txt", "tnxpro_log_2026010208.txt", "tnxpro_log_2026010310.txt",
                          "tnxpro_log_2026010411.txt", "tnxpro_log_2026010500.txt"})
      if (FileExists(saves + n)) left.push_back(n);
    const size_t kept = 5 - static_cast<size_t>(c.deleted);
    ASSERT_EQ(left.size(), kept) << "keep " << c.keep;
    // The oldest went: the ones left are the last of the sorted names.
    if (kept > 0) {
      EXPECT_EQ(left.back(), "tnxpro_log_2026010500.txt");
    }
    if (c.deleted == 2) {
      EXPECT_EQ(left.front(), "tnxpro_log_2026010310.txt");
    }
    EXPECT_TRUE(FileExists(saves + "notes.txt"));
    EXPECT_TRUE(FileExists(saves + "tnxpro_log_2026010100.txtx"));
    EXPECT_TRUE(DirectoryExists(saves + "tnxpro_log_2020.txt"));
  }
}

}  // namespace
}  // namespace tnx
