// The objects that are more than a file matched by a mask: update uninstall folders and hotfix
// backups, Outlook Express stores and Mozilla cookie files (their tests and completions), and
// stage 5 of a scan, which counts Outlook folders and history lists.
#include <windows.h>

#include <exception>
#include <vector>

#include "uCore.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

const char kRegMachine[] = "machine";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The folder may come with or without its trailing backslash. AcceptSpecial and FillSpecial both
// build the path here, so the test and the completion read the same file.
std::string UninstallInfo(const std::string& folder) {
  return IncludeTrailingBackslash(folder) + "spuninst\\spuninst.inf";
}

// Some entry of `folder` named "$" + ... + id + ... + "$": an uninstall folder of that update.
bool UninstallFolderExists(const std::string& folder, const std::string& id) {
  WIN32_FIND_DATAW fd;
  // `folder` must already end in a backslash, as the pattern is appended directly: "C:\Windows\"
  // and "KB123456" give "C:\Windows\$*KB123456*$".
  TFindHandle find(::FindFirstFileW(WidePath(folder + "$*" + id + "*$").c_str(), &fd));
  if (!find) return false;
  const std::string lowerId = LowerAZ(id);
  do {
    // The system's search also matches short names; the long name decides.
    const std::string name = LowerAZ(Narrow(fd.cFileName));
    // The length test comes first: it keeps front() and back() off an empty name and makes the two
    // "$" separate characters. "$NtUninstallKB123456$" is searched as "ntuninstallkb123456".
    if (name.size() >= lowerId.size() + 2 && name.front() == '$' && name.back() == '$' &&
        name.substr(1, name.size() - 2).find(lowerId) != std::string::npos)
      return true;
  } while (::FindNextFileW(find.Get(), &fd));
  return false;
}

}  // namespace

// Reads one value of the [Version] section; a missing file, section or value gives an empty
// string, which callers treat as "not stated".
std::string TCore::ReadInfVersion(const std::string& infFile, const std::string& value) {
  // The system's profile reader also understands the UTF-16 uninstall files of some updates.
  const std::wstring file = WidePath(infFile), name = Widen(value);
  std::vector<wchar_t> buf(1024);
  for (;;) {
    DWORD n = ::GetPrivateProfileStringW(L"Version", name.c_str(), L"", buf.data(), static_cast<DWORD>(buf.size()),
                                         file.c_str());
    // A truncated read returns the buffer size less one, so only a smaller result is known to be
    // whole. A value of 1023 characters fills the first buffer and is read again with 4096; the
    // growth ends at 65536, where the text is taken as it is.
    if (n + 1 < buf.size() || buf.size() >= 65536) return Narrow(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

// The registry's display name decides when it can be read; `title`, which AcceptSpecial takes from
// the uninstall file, is only the fallback. With neither, the update does not count as a security
// update.
bool TCore::IsSecurityUpdate(const std::string& id, const std::string& title) {
  std::string name;
  if (misc::ReadRegString(kRegMachine, kUninstallKey + id, "DisplayName", name)) {
    name = name.c_str();  // the text ends at its first NUL
  } else {
    if (title.empty()) return false;
    name = title;
  }
  return ContainsTextAZ(name, "security");
}

// The last part of the path is the update's identifier: a path ending in "\KB123456\" gives
// "KB123456". Without an uninstall key the update is orphaned at once; with one, a nonzero
// NoRemove or an uninstall folder still present keeps it from being so.
bool TCore::IsOrphanUpdate(const std::string& path) {
  const std::string id = ExtractFileName(ExcludeTrailingBackslash(path));
  const std::string key = kUninstallKey + id;
  if (!misc::RegKeyExists(kRegMachine, key)) return true;
  int32_t noRemove = 0;
  if (!misc::ReadRegInteger(kRegMachine, key, "NoRemove", noRemove)) noRemove = 0;
  if (noRemove != 0) return false;
  const std::string windows = WindowsFolder();
  if (windows.empty()) return true;
  if (::GetFileAttributesW(WidePath(windows + "ie7updates\\" + id).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  if (UninstallFolderExists(windows, id)) return false;
  return true;
}

// AcceptObject hands these types over during the folder walk. Only an entry accepted here becomes
// a record, which FillSpecial then completes.
bool TCore::AcceptSpecial(int32_t type, const std::string& path, const TFolderEntry& entry) {
  const TCoreOptions& o = Init.Options.Core;
  switch (type) {
    case CAT_WINUPDATES: {
      // The age must exceed the limit: with 30 days, a folder 30.0 days old is refused and one
      // 30.5 days old goes on. Zero or less switches the test off.
      if (o.WinUpdatesDays > 0 && !(DaysSince(entry.Created) > o.WinUpdatesDays)) return false;
      const std::string inf = UninstallInfo(path);
      if (!FileExists(inf)) return false;
      // With optional updates allowed, the short circuit spares both file reads and the registry
      // lookup.
      return o.WinUpdatesOptional ||
             IsSecurityUpdate(ReadInfVersion(inf, "NtServicePackVersionText"),
                              ReadInfVersion(inf, "NtServicePackVersionFullText"));
    }
    case CAT_IEUPDATES:
      return FileExists(UninstallInfo(path));
    case CAT_OEDELETED: {
      int64_t count = 0;
      misc::OEFolderCount(path, count);
      // A store without deleted items is not offered. The count is not kept; FillSpecial counts
      // again for the record.
      return count > 0;
    }
    case CAT_FFCOOKIES:
    case CAT_FLOCKCOOKIES:
      return misc::MozCookiesMatch(path, CookieDefs);
    case CAT_WINUPDORPHAN:
      return IsOrphanUpdate(path);
    default:
      return false;
  }
}

// Runs after acceptance and before ScanFiles adds the record's Count and Size to its totals, so
// the values set here are the ones the window is told.
void TCore::FillSpecial(TFileRec& rec) {
  switch (rec.Type) {
    case CAT_WINUPDORPHAN: {
      rec.Name = ExtractFileName(ExcludeTrailingBackslash(rec.Path));
      rec.Extra = rec.Name;
      rec.ExtraFolder.clear();
      int64_t size = 0, files = 0;
      misc::FolderSize(rec.Path, size, files);
      rec.Size = size;
      // One more than the files counted, so a folder for which 0 files are reported still has a
      // Count of 1.
      rec.Count = files + 1;
      break;
    }
    case CAT_WINUPDATES:
    case CAT_IEUPDATES: {
      const std::string inf = UninstallInfo(rec.Path);
      rec.Name = ReadInfVersion(inf, "NtServicePackVersionFullText");
      rec.Extra = ReadInfVersion(inf, "NtServicePackVersionText");
      // The identifier names registry keys, a log file and a folder: only a plain name, or an
      // uninstall file could steer the clean to any path ("..\..\Users").
      if (!rec.Extra.empty() && !IsPlainName(rec.Extra)) {
        Log(LVL_WARNING, "Invalid update identifier: " + rec.Extra);
        // The record stays, but with its own folder only: an empty Extra also skips the backup
        // lookup below.
        rec.Extra.clear();
      }
      int64_t size = 0, files = 0;
      misc::FolderSize(rec.Path, size, files);
      rec.Size = size;
      rec.Count = files;
      rec.ExtraFolder.clear();
      const std::string windows = WindowsFolder();
      if (!rec.Extra.empty() && !windows.empty()) {
        const std::string backup = windows + "$hf_mig$\\" + rec.Extra + "\\";
        // A backup folder that is a link is left out, as its contents lie elsewhere and must be
        // neither counted nor recorded as part of this update.
        if (DirectoryExists(backup) && !PathIsReparsePoint(backup)) {
          rec.ExtraFolder = backup;
          // Reset before reuse, so that the first folder's figures cannot enter the sum twice: 40
          // files here and 10 in the backup make 50.
          size = files = 0;
          misc::FolderSize(backup, size, files);
          rec.Size += size;
          rec.Count += files;
        }
      }
      break;
    }
    case CAT_OEDELETED: {
      rec.Name = "Deleted Items";
      int64_t count = 0;
      if (!misc::OEFolderCount(rec.Path, count)) Log(LVL_WARNING, "Outlook Express Items Count failed!");
      // Size is left alone and stays that of the store file from the listing; the cookie case
      // below replaces it.
      rec.Count = count;
      break;
    }
    case CAT_FFCOOKIES:
    case CAT_FLOCKCOOKIES: {
      int64_t count = 0, size = 0;
      if (!misc::MozCookiesCount(rec.Path, CookieDefs, count, size)) Log(LVL_WARNING, "Cookies count failed!");
      rec.Count = count;
      rec.Size = size;
      break;
    }
    default:
      break;
  }
}

// An exception from any of the three scans ends the stage and skips the scans after it, but
// records already added stay in FoundObjects. A stopped scan still returns true.
bool TCore::ProcessOthers() {
  TStageFlush flush(*this);
  try {
    ScanOutlook();
    ScanHistories();
    ScanCommunity();
    return true;
  } catch (const std::exception& e) {
    Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    Fail(e.what());
    return false;
  }
}

// These records stand for a whole category, so no Path or Root is set. The caller posts the
// matching found message itself.
void TCore::AddOther(int32_t type, const std::string& name, int64_t count, int64_t size) {
  auto rec = std::make_unique<TFileRec>();
  rec->Checked = Init.Options.SelFoundObjs;
  rec->Type = type;
  rec->Name = name;
  rec->Count = count;
  rec->Size = size;
  // Ownership passes to the list with release().
  FoundObjects.Add(rec.release());
}

void TCore::ScanOutlook() {
  if (IsStopped()) return;
  const TCoreOptions& o = Init.Options.Core;
  const struct {
    bool enabled;
    const char* trace;
    const char* progress;
    int folderId;
    int32_t type;
    const char* name;
  } steps[] = {
      {o.OLDeleted, "Scanning Office Outlook Deleted Items", "Office Outlook Deleted Items", OL_FOLDER_DELETED,
       CAT_OLDELETED, "Outlook Deleted Items"},
      {o.OLJunk, "Scanning Office Outlook Junk Items", "Office Outlook Junk Items", OL_FOLDER_JUNK, CAT_OLJUNK,
       "Outlook Junk Items"},
  };
  for (const auto& s : steps) {
    if (!s.enabled) continue;
    // Each step has its own try, so a failure with the deleted items still lets the junk folder be
    // counted.
    try {
      Log(LVL_DEBUG, s.trace);
      PostUpdate(WM_CORE_PROGRESS, s.progress, false, 0, 0);
      // Shown before the count, which may take long (Outlook starting); at most five such texts
      // per scan pass the rate limit this way.
      FlushUpdates();
      int64_t count = 0, size = 0;
      misc::OutlookFolderCount(s.folderId, count, size);
      if (count > 0) {
        AddOther(s.type, s.name, count, size);
        // PostUpdate takes size before count, the reverse of AddOther.
        PostUpdate(WM_CORE_FOUND, "", false, size, count);
      }
    } catch (const std::exception&) {
      Log(LVL_WARNING, "Outlook not initialized correctly!");
    }
  }
}

// Unlike ScanOutlook, nothing is caught here: an exception from a counter goes up to
// ProcessOthers, and the remaining histories are not counted.
void TCore::ScanHistories() {
  if (IsStopped()) return;
  const TCoreOptions& o = Init.Options.Core;
  const struct {
    bool enabled;
    const char* trace;  // none for the MRU lists
    const char* progress;
    // The shared signature lets one loop serve all the lists; a new one needs only a row in the
    // table.
    bool (*countWith)(int64_t&, int64_t&);
    int32_t type;
    const char* name;
  } steps[] = {
      {o.IEHistory, "Scanning IE History", "Internet Explorer History", misc::IEHistoryCount, CAT_IEHISTORY,
       "Internet Explorer History"},
      {o.IEAddrBarUrls, "Scanning IE Address Bar History", "Internet Explorer Address Bar History",
       misc::AddressBarCount, CAT_IEADDRBAR, "Internet Explorer Address Bar History"},
      {o.MruHistory, nullptr, "MRU History", misc::MruCount, CAT_MRU, "MRU History"},
  };
  for (const auto& s : steps) {
    if (!s.enabled) continue;
    if (s.trace) Log(LVL_DEBUG, s.trace);
    PostUpdate(WM_CORE_PROGRESS, s.progress, false, 0, 0);
    FlushUpdates();
    int64_t count = 0, size = 0;
    s.countWith(count, size);
    // The counter's return value is not used: a count still at 0 gives neither a record nor a
    // found message.
    if (count > 0) {
      AddOther(s.type, s.name, count, size);
      PostUpdate(WM_CORE_FOUND, "", false, size, count);
    }
  }
}

}  // namespace tnx
