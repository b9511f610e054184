// The Recycle Bin of all drives, and which old-system features are absent.
#include "uMiscRecycleBin.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "uHandles.h"
#include "uMasks.h"
#include "uMiscCommon.h"
#include "uMiscFolders.h"
#include "uUnicode.h"
#include "IMisc.h"

namespace tnx {
namespace mlib {

bool QueryBin(int64_t& count, int64_t& size) {
  count = size = 0;
  SHQUERYRBINFO info{};
  info.cbSize = sizeof info;
  if (FAILED(::SHQueryRecycleBinW(nullptr, &info))) return false;
  count = info.i64NumItems;
  size = info.i64Size;
  return true;
}

bool EmptyBin(bool confirm, bool progress, bool noSound) {
  DWORD flags = 0;
  if (!confirm) flags |= SHERB_NOCONFIRMATION;
  if (!progress) flags |= SHERB_NOPROGRESSUI;
  if (noSound) flags |= SHERB_NOSOUND;
  TComInit com;
  // An empty bin makes some systems answer with an error; what counts is the bin afterwards (a
  // refused confirmation leaves it full, and Wine's answer is S_OK even when it keeps folders).
  ::SHEmptyRecycleBinW(nullptr, nullptr, flags);
  int64_t count = 0, size = 0;
  return QueryBin(count, size) && count == 0;
}

bool OpenBin() {
  TComInit com;
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &pidl)) || !pidl) return false;
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_IDLIST | SEE_MASK_FLAG_NO_UI;
  sei.lpVerb = L"open";
  sei.lpIDList = pidl;
  sei.nShow = SW_SHOWNORMAL;
  BOOL ok = ::ShellExecuteExW(&sei);
  ::CoTaskMemFree(pidl);
  return ok != FALSE;
}

// The rule: update-uninstall folders of the old kind are kept by Windows before Vista (NT 5.x),
// in the Windows folder: "$NtUninstallKB...$", "$NtServicePackUninstall$", "$MSI31Uninstall...$",
// the hotfix backups "$hf_mig$" and Internet Explorer's "ie7updates" and "ie8updates". The
// features are absent on NT 6.0 and later unless such a folder is there (a system upgraded from
// an old one keeps them); on NT 5.x they are never absent.
static bool OldSystem() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExW(&v)) return false;
#pragma GCC diagnostic pop
  return v.dwMajorVersion < 6;
}

bool LegacyUpdateFoldersAbsent() {
  if (OldSystem()) return false;
  std::string windows;
  if (!GetFolderPath(MF_WINDOWS, windows)) return true;
  windows += "\\";
  static const char* const kMasks[] = {"$ntuninstall*", "$ntservicepackuninstall*", "$msi??uninstall*",
                                       "$hf_mig$", "ie7updates", "ie8updates"};
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(windows + "*").c_str(), &fd));
  if (!h) return true;
  do {
    std::string name;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !ListedName(fd.cFileName, name)) continue;
    for (const char* m : kMasks)
      if (MatchesMask(name, m)) return false;
  } while (::FindNextFileW(h.Get(), &fd));
  return true;
}

}  // namespace mlib
}  // namespace tnx
