// The steps of a clean: the checked objects of FoundObjects removed row by row of the removal
// table (mail folders, histories, updates with their keys, Mozilla cookies, locked files through
// delete.bin, files deleted or recycled), the empty-folder passes, and the identity rule: an
// object goes only when it is still the one the scan showed (no link on its way, its final path,
// its file index, size and write time), through the handle that was checked.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uCore.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

const char kRegMachine[] = "machine";
// The keys of an update, in the order they are deleted; each followed by the identifier.
const char* const kUpdateKeys[] = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\HotFix\\",
};

// delete.bin has this long to remove a file; it ends in time itself (see src/delete).
constexpr DWORD LOCKED_DELETE_WAIT_MS = 2500;
// The exit code by which delete.bin says that the file is gone.
constexpr DWORD LOCKED_DELETE_GONE = 1;

bool IsDots(const wchar_t* n) { return n[0] == L'.' && (!n[1] || (n[1] == L'.' && !n[2])); }

// The attributes of a path in its long form: a name such as "AUX.tmp" is the file, never the
// device (LongPath keeps a drive root's backslash).
DWORD Attributes(const std::string& path) {
  const std::wstring w = LongPath(path);
  return w.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(w.c_str());
}

// The search pattern of everything in a folder, in the long form.
std::wstring AllIn(const std::string& folder) {
  std::wstring w = LongPath(folder);
  if (w.empty()) return w;
  if (w.back() != L'\\') w += L'\\';
  return w + L'*';
}

// A junction, a directory symlink, a mount point, or a file symlink. Wine shows a Unix link to
// a folder this way; a Unix link to a file it shows as a plain file, which nobody can tell.
bool IsLink(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// A folder holds no entry at all: not a file, not a folder, not a name Windows could not hold.
bool FolderIsEmpty(const std::string& folder) {
  WIN32_FIND_DATAW fd;
  TFindHandle find(::FindFirstFileW(AllIn(folder).c_str(), &fd));
  if (!find) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    if (!IsDots(fd.cFileName)) return false;
  } while (::FindNextFileW(find.Get(), &fd));
  return true;
}

// A found folder that the generic rows remove (categories that take directories): not an update
// folder, which goes with its keys, and not a Mozilla cookie file, which is rewritten.
bool IsFolderObject(const TFileRec& rec) {
  if (rec.Path.empty() || !(rec.Attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  switch (rec.Type) {
    case CAT_WINUPDATES:
    case CAT_IEUPDATES:
    case CAT_WINUPDORPHAN:
    case CAT_FFCOOKIES:
    case CAT_FLOCKCOOKIES:
      return false;
    default:
      return true;
  }
}

// The key a folder path is compared by: lower-cased (A to Z), without its trailing backslash.
std::string FolderKey(const std::string& path) { return LowerAZ(ExcludeTrailingBackslash(path)); }

size_t Depth(const std::string& key) { return static_cast<size_t>(std::count(key.begin(), key.end(), '\\')); }

// Folder paths compared as Windows does: without regard to case, one trailing backslash aside.
bool SameFolder(const std::string& a, const std::string& b) {
  return SameTextAZ(ExcludeTrailingBackslash(a), ExcludeTrailingBackslash(b));
}

// The first folder from `root` (inclusive) down to `folder` (inclusive) that is a link; empty
// when there is none. Without a root that `folder` lies in, only `folder` itself is looked at.
// Drive roots are never links. The walk goes up one backslash at a time and stops when a step
// would not shorten the path, so it ends on every input (a name with a colon has no parent
// that a colon could give).
std::string LinkInChain(const std::string& folder, const std::string& root) {
  std::string dir = ExcludeTrailingBackslash(folder);
  std::string top = dir;
  if (!root.empty() && StartsWith(LowerAZ(IncludeTrailingBackslash(dir)), LowerAZ(IncludeTrailingBackslash(root))))
    top = ExcludeTrailingBackslash(root);
  std::string found;
  while (dir.size() > 3) {
    if (IsLink(dir)) found = dir;  // the one nearest the root is reported
    if (dir.size() <= top.size()) break;
    const size_t cut = dir.find_last_of('\\');
    if (cut == std::string::npos || cut == 0 || cut >= dir.size() - 1) break;
    dir.resize(cut == 2 && dir[1] == ':' ? 3 : cut);  // "c:\a" goes up to "c:\"
  }
  return found;
}

// Every file and folder of a tree, each opened for its removal after its check, before anything
// is removed: a tree of which one file is held or changed is left whole, never half removed.
class TWholeTree {
 public:
  // `excluded`: what the user excluded, which no object of the tree may be.
  explicit TWholeTree(const TUserExclusions& excluded) : excluded_(excluded) {}
  // Opens `folder` (checked against `id` when given) and everything below it; false, with the
  // reason in `why`, when one of them cannot go.
  bool Open(const std::string& folder, const TObjectId* id, std::string& why) { return Add(folder, id, why, 0); }
  // Removes the files, then the folders from the deepest up; true when all of them went.
  bool Remove() {
    bool ok = true;
    for (THandle& h : files_) ok = RemoveThrough(h.Get()) && ok;
    files_.clear();
    for (THandle& h : folders_) {
      ok = RemoveThrough(h.Get()) && ok;
      h.Reset();  // the removal takes effect here, before the folder above is asked
    }
    folders_.clear();
    return ok;
  }

 private:
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxObjects = 20000;

  bool Add(const std::string& folder, const TObjectId* id, std::string& why, int depth) {
    const std::string dir = IncludeTrailingBackslash(folder);
    if (depth > kMaxDepth) return Refuse(TCheck::Refused, dir, why);
    THandle self;
    TCheck c = OpenChecked(LongPath(dir).c_str(), id, true, FILE_READ_ATTRIBUTES, self);
    if (c != TCheck::Same) return Refuse(c, dir, why);
    self.Reset();
    // Listed before the folder is held for its removal: the listing does not share deletion.
    std::vector<std::string> subs;
    {
      WIN32_FIND_DATAW fd;
      TFindHandle find(::FindFirstFileW(AllIn(dir).c_str(), &fd));
      if (find) {
        do {
          if (IsDots(fd.cFileName)) continue;
          std::string name;
          if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) || !IsPlainName(name)) {
            why = "Name that is not a Windows name, not removed: " + dir + Narrow(fd.cFileName);
            return false;
          }
          std::string field;
          if (!excluded_.Empty() && excluded_.IsExcluded(dir + name, &field)) {
            why = "Excluded by the user, its update is left whole: " + dir + name + " (" + field + ")";
            return false;
          }
          if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return Refuse(TCheck::Changed, dir + name, why);
          if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            subs.push_back(dir + name);
            continue;
          }
          THandle file;
          const TCheck f = OpenChecked(LongPath(dir + name).c_str(), nullptr, false, REMOVE_ACCESS, file);
          if (f != TCheck::Same) return Refuse(f, dir + name, why);
          files_.push_back(std::move(file));
          if (files_.size() + folders_.size() > kMaxObjects) return Refuse(TCheck::Refused, dir, why);
        } while (::FindNextFileW(find.Get(), &fd));
      }
    }
    c = OpenChecked(LongPath(dir).c_str(), id, true, REMOVE_ACCESS, self);
    if (c != TCheck::Same) return Refuse(c, dir, why);
    for (const std::string& sub : subs)
      if (!Add(sub, nullptr, why, depth + 1)) return false;
    folders_.push_back(std::move(self));  // after everything below it
    return true;
  }

  static bool Refuse(TCheck c, const std::string& path, std::string& why) {
    why = c == TCheck::Changed  ? "Changed since the scan, not removed: " + path
          : c == TCheck::Gone   ? "Gone since the scan: " + path
                                : "In use or not accessible, not removed: " + path;
    return false;
  }

  const TUserExclusions& excluded_;
  std::vector<THandle> files_;
  std::vector<THandle> folders_;
};

}  // namespace

// Holds the folder that the objects being removed lie in, open without delete sharing. While the
// handle is open Windows lets nobody rename or remove that folder or any folder above it (they
// hold an open file), so none of them can be swapped for a link between the check and the
// removal. Consecutive objects of one folder share the hold and its check.
class TFolderPin {
 public:
  // Holds `folder` (with its backslash); true when it and the folders from `root` to it are no
  // links. `link` gets the link found.
  bool Hold(const std::string& folder, const std::string& root, std::string& link) {
    if (handle_ && folder == folder_ && root == root_) {
      link = link_;
      return link_.empty();
    }
    Release();
    // Opened as a folder (backup semantics) and, should it be a link, as the link itself.
    // Listing access: opens with attribute access alone take no part in sharing.
    handle_.Reset(::CreateFileW(LongPath(folder).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    link = LinkInChain(folder, root);
    if (handle_) {
      folder_ = folder;
      root_ = root;
      link_ = link;
    }
    return link.empty();
  }
  // The volume of the folder held; 0 when unknown. Asked once per folder: the objects in it
  // are on it, or their final path (which each removal checks) names another folder.
  uint32_t Volume() {
    if (!handle_) return 0;
    if (!volumeKnown_) {
      BY_HANDLE_FILE_INFORMATION bi;
      volume_ = ::GetFileInformationByHandle(handle_.Get(), &bi) ? bi.dwVolumeSerialNumber : 0;
      volumeKnown_ = true;
    }
    return volume_;
  }
  // Lets go, so that the folder itself can be removed.
  void Release() {
    handle_.Reset();
    volumeKnown_ = false;
    volume_ = 0;
    folder_.clear();
    root_.clear();
    link_.clear();
  }

 private:
  THandle handle_;
  std::string folder_, root_, link_;
  uint32_t volume_ = 0;
  bool volumeKnown_ = false;
};

bool TCore::LinkOnTheWay(const std::string& path, const std::string& root) {
  if (IsLink(path)) {
    Log(LVL_WARNING, "Link skipped: " + path);
    return true;
  }
  const std::string link = LinkInChain(ExtractFilePath(ExcludeTrailingBackslash(path)), root);
  if (link.empty()) return false;
  Log(LVL_WARNING, "Link skipped: " + link);
  return true;
}

bool TCore::DeleteLocked(const std::string& path) {
  // A double quote cannot be part of a Windows path; one here would end the argument early.
  if (path.empty() || path.find('"') != std::string::npos) return false;
  // By its full path, never through the search path: a "delete.bin" of the current folder is
  // not ours.
  const std::string program = LockedDeleter.empty() ? ProgramFolder() + "delete.bin" : LockedDeleter;
  std::wstring cmd = L"delete.bin \"" + Widen(path) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(WidePath(program).c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Log(LVL_ERROR, "Cannot start " + program + ": " + SysErrorMessage(::GetLastError()));
    return false;
  }
  THandle process(pi.hProcess), thread(pi.hThread);
  if (::WaitForSingleObject(process.Get(), LOCKED_DELETE_WAIT_MS) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.Get(), 0xFFFFFFFFu);
    Log(LVL_WARNING, "delete.bin did not end in time: " + path);
    return false;
  }
  DWORD code = 0;
  return ::GetExitCodeProcess(process.Get(), &code) && code == LOCKED_DELETE_GONE;
}

bool TCore::RemoveUpdate(const TFileRec& rec) {
  if (!PlainPath(rec.Path) || (!rec.ExtraFolder.empty() && !PlainPath(rec.ExtraFolder))) return false;
  // The hotfix backup lies in "$hf_mig$" of the Windows folder, which is its own root here.
  if (LinkOnTheWay(rec.Path, rec.Root) ||
      (!rec.ExtraFolder.empty() && LinkOnTheWay(rec.ExtraFolder, ExtractFilePath(ExcludeTrailingBackslash(rec.ExtraFolder)))))
    return false;
  // An update is its folders, its keys and its log: the files go first, every one of them or none
  // (one held file keeps the whole update as the scan found it, and the next scan finds it
  // again); the keys and the log only once no file is left.
  TWholeTree tree(excluded_);
  std::string why;
  const TObjectId id = rec.Id();
  if (!tree.Open(rec.Path, &id, why) || (!rec.ExtraFolder.empty() && !tree.Open(rec.ExtraFolder, nullptr, why))) {
    Log(LVL_WARNING, why);
    return false;
  }
  tree.Remove();
  bool ok = !Exists(rec.Path);
  if (!ok) Log(LVL_WARNING, "Cannot deltree: " + rec.Path);
  if (!rec.ExtraFolder.empty() && Exists(rec.ExtraFolder)) {
    ok = false;
    Log(LVL_WARNING, "Cannot deltree: " + rec.ExtraFolder);
  }
  if (!ok || rec.Extra.empty()) return ok;
  try {
    for (const char* prefix : kUpdateKeys) {
      const std::string key = prefix + rec.Extra;
      if (!misc::DeleteRegKey(kRegMachine, key)) Log(LVL_WARNING, "Cannot delete regkey HKLM\\" + key);
    }
  } catch (const std::exception&) {
    // The remaining keys of this update stay; its files are gone.
  }
  const std::string windows = WindowsFolder();
  if (!windows.empty()) {
    const std::string log = windows + rec.Extra + ".log";
    if (misc::RemoveFile(log)) takenWithUpdates_.insert(LowerAZ(log));
    else Log(LVL_WARNING, "Cannot delete: " + log);
  }
  return ok;
}

TCheck TCore::CheckShown(const TFileRec& rec, const std::string& path, bool folder, DWORD access, THandle& h,
                         TFolderPin* pin, DWORD attr) {
  const TObjectId id = rec.Id();
  // The folder held is checked for the record's volume once; each object then for the rest.
  const uint32_t held = pin && rec.Identified ? pin->Volume() : 0;
  const TCheck c = (rec.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) || (held && held != rec.Volume)
                       ? TCheck::Changed
                       : OpenChecked(LongPath(path).c_str(), &id, folder, access, h, held == 0, attr);
  if (c == TCheck::Changed) Log(LVL_WARNING, "Changed since the scan, not removed: " + path);
  return c;
}

bool TCore::Recycle(const std::string& path) {
  // The Recycle Bin takes no path in the long form, and the shell would open the device of a
  // device name: such an object stays where it is, rather than being deleted for good in place
  // of the move the options ask for.
  if (NeedsLongPath(path)) {
    Log(LVL_WARNING, "Too long for the Recycle Bin, not removed: " + path);
    return false;
  }
  if (NamesDevice(ExtractFileName(path))) {
    Log(LVL_WARNING, "A device name, not moved to the Recycle Bin: " + path);
    return false;
  }
  if (misc::RecycleFile(path)) return true;
  Log(LVL_WARNING, "Could not move to the Recycle Bin, not removed: " + path);
  return false;
}

// Only a full path of plain names reaches a removal: a name with a colon names a stream of
// another file, one with a wildcard a pattern, and "." or ".." another folder.
bool TCore::PlainPath(const std::string& path) {
  if (IsPlainFullPath(path)) return true;
  Log(LVL_WARNING, "Not a plain path, not removed: " + path);
  return false;
}

bool TCore::RemovePlain(const TFileRec& rec, TFolderPin& pin) {
  if (rec.Path.empty() || !PlainPath(rec.Path)) return false;
  const std::string path = ExcludeTrailingBackslash(rec.Path);
  std::string link;
  if (!pin.Hold(ExtractFilePath(path), rec.Root, link)) {
    Log(LVL_WARNING, "Link skipped: " + link);
    return false;
  }
  // One query of the path's attributes serves the link test here and the check before the removal.
  const DWORD attr = Attributes(path);
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Log(LVL_WARNING, "Link skipped: " + path);
    return false;
  }
  if (!takenWithUpdates_.empty() && takenWithUpdates_.count(LowerAZ(path)) && !Exists(path)) {
    Log(LVL_DEBUG, "Removed with its update: " + path);
    return true;
  }
  const TCoreOptions& o = Init.Options.Core;
  if (rec.Type == CAT_FFCOOKIES || rec.Type == CAT_FLOCKCOOKIES)
    return misc::MozCookiesClean(path, CookieDefs, o.Cookies.EraseAll);
  const bool direct = !Init.Options.MoveRemInRB || (rec.Type == CAT_IECACHE && o.IEForceDel);
  if (IsFolderObject(rec)) return RemoveFolderObject(rec, path, !direct);
  // A locked file is opened for its attributes alone (which takes no part in sharing): its
  // holder lets nobody else open it for removal, delete.bin waits for that.
  const bool through = direct && !rec.Locked;
  THandle h;
  // An object removed with its update was asked again above; otherwise the attributes still hold.
  const bool asked = takenWithUpdates_.empty() || !takenWithUpdates_.count(LowerAZ(path));
  if (CheckShown(rec, path, false, through ? REMOVE_ACCESS : FILE_READ_ATTRIBUTES, h, &pin,
                 asked ? attr : INVALID_FILE_ATTRIBUTES) != TCheck::Same)
    return false;
  if (through) {
    const bool ok = RemoveThrough(h.Get());
    h.Reset();  // the removal takes effect as the handle closes
    return ok;
  }
  h.Reset();
  if (rec.Locked) return DeleteLocked(path);
  return Recycle(path);
}

// A found folder goes only once it is empty: what lay in it went first as objects of their own,
// and whatever else is there (an unchecked object, a file the report did not show) keeps it.
bool TCore::RemoveFolderObject(const TFileRec& rec, const std::string& path, bool recycle) {
  // Checked before anything below it goes, and again just before it goes itself. A handle with
  // delete access would keep the listings below from opening the folder (they do not share
  // deletion): the first check asks for the attributes alone.
  THandle h;
  if (CheckShown(rec, path, true, FILE_READ_ATTRIBUTES, h) != TCheck::Same) return false;
  h.Reset();
  if (GuardRefusesFolderObject(rec, true)) return false;
  // The folders below it that the walk did not take (their names did not match) are empty once
  // the records inside them went: they hold nothing the report did not show.
  RemoveEmptyFoldersBelow(path);
  if (!FolderIsEmpty(path)) {
    Log(LVL_WARNING, "Folder not empty, not removed: " + path);
    return false;
  }
  if (CheckShown(rec, path, true, recycle ? FILE_READ_ATTRIBUTES : REMOVE_ACCESS, h) != TCheck::Same) return false;
  if (!recycle) {
    const bool ok = RemoveThrough(h.Get());
    h.Reset();
    return ok && !Exists(path);
  }
  h.Reset();
  return Recycle(path);
}

void TCore::RemoveEmptyFoldersBelow(const std::string& path) {
  const std::string dir = IncludeTrailingBackslash(path);
  std::vector<std::string> subs;
  {
    WIN32_FIND_DATAW fd;
    TFindHandle find(::FindFirstFileW(AllIn(dir).c_str(), &fd));
    if (!find) return;
    do {
      if (IsDots(fd.cFileName) || !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
          (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        continue;
      std::string name;
      if (TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) && IsPlainName(name)) subs.push_back(name);
    } while (::FindNextFileW(find.Get(), &fd));
  }
  for (const std::string& name : subs) {
    if (IsStopped()) return;
    RemoveEmptyTree(dir + name + "\\");
  }
}

bool TCore::RemoveObject(const TFileRec& rec, TFolderPin& pin) {
  struct TOther {
    int32_t type;
    bool (*clean)();
    int32_t failLevel;
  };
  static const TOther others[] = {
      {CAT_OLDELETED, [] { return misc::OutlookEmptyFolder(OL_FOLDER_DELETED); }, LVL_DEBUG},
      {CAT_OLJUNK, [] { return misc::OutlookEmptyFolder(OL_FOLDER_JUNK); }, LVL_WARNING},
      {CAT_IEHISTORY, misc::CleanIEHistory, LVL_WARNING},
      {CAT_IEADDRBAR, misc::CleanAddressBar, LVL_WARNING},
      {CAT_MRU, misc::CleanMru, LVL_WARNING},
  };
  if (IsCommunityObject(rec)) {
    pin.Release();  // the folder held may be one that goes
    return RemoveCommunityObject(rec);
  }
  for (const TOther& o : others) {
    if (rec.Type != o.type) continue;
    const bool ok = o.clean();
    if (!ok) Log(o.failLevel, "Cannot delete: " + rec.Name);
    return ok;
  }
  if (rec.Type == CAT_WINUPDATES || rec.Type == CAT_IEUPDATES || rec.Type == CAT_WINUPDORPHAN) {
    pin.Release();  // an update folder may lie in the folder held
    return RemoveUpdate(rec);
  }
  return RemovePlain(rec, pin);
}

std::vector<TCore::TFolderTurn> TCore::PlanFolderObjects(std::vector<bool>& deferred) {
  std::vector<TFolderTurn> turns;
  std::vector<std::string> keys;  // the checked folder objects
  std::vector<size_t> at;         // their slots
  const size_t n = FoundObjects.Count();
  for (size_t i = 0; i < n; ++i) {
    const TFileRec* rec = FoundObjects[i];
    if (!rec || !rec->Checked || !IsFolderObject(*rec)) continue;
    keys.push_back(FolderKey(rec->Path));
    at.push_back(i);
  }
  if (keys.empty()) return turns;
  std::unordered_map<std::string_view, size_t> byKey;
  for (size_t k = 0; k < keys.size(); ++k) byKey.emplace(keys[k], k);
  // The last checked record inside each folder object, found through the folders above each
  // record's path.
  std::vector<size_t> last(at);
  for (size_t i = 0; i < n; ++i) {
    const TFileRec* rec = FoundObjects[i];
    if (!rec || !rec->Checked || rec->Path.empty()) continue;
    const std::string key = FolderKey(rec->Path);
    for (size_t p = key.rfind('\\'); p != std::string::npos && p > 0; p = key.rfind('\\', p - 1)) {
      const auto it = byKey.find(std::string_view(key.data(), p));
      if (it != byKey.end() && i > last[it->second]) last[it->second] = i;
    }
  }
  for (size_t k = 0; k < keys.size(); ++k) {
    if (last[k] == at[k]) continue;  // nothing inside it comes later: its own turn
    turns.push_back({last[k], Depth(keys[k]), at[k]});
    if (deferred.empty()) deferred.assign(n, false);
    deferred[at[k]] = true;
    pendingFolders_.insert(keys[k]);
  }
  // After the same record, the deeper folder first: a folder inside another goes before it.
  std::sort(turns.begin(), turns.end(), [](const TFolderTurn& a, const TFolderTurn& b) {
    return a.after != b.after ? a.after < b.after : a.depth != b.depth ? a.depth > b.depth : a.slot < b.slot;
  });
  return turns;
}

void TCore::CleanSlot(size_t i, int32_t& lastType, TFolderPin& pin) {
  const TFileRec* rec = FoundObjects[i];
  if (!rec || !rec->Checked) return;
  if (rec->Type != lastType) {
    lastType = rec->Type;
    PostUpdate(WM_CORE_PROGRESS, CategoryText(rec->Type), false, 0, 0);
  }
  const bool ok = !GuardRefusesClean(*rec) && RemoveObject(*rec, pin);
  if (ok && !rec->Path.empty()) {
    // Its folder held a removed object: this clean may have emptied it.
    const std::string f = ExtractFilePath(ExcludeTrailingBackslash(rec->Path));
    emptied_.insert(FolderKey(f));
    if (rec->RemEmpty) {
      Log(LVL_DEBUG, "Starting deltree " + f);
      pin.Release();
      if (!LinkOnTheWay(f, rec->Root)) RemoveEmptiedFolders(f, rec->Root);
    }
  }
  const int64_t count = EffectiveCount(rec->Count);
  // The line says what Delphi's "%u" says of the 32-bit count and of a size, which is never
  // negative; the message carries the exact count, so the window's sums agree with the scan's.
  auto line = [&] {
    return StrFormat("count -%u, size -%llu", static_cast<unsigned>(static_cast<uint32_t>(count)),
                     static_cast<unsigned long long>(rec->Size));
  };
  if (ok) {
    if (Logs(LVL_DEBUG)) {
      Log(LVL_DEBUG, "POST Update Clean");
      Log(LVL_DEBUG, rec->Path);
      Log(LVL_DEBUG, line());
    }
    PostUpdate(WM_CORE_CLEANED, "", false, rec->Size, count);
    FoundObjects.Free(i);
  } else {
    Log(LVL_WARNING, "Not delete");
    Log(LVL_WARNING, rec->Path);
    Log(LVL_WARNING, line());
  }
}

bool TCore::CleanObjects() {
  TStageFlush flush(*this);
  Log(LVL_INFO, "Start cleaning...");
  int32_t lastType = CAT_NONE;
  TFolderPin pin;
  PrepareGuards();
  // A found folder waits for the checked records that lie inside it (the walk lists a folder
  // before what it holds): removing or recycling it first would take them along unseen, or fail.
  std::vector<bool> deferred;
  pendingFolders_.clear();
  takenWithUpdates_.clear();
  emptied_.clear();
  const std::vector<TFolderTurn> turns = PlanFolderObjects(deferred);
  size_t t = 0;
  const size_t n = FoundObjects.Count();
  for (size_t i = 0; i < n; ++i) {
    if (IsStopped()) break;
    if (deferred.empty() || !deferred[i]) CleanSlot(i, lastType, pin);
    for (; t < turns.size() && turns[t].after == i; ++t) {
      if (IsStopped()) break;
      const TFileRec* folder = FoundObjects[turns[t].slot];
      if (folder) pendingFolders_.erase(FolderKey(folder->Path));
      CleanSlot(turns[t].slot, lastType, pin);
    }
  }
  pendingFolders_.clear();
  takenWithUpdates_.clear();
  emptied_.clear();
  return true;
}

void TCore::RemoveEmptiedFolders(const std::string& folder, const std::string& root) {
  std::string dir = ExcludeTrailingBackslash(folder);
  // Never above the root of the item that found the object; without a root, the folder alone.
  std::string top = FolderKey(root.empty() ? folder : root);
  while (dir.size() > 3 && !IsStopped()) {
    const std::string key = FolderKey(dir);
    if (key != top && !StartsWith(key, top + "\\")) break;
    if (SameFolder(dir, KeepFolder) || (!pendingFolders_.empty() && pendingFolders_.count(key))) break;
    const DWORD attr = Attributes(dir);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY) || (attr & FILE_ATTRIBUTE_REPARSE_POINT))
      break;
    if (!FolderIsEmpty(dir)) break;
    if (!::RemoveDirectoryW(LongPath(dir).c_str())) {
      Log(LVL_WARNING, "Deltree failed: " + IncludeTrailingBackslash(dir));
      break;
    }
    const std::string parent = ExcludeTrailingBackslash(ExtractFilePath(dir));
    emptied_.insert(FolderKey(parent));  // it held a folder that this clean emptied
    if (key == top) break;
    dir = parent;
  }
}

bool TCore::RemoveEmptyTree(const std::string& f) {
  if (!IsPlainFullPath(f)) return false;
  if (IsStopped()) return true;
  const std::string dir = IncludeTrailingBackslash(f);
  const DWORD attr = Attributes(dir);
  if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) return true;  // nothing there
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return false;  // a link is neither entered nor removed

  // One listing, closed before anything is removed: an open search keeps its folder in use.
  bool empty = true;
  std::vector<std::string> subs;
  {
    WIN32_FIND_DATAW fd;
    TFindHandle find(::FindFirstFileW(AllIn(dir).c_str(), &fd));
    if (find) {
      do {
        if (IsStopped()) break;
        if (IsDots(fd.cFileName)) continue;
        std::string name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          empty = false;  // a link counts as content: its folder stays with it
        } else if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) || !IsPlainName(name)) {
          empty = false;  // a name that is never handed to a file call: content that stays
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          subs.push_back(name);
        } else {
          empty = false;
        }
      } while (::FindNextFileW(find.Get(), &fd));
    }
  }
  for (const std::string& name : subs) {
    if (IsStopped()) break;
    RemoveEmptyTree(dir + name + "\\");
  }
  // A found folder whose turn in the clean is still to come is removed in that turn, as itself.
  const bool waits = !pendingFolders_.empty() && pendingFolders_.count(FolderKey(dir));
  if (empty && !IsStopped() && !SameFolder(dir, KeepFolder) && !waits && !GuardKeepsFolder(dir)) {
    if (!::RemoveDirectoryW(LongPath(dir).c_str())) Log(LVL_WARNING, "Deltree failed: " + f);
  }
  return empty;
}

bool TCore::CleanOthers() {
  Log(LVL_DEBUG, "Cleaning others...");
  const TCoreOptions& o = Init.Options.Core;
  const struct {
    bool enabled;
    const char* trace;
    TMiscFolder folder;
  } passes[] = {
      {o.IECache, "Cleaning IE Cache subfolders...", MF_IECACHE},
      {o.UserTemp, "Cleaning User temp subfolders...", MF_USERTEMP},
  };
  for (const auto& p : passes) {
    if (!p.enabled) continue;
    Log(LVL_DEBUG, p.trace);
    std::string f;
    if (misc::GetFolder(p.folder, f) && !f.empty()) f = IncludeTrailingBackslash(f);
    KeepFolder = f;
    RemoveEmptyTree(f);
  }
  return true;
}

}  // namespace tnx
