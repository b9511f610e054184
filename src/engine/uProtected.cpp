// The table of protected locations and its exceptions, and the tests over it.
#include "uProtected.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "uMasks.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Which folder a line of the table is laid over.
enum class TBase : uint8_t {
  Windows,        // the Windows folder
  DriveRoot,      // the root of whatever drive or share the path is on
  ProgramFolder,  // the program's own folder
  ProgramFiles,   // each program-files folder
  Anywhere,       // any folder at all
};

// What of the line's folder it takes.
enum class TReach : uint8_t {
  Tree,   // the folder and everything in it
  Self,   // the folder itself
  Below,  // everything in the folder, not the folder itself
  Files,  // the objects right in the folder whose names match
  Deep,   // the objects at any depth in the folder whose names match
};

struct TLine {
  TBase base;
  const char* folder;  // below the base, components ended by "\", each a mask; "" the base itself
  TReach reach;
  const char* names;   // masks separated by "|", for Files and Deep
  const char* reason;  // protected lines only
};

// The protected places. Of two lines that take a path, the later one names it (the system
// folder rather than the Windows folder).
const TLine kProtected[] = {
    {TBase::Windows, "", TReach::Tree, nullptr, "the Windows folder"},
    {TBase::Windows, "system32\\", TReach::Tree, nullptr, "the system folder"},
    {TBase::Windows, "sysnative\\", TReach::Tree, nullptr, "the system folder (Sysnative)"},
    {TBase::Windows, "syswow64\\", TReach::Tree, nullptr, "the 32-bit system folder"},
    {TBase::Windows, "winsxs\\", TReach::Tree, nullptr, "the component store"},
    // ntldr, ntdetect.com and boot.ini start the systems before the boot manager.
    {TBase::DriveRoot, "", TReach::Files,
     "bootmgr|bootnxt|pagefile.sys|hiberfil.sys|swapfile.sys|ntldr|ntdetect.com|boot.ini", "a boot file"},
    {TBase::DriveRoot, "boot\\", TReach::Tree, nullptr, "the boot folder"},
    {TBase::DriveRoot, "efi\\", TReach::Tree, nullptr, "the EFI boot folder"},
    // The program's own folder: the folder itself, every file right in it (the binaries, the
    // options, the options kept aside) and the shipped data folders. Its traces and saved
    // lists are the user's to clean; a folder of anybody else's there is not the program's.
    {TBase::ProgramFolder, "", TReach::Self, nullptr, "the program's own folder"},
    {TBase::ProgramFolder, "", TReach::Files, "*", "the program's own folder"},
    {TBase::ProgramFolder, "defines\\", TReach::Tree, nullptr, "the program's own folder"},
    {TBase::ProgramFolder, "languages\\", TReach::Tree, nullptr, "the program's own folder"},
    {TBase::ProgramFolder, "updates\\", TReach::Tree, nullptr, "the program's own folder"},
    {TBase::ProgramFiles, "", TReach::Deep, "*.exe|*.dll|*.sys|*.ocx|*.msi", "a program file in a program-files folder"},
    // The hives with their transaction logs (".LOG1", "{...}.TM.blf", "...regtrans-ms").
    {TBase::Anywhere, "", TReach::Deep, "ntuser.dat*|usrclass.dat*", "a user's registry hive"},
};

// The closed list of exceptions: each opens what it takes to the protected lines of its own base
// only (an exception in the Windows folder never opens a user hive lying there). They are what
// the built-in categories take today, and the junk folders of current Windows.
const TLine kExceptions[] = {
    // Windows logs: the masks of "defines\windows.def", right in the Windows folder (the log of
    // an update, "KB123456.log", among them).
    {TBase::Windows, "", TReach::Files, "*.log|*.tmp|*.bak|*.old|*.dmp|*._mp", nullptr},
    // Update uninstall folders and orphan hotfix backups.
    {TBase::Windows, "$ntuninstall*\\", TReach::Tree, nullptr, nullptr},
    {TBase::Windows, "$ntservicepackuninstall*\\", TReach::Tree, nullptr, nullptr},
    {TBase::Windows, "$msi??uninstall*\\", TReach::Tree, nullptr, nullptr},
    {TBase::Windows, "$hf_mig$\\kb*\\", TReach::Tree, nullptr, nullptr},
    // Internet Explorer 7 and 8 update backups.
    {TBase::Windows, "ie7updates\\kb*\\", TReach::Tree, nullptr, nullptr},
    {TBase::Windows, "ie8updates\\kb*\\", TReach::Tree, nullptr, nullptr},
    // Windows temps, prefetch files, user-mode debug logs, the offline files cache.
    {TBase::Windows, "temp\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "prefetch\\", TReach::Files, "*.pf", nullptr},
    {TBase::Windows, "debug\\usermode\\", TReach::Files, "*.log|*.bak", nullptr},
    {TBase::Windows, "csc\\", TReach::Below, nullptr, nullptr},
    // WMI logs, in each form a 32-bit program reaches the system folder by.
    {TBase::Windows, "system32\\wbem\\logs\\", TReach::Files, "*.log|*.lo_", nullptr},
    {TBase::Windows, "sysnative\\wbem\\logs\\", TReach::Files, "*.log|*.lo_", nullptr},
    {TBase::Windows, "syswow64\\wbem\\logs\\", TReach::Files, "*.log|*.lo_", nullptr},
    // Junk folders of current Windows.
    {TBase::Windows, "logs\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "system32\\logfiles\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "sysnative\\logfiles\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "syswow64\\logfiles\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "minidump\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "livekernelreports\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "softwaredistribution\\download\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "softwaredistribution\\deliveryoptimization\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "serviceprofiles\\networkservice\\appdata\\local\\microsoft\\windows\\deliveryoptimization\\cache\\",
     TReach::Below, nullptr, nullptr},
    {TBase::Windows, "serviceprofiles\\localservice\\appdata\\local\\fontcache\\", TReach::Below, nullptr, nullptr},
    {TBase::Windows, "system32\\", TReach::Files, "fntcache.dat", nullptr},
    {TBase::Windows, "sysnative\\", TReach::Files, "fntcache.dat", nullptr},
    {TBase::Windows, "syswow64\\", TReach::Files, "fntcache.dat", nullptr},
    // The previous installation that an upgrade leaves at the drive root.
    {TBase::DriveRoot, "windows.old\\", TReach::Tree, nullptr, nullptr},
    // The program's traces and saved lists ("traces\", "saves\") are in no protected line.
};

using TComps = std::vector<std::string>;

// A full path as its components, lower-cased (A to Z): the root first ("c:", or "\\server\share"),
// then one per name. False for a path that is not full or that climbs above its root.
bool SplitPath(const std::string& input, TComps& out, bool& folder) {
  out.clear();
  std::string p = input;
  std::replace(p.begin(), p.end(), '/', '\\');
  folder = !p.empty() && p.back() == '\\';
  if (StartsWith(p, "\\\\?\\") || StartsWith(p, "\\\\.\\")) {
    p.erase(0, 4);
    if (p.size() >= 4 && SameTextAZ(p.substr(0, 4), "unc\\")) p = "\\\\" + p.substr(4);
  }
  size_t at = 0;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
    if (p.size() > 2 && p[2] != '\\') return false;  // "c:name" is relative to the drive's folder
    out.push_back(LowerAZ(p.substr(0, 2)));
    at = 2;
  } else if (StartsWith(p, "\\\\")) {
    const size_t server = p.find('\\', 2);
    if (server == std::string::npos || server == 2) return false;
    size_t share = p.find('\\', server + 1);
    if (share == std::string::npos) share = p.size();
    if (share == server + 1) return false;
    out.push_back(LowerAZ(p.substr(0, share)));
    at = share;
  } else {
    return false;
  }
  while (at < p.size()) {
    if (p[at] == '\\') {
      ++at;
      continue;
    }
    size_t end = p.find('\\', at);
    if (end == std::string::npos) end = p.size();
    std::string name = p.substr(at, end - at);
    at = end;
    if (name == ".") continue;
    if (name == "..") {
      if (out.size() <= 1) return false;
      out.pop_back();
      continue;
    }
    // Windows drops the dots and blanks that end a name: "windows." is the Windows folder.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return false;
    out.push_back(LowerAZ(name));
  }
  return true;
}

TComps SplitMasks(const char* text, char sep) {
  TComps out;
  std::string cur;
  for (const char* c = text; c && *c; ++c) {
    if (*c == sep) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

// One line of the table laid over one base folder (none for the drive root and anywhere lines,
// whose base comes from the path).
struct TProtectedLocations::TPlace {
  const TLine* line = nullptr;
  bool exception = false;
  TComps base;
  std::vector<std::shared_ptr<TMask>> folder;  // one per component below the base
  std::vector<std::shared_ptr<TMask>> names;

  // The components of `path` below this place's base, or false when the path is not there.
  bool Relative(const TComps& path, size_t& from) const {
    switch (line->base) {
      case TBase::DriveRoot:
        from = 1;
        return !path.empty();
      case TBase::Anywhere:
        from = 1;
        return !path.empty();
      default:
        if (base.empty() || path.size() < base.size()) return false;
        for (size_t i = 0; i < base.size(); ++i)
          if (path[i] != base[i]) return false;
        from = base.size();
        return true;
    }
  }

  bool NameMatches(const std::string& name) const {
    for (const auto& m : names)
      if (m->Matches(name)) return true;
    return false;
  }

  // Whether the line takes the object at `path` (a folder when `folder`). Files and Deep lines
  // take files only: a folder named "setup.exe" is none of their business.
  bool Takes(const TComps& path, bool isFolder) const {
    size_t from = 0;
    if (!Relative(path, from)) return false;
    const size_t rel = path.size() - from;
    if ((line->reach == TReach::Files || line->reach == TReach::Deep) && isFolder) return false;
    if (line->base == TBase::Anywhere) return rel >= 1 && NameMatches(path.back());
    const size_t depth = folder.size();
    if (rel < depth) return false;
    for (size_t i = 0; i < depth; ++i)
      if (!folder[i]->Matches(path[from + i])) return false;
    switch (line->reach) {
      case TReach::Tree: return true;
      case TReach::Self: return rel == depth;
      case TReach::Below: return rel > depth;
      case TReach::Files: return rel == depth + 1 && NameMatches(path.back());
      case TReach::Deep: return rel > depth && NameMatches(path.back());
    }
    return false;
  }

  // Whether an exception could open something at or below `path` (a folder).
  bool ReachesInto(const TComps& path) const {
    size_t from = 0;
    if (!Relative(path, from)) {
      // The path lies above this place's base: the base is somewhere below it.
      if (line->base == TBase::DriveRoot || line->base == TBase::Anywhere || base.size() <= path.size()) return false;
      for (size_t i = 0; i < path.size(); ++i)
        if (path[i] != base[i]) return false;
      return true;
    }
    if (line->base == TBase::Anywhere) return true;
    const size_t rel = path.size() - from;
    const size_t n = std::min(rel, folder.size());
    for (size_t i = 0; i < n; ++i)
      if (!folder[i]->Matches(path[from + i])) return false;
    if (rel <= folder.size()) return true;  // the exception's folder is at or below the path
    // The path is inside the exception's folder.
    return line->reach == TReach::Tree || line->reach == TReach::Below || line->reach == TReach::Deep;
  }
};

TProtectedLocations::TProtectedLocations(const TProtectedFolders& f) {
  auto lay = [this](const TLine& line, bool exception, const std::string& baseFolder) {
    TPlace p;
    p.line = &line;
    p.exception = exception;
    if (line.base != TBase::DriveRoot && line.base != TBase::Anywhere) {
      bool folder = false;
      if (baseFolder.empty() || !SplitPath(baseFolder, p.base, folder)) return;
    }
    for (const std::string& c : SplitMasks(line.folder, '\\')) p.folder.push_back(std::make_shared<TMask>(c));
    for (const std::string& m : SplitMasks(line.names, '|')) p.names.push_back(std::make_shared<TMask>(m));
    places_.push_back(std::move(p));
  };
  auto layAll = [&](const TLine& line, bool exception) {
    switch (line.base) {
      case TBase::Windows: lay(line, exception, f.Windows); break;
      case TBase::ProgramFolder: lay(line, exception, f.ProgramFolder); break;
      case TBase::ProgramFiles:
        for (const std::string& pf : f.ProgramFiles) lay(line, exception, pf);
        break;
      default: lay(line, exception, std::string()); break;
    }
  };
  for (const TLine& l : kProtected) layAll(l, false);
  for (const TLine& l : kExceptions) layAll(l, true);
}

TProtectedLocations::~TProtectedLocations() = default;
TProtectedLocations::TProtectedLocations(TProtectedLocations&&) noexcept = default;
TProtectedLocations& TProtectedLocations::operator=(TProtectedLocations&&) noexcept = default;

bool TProtectedLocations::IsProtectedPath(const std::string& utf8Path, std::string* reason) const {
  TComps path;
  bool folder = false;
  if (!SplitPath(utf8Path, path, folder)) {
    if (reason) *reason = "not a full path";
    return true;
  }
  const TPlace* taken = nullptr;
  for (const TPlace& p : places_) {
    if (p.exception || !p.Takes(path, folder)) continue;
    bool opened = false;
    for (const TPlace& x : places_)
      if (x.exception && x.line->base == p.line->base && x.base == p.base && x.Takes(path, folder)) {
        opened = true;
        break;
      }
    if (!opened) taken = &p;
  }
  if (!taken) return false;
  if (reason) *reason = taken->line->reason;
  return true;
}

bool TProtectedLocations::IsProtectedTree(const std::string& folder, std::string* reason) const {
  TComps path;
  bool isFolder = false;
  if (!SplitPath(folder, path, isFolder)) {
    if (reason) *reason = "not a full path";
    return true;
  }
  // A line that takes the folder with everything in it, and no exception of its base that
  // opens anything at or below the folder.
  const TPlace* taken = nullptr;
  for (const TPlace& p : places_) {
    if (p.exception || p.line->reach != TReach::Tree || !p.Takes(path, true)) continue;
    bool opened = false;
    for (const TPlace& x : places_)
      if (x.exception && x.line->base == p.line->base && x.base == p.base && x.ReachesInto(path)) {
        opened = true;
        break;
      }
    if (!opened) taken = &p;
  }
  if (!taken) return false;
  if (reason) *reason = taken->line->reason;
  return true;
}

bool TProtectedLocations::IsProtectedRegistryKey(const std::string& key, std::string* reason) {
  TComps parts;
  std::string cur;
  for (char c : key + "\\") {
    if (c != '\\') {
      cur += c;
    } else if (!cur.empty()) {
      parts.push_back(UpperAZ(cur));
      cur.clear();
    }
  }
  if (parts.empty()) return false;
  // The native form "\REGISTRY\MACHINE\..." names the same keys.
  if (parts.size() >= 2 && parts[0] == "REGISTRY" && parts[1] == "MACHINE") {
    parts.erase(parts.begin());
    parts[0] = "HKLM";
  }
  const std::string& hive = parts[0];
  if (hive == "HKCC" || hive == "HKEY_CURRENT_CONFIG") {
    if (reason) *reason = "HKEY_CURRENT_CONFIG, a view of HKLM\\SYSTEM";
    return true;
  }
  if ((hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE") && parts.size() >= 2 &&
      (parts[1] == "SYSTEM" || parts[1] == "SAM" || parts[1] == "SECURITY")) {
    if (reason) *reason = "the system's registry hive HKLM\\" + parts[1];
    return true;
  }
  return false;
}

TProtectedLocations TProtectedLocations::OfSystem(const std::string& programFolder) {
  TProtectedFolders f;
  wchar_t buf[MAX_PATH + 1];
  auto narrow = [](const wchar_t* w) {
    std::string s;
    if (!TryNarrow(w, wcslen(w), s) || s.empty()) return std::string();
    return IncludeTrailingBackslash(s);
  };
  UINT n = ::GetWindowsDirectoryW(buf, MAX_PATH + 1);
  if (n > 0 && n <= MAX_PATH) f.Windows = narrow(buf);
  f.ProgramFolder = programFolder;
  auto add = [&f](const std::string& folder) {
    if (folder.empty()) return;
    for (const std::string& known : f.ProgramFiles)
      if (SameTextAZ(known, folder)) return;
    f.ProgramFiles.push_back(folder);
  };
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86})
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf))) add(narrow(buf));
  // A 32-bit program on 64-bit Windows is told the (x86) folder for both: the other one it reads
  // from the environment.
  for (const wchar_t* var : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
    const DWORD len = ::GetEnvironmentVariableW(var, buf, MAX_PATH + 1);
    if (len > 0 && len <= MAX_PATH) add(narrow(buf));
  }
  return TProtectedLocations(f);
}

std::string LongPathForCheck(const std::string& path) {
  if (path.find('~') == std::string::npos) return path;
  std::string head = path;
  std::string tail;
  // The longest part of the path that exists is made long; the rest cannot hold a short name
  // that leads anywhere, since it does not exist.
  for (int guard = 0; guard < 512 && head.size() > 3; ++guard) {
    std::wstring w;
    if (!TryWiden(head, w)) return path;
    const DWORD need = ::GetLongPathNameW(w.c_str(), nullptr, 0);
    if (need > 0) {
      std::wstring out(need, L'\0');
      const DWORD got = ::GetLongPathNameW(w.c_str(), &out[0], need);
      std::string narrow;
      if (got > 0 && got < need && TryNarrow(out.c_str(), got, narrow)) return narrow + tail;
      return path;
    }
    const std::string trimmed = ExcludeTrailingBackslash(head);
    const size_t cut = trimmed.find_last_of("\\/");
    if (cut == std::string::npos) return path;
    tail = trimmed.substr(cut + 1) + (head.size() != trimmed.size() ? "\\" : "") + tail;
    head = trimmed.substr(0, cut + 1);
  }
  return path;
}

}  // namespace tnx
