// Stage 2 of a scan: the fifteen builders of the folder list, the definition files they read,
// and the resolution of application-script folders.
#include <windows.h>

#include <algorithm>
#include <exception>

#include "uConfinedFolder.h"
#include "uCore.h"
#include "uCustomDefine.h"
#include "uDefFiles.h"
#include "uMiscWrapper.h"
#include "uFolderRel.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Folders that the system-junk walk never enters. Windows keeps each user's deleted files in
// "$Recycle.Bin" (older systems: "RECYCLED", "RECYCLER"); a junk scan must not take them.
const char kDriveExcludes[] = "*recycled\\,*recycler\\,*$recycle.bin\\,\"*system volume information\\\"";
// Used for folders the user added by hand. Both exclude lists are comma-separated, so they go to
// MaskList with LIST_SEP_FIXED, not with its default separator.
const char kFolderExcludes[] = "*recycled\\,*recycler\\,*$recycle.bin\\";

// Builder 10 reports every missing entry up to "items"; beyond this many after the entries
// read, a broken script ("items=2000000000") would only repeat the same error line.
constexpr int64_t kMaxMissingEntryReports = 64;

// The new list belongs to the item it is assigned to. With the default separator "*.log|*.bak"
// gives two masks.
std::unique_ptr<TStringList> MaskList(const std::string& delimited, char sep = LIST_SEP_FOLDERS) {
  return std::make_unique<TStringList>(ParseDelimited(delimited, sep));
}

// A folder path used as a mask of FolderExclude: "[" would start a set, so it stands for itself.
std::string LiteralMask(const std::string& path) {
  // Example: "c:\a[1]\" becomes "c:\a[[]1]\". "*" and "?" need no such care, since no Windows
  // folder name can hold them.
  std::string r;
  for (char c : path) {
    if (c == '[') r += "[[]";
    else r += c;
  }
  return r;
}

// Compares the drive letters alone, ignoring case: "C:\Users\" and "c:\" match. An empty path or a
// network path has no colon in second place and matches nothing.
bool SameDrive(const std::string& a, const std::string& b) {
  return a.size() >= 2 && b.size() >= 2 && a[1] == ':' && b[1] == ':' && LowerAZ(a[0]) == LowerAZ(b[0]);
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// A folder of the system-services library with its backslash, or empty.
std::string LibFolder(TMiscFolder kind) {
  std::string path;
  // An unknown folder must leave here as an empty string: with a backslash added it would read as
  // the root of the current drive.
  if (!misc::GetFolder(kind, path) || path.empty()) return std::string();
  return IncludeTrailingBackslash(path);
}

// A special folder with a sub-path; empty when the folder itself is unknown (a bare sub-path
// would name a folder relative to the current one).
std::string Below(const std::string& folder, const char* sub) {
  // The sub-path is glued on as it is, so `folder` must end in a backslash, as LibFolder's results
  // do, and `sub` must not start with one: "C:\Windows\" and "CSC\" give "c:\windows\csc\".
  return folder.empty() ? std::string() : LowerAZ(folder + sub);
}

// Any failure gives an empty string, which ResolveFolder takes as no folder, so a half-expanded or
// truncated path is never used.
std::string ExpandEnvironment(const std::string& text) {
  std::wstring w;
  if (!TryWiden(text, w)) return std::string();
  wchar_t buf[MAX_PATH + 1];
  DWORD n = ::ExpandEnvironmentStringsW(w.c_str(), buf, MAX_PATH + 1);
  // n counts the NUL; zero is a failure, more than the buffer a result over 260 characters.
  std::string out;
  if (n == 0 || n > MAX_PATH + 1 || !TryNarrow(buf, n - 1, out)) return std::string();
  return out;
}

}  // namespace

std::string TCore::WindowsFolder() { return LowerAZ(LibFolder(MF_WINDOWS)); }

// A folder as the walk names what it finds: short names ("C:\\DOCUME~1\\") in their long form, as
// the system's folders may give them. The clean compares every object's path with the final
// path of its handle, which has only long names. A folder that does not exist stays as given.
static std::string LongNames(const std::string& folder) {
  const std::wstring w = WidePath(folder);
  const DWORD n = ::GetLongPathNameW(w.c_str(), nullptr, 0);
  if (n == 0) return folder;
  std::wstring out(n, L'\0');
  const DWORD m = ::GetLongPathNameW(w.c_str(), &out[0], n);
  if (m == 0 || m >= n) return folder;
  out.resize(m);
  std::string utf8;
  return TryNarrow(out.data(), out.size(), utf8) ? utf8 : folder;
}

TFolderItem* TCore::NewItem(const std::string& folder, int32_t type) {
  auto item = std::make_unique<TFolderItem>();
  item->Folder = LowerAZ(LongNames(folder));
  item->Root = item->Folder;
  item->Type = type;
  item->Nested = true;
  Items.push_back(std::move(item));
  return Items.back().get();
}

bool TCore::CompileFolders() {
  try {
    Log(LVL_NOTICE, "Compiling folder list...");
    if (!Items.empty()) {
      Log(LVL_INFO, "List not empty! Removing objects...");
      FreeItems();
    }
    PrepareGuards();
    BuildCookies();
    BuildIECache();
    BuildRecents();
    BuildUserTemp();
    BuildWinUpdates();
    BuildWinTemps();
    BuildWinUpdatesOrphan();
    BuildIEUpdates();
    BuildPrefetch();
    BuildCustomDefines();
    BuildCommunity();
    BuildOutlookExpress();
    Log(LVL_DEBUG, "Item FireFox...");
    BuildMozilla("Mozilla\\Firefox\\", Init.Options.Core.FirefoxCache, Init.Options.Core.FirefoxCookies, CAT_FFCACHE,
                 CAT_FFCOOKIES);
    Log(LVL_DEBUG, "Item Flock...");
    BuildMozilla("Flock\\Browser\\", Init.Options.Core.FlockCache, Init.Options.Core.FlockCookies, CAT_FLOCKCACHE,
                 CAT_FLOCKCOOKIES);
    BuildDbCache();
    BuildSystemJunk();
    RefuseGuardedItems();
    return true;
  } catch (const std::exception& e) {
    Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    Fail(e.what());
    return false;
  }
}

void TCore::BuildCookies() {
  Log(LVL_DEBUG, "Item cookies...");
  const TCOCookies& c = Init.Options.Core.Cookies;
  if (!c.Enabled) return;
  const std::string folder = LibFolder(MF_COOKIES);
  TFolderItem* item = NewItem(folder, CAT_COOKIES);
  item->ExtInclude = MaskList(c.IndexDat ? "*@*.txt|index.dat" : "*@*.txt");
  Log(LVL_INFO, "Item cookies: ADD");
  // Internet Explorer 10 and 11 (Windows 8 and later) keep their cookie files in INetCookies
  // below the local folder, under names of random characters instead of "user@site", those of
  // protected mode in its Low\ folder. Each file is taken by its content, as the others.
  const std::string later = Below(LibFolder(MF_LOCALAPPDATA), "Microsoft\\Windows\\INetCookies\\");
  if (later.empty() || !DirectoryExists(ExcludeTrailingBackslash(later))) return;
  if (SameTextAZ(IncludeTrailingBackslash(folder), later)) {
    item->ExtInclude->push_back("*.txt");
    item->SubFolders = true;
  } else {
    TFolderItem* l = NewItem(later, CAT_COOKIES);
    l->SubFolders = true;
    l->ExtInclude = MaskList("*.txt");
  }
  Log(LVL_INFO, "Item cookies of Internet Explorer 10 and 11: ADD");
}

void TCore::BuildIECache() {
  Log(LVL_DEBUG, "Item IE cahce...");
  const TCoreOptions& o = Init.Options.Core;
  if (!o.IECache) return;
  TFolderItem* item = NewItem(LibFolder(MF_IECACHE), CAT_IECACHE);
  item->SubFolders = true;
  item->ExtInclude = MaskList("*");
  item->ExtExclude = MaskList(o.IEIndexDat ? "desktop.ini" : "desktop.ini|index.dat");
  item->FolderExclude = MaskList("*\\AntiPhishing\\");
  Log(LVL_INFO, "Item IE Cache: ADD");
  // Internet Explorer 10 and 11 (Windows 8 and later) cache below INetCache\IE\, that of
  // protected mode below INetCache\Low\IE\; the other folders of INetCache are other programs'.
  const std::string cache = LowerAZ(IncludeTrailingBackslash(LibFolder(MF_IECACHE)));
  const std::string later = Below(LibFolder(MF_LOCALAPPDATA), "Microsoft\\Windows\\INetCache\\");
  if (later.empty()) return;
  for (const char* sub : {"IE\\", "Low\\IE\\"}) {
    const std::string f = later + LowerAZ(sub);
    // Already walked when the system's cache folder is INetCache itself.
    if (StartsWith(f, cache) || !DirectoryExists(ExcludeTrailingBackslash(f))) continue;
    TFolderItem* l = NewItem(f, CAT_IECACHE);
    l->SubFolders = true;
    l->ExtInclude = MaskList("*");
    l->ExtExclude = MaskList(o.IEIndexDat ? "desktop.ini" : "desktop.ini|index.dat");
    Log(LVL_INFO, "Item IE Cache " + f + ": ADD");
  }
}

void TCore::BuildRecents() {
  Log(LVL_DEBUG, "Item recents...");
  const TCoreOptions& o = Init.Options.Core;
  // The two options are independent but share one category. The mask takes shortcuts only, so a
  // document lying in either folder is not matched.
  if (o.RecentsWindows) {
    NewItem(LibFolder(MF_RECENT), CAT_RECENTS)->ExtInclude = MaskList("*.lnk");
    Log(LVL_INFO, "Item Windows recents: ADD");
  }
  if (o.RecentsOffice) {
    NewItem(LibFolder(MF_OFFICERECENT), CAT_RECENTS)->ExtInclude = MaskList("*.lnk");
    Log(LVL_INFO, "Item Office recents: ADD");
  }
}

void TCore::BuildUserTemp() {
  Log(LVL_DEBUG, "Item user temps...");
  if (!Init.Options.Core.UserTemp) return;
  TFolderItem* item = NewItem(LibFolder(MF_USERTEMP), CAT_USERTEMP);
  item->SubFolders = true;
  item->ExtInclude = MaskList("*");
  Log(LVL_INFO, "Item user temps: ADD");
}

void TCore::BuildWinUpdates() {
  Log(LVL_DEBUG, "Item Windows updates...");
  if (!Init.Options.Core.WinUpdates) return;
  // Each "?" stands for exactly one character: "$MSI31Uninstall_x" matches the third mask,
  // "$MSI3Uninstall_x" does not.
  NewItem(WindowsFolder(), CAT_WINUPDATES)->ExtInclude =
      MaskList("$NtServicePackUninstall*|$NtUninstall*|$MSI??Uninstall*");
  Log(LVL_INFO, "Item Windows updates: ADD");
}

void TCore::BuildWinTemps() {
  Log(LVL_DEBUG, "Item windows temps...");
  if (!Init.Options.Core.WinTemp) return;
  const std::string windows = WindowsFolder();

  const std::string file = Init.Options.Main.ProgramFolder + DEFINES_FOLDER + WINDOWS_DEF;
  Log(LVL_NOTICE, "Definition file: " + file);
  TStringList lines = LoadLines(file);
  // The first line is the version, so a file needs a second line to hold any mask. With fewer, no
  // item is made, and the fixed items below are still added.
  if (lines.size() > 1) {
    Log(LVL_NOTICE, "Version: " + lines.front());
    // The version line must go before the count is logged and the rest becomes the mask list, or
    // it would serve as a mask itself.
    lines.erase(lines.begin());
    Log(LVL_NOTICE, "Count: " + std::to_string(lines.size()));
    TFolderItem* item = NewItem(windows, CAT_WINTEMP);
    item->Nested = false;
    item->ExtInclude = std::make_unique<TStringList>(std::move(lines));
    Log(LVL_INFO, "Item Windows logs: ADD");
  }

  TFolderItem* item = NewItem(LibFolder(MF_WINDOWSTEMP), CAT_WINTEMP);
  item->ExtInclude = MaskList("*.*");
  item->SubFolders = true;
  Log(LVL_INFO, "Item Windwos temps: ADD");

  NewItem(Below(LibFolder(MF_SYSTEM), "wbem\\Logs\\"), CAT_WINTEMP)->ExtInclude = MaskList("*.log|*.lo_");
  Log(LVL_INFO, "Item Windwos wbem logs: ADD");

  NewItem(Below(windows, "Debug\\UserMode\\"), CAT_WINTEMP)->ExtInclude = MaskList("*.log|*.bak");
  Log(LVL_INFO, "Item Windwos debug user logs: ADD");

  item = NewItem(Below(windows, "CSC\\"), CAT_WINTEMP);
  item->ExtInclude = MaskList("*.*");
  item->SubFolders = true;
  Log(LVL_INFO, "Item Client Side Cache: ADD");

  const std::string dumps = LibFolder(MF_CRASHDUMPS);
  // Without a known crash dump folder no item is made.
  if (!dumps.empty()) {
    NewItem(dumps, CAT_WINTEMP)->ExtInclude = MaskList("*.dmp");
    Log(LVL_INFO, "Item Windwos crash: ADD");
  }
}

void TCore::BuildWinUpdatesOrphan() {
  Log(LVL_DEBUG, "Item Windows updates orphan...");
  if (!Init.Options.Core.WinUpdatesOrphan) return;
  NewItem(Below(WindowsFolder(), "$hf_mig$\\"), CAT_WINUPDORPHAN)->ExtInclude = MaskList("KB*");
  Log(LVL_INFO, "Item Windows updates orphan: ADD");
}

void TCore::BuildIEUpdates() {
  Log(LVL_DEBUG, "Item IE updates...");
  if (!Init.Options.Core.IEUpdates) return;
  const std::string windows = WindowsFolder();
  NewItem(Below(windows, "ie7updates\\"), CAT_IEUPDATES)->ExtInclude = MaskList("KB*");
  Log(LVL_INFO, "Item IE 7 updates: ADD");
  NewItem(Below(windows, "ie8updates\\"), CAT_IEUPDATES)->ExtInclude = MaskList("KB*");
  Log(LVL_INFO, "Item IE 8 updates: ADD");
}

void TCore::BuildPrefetch() {
  Log(LVL_DEBUG, "Item Prefetch...");
  if (!Init.Options.Core.Prefetch) return;
  NewItem(LibFolder(MF_PREFETCH), CAT_PREFETCH)->ExtInclude = MaskList("*.pf");
  Log(LVL_INFO, "Item Prefetch: ADD");
}

void TCore::BuildCustomDefines() {
  Log(LVL_DEBUG, "Item custom defines...");
  const TCustomDefineList* defines = Init.Options.Core.CustomDefines;
  if (!defines) return;
  for (const TCustomDefine* d : *defines) {
    // Empty slots in the list are passed over, as are definitions the user did not select.
    if (!d) continue;
    Log(LVL_DEBUG, "Name: " + d->Section);
    Log(LVL_DEBUG, std::string("Selected: ") + TrueFalse(d->Selected));
    if (!d->Selected) continue;
    // The script's own count is capped by what was read: 3 entries and "items=2000000000" give 67
    // rounds, 3 real and 64 reported as missing. A count below the number of entries is kept, so
    // the surplus entries are ignored.
    const int64_t last =
        std::min<int64_t>(d->ItemCount, static_cast<int64_t>(d->Entries.size()) + kMaxMissingEntryReports);
    for (int64_t n = 0; n < last; ++n) {
      const TCustomInternal* e = nullptr;
      // Caught here so that one bad entry costs only itself; further out, CompileFolders would end
      // the whole build.
      try {
        e = &d->GetEntry(static_cast<int32_t>(n));
      } catch (const std::exception& ex) {
        Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + ex.what());
        continue;
      }
      // An empty result covers a refused path, an unknown token and a folder that does not exist,
      // so the error below also appears for an application that is not installed.
      const std::string folder = ResolveFolder(e->FolderInclude, e->SearchKey, e->SearchExe);
      if (folder.empty()) {
        Log(LVL_ERROR, d->Section + " Invalid Folder_Include : " + e->FolderInclude);
        continue;
      }
      TFolderItem* item = NewItem(folder, d->TypeId);
      item->SubFolders = e->SubFolder;
      item->RemEmpty = e->RemEmptyFolder;
      // The script's lists are split at MaskList's default separator, unlike the exclude lists of
      // the system-junk items.
      item->FolderExclude = MaskList(e->FolderExclude);
      item->ExtInclude = MaskList(e->ExtensionInclude);
      item->ExtExclude = MaskList(e->ExtensionExclude);
      Log(LVL_INFO, d->Section + ": ADD " + folder);
    }
  }
}

void TCore::BuildOutlookExpress() {
  Log(LVL_DEBUG, "Item Outlook Express...");
  if (!Init.Options.Core.OEDeleted) return;
  // "?" stands for the blank of "deleted items.dbx": a blank would split the delimited list.
  NewItem(LibFolder(MF_OESTORE), CAT_OEDELETED)->ExtInclude = MaskList("deleted?items.dbx");
  Log(LVL_INFO, "Item Outlook Express: ADD");
}

// One profile can give two items, one for the cache folder and one for the profile folder, each
// with its own option and category. With no handle there is nothing to list and nothing to close.
void TCore::BuildMozilla(const char* subPath, bool cache, bool cookies, int32_t cacheType, int32_t cookiesType) {
  TMozProfilesHandle h = misc::MozProfilesOpen(subPath);
  if (!h) return;
  // Closes the handle on every way out, including an exception from NewItem or the library.
  struct TCloser {
    TMozProfilesHandle h;
    ~TCloser() { misc::MozProfilesClose(h); }
  } closer{h};
  const int count = misc::MozProfilesCount(h);
  for (int i = 0; i < count; ++i) {
    std::string folder;
    if (cache && misc::MozProfileCache(h, i, folder) && !folder.empty()) {
      NewItem(IncludeTrailingBackslash(folder), cacheType)->ExtInclude = MaskList("*");
      Log(LVL_INFO, "Profile" + std::to_string(i) + " Cache: ADD");
    }
    // The variable still holds the cache path; cleared, it cannot be mistaken for this profile's
    // folder.
    folder.clear();
    if (cookies && misc::MozProfileFolder(h, i, folder) && !folder.empty()) {
      NewItem(IncludeTrailingBackslash(folder), cookiesType)->ExtInclude = MaskList("cookies.txt");
      Log(LVL_INFO, "Profile" + std::to_string(i) + " Cookies: ADD");
    }
  }
}

void TCore::BuildDbCache() {
  Log(LVL_DEBUG, "Item DB cache files...");
  if (!Init.Options.Core.DbCache) return;
  NewItem(LibFolder(MF_LOCALAPPDATA), CAT_DBCACHE)->ExtInclude = MaskList("IconCache.db");
  Log(LVL_INFO, "Item DB cache files: ADD");
}

void TCore::BuildSystemJunk() {
  Log(LVL_DEBUG, "Item system junks...");
  const TCoreOptions& o = Init.Options.Core;
  const TCOSystem& s = o.System;
  const size_t first = Items.size();

  std::string masks;
  if (s.UseDefExts) {
    const std::string file = Init.Options.Main.ProgramFolder + DEFINES_FOLDER + EXTENSIONS_DEF;
    Log(LVL_NOTICE, "Definition file: " + file);
    TStringList lines = LoadLines(file);
    if (!lines.empty()) {
      Log(LVL_NOTICE, "Version: " + lines.front());
      lines.erase(lines.begin());
    }
    Log(LVL_NOTICE, "Count:" + std::to_string(lines.size()));
    masks = JoinDelimited(lines, LIST_SEP_FOLDERS);
  }
  if (!s.AddExts.empty()) masks = masks.empty() ? s.AddExts : masks + LIST_SEP_FOLDERS + s.AddExts;

  if (s.FixedDrives) {
    Log(LVL_NOTICE, "Scan all fixed drives");
    const std::string common = Below(LibFolder(MF_COMMONAPPDATA), "Microsoft\\");
    const std::string profiles = LowerAZ(LibFolder(MF_PROFILES));
    for (const std::string& drive : ParseDelimited(misc::GetFixedDrives("|"), LIST_SEP_FOLDERS)) {
      if (drive.empty()) continue;
      const std::string root = LowerAZ(IncludeTrailingBackslash(drive));
      TFolderItem* item = NewItem(root, CAT_SYSJUNK);
      item->SubFolders = true;
      item->ExtInclude = MaskList(masks);
      item->FolderExclude = MaskList(kDriveExcludes, LIST_SEP_FIXED);
      item->FolderExcludeSep = LIST_SEP_FIXED;
      if (!common.empty() && SameDrive(common, root)) item->FolderExclude->push_back(LiteralMask(common));
      if (!o.UserTemp && !profiles.empty() && SameDrive(profiles, root))
        item->FolderExclude->push_back(LiteralMask(profiles));
      Log(LVL_INFO, "drive: " + root + " ADD");
    }
  } else if (s.SelFolders && !s.AddFolders.empty()) {
    Log(LVL_NOTICE, "Scan additonal folders");
    const TStringList folders = ParseDelimited(s.AddFolders, LIST_SEP_FOLDERS);
    Log(LVL_NOTICE, "Count: " + std::to_string(folders.size()));
    for (const std::string& f : folders) {
      // An empty field would become "\", the root of the current drive.
      if (Trim(f).empty()) continue;
      TFolderItem* item = NewItem(IncludeTrailingBackslash(f), CAT_SYSJUNK);
      item->Nested = false;
      item->SubFolders = true;
      item->ExtInclude = MaskList(masks);
      item->FolderExclude = MaskList(kFolderExcludes, LIST_SEP_FIXED);
      item->FolderExcludeSep = LIST_SEP_FIXED;
      Log(LVL_INFO, "Item system junks additional folders: ADD");
    }
  }
  LeaveUserFolders(first);
}

// Turns a script's folder text into an existing full path with a trailing backslash, or an empty
// string. Example: "{appdata}\App" takes the token's folder, drops its backslash because the rest
// brings one, expands environment variables, then goes through the checks below. Text without a
// token skips the expansion.
std::string TCore::ResolveFolder(const std::string& text, const std::string& searchKey, const std::string& searchExe) {
  Log(LVL_DEBUG, "C_GetFolderCustomDefine : " + text);
  std::string result;
  std::string tokenFolder;  // the folder the text starts from, when it starts with a token
  const size_t p1 = text.find('{');
  const size_t p2 = text.find('}');
  if (p1 != std::string::npos && p2 != std::string::npos && p1 < p2) {
    result = text.substr(0, p1);
    const std::string token = ResolveToken(LowerAZ(text.substr(p1, p2 - p1 + 1)), searchKey, searchExe);
    // Only a token at the very start sets the folder the result is confined to.
    if (p1 == 0) tokenFolder = token;
    result += token;
    const std::string rest = text.substr(p2 + 1);
    // An unknown token at the start leaves nothing to append to; "\App" alone would point at the
    // root of the current drive.
    if (!result.empty() && !rest.empty()) {
      if (rest[0] == '\\') result = ExcludeTrailingBackslash(result);
      result = ExpandEnvironment(result + rest);
    }
  } else if (text.find('|') != std::string::npos) {
    Log(LVL_WARNING, "Not supported!");
  } else {
    result = text;
  }
  if (result.empty()) return std::string();

  // A script names the folder whose files it removes: it must name one folder for certain. A
  // relative path would depend on the current folder, "." and ".." could climb out of the
  // token's folder, and a drive root or the Windows or system folder is never an application's.
  std::string folder;
  if (!NormalizeFullPath(result, folder)) {
    Log(LVL_WARNING, "Not a full path: " + result);
    return std::string();
  }
  // The confined-folder check that community rules go through too.
  std::string base;
  // The base is normalised like the folder, so that the two are compared in the same form. It
  // stays empty when the text does not start with a token.
  if (p1 == 0 && !tokenFolder.empty() && !NormalizeFullPath(tokenFolder, base)) {
    Log(LVL_WARNING, "Outside the folder of its token: " + folder);
    return std::string();
  }
  // There is no default case: a verdict added to the enum needs its own case here, or the folder
  // would be accepted.
  switch (CheckConfinedFolder(folder, base, {LibFolder(MF_WINDOWS), LibFolder(MF_SYSTEM)})) {
    case TConfinedVerdict::Ok:
      break;
    case TConfinedVerdict::NotFull:
    case TConfinedVerdict::NotNormalised:
      Log(LVL_WARNING, "Not a full path: " + folder);
      return std::string();
    case TConfinedVerdict::DriveRoot:
    case TConfinedVerdict::ProtectedFolder:
      Log(LVL_WARNING, "Not an application's folder: " + folder);
      return std::string();
    case TConfinedVerdict::OutsideVariable:
      Log(LVL_WARNING, "Outside the folder of its token: " + folder);
      return std::string();
  }
  if (!DirectoryExists(folder)) return std::string();
  return IncludeTrailingBackslash(folder);
}

// Expects the token in lower case with its braces, as ResolveFolder passes it, and compares it
// whole, so "{pf}" and "{pfcommon}" cannot be confused. The two search arguments matter only for
// "{appinstall}".
std::string TCore::ResolveToken(const std::string& token, const std::string& searchKey, const std::string& searchExe) {
  static const struct {
    const char* token;
    TMiscFolder kind;
  } kTokens[] = {
      {"{localappdata}", MF_LOCALAPPDATA}, {"{operacache}", MF_OPERACACHE}, {"{commonappdata}", MF_COMMONAPPDATA},
      {"{sys}", MF_SYSTEM},                {"{win}", MF_WINDOWS},           {"{profiles}", MF_PROFILES},
      {"{userprofile}", MF_USERPROFILE},   {"{appdata}", MF_APPDATA},       {"{pfcommon}", MF_COMMONFILES},
      {"{pf}", MF_PROGRAMFILES},
  };
  for (const auto& t : kTokens)
    if (token == t.token) return LibFolder(t.kind);
  if (token == "{appinstall}") return misc::GetAppInstallFolder(searchKey, searchExe);
  Log(LVL_WARNING, "Special Folder \"" + token + "\" not define!");
  return std::string();
}

}  // namespace tnx
