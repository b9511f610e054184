// Mozilla browser profiles.
#include "uMiscMozProfiles.h"

#include <shlobj.h>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "uMiscCommon.h"
#include "uMiscFolders.h"
#include "uMozProfilesIni.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace mlib {

namespace {

struct TProfile {
  std::string folder;  // with trailing backslash
  std::string local;   // the local folder of the profile (where the cache lives)
};

struct TProfiles {
  std::vector<TProfile> items;
};

// Handles are checked against the open ones: a stale or foreign handle is a failure, not a crash.
std::mutex gLock;
std::set<TProfiles*> gOpen;

TProfiles* Lookup(TMozProfilesHandle h) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gOpen.find(static_cast<TProfiles*>(h));
  return it == gOpen.end() ? nullptr : *it;
}

bool IsAbsolute(const std::string& p) {
  return (p.size() >= 2 && p[1] == ':') || StartsWith(p, "\\\\");
}

}  // namespace

TMozProfilesHandle OpenMozProfiles(const std::string& subPath) {
  std::string appData, localAppData;
  if (!GetFolderPath(MF_APPDATA, appData)) return nullptr;
  if (!GetFolderPath(MF_LOCALAPPDATA, localAppData)) localAppData = appData;
  std::string sub = subPath;
  while (!sub.empty() && sub[0] == '\\') sub.erase(0, 1);
  if (!sub.empty()) sub = IncludeTrailingBackslash(sub);
  std::string base = IncludeTrailingBackslash(appData) + sub;
  std::string localBase = IncludeTrailingBackslash(localAppData) + sub;
  std::string text;
  if (!ReadWholeFile(base + "profiles.ini", text)) return nullptr;
  // The browsers write the file in UTF-8; an old one may hold the ANSI code page.
  text = TextFileToUtf8(text);

  std::unique_ptr<TProfiles> list(new TProfiles);
  for (const TMozProfileEntry& e : ParseProfilesIni(text)) {
    TProfile p;
    // A relative profile lives below the browser's folder of AppData and keeps its cache in the
    // same relative place under LocalAppData; an absolute one keeps both in its own folder.
    if (e.isRelative && !IsAbsolute(e.path)) {
      p.folder = IncludeTrailingBackslash(base + e.path);
      p.local = IncludeTrailingBackslash(localBase + e.path);
    } else {
      p.folder = IncludeTrailingBackslash(e.path);
      p.local = p.folder;
    }
    list->items.push_back(std::move(p));
  }
  std::lock_guard<std::mutex> lock(gLock);
  gOpen.insert(list.get());
  return list.release();
}

int MozProfileCount(TMozProfilesHandle h) {
  TProfiles* p = Lookup(h);
  return p ? static_cast<int>(p->items.size()) : 0;
}

static const TProfile* At(TMozProfilesHandle h, int index) {
  TProfiles* p = Lookup(h);
  if (!p || index < 0 || index >= static_cast<int>(p->items.size())) return nullptr;
  return &p->items[static_cast<size_t>(index)];
}

static bool IsFolder(const std::string& path) {
  DWORD a = PathAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool MozProfileRootFolder(TMozProfilesHandle h, int index, std::string& folder) {
  const TProfile* p = At(h, index);
  if (!p || !IsFolder(p->folder)) return false;
  folder = p->folder;
  return true;
}

bool MozProfileCacheFolder(TMozProfilesHandle h, int index, std::string& folder) {
  const TProfile* p = At(h, index);
  if (!p) return false;
  for (const char* sub : {"cache2\\entries\\", "Cache\\"}) {
    if (IsFolder(p->local + sub)) {
      folder = p->local + sub;
      return true;
    }
  }
  return false;
}

void CloseMozProfiles(TMozProfilesHandle h) {
  TProfiles* p = static_cast<TProfiles*>(h);
  {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gOpen.erase(p)) return;
  }
  delete p;
}

}  // namespace mlib
}  // namespace tnx
