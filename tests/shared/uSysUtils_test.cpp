// Windows helpers: program folder, file tests and local time conversions.
#include "uSysUtils.h"

#include <gtest/gtest.h>

#include "uStrUtils.h"

using namespace tnx;

// Compares the path and clock helpers with the running program's own location, the system clock
// and literal paths; the folder checks hold only when the program runs as shared_test.exe in a
// tests\shared_test folder.
TEST(SysUtils, ProgramFolderEndsWithBackslashAndHoldsTheProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(FileExists(folder + "shared_test.exe"));
  EXPECT_TRUE(EndsWith(folder, "\\tests\\shared_test\\"));
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(FileExists(folder));
  EXPECT_FALSE(DirectoryExists(folder + "shared_test.exe"));
}

TEST(SysUtils, LocalTimeRoundTrip) {
  TDateTime now = NowDateTime();
  FILETIME ft = LocalDateTimeToFileTime(now);
  // A TDateTime counts in days, so this allows two milliseconds of rounding on the way through
  // FILETIME and back.
  EXPECT_NEAR(FileTimeToLocalDateTime(ft), now, 1.0 / MSecsPerDay * 2);
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  // The clock is read twice here, hence a whole second of tolerance.
  EXPECT_NEAR(SystemTimeToDateTime(st), NowDateTime(), 1.0 / 86400.0);
}

TEST(StrUtils, PathPieces) {
  EXPECT_EQ(ExtractFileName("c:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(ExtractFilePath("c:\\a\\b.txt"), "c:\\a\\");
  // The only dot belongs to the folder a.b, so the file c has no extension.
  EXPECT_EQ(ExtractFileExt("c:\\a.b\\c"), "");
  EXPECT_EQ(ExtractFileExt("tarnix.exe"), ".exe");
  EXPECT_EQ(IncludeTrailingBackslash("c:\\a"), "c:\\a\\");
  EXPECT_EQ(ExcludeTrailingBackslash("c:\\a\\"), "c:\\a");
  EXPECT_EQ(LowerAZ("C:\\\xC9T\xC9"), "c:\\\xC9t\xC9");  // only A to Z
  EXPECT_EQ(StrFormat("Root%.4d: %s", 3, "c:\\"), "Root0003: c:\\");
  EXPECT_EQ(StrFormat("%lld", 1LL << 40), "1099511627776");
}
