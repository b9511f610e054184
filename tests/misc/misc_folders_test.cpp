// misc.dll through its table: the table itself, folders by kind, installed applications, fixed
// drives, folder relations and file times.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uFolderRel.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// Checks the folder, install-path, drive, folder-relation and file-time operations of the Misc()
// table against answers the test gets another way: environment variables, folders and registry
// keys it makes itself, Win32 calls or the engine's own helpers. Text operations take a buffer and
// its size and are called through TextOf, whose result is compared with FAILED_TEXT where the
// operation must refuse. Tests that depend on a folder or key usually ask once without it and
// again after making it, so the change in the answer can only come from that step.
std::string Folder(int kind) {
  return TextOf([&](char* b, int n) { return Misc().GetFolder(kind, b, n); });
}

TEST(MiscTable, CarriesTheVersionWordAndEveryOperation) {
  const IMisc& t = Misc();
  EXPECT_EQ(t.Version, 0x1015000u);  // UTF-8 texts
  // The members from GetFolder to the end are read as one array of pointers. That holds only while
  // they are all function pointers with no data member among them.
  const void* const* ops = reinterpret_cast<const void* const*>(&t.GetFolder);
  size_t n = (sizeof(IMisc) - offsetof(IMisc, GetFolder)) / sizeof(void*);
  // An operation added to IMisc or taken from it changes this count, so the number has to change
  // with the table.
  EXPECT_EQ(n, 38u);
  for (size_t i = 0; i < n; ++i) EXPECT_NE(ops[i], nullptr) << "operation " << i;
}

TEST(MiscTable, TextResultsReportTheirFullLengthWhenCut) {
  std::string full = Folder(MF_WINDOWS);
  ASSERT_NE(full, FAILED_TEXT);
  char small[4] = {'x', 'x', 'x', 'x'};
  // The return value is the length of the whole text without its NUL, not the bytes written. For
  // "C:\windows" it is 10, while the 4-byte buffer gets "C:\" and a NUL.
  EXPECT_EQ(Misc().GetFolder(MF_WINDOWS, small, sizeof small), static_cast<int>(full.size()));
  EXPECT_EQ(std::string(small), full.substr(0, 3));
  // A null buffer of size 0 asks for the length alone.
  EXPECT_EQ(Misc().GetFolder(MF_WINDOWS, nullptr, 0), static_cast<int>(full.size()));
  // Kinds outside the range give -1, which no text length can be, and not an empty text of length
  // 0.
  EXPECT_EQ(Misc().GetFolder(MF_COUNT, small, sizeof small), -1);
  EXPECT_EQ(Misc().GetFolder(-1, small, sizeof small), -1);
}

// Each row of the list sets either env or suffix and leaves the other null. A null field skips its
// check, so a row with neither would only prove that the folder exists.
struct TShellKind {
  int kind;
  const char* env;     // the environment variable Wine sets to the same folder, or nullptr
  const char* suffix;  // or an ending the folder must have
};

class ShellFolders : public ::testing::TestWithParam<TShellKind> {};

TEST_P(ShellFolders, GiveAnExistingFolderWithoutTrailingBackslash) {
  const TShellKind& k = GetParam();
  std::string f = Folder(k.kind);
  ASSERT_NE(f, FAILED_TEXT);
  EXPECT_FALSE(EndsWith(f, "\\")) << f;
  EXPECT_TRUE(DirectoryExists(f)) << f;
  if (k.env) {
    // The variable's value is trimmed first, because the folder was just required to have no
    // trailing backslash.
    EXPECT_TRUE(SameTextAZ(f, ExcludeTrailingBackslash(EnvVar(k.env)))) << f << " vs " << EnvVar(k.env);
  }
  if (k.suffix) {
    // Both sides are lowered, as the case in which a Windows path is spelled carries no meaning.
    EXPECT_TRUE(EndsWith(LowerAZ(f), LowerAZ(k.suffix))) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShellFolders,
    ::testing::Values(TShellKind{MF_APPDATA, "APPDATA", nullptr}, TShellKind{MF_COMMONAPPDATA, "ProgramData", nullptr},
                      TShellKind{MF_LOCALAPPDATA, "LOCALAPPDATA", nullptr},
                      TShellKind{MF_USERPROFILE, "USERPROFILE", nullptr},
                      TShellKind{MF_PROFILES, nullptr, "\\users"},
                      TShellKind{MF_COMMONFILES, "CommonProgramFiles", nullptr},
                      TShellKind{MF_PROGRAMFILES, "ProgramFiles", nullptr}, TShellKind{MF_WINDOWS, "windir", nullptr},
                      TShellKind{MF_SYSTEM, nullptr, "\\windows\\system32"},
                      TShellKind{MF_USERTEMP, "TEMP", nullptr},
                      TShellKind{MF_WINDOWSTEMP, nullptr, "\\windows\\temp"}));

// Folders the shell always names, whether they exist yet or not.
TEST(MiscFolders, BrowserAndRecentFoldersComeFromTheShell) {
  std::string local = EnvVar("LOCALAPPDATA"), roaming = EnvVar("APPDATA");
  EXPECT_TRUE(SameTextAZ(Folder(MF_COOKIES), local + "\\Microsoft\\Windows\\INetCookies")) << Folder(MF_COOKIES);
  EXPECT_TRUE(SameTextAZ(Folder(MF_IECACHE), local + "\\Microsoft\\Windows\\INetCache")) << Folder(MF_IECACHE);
  EXPECT_TRUE(SameTextAZ(Folder(MF_RECENT), roaming + "\\Microsoft\\Windows\\Recent")) << Folder(MF_RECENT);
}

// Folders derived from another one exist only where the program that makes them ran.
struct TDerived {
  int kind;
  const char* baseEnv;
  const char* sub;
};

class DerivedFolders : public ::testing::TestWithParam<TDerived> {};

TEST_P(DerivedFolders, ExistOnlyWhereTheFolderIsThere) {
  const TDerived& d = GetParam();
  std::string folder = EnvVar(d.baseEnv) + "\\" + d.sub;
  bool existed = DirectoryExists(folder);
  // The test removes the folder at its end, so one that was there before must not be used: its
  // contents would go too.
  if (existed) GTEST_SKIP() << folder << " exists already in this prefix";
  // The same kind is asked before and after the folder is made, so its existence alone decides
  // between failure and path.
  EXPECT_EQ(Folder(d.kind), FAILED_TEXT);
  MakeDirs(folder);
  EXPECT_TRUE(SameTextAZ(Folder(d.kind), folder)) << Folder(d.kind);
  RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DerivedFolders,
                         ::testing::Values(TDerived{MF_OFFICERECENT, "APPDATA", "Microsoft\\Office\\Recent"},
                                           TDerived{MF_OPERACACHE, "LOCALAPPDATA", "Opera\\Opera\\cache"}));

TEST(MiscFolders, OutlookExpressStoreFollowsTheDefaultIdentity) {
  // A made-up identity, used both as a folder name under LocalAppData and as a key name under
  // "Identities".
  const std::string id = "{7E1C1B9A-0000-4000-8000-544E584D4953}";
  TScratch store("oestore", TScratch::USER_TEMP);
  TTempKey identities(HKEY_CURRENT_USER, "Identities");
  identities.SetString("Default User ID", id);
  // Unset store root: the identity's folder under LocalAppData.
  std::string known = EnvVar("LOCALAPPDATA") + "\\Identities\\" + id + "\\Microsoft\\Outlook Express";
  // The identity in the registry is not enough: while its folder is missing the call fails.
  EXPECT_EQ(Folder(MF_OESTORE), FAILED_TEXT);
  MakeDirs(known);
  EXPECT_TRUE(SameTextAZ(Folder(MF_OESTORE), known)) << Folder(MF_OESTORE);
  // With the default folder gone, the next answer can only come from the "Store Root" value.
  RemoveTree(EnvVar("LOCALAPPDATA") + "\\Identities");
  // "Store Root" with an environment reference.
  SetRegString(HKEY_CURRENT_USER, "Identities\\" + id + "\\Software\\Microsoft\\Outlook Express\\5.0", "Store Root",
               "%TEMP%\\" + ExtractFileName(ExcludeTrailingBackslash(store.Path())), REG_EXPAND_SZ);
  // The value holds "%TEMP%" unexpanded. It leads to the scratch folder only because that was made
  // under the user's temp folder.
  EXPECT_TRUE(SameTextAZ(Folder(MF_OESTORE), ExcludeTrailingBackslash(store.Path()))) << Folder(MF_OESTORE);
}

TEST(MiscFolders, CrashDumpsIsTheConfiguredFolderWhereItExists) {
  // Either answer can be right, depending on the prefix. A failure is accepted only if the
  // Minidump folder is missing, and a path only if it exists.
  std::string f = Folder(MF_CRASHDUMPS);
  if (f == FAILED_TEXT) {
    EXPECT_FALSE(DirectoryExists(EnvVar("windir") + "\\Minidump"));
  } else {
    EXPECT_TRUE(DirectoryExists(f)) << f;
  }
}

TEST(MiscFolders, AppInstallFolderFromKeyOrAppPaths) {
  TScratch app("appinstall", TScratch::USER_TEMP);
  WriteAll(app.Path() + "tnxapp.exe", "MZ");
  const std::string key = "SOFTWARE\\TarnixTest\\App";
  TTempKey k(HKEY_LOCAL_MACHINE, key);
  k.SetString("InstallLocation", ExcludeTrailingBackslash(app.Path()));
  auto install = [](const char* key, const char* exe) {
    return TextOf([&](char* b, int n) { return Misc().GetAppInstallFolder(key, exe, b, n); });
  };
  // Unlike GetFolder, this operation returns the folder with its trailing backslash, as app.Path()
  // has it.
  EXPECT_EQ(install(key.c_str(), "tnxapp.exe"), app.Path());
  // The key may begin with its root. An empty program name leaves no file to look for, so the
  // folder alone is enough.
  EXPECT_EQ(install(("HKLM\\" + key).c_str(), ""), app.Path());
  // The key was made under HKLM only, so naming the other root must not fall back to it.
  EXPECT_EQ(install(("HKCU\\" + key).c_str(), ""), FAILED_TEXT);
  // The folder must hold the program file that the script names.
  EXPECT_EQ(install(key.c_str(), "other.exe"), FAILED_TEXT);
  // A program path (quoted, with arguments) names its folder.
  k.SetString("InstallLocation", "");
  // InstallLocation is empty now, so the key's default value is used. Quotes, the "-x" argument
  // and the file name must all come off to leave the folder.
  k.SetString("", "\"" + app.Path() + "tnxapp.exe\" -x");
  EXPECT_EQ(install(key.c_str(), "tnxapp.exe"), app.Path());

  TTempKey appPaths(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\tnxapp.exe");
  appPaths.SetString("", app.Path() + "tnxapp.exe");
  // Without a key the program name is looked up under App Paths.
  EXPECT_EQ(install("", "tnxapp.exe"), app.Path());
  // A file name with a path in it is no program name.
  EXPECT_EQ(install("", "..\\tnxapp.exe"), FAILED_TEXT);
  EXPECT_EQ(install("", ""), FAILED_TEXT);
  EXPECT_EQ(install("SOFTWARE\\TarnixTest\\Missing", ""), FAILED_TEXT);
}

TEST(MiscFolders, FixedDrivesAreRootsJoinedBySeparator) {
  std::string drives = TextOf([](char* b, int n) { return Misc().GetFixedDrives("|", b, n); });
  ASSERT_NE(drives, FAILED_TEXT);
  EXPECT_TRUE(StartsWith(drives, "C:\\")) << drives;
  size_t start = 0;
  // The bound is <= so that an empty piece after a trailing separator is examined too: "C:\|" has
  // size 4, start becomes 4, and the piece "" fails the length check below.
  while (start <= drives.size()) {
    size_t end = drives.find('|', start);
    std::string d = drives.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Letter, colon and backslash: the root form that GetDriveType expects.
    EXPECT_EQ(d.size(), 3u) << d;
    EXPECT_EQ(::GetDriveTypeA(d.c_str()), static_cast<UINT>(DRIVE_FIXED)) << d;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

struct TRelCase {
  const char* a;
  const char* b;
};

class SubFolderRelation : public ::testing::TestWithParam<TRelCase> {};

// This proves only that the library and the engine agree; the numbers themselves are pinned in
// FixedResults.
TEST_P(SubFolderRelation, MatchesTheEnginesHelper) {
  EXPECT_EQ(Misc().IsSubFolder(GetParam().a, GetParam().b), tnx::IsSubFolder(GetParam().a, GetParam().b));
}

// "c:\ab\" and "c:\a\" begin alike, yet neither holds the other. A comparison without the trailing
// backslash would take them for child and parent.
INSTANTIATE_TEST_SUITE_P(Cases, SubFolderRelation,
                         ::testing::Values(TRelCase{"c:\\a\\", "c:\\a\\b\\"}, TRelCase{"c:\\a\\b\\", "c:\\a\\"},
                                           TRelCase{"C:/A", "c:\\a\\"}, TRelCase{"c:\\a\\", "d:\\a\\"},
                                           TRelCase{"\\\\", "c:\\"}, TRelCase{"", ""}, TRelCase{"", "c:\\"},
                                           TRelCase{"c:\\ab\\", "c:\\a\\"}));

TEST(MiscRelations, FixedResults) {
  // The result is 1 when the second folder lies below the first, -1 the other way round, 0 for the
  // same folder and 2 for unrelated ones.
  EXPECT_EQ(Misc().IsSubFolder("c:\\a\\", "c:\\a\\b\\"), 1);
  EXPECT_EQ(Misc().IsSubFolder("c:\\a\\b\\", "c:\\a\\"), -1);
  // Case, the kind of slash and a missing trailing backslash make no difference.
  EXPECT_EQ(Misc().IsSubFolder("C:/A", "c:\\a\\"), 0);
  EXPECT_EQ(Misc().IsSubFolder("c:\\a\\", "d:\\a\\"), 2);
  EXPECT_EQ(Misc().IsSubFolder("\\\\", "c:\\"), 255);
  EXPECT_EQ(Misc().IsSubFolder(nullptr, nullptr), 0);
}

TEST(MiscTimes, FileTimeIsLocalDateTime) {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  double dt = 0;
  ASSERT_TRUE(Misc().FileTimeToDateTime(&now, &dt));
  // Date-times count in days, so 2.0 / 86400.0 is two seconds, which leaves room for the time
  // between the two clock readings.
  EXPECT_NEAR(dt, NowDateTime(), 2.0 / 86400.0);
  EXPECT_DOUBLE_EQ(dt, FileTimeToLocalDateTime(now));
  EXPECT_FALSE(Misc().FileTimeToDateTime(nullptr, &dt));
}

}  // namespace
