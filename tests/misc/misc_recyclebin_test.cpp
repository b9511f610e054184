// misc.dll through its table: the prefix's own Recycle Bin, and the legacy-features rule.
#include <gtest/gtest.h>

#include "MiscTestSupport.h"
#include "uStrUtils.h"

using namespace tnx;
using namespace tnx::test;

namespace {

TEST(MiscRecycleBin, CountsRecycledFilesAndEmpties) {
  TScratch t("bin", TScratch::USER_TEMP);
  ASSERT_TRUE(Misc().EmptyRecycleBin(FALSE, FALSE, TRUE));
  int64_t count = -1, size = -1;
  ASSERT_TRUE(Misc().QueryRecycleBin(&count, &size));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(size, 0);
  WriteAll(t.Path() + "one.txt", std::string(100, '1'));
  WriteAll(t.Path() + "two.txt", std::string(50, '2'));
  ASSERT_TRUE(Misc().RecycleFile((t.Path() + "one.txt").c_str()));
  ASSERT_TRUE(Misc().RecycleFile((t.Path() + "two.txt").c_str()));
  ASSERT_TRUE(Misc().QueryRecycleBin(&count, &size));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(size, 150);
  EXPECT_TRUE(Misc().EmptyRecycleBin(FALSE, FALSE, TRUE));
  ASSERT_TRUE(Misc().QueryRecycleBin(&count, &size));
  EXPECT_EQ(count, 0);
  // Emptying an empty bin is no failure.
  EXPECT_TRUE(Misc().EmptyRecycleBin(FALSE, FALSE, FALSE));
}

TEST(MiscRecycleBin, OpenAsksTheShell) {
  // Under Wine the shell has no window for the bin; the call must still come back.
  Misc().OpenRecycleBin();
  SUCCEED();
}

bool LegacyFolderPresent() {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((EnvVar("windir") + "\\*").c_str(), &fd);
  bool found = false;
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    std::string n = LowerAZ(fd.cFileName);
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (StartsWith(n, "$ntuninstall") || StartsWith(n, "$ntservicepackuninstall") || n == "$hf_mig$" ||
         n == "ie7updates" || n == "ie8updates" || (StartsWith(n, "$msi") && n.find("uninstall") == 6)))
      found = true;
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return found;
}

TEST(MiscLegacyFeatures, AbsentUnlessOldUninstallFoldersExist) {
  // The prefix reports Windows 7: the features are absent unless such a folder is there.
  if (!LegacyFolderPresent()) {
    EXPECT_TRUE(Misc().LegacyFeaturesAbsent());
  }
  struct TCase {
    const char* folder;
  } cases[] = {{"$NtUninstallKB999001$"}, {"$hf_mig$"}, {"$MSI31Uninstall_KB893803v2$"}, {"ie8updates"}};
  for (const TCase& c : cases) {
    std::string f = EnvVar("windir") + "\\" + c.folder;
    bool existed = Exists(f);
    MakeDirs(f);
    EXPECT_FALSE(Misc().LegacyFeaturesAbsent()) << c.folder;
    if (!existed) ::RemoveDirectoryA(f.c_str());
  }
  // A file of such a name is no uninstall folder.
  std::string file = EnvVar("windir") + "\\$NtUninstallKB999002$";
  WriteAll(file, "x");
  if (!LegacyFolderPresent()) {
    EXPECT_TRUE(Misc().LegacyFeaturesAbsent());
  }
  ::DeleteFileA(file.c_str());
}

}  // namespace
