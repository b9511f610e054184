// Where things are: the system's folders by kind, installed applications, fixed drives.
#include "uMiscFolders.h"

#include <windows.h>
#include <shlobj.h>
#include <userenv.h>

#include <cstring>
#include <vector>

#include "IMisc.h"
#include "uMiscCommon.h"
#include "uMiscRegistry.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

static bool ShellFolder(int csidl, std::string& path) {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)) || !buf[0]) return false;
  return TryNarrow(buf, wcslen(buf), path);
}

static std::string NoBackslash(const std::string& path) {
  // A drive root keeps its backslash ("C:\"): without it "C:" names the drive's current folder.
  if (path.size() <= 3) return path;
  return ExcludeTrailingBackslash(path);
}

// A folder derived from another one counts only where it exists.
static bool Existing(const std::string& path, std::string& out) {
  DWORD a = PathAttributes(path);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  out = NoBackslash(path);
  return true;
}

static bool Sub(int csidl, const char* sub, std::string& out) {
  std::string base;
  return ShellFolder(csidl, base) && Existing(IncludeTrailingBackslash(base) + sub, out);
}

// Opera up to 12 keeps its cache in LocalAppData\Opera\Opera\cache; the later ones, built on
// another engine, in LocalAppData\Opera Software\Opera Stable\Cache.
static bool OperaCache(std::string& out) {
  return Sub(CSIDL_LOCAL_APPDATA, "Opera\\Opera\\cache", out) ||
         Sub(CSIDL_LOCAL_APPDATA, "Opera Software\\Opera Stable\\Cache", out);
}

static bool ProfilesFolder(std::string& out) {
  wchar_t buf[MAX_PATH] = {};
  DWORD n = MAX_PATH;
  std::string profiles;
  if (::GetProfilesDirectoryW(buf, &n) && buf[0] && TryNarrow(buf, wcslen(buf), profiles)) return Existing(profiles, out);
  // Without userenv's answer: the folder above the user's own profile.
  std::string profile;
  if (!ShellFolder(CSIDL_PROFILE, profile)) return false;
  return Existing(ExtractFilePath(ExcludeTrailingBackslash(profile)), out);
}

static bool UserTemp(std::string& out) {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  std::string temp;
  if (n == 0 || n > MAX_PATH || !TryNarrow(buf, n, temp)) return false;
  return Existing(temp, out);
}

// The system's temp folder: TEMP of the machine's environment, else Windows\Temp.
static bool WindowsTemp(std::string& out) {
  std::string temp;
  if (ReadString(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "TEMP",
                 temp) &&
      !temp.empty() && Existing(ExpandEnv(temp), out))
    return true;
  return Sub(CSIDL_WINDOWS, "Temp", out);
}

// Outlook Express keeps its store per identity: HKCU\Identities names the default identity, whose
// "Store Root" value holds the folder (with environment references). Without the setting the
// store sits in the identity's folder under LocalAppData.
static bool OEStore(std::string& out) {
  std::string id;
  if (!ReadString(HKEY_CURRENT_USER, "Identities", "Default User ID", id) || id.empty()) {
    if (!ReadString(HKEY_CURRENT_USER, "Identities", "Last User ID", id) || id.empty()) return false;
  }
  if (id.find_first_of("\\/") != std::string::npos) return false;
  std::string root;
  std::string key = "Identities\\" + id + "\\Software\\Microsoft\\Outlook Express\\5.0";
  if (ReadString(HKEY_CURRENT_USER, key, "Store Root", root) && !root.empty() && Existing(ExpandEnv(root), out))
    return true;
  return Sub(CSIDL_LOCAL_APPDATA, ("Identities\\" + id + "\\Microsoft\\Outlook Express").c_str(), out);
}

// Kernel crash dumps: the "MinidumpDir" of the crash control settings (by default
// %SystemRoot%\Minidump).
static bool CrashDumps(std::string& out) {
  std::string dir;
  if (ReadString(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\CrashControl", "MinidumpDir", dir) &&
      !dir.empty() && Existing(ExpandEnv(dir), out))
    return true;
  return Sub(CSIDL_WINDOWS, "Minidump", out);
}

bool GetFolderPath(int kind, std::string& path) {
  std::string p;
  bool ok = false;
  switch (kind) {
    case MF_APPDATA: ok = ShellFolder(CSIDL_APPDATA, p); break;
    case MF_COMMONAPPDATA: ok = ShellFolder(CSIDL_COMMON_APPDATA, p); break;
    case MF_LOCALAPPDATA: ok = ShellFolder(CSIDL_LOCAL_APPDATA, p); break;
    case MF_OPERACACHE: ok = OperaCache(p); break;
    case MF_PROFILES: ok = ProfilesFolder(p); break;
    case MF_USERPROFILE: ok = ShellFolder(CSIDL_PROFILE, p); break;
    case MF_COMMONFILES: ok = ShellFolder(CSIDL_PROGRAM_FILES_COMMON, p); break;
    case MF_PROGRAMFILES: ok = ShellFolder(CSIDL_PROGRAM_FILES, p); break;
    case MF_WINDOWS: ok = ShellFolder(CSIDL_WINDOWS, p); break;
    case MF_SYSTEM: ok = ShellFolder(CSIDL_SYSTEM, p); break;
    case MF_COOKIES: ok = ShellFolder(CSIDL_COOKIES, p); break;
    case MF_IECACHE: ok = ShellFolder(CSIDL_INTERNET_CACHE, p); break;
    case MF_RECENT: ok = ShellFolder(CSIDL_RECENT, p); break;
    case MF_OFFICERECENT: ok = Sub(CSIDL_APPDATA, "Microsoft\\Office\\Recent", p); break;
    case MF_USERTEMP: ok = UserTemp(p); break;
    case MF_WINDOWSTEMP: ok = WindowsTemp(p); break;
    case MF_PREFETCH: ok = Sub(CSIDL_WINDOWS, "Prefetch", p); break;
    case MF_OESTORE: ok = OEStore(p); break;
    case MF_CRASHDUMPS: ok = CrashDumps(p); break;
    default: return false;
  }
  if (!ok || p.empty()) return false;
  path = NoBackslash(p);
  return true;
}

// The folder of a registry text that names either a folder or a program file (possibly quoted,
// possibly with arguments after a quoted program).
static bool FolderOfSetting(std::string text, const std::string& searchExe, std::string& folder) {
  text = Trim(ExpandEnv(text));
  if (!text.empty() && text[0] == '"') {
    size_t q = text.find('"', 1);
    text = text.substr(1, q == std::string::npos ? std::string::npos : q - 1);
  }
  if (text.empty()) return false;
  DWORD a = PathAttributes(text);
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  std::string dir = (a & FILE_ATTRIBUTE_DIRECTORY) ? IncludeTrailingBackslash(text) : ExtractFilePath(text);
  if (dir.empty()) return false;
  if (!searchExe.empty()) {
    DWORD e = PathAttributes(dir + searchExe);
    if (e == INVALID_FILE_ATTRIBUTES || (e & FILE_ATTRIBUTE_DIRECTORY)) return false;
  }
  folder = dir;
  return true;
}

// How an application's folder is found:
// 1. With a `searchKey`: the key is read under HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER (a
//    leading "HKEY_LOCAL_MACHINE\", "HKLM\", "HKEY_CURRENT_USER\" or "HKCU\" picks one root). Its
//    values "InstallLocation", "InstallDir", "InstallPath", "Path" and its default value are tried
//    in this order; each may name a folder or a program file (then its folder counts). With a
//    `searchExe` too, a folder counts only when it holds that program file.
// 2. Otherwise, or when step 1 finds nothing, with a `searchExe`: its "App Paths" registration
//    (machine, then user): the default value names the program file, else "Path" the folder.
// The names are data: `searchExe` must be a bare file name, and nothing is ever run.
bool AppInstallFolder(const std::string& searchKey, const std::string& searchExe, std::string& folder) {
  if (searchExe.find_first_of("\\/:*?\"<>|") != std::string::npos || searchExe == "." || searchExe == "..")
    return false;
  static const char* const kValues[] = {"InstallLocation", "InstallDir", "InstallPath", "Path", ""};
  if (!searchKey.empty()) {
    std::vector<std::pair<HKEY, std::string>> places;
    HKEY root = nullptr;
    std::string sub;
    if (SplitRootPrefix(searchKey, root, sub)) {
      places.emplace_back(root, sub);
    } else {
      places.emplace_back(HKEY_LOCAL_MACHINE, searchKey);
      places.emplace_back(HKEY_CURRENT_USER, searchKey);
    }
    for (auto& place : places) {
      if (!IsSafeKeyPath(place.second)) continue;
      for (const char* name : kValues) {
        std::string text;
        if (ReadString(place.first, place.second, name, text) && FolderOfSetting(text, searchExe, folder)) return true;
      }
    }
  }
  if (!searchExe.empty()) {
    std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + searchExe;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      std::string text;
      if (ReadString(root, key, "", text) && FolderOfSetting(text, "", folder)) return true;
      if (ReadString(root, key, "Path", text) && FolderOfSetting(text, searchExe, folder)) return true;
    }
  }
  return false;
}

std::string FixedDrives(const std::string& sep) {
  wchar_t buf[512] = {};
  DWORD n = ::GetLogicalDriveStringsW(511, buf);
  std::string result;
  if (n == 0 || n >= 511) return result;
  for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) {
    if (::GetDriveTypeW(p) != DRIVE_FIXED) continue;
    if (!result.empty()) result += sep;
    result += Narrow(p);
  }
  return result;
}

}  // namespace mlib
}  // namespace tnx
