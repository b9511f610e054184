// The clean of objects with names outside every code page and of paths past the classic limit,
// of a name that differs from another only by a look-alike, and of records whose paths are no
// plain Windows paths (made on the Linux side): those are refused with a trace line, and the
// clean goes on to the next object.
#include "uCleanTest.h"

using namespace tnx;
using namespace tnx::test;

namespace {

const char* const kNames[] = {
    "\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.tmp",  // Japanese
    "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.tmp",          // Cyrillic
    "\xF0\x9F\x98\x80.tmp",                                  // an emoji
    "\xEF\xBD\x92\xEF\xBD\x85\xEF\xBD\x90.tmp",              // full-width letters
    "cafe\xCC\x81.tmp",                                      // a combining accent
};
const char kLookAlike[] = "report.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90";  // "report.ｔｍｐ"

std::string LongFolder(const std::string& base, size_t length) {
  std::string folder = base;
  for (int i = 0; folder.size() < length; ++i) folder += std::string(96, static_cast<char>('a' + i)) + "-x\\";
  return folder;
}

class CleanUnicodeTest : public CleanTest {
 protected:
  TScratch dir_{"clean-unicode", TScratch::DRIVE_C};
};

TEST_F(CleanUnicodeTest, RemovesEveryNameAndALongPath) {
  std::vector<std::string> paths;
  for (const char* n : kNames) paths.push_back(dir_ / n);
  paths.push_back(LongFolder(dir_.Path(), 400) + kNames[0]);
  for (const std::string& p : paths) WriteFile(p, "abc");
  ASSERT_GT(paths.back().size(), 400u);
  for (const std::string& p : paths) AddRec(CAT_SYSJUNK, p, dir_.Path());
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), paths.size());
  for (const std::string& p : paths) EXPECT_FALSE(Exists(p)) << p;
}

TEST_F(CleanUnicodeTest, ALookAlikeNameIsAnotherFile) {
  WriteFile(dir_ / "report.tmp", "fresh");
  WriteFile(dir_ / kLookAlike, "old");
  AddRec(CAT_SYSJUNK, dir_ / kLookAlike, dir_.Path());
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 1u);
  EXPECT_FALSE(Exists(dir_ / kLookAlike));
  EXPECT_TRUE(Exists(dir_ / "report.tmp")) << "the file the look-alike maps to stays";
}

// The Recycle Bin takes no path in the long form: the object stays rather than being deleted
// for good in place of the move.
TEST_F(CleanUnicodeTest, APathPastTheClassicLimitIsNotRecycledNorDeleted) {
  const std::string file = LongFolder(dir_.Path(), 400) + "old.tmp";
  WriteFile(file, "abc");
  core_.Init.Options.MoveRemInRB = true;
  AddRec(CAT_SYSJUNK, file, dir_.Path());
  EXPECT_TRUE(RunClean());
  EXPECT_EQ(Removed(), 0u);
  EXPECT_TRUE(Exists(file));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Too long for the Recycle Bin, not removed: " + file));
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not delete"));
}

// clean.cmake made c:\tnx-clean-names\junk\ with "colon:x.tmp" and "a:b\inner.tmp". The link
// check walks up such a path too and must end there, so that the objects after it are removed.
TEST_F(CleanUnicodeTest, PathsThatAreNoWindowsPathsAreRefusedAndTheCleanGoesOn) {
  const std::string junk = "c:\\tnx-clean-names\\junk\\";
  const std::string colon = junk + "colon:x.tmp", inFolder = junk + "a:b\\inner.tmp";
  ASSERT_TRUE(Exists(colon) && Exists(inFolder)) << "names fixture";
  WriteFile(dir_ / "after.tmp", "1");
  for (bool recycle : {false, true}) {
    core_.Init.Options.MoveRemInRB = recycle;
    AddRec(CAT_SYSJUNK, colon, junk)->RemEmpty = true;
    AddRec(CAT_CUSTOM, inFolder, junk)->RemEmpty = true;
    if (!recycle) AddRec(CAT_SYSJUNK, dir_ / "after.tmp", dir_.Path());
    EXPECT_TRUE(RunClean());
    EXPECT_EQ(Removed(), recycle ? 0u : 1u);
    EXPECT_TRUE(Exists(colon));
    EXPECT_TRUE(Exists(inFolder));
    EXPECT_FALSE(Exists(dir_ / "after.tmp")) << "the objects after them are removed";
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not a plain path, not removed: " + colon));
    EXPECT_TRUE(trace_.Has(LVL_WARNING, "Not a plain path, not removed: " + inFolder));
    FoundObjects.Clear();
  }
}

}  // namespace
