// Version stamps: the version-line table, text versioning by extension, the list texts, the
// stamps of installed files and the Date column's midnight rule.
#include "uVersionStamp.h"

#include <gtest/gtest.h>

#include "uUpdateCheck.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::TScratch;

namespace {

// Expected value of a text version: V(2, 1, 7) is 0x0002000100000007. A first part of 32768 or
// more reaches the sign bit, so the table's 65535 case is a negative number.
constexpr int64_t V(int64_t a, int64_t b, int64_t c) { return (a << 48) | (b << 32) | c; }

// A first line and the value it must give. Zero stands both for a line that holds no version and
// for a real [0.0.0]; the value alone cannot tell them apart.
struct TLineCase {
  const char* line;
  int64_t value;
};

const TLineCase kLines[] = {
    {"[2.1]", V(2, 1, 0)},
    {"[2.1.7]", V(2, 1, 7)},
    {"[2.1.7] followed by other text", V(2, 1, 7)},
    {"[02.010.0003]", V(2, 10, 3)},
    {"[65535.65535.2147483647]", V(65535, 65535, 2147483647)},
    {"[0.0.0]", 0},
    {" [2.1.7]", 0},          // the "[" must open the line
    {"\t[2.1.7]", 0},
    {"2.1.7", 0},             // no brackets
    {"2.1.7]", 0},
    {"[2.1.7", 0},            // no closing bracket
    {"[2]", 0},               // no dot
    {"[]", 0},
    {"", 0},
    {"[2.1.]", 0},            // empty part
    {"[.1.7]", 0},
    {"[2..7]", 0},
    {"[2.1.7.9]", 0},         // the rest after the second dot is not a number
    {"[2.x.7]", 0},
    {"[+2.1.7]", 0},
    {"[-2.1.7]", 0},
    {"[2. 1.7]", 0},
    {"[2.1.2147483648]", 0},  // beyond a 32-bit signed part
    {"[99999999999.1.7]", 0},
    {"]2.1.7[", 0},
    {"[2.1]7]", V(2, 1, 0)},  // the first "]" ends the version
};

class TextVersionLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(TextVersionLine, Value) { EXPECT_EQ(ReadTextVersion(GetParam().line), GetParam().value) << GetParam().line; }

INSTANTIATE_TEST_SUITE_P(Table, TextVersionLine, ::testing::ValuesIn(kLines));

// The extension counts in any letter case and only after the last dot of the file name: "a.b.def"
// passes, while "a.lng.bak" and a dot in a folder name, as in "c:\x.def\file", do not.
TEST(TextVersion, TextVersionedByExtensionOnly) {
  for (const char* yes : {"x.lng", "X.LNG", "c:\\a\\cookies.def", "applications.Script", "a.b.def"})
    EXPECT_TRUE(IsTextVersioned(yes)) << yes;
  for (const char* no : {"tarnix.exe", "delete.bin", "a.lng.bak", "lng", "c:\\x.def\\file", "a.defs", ""})
    EXPECT_FALSE(IsTextVersioned(no)) << no;
}

// CR, LF and CR LF each end the line, and a UTF-8 byte order mark is dropped, since otherwise the
// "[" would not open the line. A leading line break gives an empty first line; the search does not
// go on to the second.
TEST(TextVersion, FirstLineAsAStringListLoadsIt) {
  struct {
    std::string text, first;
  } cases[] = {{"[1.2.3]\r\nmore", "[1.2.3]"}, {"[1.2.3]\nmore", "[1.2.3]"}, {"[1.2.3]\rmore", "[1.2.3]"},
               {"\xEF\xBB\xBF[1.2.3]\r\n", "[1.2.3]"}, {"", ""}, {"\r\n[1.2.3]", ""}, {"no break", "no break"}};
  for (const auto& c : cases) EXPECT_EQ(FirstTextLine(c.text.data(), c.text.size()), c.first);
}

// A binary stamp shows four 16-bit parts, a text stamp two 16-bit parts and a 32-bit one. File
// times and unknown kinds such as 7 have no version text. The throwing case is 0x80000000, one
// past the largest third part, 2147483647.
TEST(VersionTextTest, ColumnTexts) {
  EXPECT_EQ(VersionText({vkBinary, 0, static_cast<int64_t>(0x0001000200030004ULL)}), "1.2.3.4");
  EXPECT_EQ(VersionText({vkBinary, 0, static_cast<int64_t>(0xFFFFFFFFFFFFFFFFULL)}), "65535.65535.65535.65535");
  EXPECT_EQ(VersionText({vkText, 0, V(2, 1, 7)}), "2.1.7");
  EXPECT_EQ(VersionText({vkText, 0, V(2, 1, 2147483647)}), "2.1.2147483647");
  EXPECT_EQ(VersionText({vkFileTime, 0, 123456789}), "");
  EXPECT_EQ(VersionText({7, 0, V(2, 1, 7)}), "");
  EXPECT_THROW(VersionText({vkText, 0, V(2, 1, 0x80000000LL)}), EUpdateError);
}

// Stamps of installed files.
class LocalVersion : public ::testing::Test {
 protected:
  TScratch dir{"local_version"};
};

TEST_F(LocalVersion, VersionResourceGivesABinaryStamp) {
  TVersionStamp s = ReadLocalVersion(ModuleFileName());  // this test carries version 2.5.0.77
  EXPECT_EQ(s.Kind, vkBinary);
  // The two halves are 0x00020005 and 0x0000004D: parts 2 and 5 in the high one, 0 and 77 in the
  // low one.
  EXPECT_EQ(s.Value, BinaryVersionValue(2u << 16 | 5u, 0u << 16 | 77u));
  EXPECT_EQ(VersionText(s), "2.5.0.77");
}

TEST_F(LocalVersion, TextFilesGiveTheirFirstLine) {
  struct {
    const char* name;
    const char* content;
    int64_t value;
  } cases[] = {{"a.lng", "[2.1.7]\r\n[Main]\r\n", V(2, 1, 7)}, {"b.def", "[1.0]\n.tmp\n", V(1, 0, 0)},
               {"c.script", " [1.0.0]\r\n", 0}, {"d.def", "", 0}, {"e.DEF", "[3.2.1]", V(3, 2, 1)}};
  // The kind follows from the extension, not from the content: an empty file or one with a space
  // before the bracket is still a text stamp, with value 0.
  for (const auto& c : cases) {
    test::WriteAll(dir / c.name, c.content);
    TVersionStamp s = ReadLocalVersion(dir / c.name);
    EXPECT_EQ(s.Kind, vkText) << c.name;
    EXPECT_EQ(s.Value, c.value) << c.name;
  }
}

TEST_F(LocalVersion, MissingTextFileRaises) {
  EXPECT_THROW(ReadLocalVersion(dir / "missing.lng"), EUpdateError);
}

TEST_F(LocalVersion, OtherFilesGiveTheirWriteTime) {
  test::WriteAll(dir / "delete.bin", "no version resource here");
  const uint64_t when = 133500000000000000ULL;
  // The time is set after the content is written, because writing would move it again.
  test::SetWriteTime(dir / "delete.bin", when);
  TVersionStamp s = ReadLocalVersion(dir / "delete.bin");
  EXPECT_EQ(s.Kind, vkFileTime);
  EXPECT_EQ(static_cast<uint64_t>(s.Value), when);

  // Unlike a missing text file, which throws, a missing file of another type gives a file time of
  // 0.
  TVersionStamp missing = ReadLocalVersion(dir / "missing.bin");
  EXPECT_EQ(missing.Kind, vkFileTime);
  EXPECT_EQ(missing.Value, 0);
}

// The Date column.
uint64_t Ticks(int y, int mo, int d, int h, int mi, int s) {
  // The calendar fields go into the file time as they are, with no time zone applied, so midnight
  // here is midnight in the ticks on any machine.
  const SYSTEMTIME st = DateTimeToSystemTime(EncodeDateTime(y, mo, d, h, mi, s, 0));
  FILETIME ft;
  ::SystemTimeToFileTime(&st, &ft);
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Builds the expected text with the user's own short date format, so the tests hold under any
// regional setting.
std::string ShortDate(int y, int mo, int d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  char buf[64];
  ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, sizeof(buf));
  return buf;
}

TEST(FormatFileDateTest, MidnightShowsTheDateAloneOneSecondLaterDateAndTime) {
  const uint64_t midnight = Ticks(2024, 3, 15, 0, 0, 0);
  EXPECT_TRUE(IsMidnight(midnight));
  EXPECT_EQ(FormatFileDate(midnight), ShortDate(2024, 3, 15));
  EXPECT_DOUBLE_EQ(FileDateDays(midnight), 45366.0);  // 15 March 2024 in days since 30 December 1899

  // File times count in units of 100 nanoseconds, so 10000000 of them make one second.
  const uint64_t later = midnight + 10000000ULL;
  EXPECT_FALSE(IsMidnight(later));
  std::string text = FormatFileDate(later);
  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 15;
  st.wSecond = 1;
  char time[64];
  ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof(time));
  EXPECT_EQ(text, ShortDate(2024, 3, 15) + " " + time);

  // The FILETIME overload must give the same text; the casts split the ticks into the low and the
  // high 32 bits.
  FILETIME ft{static_cast<DWORD>(later), static_cast<DWORD>(later >> 32)};
  EXPECT_EQ(FormatFileDate(ft), text);
}

TEST(FormatFileDateTest, NoTimeZoneConversionAndEmptyBeyondTheCalendar) {
  // At 23:00 a shift of one hour forward would already show 1 January 2002. Only the date part is
  // compared.
  EXPECT_EQ(FormatFileDate(Ticks(2001, 12, 31, 23, 0, 0)).substr(0, ShortDate(2001, 12, 31).size()),
            ShortDate(2001, 12, 31));
  EXPECT_EQ(FormatFileDate(0xFFFFFFFFFFFFFFFFULL), "");
}

}  // namespace
