// Community entries in a scan and a clean: the builder that turns the entries the user turned
// on and this machine has into folder items, the walk's exclusion test, stage 5's registry
// objects and emptied-folder objects, and the removal of both.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "uCommunityDetect.h"
#include "uCommunityIds.h"
#include "uCommunityOptions.h"
#include "uCommunityRegistry.h"
#include "uCommunityResolve.h"
#include "uCore.h"
#include "uEmptyFolders.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

// What stage 2 resolved for the entries of this scan, for the walk and for stage 5.
struct TCore::TCommunityScan {
  std::shared_ptr<const TCommunityDefs> Defs;  // held for the scan: the work below points into it
  std::unordered_map<size_t, TCommunityExclusions> Exclusions;  // by entry index
  struct TRegKeyWork {
    size_t Entry;
    const TCommunityRegPath* Path;
  };
  std::vector<TRegKeyWork> RegKeys;
  // A REMOVESELF folder with the folders its entry keeps whole at or below it.
  struct TFolderWork {
    size_t Entry;
    std::string Folder;
    TStringList Keep;
  };
  std::vector<TFolderWork> RemoveSelf;
  // The entries whose program runs: their objects are found unchecked.
  std::unordered_set<size_t> Running;
};

namespace {

// Deeper than any real tree; a bound on the recursion whatever the disk shows.
constexpr int kMaxDepth = 200;

// A folder path as a mask of FolderExclude: "[" would start a set, so it stands for itself.
std::string LiteralMask(const std::string& path) {
  std::string r;
  for (char c : path) {
    if (c == '[') r += "[[]";
    else r += c;
  }
  return r;
}

bool IsDots(const wchar_t* n) { return n[0] == L'.' && (!n[1] || (n[1] == L'.' && !n[2])); }

bool KeptFolder(const std::string& folder, const TStringList& keep) {
  for (const std::string& k : keep)
    if (FolderAtOrBelow(folder, k)) return true;
  return false;
}

// A folder that the removal of an emptied tree takes, with the folders at or below it that go
// with it.
struct TEmptied {
  std::string Folder;
  size_t Folders = 0;
};

// Whether `folder` is left empty once the found objects are gone, and so removed: `n` is then
// the number of folders that go with it, itself included. When it stays, the outermost folders
// below it that go are appended to `out`, in listing order. A link, a name that is no plain
// Windows name and a file that was not found are content that stays; so is a folder the entry
// keeps whole. A found folder goes with what it holds.
bool Emptied(const std::string& folder, const std::unordered_set<std::string>& found, const TStringList& keep,
             int depth, size_t& n, std::vector<TEmptied>& out) {
  n = 0;
  if (depth > kMaxDepth) return false;
  bool nothingLeft = true;
  bool heldFound = false;  // a found object lies in it, or a folder the clean empties
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileExW(WidePath(folder + "*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0));
  if (!h) return false;
  std::vector<std::string> subs;
  do {
    if (IsDots(fd.cFileName)) continue;
    std::string name;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) ||
        !IsPlainName(name)) {
      nothingLeft = false;
    } else if (found.count(LowerAZ(folder + name))) {
      heldFound = true;
      continue;
    } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      subs.push_back(folder + name + "\\");
    } else {
      nothingLeft = false;
    }
  } while (::FindNextFileW(h.Get(), &fd));
  h.Reset();
  std::vector<TEmptied> below;
  size_t total = 0;
  for (const std::string& sub : subs) {
    size_t subN = 0;
    std::vector<TEmptied> subOut;
    if (Emptied(sub, found, keep, depth + 1, subN, subOut)) {
      below.push_back({sub, subN});
      total += subN;
      heldFound = true;
    } else {
      nothingLeft = false;
      for (TEmptied& e : subOut) below.push_back(std::move(e));
    }
  }
  // The rule's own folder goes once it is empty; a folder below it only when this clean empties
  // it: one that was empty before stays, and so does every folder that holds it.
  if (nothingLeft && !KeptFolder(folder, keep) && (depth == 0 || heldFound)) {
    n = total + 1;
    return true;
  }
  // What stays is not removed: only the emptied folders inside it are, each an object of its own.
  for (TEmptied& e : below)
    if (e.Folders) out.push_back(std::move(e));
  return false;
}

}  // namespace

std::unordered_set<std::string> RunningProcessNames() {
  std::unordered_set<std::string> names;
  THandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap) return names;
  PROCESSENTRY32W pe;
  pe.dwSize = sizeof(pe);
  if (!::Process32FirstW(snap.Get(), &pe)) return names;
  do {
    std::string name;
    if (TryNarrow(pe.szExeFile, wcslen(pe.szExeFile), name)) names.insert(LowerAZ(ExtractFileName(name)));
  } while (::Process32NextW(snap.Get(), &pe));
  return names;
}

bool TCore::HeldByRunningProgram(int32_t type) const {
  size_t index = 0;
  return community_ && !community_->Running.empty() && CommunityEntryIndex(type, index) &&
         community_->Running.count(index) != 0;
}

std::string TCore::CategoryText(int32_t type) {
  size_t index = 0;
  const TCommunityDefs* defs = Init.Options.Core.Community.Defs.get();
  if (CommunityEntryIndex(type, index) && defs && index < defs->Entries.size()) return defs->Entries[index].Name;
  return CategoryName(type);
}

void TCore::BuildCommunity() {
  Log(LVL_DEBUG, "Item community definitions...");
  community_.reset();
  RunningEntries.clear();
  RunningPrograms.clear();
  KeptCookieStores.clear();
  const TCOCommunity& options = Init.Options.Core.Community;
  if (!options.Defs || options.Defs->Entries.empty()) return;
  // A cookie database cannot be filtered by domain: while the keep list names any, it stays.
  const bool keepCookies = !CookieKeepDomains(Init.Options.Core.Cookies.KeepDomains).empty();
  // Listed at the first entry that names a program.
  bool processesKnown = false;
  std::unordered_set<std::string> running;
  auto scan = std::make_shared<TCommunityScan>();
  scan->Defs = options.Defs;
  const TCommunityChoice choice(options);
  // Made for the first entry that is on: it asks the disk once per path for the whole scan.
  std::unique_ptr<TCommunityEnvironment> env;
  const std::vector<TCommunityEntry>& entries = scan->Defs->Entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TCommunityEntry& e = entries[i];
    int32_t filesId = 0, regId = 0;
    if (!choice.IsEnabled(e) || !CommunityFilesCategory(i, filesId) || !CommunityRegistryCategory(i, regId)) continue;
    if (IsStopped()) break;
    if (!env) env = std::make_unique<TCommunityEnvironment>(TCommunityEnvironment::OfSystem());
    Log(LVL_DEBUG, "Name: " + e.Name);
    if (!IsCommunityEntryDetected(e, *env)) {
      Log(LVL_INFO, e.Name + ": not detected");
      continue;
    }
    if (e.CookieStore && keepCookies) {
      Log(LVL_NOTICE, e.Name + ": left whole, the cookie keep list names domains and this cookie database cannot be filtered by them");
      KeptCookieStores.push_back(e.Name);
      continue;
    }
    if (!e.Processes.empty()) {
      if (!processesKnown) {
        running = RunningProcessNames();
        processesKnown = true;
      }
      bool runs = false;
      for (const std::string& p : e.Processes) {
        if (!running.count(LowerAZ(p))) continue;
        runs = true;
        if (std::find_if(RunningPrograms.begin(), RunningPrograms.end(),
                         [&p](const std::string& q) { return SameTextAZ(p, q); }) == RunningPrograms.end())
          RunningPrograms.push_back(p);
      }
      if (runs) {
        Log(LVL_NOTICE, e.Name + ": its program runs, the objects are left unchecked (close it to clean)");
        RunningEntries.push_back(e.Name);
        scan->Running.insert(i);
      }
    }
    TResolvedEntry r = ResolveCommunityEntry(e, *env);
    for (const std::string& m : r.Messages) Log(LVL_WARNING, m);

    // The keys of one folder with the same flags become one item: the walk takes one item per
    // folder and flags, and a name matching two of its patterns is one object.
    std::unordered_map<std::string, TFolderItem*> merged;
    for (const TResolvedFileKey& k : r.Folders) {
      const bool recurse = k.Recurse || k.RemoveSelf;
      const std::string key = LowerAZ(k.Folder) + (recurse ? "|r" : "|") + (k.RemoveSelf ? "s" : "");
      TFolderItem*& item = merged[key];
      if (!item) {
        item = NewItem(k.Folder, filesId);
        item->SubFolders = recurse;
        item->ExtInclude = std::make_unique<TStringList>();
        if (recurse) {
          // The folders the entry keeps whole are not entered.
          for (const TCommunityExclusion& x : r.Exclusions.List()) {
            if (x.Kind != TCommunityExcludeKind::PathAll || !FolderAtOrBelow(x.Folder, k.Folder) ||
                FolderAtOrBelow(k.Folder, x.Folder))
              continue;
            if (!item->FolderExclude) item->FolderExclude = std::make_unique<TStringList>();
            item->FolderExclude->push_back(LiteralMask(LowerAZ(x.Folder)));
          }
        }
        if (k.RemoveSelf) {
          TCommunityScan::TFolderWork w{i, IncludeTrailingBackslash(k.Folder), {}};
          for (const TCommunityExclusion& x : r.Exclusions.List())
            if (x.Kind == TCommunityExcludeKind::PathAll && FolderAtOrBelow(x.Folder, k.Folder)) w.Keep.push_back(x.Folder);
          scan->RemoveSelf.push_back(std::move(w));
        }
        Log(LVL_INFO, e.Name + ": ADD " + k.Folder);
      }
      for (const std::string& p : k.Patterns) {
        const std::string mask = CommunityPatternToEngineMask(p);
        if (std::find(item->ExtInclude->begin(), item->ExtInclude->end(), mask) == item->ExtInclude->end())
          item->ExtInclude->push_back(mask);
      }
    }
    if (!r.Exclusions.Empty()) scan->Exclusions.emplace(i, std::move(r.Exclusions));

    for (const TCommunityRegPath& p : e.RegKeys) {
      // A key right below the hive ("HKCU\Software") holds every program's settings: never one
      // entry's to remove whole, as a drive root is no entry's folder.
      // Below HKU, the first key is a whole user's hive and the one below it (HKU\sid\Software)
      // what HKCU\Software is.
      const size_t depth = static_cast<size_t>(std::count(p.Key.begin(), p.Key.end(), '\\')) + 1;
      if (!p.HasValue && depth < (p.Hive == TCommunityHive::Users ? 3u : 2u)) {
        Log(LVL_WARNING, e.Name + ": RegKey" + std::to_string(p.Number) + " refused: " + p.Key +
                             " is a top-level key of its hive");
        continue;
      }
      if (GuardRefusesRegistryKey(e.Name + ": RegKey" + std::to_string(p.Number), p.Hive == TCommunityHive::LocalMachine,
                                  p.Key))
        continue;
      scan->RegKeys.push_back({i, &p});
    }
  }
  community_ = std::move(scan);
}

bool TCore::AcceptCommunity(int32_t type, const std::string& path, const TFolderEntry& entry) {
  // The walk takes files only; registry and folder objects come from stage 5.
  if (entry.IsDirectory() || IsCommunityRegistryCategory(type)) return false;
  size_t index = 0;
  if (!community_ || !CommunityEntryIndex(type, index)) return true;
  const auto x = community_->Exclusions.find(index);
  return x == community_->Exclusions.end() || !x->second.IsExcluded(path);
}

void TCore::ScanCommunity() {
  if (!community_ || IsStopped()) return;
  const TCommunityScan& scan = *community_;
  const bool checked = Init.Options.SelFoundObjs;

  // The folders that go once their files are removed, after those files: each folder that the
  // removal will take, the outermost ones, so that what is listed is what goes. Every found file
  // counts, whichever rule took it: the clean removes it all the same.
  if (!scan.RemoveSelf.empty()) {
    std::unordered_set<std::string> found;
    for (const TFileRec* r : FoundObjects)
      if (r && !r->Path.empty() && r->Path.back() != '\\') found.insert(LowerAZ(r->Path));
    TStringList listed;  // two rules of one tree list its folders once
    for (const TCommunityScan::TFolderWork& w : scan.RemoveSelf) {
      if (IsStopped()) return;
      if (GuardRefusesFind(w.Folder, true)) continue;  // a protected or excluded folder is no object
      int32_t filesId = 0;
      CommunityFilesCategory(w.Entry, filesId);
      std::vector<TEmptied> gone;
      size_t n = 0;
      if (Emptied(w.Folder, found, w.Keep, 0, n, gone)) gone.assign(1, TEmptied{w.Folder, n});
      for (const TEmptied& e : gone) {
        if (KeptFolder(e.Folder, listed)) continue;
        listed.push_back(e.Folder);
        auto rec = std::make_unique<TFileRec>();
        rec->Checked = checked && !scan.Running.count(w.Entry);
        rec->Type = filesId;
        rec->Path = e.Folder;
        rec->Root = ExtractFilePath(ExcludeTrailingBackslash(w.Folder));
        rec->Attributes = FILE_ATTRIBUTE_DIRECTORY;
        rec->Count = static_cast<int64_t>(e.Folders);
        rec->Extra = JoinDelimited(w.Keep, LIST_SEP_FOLDERS);
        if (w.Keep.empty()) rec->Extra.clear();
        Log(LVL_DEBUG, "FT " + std::to_string(filesId) + " FN " + e.Folder);
        FoundObjects.Add(rec.release());
        PostUpdate(WM_CORE_FOUND, "", false, 0, static_cast<int64_t>(e.Folders));
      }
    }
  }

  size_t lastEntry = static_cast<size_t>(-1);
  for (const TCommunityScan::TRegKeyWork& w : scan.RegKeys) {
    if (IsStopped()) return;
    const std::string& name = scan.Defs->Entries[w.Entry].Name;
    if (w.Entry != lastEntry) {
      lastEntry = w.Entry;
      Log(LVL_DEBUG, "Scanning registry of " + name);
      PostUpdate(WM_CORE_PROGRESS, name, false, 0, 0);
    }
    int32_t regId = 0;
    CommunityRegistryCategory(w.Entry, regId);
    for (const TCommunityRegObject& o : FindCommunityRegObjects(*w.Path, scan.Defs->Entries[w.Entry].RegExcludes)) {
      auto rec = std::make_unique<TFileRec>();
      rec->Checked = checked && !scan.Running.count(w.Entry);
      rec->Type = regId;
      rec->Name = CommunityRegObjectName(o);
      rec->Extra = EncodeCommunityRegObject(o);
      rec->Count = -1;
      Log(LVL_DEBUG, "FT " + std::to_string(regId) + " FN " + rec->Name);
      FoundObjects.Add(rec.release());
      PostUpdate(WM_CORE_FOUND, "", false, 0, 1);
    }
  }
}

bool TCore::IsCommunityObject(const TFileRec& rec) const {
  if (IsCommunityRegistryCategory(rec.Type)) return true;
  // A folder object: the one kind of community record whose path ends in a backslash.
  return IsCommunityCategory(rec.Type) && !rec.Path.empty() && rec.Path.back() == '\\';
}

bool TCore::RemoveCommunityObject(const TFileRec& rec) {
  if (IsCommunityRegistryCategory(rec.Type)) {
    TCommunityRegObject o;
    std::string why = "not a registry object";
    if (!DecodeCommunityRegObject(rec.Extra, o) || !RemoveCommunityRegObject(o, why)) {
      Log(LVL_WARNING, "Cannot delete: " + rec.Name + " (" + why + ")");
      return false;
    }
    return true;
  }
  if (!PlainPath(rec.Path) || LinkOnTheWay(rec.Path, rec.Root)) return false;
  const TStringList keep = rec.Extra.empty() ? TStringList() : ParseDelimited(rec.Extra, LIST_SEP_FOLDERS);
  Log(LVL_DEBUG, "Starting deltree " + rec.Path);
  // The rule's own folder goes once it is empty; a folder below it only when this clean emptied
  // it (one that was empty before the clean is not the rule's to take).
  const TEmptyFolderResult r = RemoveEmptyFolders(
      rec.Path, [&](const std::string& f) { return KeptFolder(f, keep) || GuardKeepsFolder(f); },
      [this] { return IsStopped(); },
      [this](const std::string& f) { return emptied_.count(LowerAZ(ExcludeTrailingBackslash(f))) > 0; });
  for (const std::string& f : r.Failed) Log(LVL_WARNING, "Deltree failed: " + f);
  // Removed only when it is gone: a folder that still holds what the user unchecked, or what
  // appeared since the scan, stays and is reported as not removed.
  if (!r.Failed.empty() || IsStopped()) return false;
  return !DirectoryExists(ExcludeTrailingBackslash(rec.Path));
}

}  // namespace tnx
