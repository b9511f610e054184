// The atomic writer and whole-file reading: a file is replaced whole or not at all, a folder that
// cannot be written shows before any byte is written, and nothing is left behind.
#include "uFileIO.h"

#include <gtest/gtest.h>

#include "uTestFiles.h"

namespace tnx {
namespace {

using namespace tnx::test;

// Exercises file replacement and whole-file reading on real files in scratch folders.
// WriteFileAtomic does a replacement in one call, while TAtomicFile exposes the steps Open, Write
// and Commit, and the target changes only at Commit. The tests look at the content and also at the
// folder listing, since a leftover temporary file would show only there. The reading tests cover
// the size limit, files held open by another handle, and folders.
TEST(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TScratch dir("atomic");
  const std::string file = dir / "tarnix.xml";
  WriteAll(file, "old content");
  DWORD error = 0;
  ASSERT_TRUE(WriteFileAtomic(file, "new", error)) << error;
  EXPECT_EQ(ReadAll(file), "new");
  ASSERT_TRUE(WriteFileAtomic(file, "", error)) << error;
  EXPECT_EQ(ReadAll(file), "");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"tarnix.xml"});
}

TEST(AtomicFile, UnicodeAndLongPaths) {
  TScratch dir("atomic-long");
  // Japanese, Cyrillic and an emoji in a path of more than 300 characters.
  std::string folder = dir / ("\xE6\x97\xA5\xE6\x9C\xAC-\xD0\xB4\xD0\xB0-\xF0\x9F\x98\x80" + std::string(120, 'a'));
  // Each name stays below the 255-unit limit of a single path part, while the whole path passes
  // MAX_PATH.
  std::string sub = folder + "\\" + std::string(120, 'b');
  // CreateDirectoryW makes one level at a time, so the outer folder must come first.
  ASSERT_TRUE(::CreateDirectoryW(WidePath(folder).c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(WidePath(sub).c_str(), nullptr));
  const std::string file = sub + "\\result.json";
  ASSERT_GT(file.size(), 300u);
  DWORD error = 0;
  ASSERT_TRUE(WriteFileAtomic(file, "{}", error)) << error;
  std::string back;
  ASSERT_TRUE(ReadWholeFile(file, MAX_READ_FILE_BYTES, back, error)) << error;
  EXPECT_EQ(back, "{}");
}

TEST(AtomicFile, MissingFolderFailsAtOpenAndTheTargetStays) {
  TScratch dir("atomic-missing");
  TAtomicFile f(dir / "no-such-folder\\result.json");
  EXPECT_FALSE(f.Open());
  EXPECT_EQ(f.Error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // After a failed Open the later steps report failure too, so a caller that checks only Commit
  // still learns of it.
  EXPECT_FALSE(f.Write("x"));
  EXPECT_FALSE(f.Commit());
}

TEST(AtomicFile, WhatIsNotCommittedLeavesTheOldFile) {
  TScratch dir("atomic-abandon");
  const std::string file = dir / "list.txt";
  WriteAll(file, "old");
  {
    // The inner block ends the writer's life before the checks below, so they see the folder after
    // its destructor has run.
    TAtomicFile f(file);
    ASSERT_TRUE(f.Open());
    ASSERT_TRUE(f.Write("half of the new"));
    // Not committed: the writer gives up here.
  }
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"list.txt"});
}

TEST(AtomicFile, ReadOnlyAndHiddenTargetsKeepTheirAttributes) {
  TScratch dir("atomic-attr");
  const std::string file = dir / "applications.script";
  WriteAll(file, "old");
  // Read-only is the hard case: Windows refuses to replace or open for writing a file that has
  // this attribute. The new file must carry both attributes over from the old one.
  const DWORD attr = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  ASSERT_TRUE(::SetFileAttributesW(WidePath(file).c_str(), attr));
  DWORD error = 0;
  ASSERT_TRUE(WriteFileAtomic(file, "new", error)) << error;
  EXPECT_EQ(ReadAll(file), "new");
  // The mask leaves out other attributes the system may set, such as archive.
  EXPECT_EQ(::GetFileAttributesW(WidePath(file).c_str()) & attr, attr);
  ::SetFileAttributesW(WidePath(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ReadWholeFile, RefusesAFileLargerThanItsLimit) {
  TScratch dir("read-limit");
  const std::string file = dir / "big.xml";
  WriteAll(file, std::string(2000, 'x'));
  std::string bytes;
  DWORD error = 0;
  // The limit is inclusive: 2000 bytes are refused at 1999 and read at 2000.
  EXPECT_FALSE(ReadWholeFile(file, 1999, bytes, error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  EXPECT_TRUE(ReadWholeFile(file, 2000, bytes, error));
  EXPECT_EQ(bytes.size(), 2000u);
  EXPECT_FALSE(ReadWholeFile(dir / "missing.xml", MAX_READ_FILE_BYTES, bytes, error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A log another program is writing, a file another program means to delete, and an empty one
// are read like any other; a folder is no file.
TEST(ReadWholeFile, ReadsFilesOthersHoldOpen) {
  TScratch dir("read-shared");
  const std::string file = dir / "held.txt";
  WriteAll(file, "written so far");
  struct TCase {
    // Windows checks sharing both ways. The reader must itself share whatever access the holder
    // already has: write for the first and third rows, delete for the second. Leaving one out
    // would end in a sharing violation.
    DWORD access, share;
  } cases[] = {{GENERIC_WRITE, FILE_SHARE_READ}, {GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE},
               {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE}};
  for (const TCase& c : cases) {
    THandle holder(::CreateFileW(WidePath(file).c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.Valid()) << c.access;
    std::string bytes;
    DWORD error = 0;
    EXPECT_TRUE(ReadWholeFile(file, MAX_READ_FILE_BYTES, bytes, error)) << c.access << ": " << error;
    EXPECT_EQ(bytes, "written so far");
  }
  WriteAll(dir / "empty.txt", "");
  // Starts non-empty to show that reading an empty file clears the old content.
  std::string bytes = "old";
  DWORD error = 0;
  EXPECT_TRUE(ReadWholeFile(dir / "empty.txt", MAX_READ_FILE_BYTES, bytes, error));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(ReadWholeFile(dir.Path(), MAX_READ_FILE_BYTES, bytes, error));
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace tnx
