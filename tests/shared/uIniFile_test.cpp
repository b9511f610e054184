// The in-memory INI file: line splitting, reading sections and keys, and rewriting one key while
// every other byte of the file stays.
#include "uIniFile.h"

#include <gtest/gtest.h>

using tnx::SplitLines;
using tnx::TIniText;
using tnx::TStringList;

namespace {

// Tests the INI text from its line splitter up to reading and rewriting keys. TIniText is built
// from a whole text, answers lookups without regard to case, and returns the text again through
// Text(). The write tests build the expected file by editing a copy of the original, so a change
// to any unrelated byte fails. Refused names and broken lines are covered last.
struct TSplitCase {
  const char* text;
  TStringList lines;
};

class SplitLinesTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitLinesTest, EndsLinesAtCrLfLfOrCr) { EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines); }

// A line end closes a line and does not start another, so "a\r\n" is one line and "\r\n" is one
// empty line. CR LF counts once, but LF CR is two line ends and leaves an empty line between them.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLinesTest,
                         ::testing::Values(TSplitCase{"", {}}, TSplitCase{"a", {"a"}}, TSplitCase{"a\r\n", {"a"}},
                                           TSplitCase{"a\r\nb", {"a", "b"}}, TSplitCase{"a\nb\rc", {"a", "b", "c"}},
                                           TSplitCase{"a\r\n\r\nb\r\n", {"a", "", "b"}},
                                           TSplitCase{"\r\n", {""}}, TSplitCase{"a\n\r", {"a", ""}},
                                           TSplitCase{" x \t", {" x \t"}}));

// The text holds the awkward cases together: a section repeated in other case, a comment
// containing an equals sign, a line without one, a lone LF, and a last line with no line end.
const char kFile[] =
    "; leading comment\r\n"
    "[1.0.0]\r\n"
    "\r\n"
    "[App One]\r\n"
    "  Version = 2.0 \r\n"
    "display=\"quoted|value\"\r\n"
    "items=3\r\n"
    "0.folder_include={appdata}\\x\r\n"
    "# not a key=really\r\n"
    "noequals\r\n"
    "\r\n"
    "[app one]\r\n"
    "items=99\r\n"
    "extra=1\r\n"
    "[Two]\n"
    "selected=0";

TEST(IniTextTest, ReadsSectionsKeysAndValues) {
  const TIniText ini(kFile);
  EXPECT_EQ(ini.Sections(), (TStringList{"1.0.0", "App One", "Two"}));
  EXPECT_TRUE(ini.SectionExists("APP ONE"));
  EXPECT_FALSE(ini.SectionExists("Three"));
  EXPECT_EQ(ini.Keys("app one"), (TStringList{"Version", "display", "items", "0.folder_include"}));
  // Blanks around a value are dropped, but the quotes in the next check stay part of it.
  EXPECT_EQ(ini.ReadString("App One", "version", ""), "2.0");
  EXPECT_EQ(ini.ReadString("App One", "display", ""), "\"quoted|value\"");
  EXPECT_EQ(ini.ReadInteger("App One", "items", 0), 3) << "the first section of a name counts";
  EXPECT_FALSE(ini.ValueExists("App One", "extra"));
  EXPECT_FALSE(ini.ValueExists("App One", "# not a key"));
  EXPECT_EQ(ini.ReadString("App One", "missing", "def"), "def");
  EXPECT_FALSE(ini.ReadBool("Two", "selected", true));
  EXPECT_TRUE(ini.ReadBool("Two", "absent", true));
  EXPECT_EQ(ini.Text(), kFile);
}

struct TIntCase {
  const char* value;
  int32_t expected;
};

class ReadIntegerTest : public ::testing::TestWithParam<TIntCase> {};

TEST_P(ReadIntegerTest, DecimalOrHexOrTheDefault) {
  // The default -7 is not the value of any row's text, so a result of -7 means the text was
  // rejected.
  const TIniText ini(std::string("[s]\nk=") + GetParam().value + "\n");
  EXPECT_EQ(ini.ReadInteger("s", "k", -7), GetParam().expected);
}

// Hex may fill all 32 bits and wraps to negative, so $FFFFFFFF is -1, while decimal 2147483648 is
// out of range and gives the default. The lowest value is written as -2147483647 - 1 because
// 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Values, ReadIntegerTest,
                         ::testing::Values(TIntCase{"12", 12}, TIntCase{"-5", -5}, TIntCase{"+5", 5},
                                           TIntCase{"0x1F", 31}, TIntCase{"$ff", 255}, TIntCase{"$FFFFFFFF", -1},
                                           TIntCase{"2147483647", 2147483647},
                                           TIntCase{"-2147483648", -2147483647 - 1}, TIntCase{"2147483648", -7},
                                           TIntCase{"99999999999999999999", -7}, TIntCase{"", -7},
                                           TIntCase{"1x", -7}, TIntCase{"true", -7}, TIntCase{"0x", -7}));

TEST(IniTextTest, ReadBoolIsAnInteger) {
  const TIniText ini("[s]\na=0\nb=1\nc=-3\nd=yes\n");
  EXPECT_FALSE(ini.ReadBool("s", "a", true));
  EXPECT_TRUE(ini.ReadBool("s", "b", false));
  EXPECT_TRUE(ini.ReadBool("s", "c", false));
  // "yes" is no integer, so the default decides both ways; nonzero numbers, negative ones
  // included, are true.
  EXPECT_TRUE(ini.ReadBool("s", "d", true));
  EXPECT_FALSE(ini.ReadBool("s", "d", false));
}

TEST(IniTextTest, WritingAnExistingKeyChangesOnlyItsValue) {
  TIniText ini(kFile);
  ini.WriteString("app ONE", "VERSION", "3.1");
  std::string expected = kFile;
  // The 16 characters are the whole old line without its line end. Everything up to the equals
  // sign stays, including the indent and the key's own spelling; the blanks around the old value
  // go.
  expected.replace(expected.find("  Version = 2.0 "), 16, "  Version =3.1");
  EXPECT_EQ(ini.Text(), expected);
  EXPECT_EQ(ini.ReadString("App One", "version", ""), "3.1");
}

TEST(IniTextTest, NewKeyGoesAtTheEndOfItsSectionBeforeItsBlankLines) {
  TIniText ini(kFile);
  ini.WriteBool("App One", "selected", false);
  std::string expected = kFile;
  // The 10 characters are "noequals" and its CR LF. The new key lands in the first [App One],
  // ahead of the blank line that sets off the next section, because lookups ignore the repeated
  // section.
  expected.insert(expected.find("noequals\r\n") + 10, "selected=0\r\n");
  EXPECT_EQ(ini.Text(), expected);
  ini.WriteInteger("Two", "items", 4);
  EXPECT_EQ(ini.Text(), expected + "\r\nitems=4\r\n") << "the last line gets its line end first";
}

TEST(IniTextTest, NewSectionGoesAtTheEnd) {
  TIniText ini("[a]\r\nk=v\r\n");
  ini.WriteString("b", "x", "line\r\nbreak");
  // The CR and LF in the value each become a blank; kept as they are, they would split the value
  // over two lines. A blank line sets the new section apart, but not in an empty file, as the next
  // case shows.
  EXPECT_EQ(ini.Text(), "[a]\r\nk=v\r\n\r\n[b]\r\nx=line  break\r\n");
  TIniText empty("");
  empty.WriteString("s", "k", "v");
  EXPECT_EQ(empty.Text(), "[s]\r\nk=v\r\n");
}

// Each refused name would read back as something else: "k=x" would end at its equals sign, "[k"
// would look like a section, ";k" like a comment. The closing check shows that a refused write
// leaves the text alone.
TEST(IniTextTest, NamesTheFileCannotHoldAreRefused) {
  TIniText ini("[a]\n");
  EXPECT_THROW(ini.WriteString("", "k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("a]b", "k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("a", "k=x", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("a", "[k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("a", ";k", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("a\nb", "k", "v"), std::invalid_argument);
  EXPECT_EQ(ini.Text(), "[a]\n");
}

TEST(IniTextTest, ByteOrderMarkIsIgnoredAndKept) {
  // The three leading bytes are the UTF-8 mark. Unless they are skipped, the first line does not
  // start with a bracket and section 1.2.3 is lost.
  const std::string text = "\xEF\xBB\xBF[1.2.3]\r\n[App]\r\nk=v\r\n";
  TIniText ini(text);
  EXPECT_EQ(ini.Sections(), (TStringList{"1.2.3", "App"}));
  ini.WriteString("App", "k", "w");
  EXPECT_EQ(ini.Text(), "\xEF\xBB\xBF[1.2.3]\r\n[App]\r\nk=w\r\n");
}

TEST(IniTextTest, BrokenLinesCarryNoMeaning) {
  // A key before any section belongs to none, and "[unclosed" opens no section. The lone "["
  // inside [s] does not end it either, so k=v still counts there.
  const TIniText ini("k=outside\n[unclosed\n=novalue\n[s]\n[\n]\nk=v\n");
  EXPECT_EQ(ini.Sections(), (TStringList{"s"}));
  EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
  EXPECT_EQ(ini.Keys("s"), TStringList{"k"});
}

}  // namespace
