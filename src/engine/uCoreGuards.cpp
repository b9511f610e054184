// The guards of a scan and a clean: the locations no rule may clean (uProtected.h) and the
// user's exclusion list (uExclusions.h), asked where folder items are compiled, where the walk
// takes an object and again just before the clean removes one; and the user's own folders,
// which the junk-extension sweep leaves alone unless the folder list names them.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "uCommunityIds.h"
#include "uCommunityRegistry.h"
#include "uCore.h"
#include "uHandles.h"
#include "uMasks.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// The names a profile gives the user's own folders, in each language of Windows' own English
// names and in the older "My ..." form; a OneDrive folder may carry its organisation's name.
const char* const kUserFolderNames[] = {"Documents", "My Documents", "Desktop",   "Pictures",  "My Pictures",
                                        "Music",     "My Music",     "Videos",    "My Videos", "Downloads",
                                        "Saved Games", "OneDrive"};
// The current user's shell folders, which may lie anywhere (a second drive, a server).
const wchar_t* const kShellFolderValues[] = {
    L"Personal", L"Desktop", L"My Pictures", L"My Music", L"My Video",
    L"{374DE290-123F-4565-9164-39C4925E467B}",  // Downloads
    L"{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}",  // Saved Games
};
const wchar_t* const kOneDriveVariables[] = {L"OneDrive", L"OneDriveConsumer", L"OneDriveCommercial"};

bool IsDots(const wchar_t* n) { return n[0] == L'.' && (!n[1] || (n[1] == L'.' && !n[2])); }

// The folders right in `folder` (with its backslash) whose names match `pattern`; links left out.
TStringList Subfolders(const std::string& folder, const char* pattern) {
  TStringList out;
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(folder + pattern).c_str(), &fd));
  if (!h) return out;
  do {
    if (IsDots(fd.cFileName) || !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    std::string name;
    if (TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) && IsPlainName(name)) out.push_back(folder + name + "\\");
  } while (::FindNextFileW(h.Get(), &fd));
  return out;
}

std::string ExpandedFolder(const std::wstring& text) {
  wchar_t buf[MAX_PATH + 1];
  const DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), buf, MAX_PATH + 1);
  std::string out;
  if (n == 0 || n > MAX_PATH + 1 || !TryNarrow(buf, n - 1, out) || out.empty()) return std::string();
  return IncludeTrailingBackslash(out);
}

// The user's own folders of this machine, lower-cased with their backslash, each once: those of
// every profile by their usual names, and the current user's wherever they lie.
TStringList UserFolders() {
  TStringList found;
  auto add = [&found](const std::string& folder) {
    if (folder.empty() || !DirectoryExists(ExcludeTrailingBackslash(folder))) return;
    const std::string key = LowerAZ(IncludeTrailingBackslash(folder));
    if (std::find(found.begin(), found.end(), key) == found.end()) found.push_back(key);
  };
  std::string profiles;
  if (misc::GetFolder(MF_PROFILES, profiles) && !profiles.empty()) {
    for (const std::string& profile : Subfolders(IncludeTrailingBackslash(profiles), "*")) {
      for (const char* name : kUserFolderNames) add(profile + name + "\\");
      for (const std::string& f : Subfolders(profile, "OneDrive - *")) add(f);
    }
  }
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
    TRegKey hold(key);
    for (const wchar_t* value : kShellFolderValues) {
      wchar_t buf[MAX_PATH + 1];
      DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
      if (::RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS ||
          (type != REG_SZ && type != REG_EXPAND_SZ))
        continue;
      buf[size / sizeof(wchar_t)] = L'\0';
      add(ExpandedFolder(buf));
    }
  }
  for (const wchar_t* var : kOneDriveVariables) {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = ::GetEnvironmentVariableW(var, buf, MAX_PATH + 1);
    std::string folder;
    if (n > 0 && n <= MAX_PATH && TryNarrow(buf, n, folder)) add(IncludeTrailingBackslash(folder));
  }
  return found;
}

// A folder path as a mask of FolderExclude: "[" would start a set, so it stands for itself.
std::string LiteralMask(const std::string& path) {
  std::string r;
  for (char c : path) {
    if (c == '[') r += "[[]";
    else r += c;
  }
  return r;
}

bool Below(const std::string& folder, const std::string& root) {
  const std::string f = LowerAZ(IncludeTrailingBackslash(folder)), r = LowerAZ(IncludeTrailingBackslash(root));
  return f.size() > r.size() && StartsWith(f, r);
}

// Deeper than any update or cache folder; a bound on the recursion whatever the disk shows.
constexpr int kMaxInsideDepth = 64;

// The first object inside `folder` (with its backslash) that `list` excludes: `hit` gets its path
// and `field` the field of the list. A link is asked by its own path and never entered.
bool ExcludedInside(const TUserExclusions& list, const std::string& folder, std::string& hit, std::string& field,
                    int depth) {
  if (depth > kMaxInsideDepth) return false;
  std::wstring pattern = LongPath(folder);
  if (pattern.empty()) return false;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  std::vector<std::string> subs;
  {
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
    if (!h) return false;
    do {
      if (IsDots(fd.cFileName)) continue;
      std::string name;
      if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name)) continue;
      const std::string path = folder + name;
      if (list.IsExcluded(path, &field)) {
        hit = path;
        return true;
      }
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        subs.push_back(path + "\\");
    } while (::FindNextFileW(h.Get(), &fd));
  }
  for (const std::string& sub : subs)
    if (ExcludedInside(list, sub, hit, field, depth + 1)) return true;
  return false;
}

bool IsUpdate(int32_t type) { return type == CAT_WINUPDATES || type == CAT_IEUPDATES || type == CAT_WINUPDORPHAN; }

std::string RegistryKeyText(const TCommunityRegObject& o) {
  return std::string(o.Hive == TCommunityHive::LocalMachine ? "HKLM\\" : "HKCU\\") + o.Key;
}

}  // namespace

void TCore::PrepareGuards() {
  protected_ = std::make_unique<TProtectedLocations>(TProtectedLocations::OfSystem(Init.Options.Main.ProgramFolder));
  excluded_ = TUserExclusions(Init.Options.Core.Exclude);
  guardNoted_.clear();
  if (!excluded_.Empty()) Log(LVL_NOTICE, "Excluded by the user: " + Init.Options.Core.Exclude);
}

bool TCore::GuardRefusesFind(const std::string& path, bool folder) {
  if (!protected_) return false;
  std::string reason;
  // Asked of every object the walk finds: a file's path is taken as it is, without a copy, and
  // one without a "~" is its own long form.
  const std::string slashed = folder ? IncludeTrailingBackslash(path) : std::string();
  const std::string& full = folder ? slashed : path;
  const bool isProtected = full.find('~') == std::string::npos
                               ? protected_->IsProtectedPath(full, &reason)
                               : protected_->IsProtectedPath(LongPathForCheck(full), &reason);
  std::string field;
  if (!isProtected && !excluded_.IsExcluded(full, &field)) return false;
  // One line per folder and guard: a protected folder may hold thousands of matching names.
  const std::string where = LowerAZ(ExtractFilePath(ExcludeTrailingBackslash(full)));
  if (guardNoted_.insert((isProtected ? "p|" : "x|") + where).second) {
    if (isProtected) Log(LVL_WARNING, "Protected location, refused: " + where + " (" + reason + ")");
    else Log(LVL_INFO, "Excluded by the user, not found: " + where + " (" + field + ")");
  }
  return true;
}

bool TCore::GuardRefusesClean(const TFileRec& rec) {
  if (!protected_) return false;
  std::string reason;
  if (IsCommunityRegistryCategory(rec.Type)) {
    TCommunityRegObject o;
    if (DecodeCommunityRegObject(rec.Extra, o) && TProtectedLocations::IsProtectedRegistryKey(RegistryKeyText(o), &reason)) {
      Log(LVL_WARNING, "Protected location, not removed: " + rec.Name + " (" + reason + ")");
      return true;
    }
    return false;
  }
  const std::string extra = rec.ExtraFolder;
  for (const std::string* path : {&rec.Path, &extra}) {
    if (path->empty()) continue;
    const bool folder = path != &rec.Path || (rec.Attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (protected_->IsProtectedPath(LongPathForCheck(folder ? IncludeTrailingBackslash(*path) : *path), &reason)) {
      Log(LVL_WARNING, "Protected location, not removed: " + *path + " (" + reason + ")");
      return true;
    }
    std::string field;
    if (excluded_.IsExcluded(*path, &field)) {
      Log(LVL_WARNING, "Excluded by the user, not removed: " + *path + " (" + field + ")");
      return true;
    }
  }
  return false;
}

bool TCore::GuardKeepsFolder(const std::string& folder) {
  if (!protected_) return false;
  const std::string f = IncludeTrailingBackslash(folder);
  std::string why;
  if (protected_->IsProtectedPath(LongPathForCheck(f), &why)) {
    Log(LVL_WARNING, "Protected location, not removed: " + f + " (" + why + ")");
    return true;
  }
  if (excluded_.IsExcluded(f, &why)) {
    Log(LVL_INFO, "Excluded by the user, not removed: " + f + " (" + why + ")");
    return true;
  }
  return false;
}

bool TCore::GuardRefusesFolderObject(const TFileRec& rec, bool clean) {
  if (excluded_.Empty() || rec.Path.empty() || !(rec.Attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const bool update = IsUpdate(rec.Type);
  std::string hit, field;
  const std::string backup = update ? std::string(rec.ExtraFolder) : std::string();
  for (const std::string* folder : {&rec.Path, &backup}) {
    if (folder->empty()) continue;
    if (!ExcludedInside(excluded_, IncludeTrailingBackslash(*folder), hit, field, 0)) continue;
    Log(clean ? LVL_WARNING : LVL_INFO,
        std::string(update ? "Excluded by the user, its update is left whole: " : "Excluded by the user, its folder is not taken whole: ") +
            hit + " (" + field + ")");
    return true;
  }
  return false;
}

void TCore::RefuseGuardedItems() {
  if (!protected_) return;
  auto refused = [this](const std::unique_ptr<TFolderItem>& item) {
    // An item without a folder (one the system does not know) walks nothing.
    if (!item || item->Folder.empty()) return false;
    std::string reason;
    if (protected_->IsProtectedTree(LongPathForCheck(item->Folder), &reason)) {
      Log(LVL_WARNING, CategoryText(item->Type) + ": refused " + item->Folder + " (" + reason + ")");
      return true;
    }
    std::string field;
    if (excluded_.IsExcluded(item->Folder, &field)) {
      Log(LVL_INFO, CategoryText(item->Type) + ": excluded by the user " + item->Folder + " (" + field + ")");
      return true;
    }
    return false;
  };
  Items.erase(std::remove_if(Items.begin(), Items.end(), refused), Items.end());
}

bool TCore::GuardRefusesRegistryKey(const std::string& entry, bool machine, const std::string& key) {
  std::string reason;
  if (!TProtectedLocations::IsProtectedRegistryKey(std::string(machine ? "HKLM\\" : "HKCU\\") + key, &reason)) return false;
  Log(LVL_WARNING, entry + ": refused " + (machine ? "HKLM\\" : "HKCU\\") + key + " (" + reason + ")");
  return true;
}

void TCore::LeaveUserFolders(size_t firstItem) {
  if (firstItem >= Items.size()) return;
  TStringList named;
  for (const std::string& f : ParseDelimited(Init.Options.Core.System.AddFolders, LIST_SEP_FOLDERS))
    if (!Trim(f).empty()) named.push_back(LowerAZ(IncludeTrailingBackslash(Trim(f))));
  for (const std::string& folder : UserFolders()) {
    if (std::find(named.begin(), named.end(), folder) != named.end()) continue;  // the user asked for it
    bool left = false;
    for (size_t i = firstItem; i < Items.size(); ++i) {
      TFolderItem* item = Items[i].get();
      if (!item || item->Type != CAT_SYSJUNK || !Below(folder, item->Folder)) continue;
      if (!item->FolderExclude) item->FolderExclude = std::make_unique<TStringList>();
      // A folder the item leaves already (the profiles without the user temps) is not entered.
      bool already = false;
      for (const std::string& m : *item->FolderExclude)
        already = already || MatchesMask(folder, m) || (m.find_first_of("*?[") == std::string::npos && StartsWith(folder, LowerAZ(m)));
      if (already) continue;
      item->FolderExclude->push_back(LiteralMask(folder));
      left = true;
    }
    if (left) Log(LVL_INFO, "Left to the user: " + folder);
  }
}

}  // namespace tnx
