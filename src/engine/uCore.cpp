// The engine's records and run pipeline: categories, posting, trace lines, the five scan stages
// with their failure handling, stage 1 (the cookie definitions) and the dumps.
#include "uCore.h"

#include <algorithm>
#include <exception>

#include "uCommunityIds.h"
#include "uDefFiles.h"
#include "uReadAhead.h"
#include "uStrUtils.h"

namespace tnx {

TFileRecList FoundObjects;

std::string CategoryName(int32_t id) {
  switch (id) {
    case CAT_COOKIES: return "Cookies";
    case CAT_IECACHE: return "Internet Explorer Cache";
    case CAT_RECENTS: return "Recents files";
    case CAT_USERTEMP: return "User Junk files";
    case CAT_WINUPDATES: return "Windows Updates Uninstallation files";
    case CAT_WINTEMP: return "Windows Temp files";
    case CAT_SYSJUNK: return "System Junk files";
    case CAT_PREFETCH: return "Prefetch files";
    case CAT_IEUPDATES: return "Internet Explorer Updates Unistallation files";
    case CAT_OLDELETED: return "Outlook Deleted Items";
    case CAT_OLJUNK: return "Outlook Junk Items";
    case CAT_OLSENT: return "Outlook Sent Items";
    case CAT_OEDELETED: return "Outlook Express Deleted Items";
    case CAT_FFCACHE: return "Mozilla Firefox Cache";
    case CAT_FFCOOKIES: return "Mozilla Firefox Cookies";
    case CAT_WINUPDORPHAN: return "Windows Updates Orphan Uninstallation files";
    case CAT_IEHISTORY: return "Internet History";
    case CAT_IEADDRBAR: return "IE's Address Bar History";
    case CAT_FLOCKCACHE: return "Flock Cache";
    case CAT_FLOCKCOOKIES: return "Flock Cookies";
    case CAT_MRU: return "MRU History";
    case CAT_DBCACHE: return "User db Cache";
    default: break;
  }
  // Before the scripts' bit test: community ids may have bit 8 set.
  if (IsCommunityRegistryCategory(id)) return "Community registry keys";
  if (IsCommunityCategory(id)) return "Community files";
  if (((id >> 8) & 0xF) == 1) return "Custom files";
  return "Undefined files";
}

TCore::TCore() = default;

TCore::~TCore() { FreeItems(); }

void TCore::SetStop(bool stop) { stopped_ = stop; }

bool TCore::IsStopped() { return stopped_; }

bool TCore::PostUpdate(UINT message, const std::string& text, bool aborted, int64_t size, int64_t count) {
  // Without a target a post would land in the engine thread's own queue, where nobody frees the record.
  if (!Init.Wnd && !Init.ThreadId) return false;
  Poster.SetThreadTarget(Init.Wnd ? 0 : Init.ThreadId);
  return Poster.Post(Init.Wnd, message, text, aborted, size, count, Failed);
}

bool TCore::FlushUpdates() { return Poster.Flush(); }

TStageFlush::~TStageFlush() {
  try {
    core_.FlushUpdates();
  } catch (...) {
    // Out of memory for a record: the end message flushes again.
  }
}

void TCore::Log(int32_t level, const std::string& text) {
  if (level < LVL_EXCEPT || level > LVL_DEBUG) return;
  if (Init.Trace) Init.Trace->Log(level, text);
}

bool TCore::Logs(int32_t level) {
  return Init.Trace && Init.Trace->GetLevel() >= level;
}

bool TCore::Run() {
  Log(LVL_DEBUG, "Running core procedure...");
  Failed = false;
  FailReason.clear();
  switch (Operation) {
    case OPTYPE_SCAN: return Scan();
    case OPTYPE_CLEAN: return Clean();
    default: return false;
  }
}

bool TCore::Scan() {
  bool result = false;
  // Every walk thread, this one included, yields to the user's work when asked to.
  const TLowPriority low(Init.Options.ScanLowPriority);
  try {
    Log(LVL_NOTICE, "1. Init engine");
    result = LoadCookieDefs();
    if (result) {
      Log(LVL_NOTICE, "2. Compile folders list");
      result = CompileFolders();
      if (result) DumpFolderList();
    }
    if (result) {
      Log(LVL_NOTICE, "3. Compile roots list");
      result = CompileRoots();
      if (result) DumpRoots();
    }
    if (result) {
      Log(LVL_NOTICE, "4. Process roots list");
      result = ProcessRoots();
    }
    if (result) {
      Log(LVL_NOTICE, "5. Process others items");
      result = ProcessOthers();
    }
  } catch (const std::exception& e) {
    // Stages 1 and 4 end here (a missing cookie file, a malformed mask). The scan did fail, so
    // the end message says so: the window must not show the partial result as a finished scan.
    Log(LVL_EXCEPT, e.what());
    Fail(e.what());
    result = false;
  } catch (...) {
    Log(LVL_EXCEPT, "Unknown exception");
    Fail("Unknown exception");
    result = false;
  }
  // The items go before the end message: once it is posted the window may set up the next run,
  // so the end message is the last thing a scan does.
  try {
    FreeItems();
  } catch (const std::exception& e) {
    Log(LVL_EXCEPT, e.what());
  }
  Log(LVL_DEBUG, "Posting scan end...");
  PostUpdate(WM_CORE_SCANEND, "", IsStopped(), 0, 0);
  return result;
}

bool TCore::Clean() {
  bool result = true;
  try {
    Log(LVL_DEBUG, "1. Direct clean");
    CleanObjects();
    CleanOthers();
  } catch (const std::exception& e) {
    Log(LVL_EXCEPT, e.what());
    Fail(e.what());
    result = false;
  } catch (...) {
    Log(LVL_EXCEPT, "Unknown exception");
    Fail("Unknown exception");
    result = false;
  }
  PostUpdate(WM_CORE_CLEANEND, "", IsStopped(), 0, 0);
  return result;
}

void TCore::Fail(const std::string& message) {
  if (!Failed) FailReason = message;
  Failed = true;
}

void TCore::FreeItems() {
  Items.clear();
  Roots.clear();
  community_.reset();
}

bool TCore::LoadCookieDefs() {
  Log(LVL_NOTICE, "Loading Cookies list...");
  CookieDefs.clear();
  KeepCookieDomains.clear();
  Log(LVL_DEBUG, "Cleared list...");
  TCoreOptions& core = Init.Options.Core;
  // Flock's cookie tests use the same definitions as Firefox's.
  if (!core.Cookies.Enabled && !core.FirefoxCookies && !core.FlockCookies) {
    Log(LVL_INFO, "Cookies scan not enabled");
    return true;
  }
  const std::string file = core.Cookies.UseDefault
                               ? Init.Options.Main.ProgramFolder + DEFINES_FOLDER + COOKIES_DEF
                               : core.Cookies.DefsFile;
  Log(LVL_NOTICE, "Definition file: " + file);
  CookieDefs = LoadLines(file);
  if (!CookieDefs.empty()) {
    Log(LVL_NOTICE, "Version: " + CookieDefs.front());
    CookieDefs.erase(CookieDefs.begin());
    Log(LVL_NOTICE, "Count: " + std::to_string(CookieDefs.size()));
  }
  if (CookieDefs.empty()) {
    // Without definitions only "erase all" can still tell a cookie to take; the rest of the scan
    // goes on without the categories that need them.
    Log(LVL_WARNING, "Disabling cookies for this scan!");
    if (!core.Cookies.EraseAll) core.Cookies.Enabled = false;
    core.FirefoxCookies = false;
    core.FlockCookies = false;
  }
  // The keep list travels with the definitions, so that every cookie operation of the library,
  // the rewrite of "cookies.txt" included, leaves those cookies alone.
  KeepCookieDomains = CookieKeepDomains(core.Cookies.KeepDomains);
  if (!KeepCookieDomains.empty()) Log(LVL_NOTICE, "Cookies kept: " + JoinDelimited(KeepCookieDomains, KEEP_DOMAINS_SEP));
  for (const std::string& d : KeepCookieDomains) CookieDefs.push_back(COOKIE_KEEP_MARK + d);
  return true;
}

TStringList CookieKeepDomains(const std::string& keepList) {
  TStringList out;
  for (std::string d : ParseDelimited(keepList, KEEP_DOMAINS_SEP)) {
    d = LowerAZ(Trim(d));
    // What a user may paste: "https://mail.example.com:443/inbox" keeps mail.example.com.
    const size_t scheme = d.find("://");
    if (scheme != std::string::npos) d.erase(0, scheme + 3);
    d = d.substr(0, d.find_first_of("/:"));
    while (!d.empty() && d[0] == '.') d.erase(0, 1);
    if (d.empty()) continue;
    // "[" is no part of a domain; a keep mask that cannot be compiled would keep nothing.
    std::string mask;
    for (char c : d) {
      if (c == '[') mask += "[[]";
      else mask += c;
    }
    if (std::find(out.begin(), out.end(), mask) == out.end()) out.push_back(mask);
  }
  return out;
}

void TCore::DumpFolderList() {
  if (!Logs(LVL_DEBUG) && !Logs(LVL_ERROR)) return;
  Log(LVL_DEBUG, "Folder list:");
  Log(LVL_DEBUG, "Count:" + std::to_string(Items.size()));
  for (size_t i = 0; i < Items.size(); ++i) {
    const TFolderItem* item = Items[i].get();
    if (!item) {
      Log(LVL_ERROR, "pItem " + std::to_string(i) + " = nil");
      continue;
    }
    Log(LVL_DEBUG, "Type: " + std::to_string(item->Type) + " " + CategoryName(item->Type));
    Log(LVL_DEBUG, "Folder: " + item->Folder);
    Log(LVL_DEBUG, std::string("Sub-folders: ") + (item->SubFolders ? "True" : "False"));
    if (item->FolderExclude)
      Log(LVL_DEBUG, "Folder Exclude: " + JoinDelimited(*item->FolderExclude, item->FolderExcludeSep));
    if (item->ExtInclude) Log(LVL_DEBUG, "Extens Include: " + JoinDelimited(*item->ExtInclude, LIST_SEP_FOLDERS));
    if (item->ExtExclude) Log(LVL_DEBUG, "Extens Exclude: " + JoinDelimited(*item->ExtExclude, LIST_SEP_FOLDERS));
  }
}

void TCore::DumpRoots() {
  Log(LVL_DEBUG, "Roots list:");
  Log(LVL_DEBUG, "Count:" + std::to_string(Roots.size()));
  for (size_t i = 0; i < Roots.size(); ++i)
    Log(LVL_DEBUG, StrFormat("Root%.4d: %s", static_cast<int>(i), Roots[i].c_str()));
}

}  // namespace tnx
