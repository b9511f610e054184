// Names and paths that may reach a file call: the plain-name and full-path checks and the
// normalisation of full paths, and character counts of UTF-8 texts.
#include "uStrUtils.h"

#include <gtest/gtest.h>

#include "uUtf8.h"

namespace tnx {
namespace {

struct TNameCase {
  const char* name;
  bool plain;
};

TEST(PlainName, RefusesWhatWindowsCannotHold) {
  const TNameCase cases[] = {
      {"report.tmp", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC.tmp", true},  // Japanese
      {"\xF0\x9F\x98\x80", true},                // an emoji
      {"$NtUninstallKB1$", true},
      {"a b", true},
      {"", false},
      {".", false},
      {"..", false},
      {"colon:x.tmp", false},  // a stream of "colon"
      {"a*b", false},
      {"q?.tmp", false},
      {"say\"hi\"", false},
      {"lt<gt>", false},
      {"a|b", false},
      {"back\\slash", false},
      {"fwd/slash", false},
      {"ctl\x01.tmp", false},
      {"dot.", false},
      {"trail ", false},
  };
  for (const TNameCase& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
}

TEST(PlainFullPath, NeedsADriveOrShareAndPlainNames) {
  const TNameCase cases[] = {
      {"c:\\a\\b.tmp", true},
      {"C:\\a\\", true},
      {"c:\\", true},
      {"\\\\server\\share\\a.txt", true},
      {"\\\\server\\share", true},
      {"\\\\server", false},
      {"\\\\?\\c:\\a", false},
      {"a\\b", false},
      {"\\a", false},
      {"c:a", false},
      {"c:\\junk\\colon:x.tmp", false},
      {"c:\\a:b\\x.tmp", false},
      {"c:\\a\\..\\b", false},
      {"c:\\a\\.\\b", false},
      {"c:\\a\\\\b", false},
      {"c:\\*.tmp", false},
  };
  for (const TNameCase& c : cases) EXPECT_EQ(IsPlainFullPath(c.name), c.plain) << c.name;
}

struct TNormalCase {
  const char* path;
  const char* normal;  // nullptr: refused
};

TEST(NormalizeFullPath, ResolvesDotsAndRefusesWhatIsNoFullPath) {
  const TNormalCase cases[] = {
      {"c:\\a\\b\\", "c:\\a\\b\\"},
      {"c:\\a\\b", "c:\\a\\b"},
      {"C:/a//b/./c/", "C:\\a\\b\\c\\"},
      {"c:\\a\\b\\..\\c", "c:\\a\\c"},
      {"c:\\users\\root\\AppData\\Local\\..\\..\\..\\..", "c:\\"},
      {"c:\\a\\..\\..", nullptr},  // above the drive
      {"\\\\srv\\share\\a\\..\\b\\", "\\\\srv\\share\\b\\"},
      {"\\\\srv\\share", "\\\\srv\\share\\"},
      {"\\\\srv\\share\\..", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"\\", nullptr},
      {"\\windows", nullptr},
      {"a\\b", nullptr},
      {"%TEMP%\\x", nullptr},
      {"c:\\a:b\\", nullptr},
      {"c:\\a\\*", nullptr},
  };
  for (const TNormalCase& c : cases) {
    std::string out;
    const bool ok = NormalizeFullPath(c.path, out);
    EXPECT_EQ(ok, c.normal != nullptr) << c.path;
    if (ok && c.normal) {
      EXPECT_EQ(out, c.normal) << c.path;
    }
  }
}

TEST(Utf8Columns, CountsCharactersAndCutsBetweenThem) {
  const std::string jp = "\xE6\x97\xA5\xE6\x9C\xAC";  // two characters, six bytes
  EXPECT_EQ(Utf8CharCount(jp), 2u);
  EXPECT_EQ(Utf8CharCount("ab\xF0\x9F\x98\x80"), 3u);
  EXPECT_EQ(Utf8CharCount("caf\xE9"), 4u);  // a stray byte counts as one
  EXPECT_EQ(Utf8Tail("x" + jp, 1), "\xE6\x9C\xAC");
  EXPECT_EQ(Utf8Tail("x" + jp, 2), jp);
  EXPECT_EQ(Utf8Tail("x" + jp, 9), "x" + jp);
  EXPECT_EQ(Utf8Tail("abc", 0), "");
  // Columns of a console: wide CJK characters take two, a combining accent none.
  EXPECT_EQ(Utf8Columns(jp + ".tmp"), 8u);
  EXPECT_EQ(Utf8Columns("cafe\xCC\x81"), 4u);
  EXPECT_EQ(Utf8Columns("\xD0\xBE\xD1\x82"), 2u);
  EXPECT_EQ(Utf8Columns("\xEF\xBD\x92"), 2u);  // a full-width letter
}

}  // namespace
}  // namespace tnx
