// Variables and wildcards of community definition paths.
#include "uCommunityPaths.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>
#include <unordered_map>

#include "uCommunityMatch.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Turns a path of the definitions into the real files and folders it names. The machine's folders
// are gathered first, then variables are replaced by their values, which can make several paths
// out of one, and each resulting path is walked component by component against a file system probe
// to resolve its wildcards. The probe is a pair of functions, so the direct one can be wrapped in
// a cache that shares its answers between both functions. Folder values are held without a
// trailing backslash, while the folders a wildcard walk returns end in one; that ending tells them
// from files.
std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR p = nullptr;
  std::string out;
  // KF_FLAG_DONT_VERIFY yields the path even when the folder does not exist, so existence is left
  // to later probes. On failure the result is an empty string.
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &p)) && p) {
    if (!TryNarrow(p, wcslen(p), out)) out.clear();
  }
  ::CoTaskMemFree(p);
  return ExcludeTrailingBackslash(out);
}

// Reads one variable as UTF-8. An unset variable and an empty one both give a length of 0 and so
// both return false.
bool EnvironmentValue(const std::string& name, std::string& value) {
  std::wstring wname;
  if (!TryWiden(name, wname)) return false;
  std::wstring buf(256, L'\0');
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), &buf[0], static_cast<DWORD>(buf.size()));
    if (n == 0) return false;
    // On success n leaves out the final NUL and is below the buffer size; otherwise it is the size
    // needed, NUL included. A value of 256 characters returns 257, the buffer grows to 258, and
    // the second call returns 256. It loops because the value may have grown between two calls.
    if (n < buf.size()) return TryNarrow(buf.data(), n, value);
    buf.resize(n + 1);
  }
}

std::string EnvironmentFolder(const char* name) {
  std::string v;
  return EnvironmentValue(name, v) ? ExcludeTrailingBackslash(v) : std::string();
}

// The folder in a form ready for appending "\rest": no trailing backslash ("C:" for a root).
std::string Bare(const std::string& folder) { return ExcludeTrailingBackslash(folder); }

// Names the expansion knows; every other one goes to the environment.
enum class TVar { ProgramFiles, CommonFiles, Folder, Text };
// Ties a variable name to the member of TCommunityFolders that holds its value, so a new folder
// variable needs a table row and no new branch.
struct TVarName {
  const char* name;  // lower-case
  TVar kind;
  std::string TCommunityFolders::*field;
};
const TVarName kVars[] = {
    {"localappdata", TVar::Folder, &TCommunityFolders::LocalAppData},
    {"appdata", TVar::Folder, &TCommunityFolders::AppData},
    {"locallowappdata", TVar::Folder, &TCommunityFolders::LocalLowAppData},
    {"programdata", TVar::Folder, &TCommunityFolders::ProgramData},
    {"commonappdata", TVar::Folder, &TCommunityFolders::ProgramData},
    {"userprofile", TVar::Folder, &TCommunityFolders::UserProfile},
    {"public", TVar::Folder, &TCommunityFolders::Public},
    {"documents", TVar::Folder, &TCommunityFolders::Documents},
    {"pictures", TVar::Folder, &TCommunityFolders::Pictures},
    {"music", TVar::Folder, &TCommunityFolders::Music},
    {"video", TVar::Folder, &TCommunityFolders::Video},
    {"temp", TVar::Folder, &TCommunityFolders::Temp},
    {"windir", TVar::Folder, &TCommunityFolders::WinDir},
    {"systemdrive", TVar::Folder, &TCommunityFolders::SystemDrive},
    {"username", TVar::Text, &TCommunityFolders::UserName},
    {"programfiles", TVar::ProgramFiles, &TCommunityFolders::ProgramFiles},
    {"commonprogramfiles", TVar::CommonFiles, &TCommunityFolders::CommonFiles},
};

// The values of one variable: two for the program folders on 64-bit Windows.
bool VariableValues(const std::string& name, const TCommunityFolders& f, std::vector<std::string>& values,
                    bool& isFolder) {
  const std::string lower = LowerAZ(name);
  values.clear();
  isFolder = true;
  for (const TVarName& v : kVars) {
    if (lower != v.name) continue;
    const std::string& value = f.*(v.field);
    if (v.kind == TVar::ProgramFiles || v.kind == TVar::CommonFiles) {
      // The native folder comes first and the other is added when it differs: "C:\Program Files"
      // and "C:\Program Files (x86)" give two values, equal folders give one, so nothing is
      // searched twice.
      const std::string& native = v.kind == TVar::ProgramFiles ? f.ProgramFilesNative : f.CommonFilesNative;
      if (!native.empty()) values.push_back(Bare(native));
      if (!value.empty() && !SameTextAZ(Bare(value), Bare(native))) values.push_back(Bare(value));
    } else if (!value.empty()) {
      values.push_back(v.kind == TVar::Text ? value : Bare(value));
    }
    isFolder = v.kind != TVar::Text;
    // A name in the table whose folder is empty fails here and does not fall through to the
    // environment.
    return !values.empty();
  }
  std::string value;
  // Names outside the table end up here. isFolder is still true, so their values count as folders.
  if (!f.Environment || !f.Environment(name, value) || value.empty()) return false;
  values.push_back(Bare(value));
  return true;
}

// c:\windows\system32\x -> c:\windows\sysnative\x for a 32-bit process on 64-bit Windows.
std::string ThroughSysnative(const std::string& path, const TCommunityFolders& f) {
  // Windows redirects System32 to SysWOW64 for a 32-bit process; the Sysnative alias reaches the
  // real folder. Other processes need no change, and without both folders the path cannot be
  // rewritten.
  if (!f.Wow64 || f.System.empty() || f.WinDir.empty()) return path;
  if (!FolderAtOrBelow(path, f.System)) return path;
  const std::string sys = Bare(f.System);
  // The remainder starts at its backslash, or is empty when the path is the system folder itself.
  return Bare(f.WinDir) + "\\Sysnative" + path.substr(sys.size());
}

// Accepts names that ordinary Windows paths can express. A trailing dot or space is refused
// because Windows strips it, so the path would name a different file. Bytes are read as unsigned
// so that UTF-8 bytes from 0x80 up do not look like control characters.
bool PlainWindowsName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 32 || std::string("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string::npos) return false;
  return name.back() != '.' && name.back() != ' ';
}

}  // namespace

std::vector<std::string> TCommunityFolders::ProtectedFolders() const {
  std::vector<std::string> out;
  if (!WinDir.empty()) out.push_back(WinDir);
  if (!System.empty()) out.push_back(System);
  if (!WinDir.empty()) {
    // The aliases are listed beside the real folder because a path rewritten by ThroughSysnative
    // no longer starts with System.
    out.push_back(Bare(WinDir) + "\\Sysnative");
    out.push_back(Bare(WinDir) + "\\SysWOW64");
  }
  return out;
}

TCommunityFolders CommunityFoldersOfSystem() {
  TCommunityFolders f;
  f.LocalAppData = KnownFolder(FOLDERID_LocalAppData);
  f.AppData = KnownFolder(FOLDERID_RoamingAppData);
  f.LocalLowAppData = KnownFolder(FOLDERID_LocalAppDataLow);
  f.ProgramData = KnownFolder(FOLDERID_ProgramData);
  f.UserProfile = KnownFolder(FOLDERID_Profile);
  f.Public = KnownFolder(FOLDERID_Public);
  f.Documents = KnownFolder(FOLDERID_Documents);
  f.Pictures = KnownFolder(FOLDERID_Pictures);
  f.Music = KnownFolder(FOLDERID_Music);
  f.Video = KnownFolder(FOLDERID_Videos);
  f.WinDir = KnownFolder(FOLDERID_Windows);
  f.System = KnownFolder(FOLDERID_System);
  // A 32-bit process gets the x86 folders for FOLDERID_ProgramFiles; the 64-bit ones are only
  // in its environment.
  f.ProgramFiles = KnownFolder(FOLDERID_ProgramFilesX86);
  f.CommonFiles = KnownFolder(FOLDERID_ProgramFilesCommonX86);
  wchar_t temp[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  std::string t;
  // A return value above MAX_PATH is the size needed and not a length, so the buffer is not read
  // then and Temp stays empty.
  if (n > 0 && n <= MAX_PATH && TryNarrow(temp, n, t)) f.Temp = ExcludeTrailingBackslash(t);
  f.SystemDrive = EnvironmentFolder("SystemDrive");
  // Fallback from the Windows folder: "C:\Windows" gives "C:".
  if (f.SystemDrive.empty() && f.WinDir.size() >= 2 && f.WinDir[1] == ':') f.SystemDrive = f.WinDir.substr(0, 2);
  EnvironmentValue("USERNAME", f.UserName);
  BOOL wow = FALSE;
  // True for a 32-bit process on 64-bit Windows; it switches on both the Sysnative rewriting and
  // the native program folders below.
  f.Wow64 = ::IsWow64Process(::GetCurrentProcess(), &wow) && wow;
  if (f.Wow64) {
    f.ProgramFilesNative = EnvironmentFolder("ProgramW6432");
    f.CommonFilesNative = EnvironmentFolder("CommonProgramW6432");
  }
  f.Environment = EnvironmentValue;
  return f;
}

// Copies literal text and variable values from left to right onto every partial path. One variable
// without a value fails the whole path: why is then filled and out is left as it was.
bool ExpandCommunityVariables(const std::string& path, const TCommunityFolders& folders,
                              std::vector<TExpandedPath>& out, std::string& why) {
  // Partial expansions; a variable with two values doubles them (bounded: the file has at most
  // one program-folder variable in a path).
  std::vector<TExpandedPath> parts(1);
  // Two-valued variables double the list, so three of them give 2 * 2 * 2 = 8 paths.
  constexpr size_t kMaxExpansions = 8;
  size_t i = 0;
  while (i < path.size()) {
    const size_t open = path.find('%', i);
    const size_t close = open == std::string::npos ? std::string::npos : path.find('%', open + 1);
    const std::string name = close == std::string::npos ? std::string() : path.substr(open + 1, close - open - 1);
    // In "100%\%AppData%\x" the first pair of percent signs encloses just a backslash, so "100%"
    // is kept as text and the search resumes behind it, where %AppData% is found.
    if (close == std::string::npos || name.empty() || name.find('\\') != std::string::npos) {
      // No variable here: the text up to the next "%" (or the end) stands for itself.
      const size_t end = open == std::string::npos ? path.size() : open + 1;
      for (TExpandedPath& p : parts) p.Path += path.substr(i, end - i);
      i = end;
      continue;
    }
    for (TExpandedPath& p : parts) p.Path += path.substr(i, open - i);
    std::vector<std::string> values;
    bool isFolder = true;
    if (!VariableValues(name, folders, values, isFolder)) {
      why = "%" + name + "% has no value";
      return false;
    }
    std::vector<TExpandedPath> next;
    for (const TExpandedPath& p : parts) {
      for (const std::string& v : values) {
        if (next.size() >= kMaxExpansions) break;
        TExpandedPath e = p;
        // Remembered when the path begins with the variable: "%AppData%\x" sets it,
        // "C:\Users\%UserName%" does not.
        if (open == 0 && isFolder) e.VariableFolder = v;
        e.Path += v;
        next.push_back(std::move(e));
      }
    }
    parts.swap(next);
    i = close + 1;
  }
  for (TExpandedPath& p : parts) {
    // Done once the path is complete: in "%WinDir%\System32\x" the variable's value alone does not
    // yet lie in the system folder. The variable's folder goes through the same rewriting so that
    // it still fits the path.
    p.Path = ThroughSysnative(p.Path, folders);
    p.VariableFolder = ThroughSysnative(p.VariableFolder, folders);
  }
  out = std::move(parts);
  return true;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

TFileSystemProbe SystemFileSystemProbe() {
  TFileSystemProbe fs;
  fs.List = [](const std::string& folder, std::vector<TDirEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW fd;
    TFindHandle h(::FindFirstFileExW(WidePath(IncludeTrailingBackslash(folder) + "*").c_str(), FindExInfoBasic, &fd,
                                     FindExSearchNameMatch, nullptr, 0));
    if (!h) return false;
    do {
      std::string name;
      // Drops "." and "..", and names that cannot be turned into UTF-8 or written as a plain path,
      // since a path built from them would not lead back to the file.
      if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) || !PlainWindowsName(name)) continue;
      entries.push_back({std::move(name), fd.dwFileAttributes});
    } while (::FindNextFileW(h.Get(), &fd));
    return true;
  };
  fs.Attributes = [](const std::string& path, uint32_t& attributes) {
    const DWORD a = ::GetFileAttributesW(WidePath(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    attributes = a;
    return true;
  };
  return fs;
}

namespace {

// What a caching probe remembers. Keys are lower-cased (A to Z) paths without a trailing
// backslash.
class TProbeCache {
 public:
  explicit TProbeCache(TFileSystemProbe inner) : inner_(std::move(inner)) {}

  bool Attributes(const std::string& path, uint32_t& attributes) {
    // With the backslash dropped and the letters lowered, "C:\X\" and "c:\x" share one cache
    // entry.
    const std::string p = ExcludeTrailingBackslash(path);
    return Ask(p, LowerAZ(p), attributes);
  }

  bool List(const std::string& folder, std::vector<TDirEntry>& entries) {
    const std::string p = ExcludeTrailingBackslash(folder);
    const std::string lower = LowerAZ(p);
    auto it = listings_.find(lower);
    if (it == listings_.end()) {
      std::vector<TDirEntry> listed;
      // A missing parent saves the listing. Failures are stored like successes, so the same absent
      // folder is not listed again.
      const bool ok = ParentExists(p, lower) && inner_.List(folder, listed);
      if (ok) {
        // A listing tells the attributes of the folder and of everything in it for free.
        attributes_.emplace(lower, std::make_pair(true, static_cast<uint32_t>(FILE_ATTRIBUTE_DIRECTORY)));
        // emplace leaves an answer that is already there untouched. Listing "C:\X" with a file
        // "A.txt" stores "c:\x\a.txt", and a later probe of that file needs no system call.
        for (const TDirEntry& e : listed) attributes_.emplace(lower + "\\" + LowerAZ(e.Name), std::make_pair(true, e.Attributes));
      }
      it = listings_.emplace(lower, std::make_pair(ok, std::move(listed))).first;
    }
    entries = it->second.second;
    return it->second.first;
  }

 private:
  // "c:", "\\server\share" and the empty string are never asked about.
  static bool IsRoot(const std::string& lower) {
    // Roots end the upward recursion of ParentExists. "\\server\share" has no backslash after the
    // share name and is a root; "\\server\share\dir" has one and is not.
    if (lower.empty() || (lower.size() == 2 && lower[1] == ':')) return true;
    if (lower.size() < 2 || lower[0] != '\\' || lower[1] != '\\') return false;
    const size_t server = lower.find('\\', 2);
    return server == std::string::npos || lower.find('\\', server + 1) == std::string::npos;
  }

  // The folder above asked first, from the top down: a missing program folder is asked once
  // for all the paths below it.
  bool ParentExists(const std::string& path, const std::string& lower) {
    const size_t slash = lower.find_last_of('\\');
    if (slash == std::string::npos || IsRoot(lower.substr(0, slash)) || IsRoot(lower)) return true;
    uint32_t a = 0;
    // Lower-casing A to Z keeps the length, so one offset cuts both strings. A file in the
    // parent's place counts as no parent.
    return Ask(path.substr(0, slash), lower.substr(0, slash), a) && (a & FILE_ATTRIBUTE_DIRECTORY);
  }

  // Calls itself through ParentExists, one level up each time. For "c:\a\b\c" with "c:\a" missing,
  // "c:\a" is the one probe made; "c:\a\b" and the full path are stored as absent without asking
  // the system.
  bool Ask(const std::string& path, const std::string& lower, uint32_t& attributes) {
    auto it = attributes_.find(lower);
    if (it == attributes_.end()) {
      uint32_t a = 0;
      const bool exists = ParentExists(path, lower) && inner_.Attributes(path, a);
      // The iterator is taken anew because the recursion may have inserted entries and rehashed
      // the map.
      it = attributes_.emplace(lower, std::make_pair(exists, a)).first;
    }
    attributes = it->second.second;
    return it->second.first;
  }

  TFileSystemProbe inner_;
  // Answers are kept for the life of the cache, absent paths included, so changes on disk after
  // the first question go unnoticed.
  std::unordered_map<std::string, std::pair<bool, uint32_t>> attributes_;
  std::unordered_map<std::string, std::pair<bool, std::vector<TDirEntry>>> listings_;
};

}  // namespace

TFileSystemProbe CachingFileSystemProbe(TFileSystemProbe inner) {
  // Both functions, and any copies of the probe, hold the same cache, which lives until the last
  // of them is gone. It has no lock, so they must not be called from two threads at once.
  auto cache = std::make_shared<TProbeCache>(std::move(inner));
  TFileSystemProbe fs;
  fs.Attributes = [cache](const std::string& path, uint32_t& attributes) { return cache->Attributes(path, attributes); };
  fs.List = [cache](const std::string& folder, std::vector<TDirEntry>& entries) { return cache->List(folder, entries); };
  return fs;
}

// Resolves the path one component at a time, carrying the folders that match so far to the next
// level. Nothing found gives an empty list; a limit reached sets Truncated and leaves a partial
// one.
TWildcardResult ExpandWildcards(const std::string& path, const TFileSystemProbe& fs, bool lastMayBeFile,
                                const TWildcardLimits& limits) {
  TWildcardResult result;
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  // The root stays whole: "c:\" or "\\server\share\".
  size_t rootLen = 0;
  if (p.size() >= 3 && p[1] == ':' && p[2] == '\\') {
    rootLen = 3;
  } else if (StartsWith(p, "\\\\")) {
    const size_t server = p.find('\\', 2);
    const size_t share = server == std::string::npos ? std::string::npos : p.find('\\', server + 1);
    // "\\server\share\x*" has its share backslash at index 14, so the root is 15 characters long.
    // A bare "\\server\share" is all root.
    rootLen = share == std::string::npos ? p.size() : share + 1;
  } else {
    return result;  // not a full path: names nothing
  }
  // Drives, servers and shares are not enumerated, so a wildcard there names nothing.
  if (HasWildcard(p.substr(0, rootLen))) return result;
  std::vector<std::string> parts;
  for (size_t s = rootLen; s < p.size();) {
    const size_t e = p.find('\\', s);
    const std::string part = p.substr(s, e == std::string::npos ? std::string::npos : e - s);
    // Skips the empty pieces that doubled backslashes leave.
    if (!part.empty()) parts.push_back(part);
    if (e == std::string::npos) break;
    s = e + 1;
  }

  // The literal components before the first wildcard cost one probe together.
  size_t first = 0;
  std::string prefix = p.substr(0, rootLen);
  while (first < parts.size() && !HasWildcard(parts[first])) prefix += parts[first++] + "\\";
  uint32_t attrs = 0;
  if (first == parts.size()) {
    // No wildcard at all: the path itself.
    const std::string bare = ExcludeTrailingBackslash(prefix);
    // "C:" without its backslash means the current folder on that drive, so a drive root is asked
    // with it.
    if (!fs.Attributes(bare.size() == 2 ? prefix : bare, attrs)) return result;
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) result.Paths.push_back(prefix);
    else if (lastMayBeFile && !parts.empty()) result.Paths.push_back(bare);
    return result;
  }
  // A bare root is not probed; the first listing shows whether it is there.
  if (prefix.size() > rootLen) {
    if (!fs.Attributes(ExcludeTrailingBackslash(prefix), attrs) || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return result;
  }

  // For "C:\A\*\Cache\*.log" this starts as "C:\A\". If that holds P1 and P2, the next level is
  // those two, then one probe each for Cache, then one listing each for the logs: three listings
  // in all.
  std::vector<std::string> current{prefix};
  size_t listings = 0;
  std::vector<TDirEntry> entries;
  for (size_t i = first; i < parts.size() && !current.empty(); ++i) {
    const bool last = i + 1 == parts.size();
    const bool filesToo = last && lastMayBeFile;
    std::vector<std::string> next;
    for (const std::string& folder : current) {
      if (HasWildcard(parts[i])) {
        if (listings >= limits.MaxListings) {
          // Counted over all levels. Folders past the limit are skipped, and matches already
          // collected stay.
          result.Truncated = true;
          continue;
        }
        ++listings;
        if (!fs.List(folder, entries)) continue;
        for (const TDirEntry& e : entries) {
          // Junctions, symbolic links and other reparse points are passed over, since their
          // targets may lie outside the folder the path names.
          if (e.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
          const bool dir = (e.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
          // A file cannot have components below it, so files count just at the last level and when
          // the caller accepts them.
          if (!dir && !filesToo) continue;
          if (!CommunityMaskMatches(e.Name, parts[i])) continue;
          next.push_back(folder + e.Name + (dir ? "\\" : ""));
        }
      } else {
        // A literal component behind a wildcard costs a probe and no listing, and it keeps the
        // spelling of the pattern, while wildcard matches take the spelling on disk.
        const std::string candidate = folder + parts[i];
        if (!fs.Attributes(candidate, attrs) || (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const bool dir = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!dir && !filesToo) continue;
        next.push_back(candidate + (dir ? "\\" : ""));
      }
      // Applies to intermediate folders as well as to final results. Exactly MaxResults is not yet
      // truncation; one more cuts the level back, and the walk goes on with what is kept.
      if (next.size() > limits.MaxResults) {
        next.resize(limits.MaxResults);
        result.Truncated = true;
        break;
      }
    }
    current.swap(next);
  }
  result.Paths = std::move(current);
  return result;
}

}  // namespace tnx
