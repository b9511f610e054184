// The C++ face of misc.dll over the real library: texts of any length, string lists, and the
// failures the engine treats as raised.
#include "uMiscWrapper.h"

#include <gtest/gtest.h>

#include <fstream>

#include "uMiscLoad.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

using namespace tnx;

namespace {

// Each test starts with the library bound. If binding fails, the ASSERT in SetUp skips the test
// body, but TearDown still runs.
class MiscWrapper : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadMisc(), TMiscLoadResult::Ok); }
  void TearDown() override { UnloadMisc(); }
};

TEST_F(MiscWrapper, TextsOfAnyLength) {
  const char* key = "SOFTWARE\\TarnixTest\\Wrapper";
  HKEY k = nullptr;
  // Creating a key under HKEY_LOCAL_MACHINE with full access needs a process with rights to write
  // there; without them the test stops here.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  std::string longText(10000, 'w');
  ::RegSetValueExA(k, "Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                   static_cast<DWORD>(longText.size() + 1));
  ::RegCloseKey(k);
  std::string v;
  EXPECT_TRUE(misc::ReadRegString("machine", key, "Long", v));
  EXPECT_EQ(v, longText);
  // v still holds the 10000 characters of the read above, so the next check shows that a failed
  // read empties the output.
  EXPECT_FALSE(misc::ReadRegString("machine", key, "Missing", v));
  EXPECT_EQ(v, "");
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);

  std::string windows;
  EXPECT_TRUE(misc::GetFolder(MF_WINDOWS, windows));
  EXPECT_TRUE(SameTextAZ(windows, "C:\\windows")) << windows;
  EXPECT_EQ(misc::FileVersion(ProgramFolder() + "misc.dll"), MISC_TEST_VERSION);
  EXPECT_EQ(misc::FileVersion(ProgramFolder() + "nothere.dll"), "");
  // 1536 / 1024 = 1.5, shown with two decimals.
  EXPECT_EQ(misc::FormatSize(1536), "1.50 KB");
  EXPECT_TRUE(StartsWith(misc::GetFixedDrives("|"), "C:\\"));
  EXPECT_EQ(misc::IsSubFolder("c:\\a\\", "c:\\a\\b\\"), 1);
}

TEST_F(MiscWrapper, PassesStringListsToTheCookieOperations) {
  char tmp[MAX_PATH + 1];
  ::GetTempPathA(MAX_PATH + 1, tmp);
  // The process id in the name keeps runs at the same time off each other's file.
  std::string file = std::string(tmp) + StrFormat("tnx-wrapper-%lu-cookies.txt", ::GetCurrentProcessId());
  std::ofstream(file, std::ios::binary) << ".doubleclick.net\tTRUE\t/\tFALSE\t0\tid\tx\n"
                                        << "example.com\tFALSE\t/\tFALSE\t0\tid\ty\n";
  // doubleclick.net matches the cookie domain .doubleclick.net despite its leading dot, while
  // example.org does not match example.com, so one of the two cookies counts.
  TStringList defs = {"example.org", "doubleclick.net"};
  int64_t count = 0, size = 0;
  EXPECT_TRUE(misc::MozCookiesMatch(file, defs));
  EXPECT_TRUE(misc::MozCookiesCount(file, defs, count, size));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(misc::MozCookiesMatch(file, TStringList{}));
  EXPECT_TRUE(misc::MozCookiesClean(file, defs, false));
  EXPECT_FALSE(misc::MozCookiesMatch(file, defs));
  ::DeleteFileA(file.c_str());
}

TEST_F(MiscWrapper, OutlookWithoutOutlookRaises) {
  // Starting from 5 shows that count is set to 0 even though the call raises.
  int64_t count = 5, size = 5;
  EXPECT_THROW(misc::OutlookFolderCount(3, count, size), EMiscError);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(misc::OutlookEmptyFolder(3));
  EXPECT_FALSE(misc::OutlookAvailable());
}

// A plain TEST, without the fixture, so nothing binds the library first; the unload makes the
// result independent of the tests run before.
TEST(MiscWrapperUnbound, EveryCallRaises) {
  UnloadMisc();
  std::string s;
  EXPECT_THROW(misc::GetFolder(MF_WINDOWS, s), EMiscError);
  EXPECT_THROW(misc::FormatSize(1), EMiscError);
  EXPECT_THROW(misc::RemoveFile("c:\\x"), EMiscError);
}

}  // namespace
