// The folder list's stored form: reading, writing, entries and look-up.
#include <gtest/gtest.h>

#include "uFolderList.h"

namespace tnx {
namespace {

// Takes each text through the full circle: parsed to folders, written back, and parsed again. The
// written form may differ from the text read, but must give the same folders.
TEST(FolderList, ReadsAndWritesTheStoredForm) {
  // Blanks around entries are dropped, and quotes are written where an entry holds a blank, a bar
  // or a quote. An empty text means no folders, while a quoted empty text is one empty folder; a
  // bar at the end adds an empty entry, written without quotes.
  struct TCase {
    const char* text;
    TStringList folders;
    const char* written;  // what writing the folders gives back
  } cases[] = {
      {"", {}, ""},
      {"C:\\Junk\\", {"C:\\Junk\\"}, "C:\\Junk\\"},
      {"\"C:\\Program Files\\Junk\\\"", {"C:\\Program Files\\Junk\\"}, "\"C:\\Program Files\\Junk\\\""},
      {"C:\\a\\|D:\\b\\", {"C:\\a\\", "D:\\b\\"}, "C:\\a\\|D:\\b\\"},
      {"  C:\\a\\ | \"D:\\b c\\\" ", {"C:\\a\\", "D:\\b c\\"}, "C:\\a\\|\"D:\\b c\\\""},
      {"\"\"", {""}, "\"\""},
      {"C:\\a\\|", {"C:\\a\\", ""}, "C:\\a\\|"},
      {"\"say \"\"hi\"\"\\\"", {"say \"hi\"\\"}, "\"say \"\"hi\"\"\\\""},
      {"\"C:\\with|bar\\\"", {"C:\\with|bar\\"}, "\"C:\\with|bar\\\""},
  };
  for (const TCase& c : cases) {
    TStringList got;
    EXPECT_TRUE(ParseFolderList(c.text, got)) << c.text;
    EXPECT_EQ(got, c.folders) << c.text;
    EXPECT_EQ(FolderListText(c.folders), c.written) << c.text;
    TStringList again;
    EXPECT_TRUE(ParseFolderList(FolderListText(c.folders), again));
    EXPECT_EQ(again, c.folders) << "written and read back: " << c.text;
  }
}

TEST(FolderList, ATextThatDoesNotReadGivesNoFolders) {
  for (const char* text : {"\"C:\\never closed", "C:\\a\\|\"D:\\b", "\"C:\\a\\\"x|D:\\", "\"a\" \"b\""}) {
    // Filled beforehand to show that a failed parse empties the list, even when the first entry
    // was readable, as in the second text.
    TStringList got{"left over"};
    EXPECT_FALSE(ParseFolderList(text, got)) << text;
    EXPECT_TRUE(got.empty()) << text;
  }
}

TEST(FolderList, EntriesEndInOneBackslashAndCompareAsPaths) {
  EXPECT_EQ(FolderListEntry("C:\\Junk"), "C:\\Junk\\");
  EXPECT_EQ(FolderListEntry("C:\\Junk\\\\"), "C:\\Junk\\");
  EXPECT_EQ(FolderListEntry("E:\\"), "E:\\");
  const TStringList list{"C:\\Program Files\\Junk\\", "D:\\x\\"};
  // Look-up returns the index and ignores case and a missing end backslash. A subfolder of a
  // listed folder is not a match and gives -1.
  EXPECT_EQ(FindFolder(list, "c:\\program files\\junk"), 0);
  EXPECT_EQ(FindFolder(list, "D:\\X\\"), 1);
  EXPECT_EQ(FindFolder(list, "D:\\x\\y\\"), -1);
}

}  // namespace
}  // namespace tnx
