// The updater's note to the cleaner: its text, what a reader takes from it and what it ignores,
// writing it in one step and removing it when there is nothing to tell.
#include "uUpdateNote.h"

#include <gtest/gtest.h>

#include "uUpdateDefines.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::TScratch;

namespace {

TEST(UpdateNote, TextAndReading) {
  TUpdateNote note;
  note.FailedFiles = {1, 5};
  // Ids 1 and 5 become the names tarnix.exe and lng.dll, one CRLF line each, in the order of the
  // vector.
  EXPECT_EQ(UpdateNoteText(note), "Tarnix update note 1\r\nfailed tarnix.exe\r\nfailed lng.dll\r\n");
  struct {
    const char* text;
    bool note;
    bool notClosed;
    std::vector<int> failed;
  } cases[] = {
      {"Tarnix update note 1\r\nfailed tarnix.exe\r\nfailed lng.dll\r\n", true, false, {1, 5}},
      {"Tarnix update note 1\nnotclosed\n", true, true, {}},
      {"Tarnix update note 1\r\nfailed LNG.DLL\r\nfailed lng.dll\r\nfailed ..\\evil.exe\r\nfailed \r\nother\r\n", true,
       false, {5}},
      {"Tarnix update note 1", true, false, {}},
      {"Tarnix update note 2\r\nfailed tarnix.exe\r\n", false, false, {}},
      {"\xEF\xBB\xBFTarnix update note 1\r\nfailed tarnix.exe\r\n", false, false, {}},
      {"", false, false, {}},
  };
  // In the third case LNG.DLL matches id 5 whatever its letter case, the second lng.dll adds
  // nothing, and the path, the blank name and the unknown word are skipped, which leaves {5}.
  // Another number in the first line, or a byte order mark before it, means no note at all.
  for (const auto& c : cases) {
    // A fresh note for each case, so nothing read from the case before can satisfy the checks.
    TUpdateNote read;
    EXPECT_EQ(ParseUpdateNote(c.text, read), c.note) << c.text;
    EXPECT_EQ(read.NotClosed, c.notClosed) << c.text;
    EXPECT_EQ(read.FailedFiles, c.failed) << c.text;
  }
}

TEST(UpdateNote, WrittenWholeReadBackRemovedWhenEmpty) {
  TScratch dir("update_note");
  TUpdateNote note, read;
  EXPECT_FALSE(ReadUpdateNote(dir.Path(), read));
  note.NotClosed = true;
  note.FailedFiles = {6};
  std::string reason;
  ASSERT_TRUE(WriteUpdateNote(dir.Path(), note, reason)) << reason;
  // The exact list also shows that writing leaves no temporary file behind.
  EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string>{"update.note"});
  ASSERT_TRUE(ReadUpdateNote(dir.Path(), read));
  EXPECT_TRUE(read.NotClosed);
  EXPECT_EQ(read.FailedFiles, std::vector<int>{6});
  // A default note has nothing to tell: the call succeeds and takes the file away.
  ASSERT_TRUE(WriteUpdateNote(dir.Path(), TUpdateNote(), reason));
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
  test::WriteAll(dir / "update.note", std::string(UPDATE_NOTE_MAX_SIZE + 1, 'x'));
  EXPECT_FALSE(ReadUpdateNote(dir.Path(), read));
  EXPECT_TRUE(RemoveUpdateNote(dir.Path()));
  // The second call finds no file and still reports success.
  EXPECT_TRUE(RemoveUpdateNote(dir.Path()));
}

}  // namespace
