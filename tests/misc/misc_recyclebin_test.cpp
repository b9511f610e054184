// misc.dll through its table: the prefix's own Recycle Bin, and the legacy-features rule.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The explorer processes this process started (the shell's, for a folder it opens).
std::vector<DWORD> ExplorersStartedHere() {
  std::vector<DWORD> ids;
  THandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  for (BOOL more = snap && ::Process32FirstW(snap.Get(), &pe); more; more = ::Process32NextW(snap.Get(), &pe))
    if (pe.th32ParentProcessID == ::GetCurrentProcessId() && _wcsicmp(pe.szExeFile, L"explorer.exe") == 0)
      ids.push_back(pe.th32ProcessID);
  return ids;
}

TEST(MiscRecycleBin, OpenAsksTheShell) {
  // Under Wine the shell starts an explorer of its own for the bin's folder; it is this test's
  // doing, so the test ends it again. The platform's desktop process is an explorer too, started
  // as a child of the first process that asks for the desktop (a window, a single-threaded
  // apartment): the test asks for it first, so that the desktop stands, whoever started it, and
  // only the explorer the call starts is new.
  ASSERT_TRUE(::GetDesktopWindow() != nullptr);
  std::vector<DWORD> before = ExplorersStartedHere();
  EXPECT_TRUE(Misc().OpenRecycleBin());
  std::vector<DWORD> started;
  const ULONGLONG end = ::GetTickCount64() + 20000;
  do {
    started.clear();
    for (DWORD id : ExplorersStartedHere())
      if (std::find(before.begin(), before.end(), id) == before.end()) started.push_back(id);
  } while (started.empty() && ::GetTickCount64() < end && (::Sleep(10), true));
  EXPECT_EQ(started.size(), 1u) << "the shell was asked to open the bin";
  for (DWORD id : started) {
    THandle p(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (p && ::TerminateProcess(p.Get(), 0)) ::WaitForSingleObject(p.Get(), 10000);
  }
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
