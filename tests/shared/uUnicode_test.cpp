// UTF-8 checks and the conversions at the edge of the wide Windows calls.
#include "uUnicode.h"

#include <gtest/gtest.h>

namespace tnx {
namespace {

// Feeds hand-written byte sequences to the UTF-8 checker, the decoder and the converters, and
// compares the results with literals. Valid text has to come back byte for byte, while text
// without an exact counterpart has to be refused instead of altered. The tests share no state; the
// table type here serves the validation test, which prints the text of a failing row.
struct Utf8Case {
  const char* text;
  bool valid;
};

TEST(Utf8, Validation) {
  const Utf8Case cases[] = {
      {"plain.tmp", true},
      {"\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.tmp", true},  // Japanese
      {"\xF0\x9F\x98\x80.log", true},                                  // emoji
      {"\xC0\xAF", false},                                             // overlong "/"
      {"\xED\xA0\x80", false},                                         // a surrogate
      {"\xF4\x90\x80\x80", false},                                     // past U+10FFFF
      {"\xE3\x83", false},                                             // cut short
      {"\xFF", false},
      {"caf\xE9", false},  // ANSI, not UTF-8
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Utf8, StepsOverEveryByte) {
  // The literal is split before b because a hex escape would otherwise swallow it as another
  // digit. Offsets: a at 0, the emoji at 1 to 4, the stray FF at 5, b at 6.
  std::string s = "a\xF0\x9F\x98\x80\xFF" "b";
  size_t len;
  EXPECT_EQ(Utf8Decode(s, 1, len), 0x1F600u);
  EXPECT_EQ(len, 4u);
  // A bad byte decodes to the replacement character with length 1, so a loop adding len moves from
  // 5 to 6 and still reaches b.
  EXPECT_EQ(Utf8Decode(s, 5, len), 0xFFFDu);
  EXPECT_EQ(len, 1u);
  std::string out;
  Utf8Append(out, 0x1F600);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

TEST(Unicode, RoundTripsNamesOutsideTheCodePage) {
  // The last name is e plus a combining accent: it must not come back as the single composed
  // letter, which would name a different file.
  const char* names[] = {"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.tmp", "\xF0\x9F\x98\x80",
                         "report.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90", "e\xCC\x81"};
  for (const char* n : names) {
    std::wstring w;
    ASSERT_TRUE(TryWiden(n, w)) << n;
    std::string back;
    ASSERT_TRUE(TryNarrow(w.data(), w.size(), back));
    EXPECT_EQ(back, n);
  }
  std::wstring w;
  EXPECT_FALSE(TryWiden("caf\xE9", w));
}

TEST(Unicode, RefusesALoneSurrogate) {
  const wchar_t lone[] = {L'a', 0xD800, L'b'};
  std::string out;
  EXPECT_FALSE(TryNarrow(lone, 3, out));
  const wchar_t pair[] = {0xD83D, 0xDE00};
  // The pair gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, the emoji expected below.
  ASSERT_TRUE(TryNarrow(pair, 2, out));
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

TEST(Unicode, LongPathsGetTheDeviceForm) {
  std::string shortPath = "c:\\junk\\a.tmp";
  EXPECT_EQ(WidePath(shortPath), L"c:\\junk\\a.tmp");
  EXPECT_FALSE(NeedsLongPath(shortPath));
  std::string longPath = "c:\\junk/" + std::string(300, 'x');
  EXPECT_TRUE(NeedsLongPath(longPath));
  EXPECT_EQ(WidePath(longPath), L"\\\\?\\c:\\junk\\" + std::wstring(300, L'x'));
  EXPECT_EQ(WidePath("\\\\srv\\share\\" + std::string(300, 'y')), L"\\\\?\\UNC\\srv\\share\\" + std::wstring(300, L'y'));
  std::string relative(300, 'z');
  // The prefix needs a full path, so a relative one stays as it is however long.
  EXPECT_EQ(WidePath(relative), std::wstring(300, L'z'));
}

TEST(Unicode, CodePageConversionIsExactOrRefused) {
  std::string out;
  EXPECT_TRUE(Utf8ToCodePage("caf\xC3\xA9.txt", 1252, out));
  EXPECT_EQ(out, "caf\xE9.txt");
  // Full-width letters would best-fit to "report.tmp", another file.
  EXPECT_FALSE(Utf8ToCodePage("report.\xEF\xBD\x94\xEF\xBD\x8D\xEF\xBD\x90", 1252, out));
  EXPECT_FALSE(Utf8ToCodePage("\xD0\x9E", 1252, out));
  EXPECT_EQ(CodePageToUtf8("caf\xE9", 1252), "caf\xC3\xA9");
}

TEST(Unicode, TextFilesInEitherForm) {
  EXPECT_EQ(TextFileToUtf8("\xEF\xBB\xBF[1.0.0]\r\n\xC3\xA9"), "[1.0.0]\r\n\xC3\xA9");
  EXPECT_EQ(TextFileToUtf8("[1.0.0]\r\n\xC3\xA9"), "[1.0.0]\r\n\xC3\xA9");
  // A lone E9 at the end is not valid UTF-8, so the text is read in the ANSI code page and the
  // letter becomes two bytes.
  EXPECT_EQ(TextFileToUtf8("[1.0.0]\r\n\xE9"), "[1.0.0]\r\n\xC3\xA9");  // ANSI 1252 here
}

}  // namespace
}  // namespace tnx
