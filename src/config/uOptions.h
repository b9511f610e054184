// The option set: what the configuration loads and saves, and what the engine receives a full
// copy of before every run. Field order follows the configuration file's tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// <windows.h> makes PlaySound a macro (PlaySoundA): every file that sees these options sees it,
// so that the field has one name in the whole program.
#include <windows.h>

#include "uDateTime.h"

namespace tnx {

class TCustomDefine;
using TCustomDefineList = std::vector<TCustomDefine*>;
struct TCommunityDefs;

// Where the community definitions file is looked for unless the user names another one.
constexpr const char* COMMUNITY_FILE_DEFAULT = "defines\\winapp2.ini";
// The separator of the keep list (blanks separate too, by the delimited-list rules).
constexpr char KEEP_DOMAINS_SEP = ',';

struct TCOCookies {
  bool Enabled = false;     // category 1, Internet Explorer tracking cookies
  bool EraseAll = false;    // every cookie, not only the listed ones
  bool IndexDat = false;    // category 1 includes the cookie folder's "index.dat"
  std::string DefsFile;     // a cookie definition file of the user's choice
  bool UseDefault = false;  // "defines\cookies.def" instead of DefsFile
  // The cookie keep list ("core\cookies\keepdomains", default empty): domains whose cookies are
  // never found nor removed, by categories 1 (also with EraseAll), 15 and 20. A delimited list,
  // separator KEEP_DOMAINS_SEP ("mail.example.com, bank.example"); a domain keeps itself and every
  // host below it, "*" and "?" as in the cookie definitions. Edited on the scan options page
  // beside the cookie settings; other cookie stores (a community entry that deletes a browser's
  // cookie database) are not filtered by it.
  std::string KeepDomains;
};

// The community definitions: which file, and which of its entries the user turned on or off.
// An entry the user never chose is on exactly when the file marks it Default=True. The helpers
// of src/engine/uCommunityOptions.h read and change the two lists; the applications page lists
// the entries through them.
struct TCOCommunity {
  // "core\community\file", default COMMUNITY_FILE_DEFAULT: the file's path, relative to the
  // program folder unless it is a full path.
  std::string File = COMMUNITY_FILE_DEFAULT;
  // "core\community\url", default empty: the http or https address the file is downloaded
  // from ("Download community definitions", tarnixc --update-community).
  std::string Url;
  // "core\community\enabled" and "core\community\disabled", default empty: entry names (without
  // the file's trailing " *") the user turned on, and off; delimited lists, separator "|".
  std::string Enabled;
  std::string Disabled;
  // "core\shipped\enabled" and "core\shipped\disabled", default empty: the same choices for
  // the entries of the definitions the program ships ("defines\programs.def"), which are on by
  // their own Default until the user turns them off.
  std::string ShippedEnabled;
  std::string ShippedDisabled;
  // Not stored: only the entries of Enabled are on, the file's defaults aside (tarnixc --entries).
  bool OnlyEnabled = false;
  // Not stored: the shipped entries and then the file's, as loaded at start (or after an
  // update); shared with the report, which names its rows after these entries. Null when
  // there is neither.
  std::shared_ptr<const TCommunityDefs> Defs;
};

struct TCOSystem {
  bool FixedDrives = false;  // category 7 over every fixed drive
  bool SelFolders = false;   // category 7 over AddFolders (only without FixedDrives)
  std::string AddFolders;    // delimited list, separator "|"
  bool UseDefExts = false;   // masks of "defines\extensions.def"
  std::string AddExts;       // delimited list of further masks, separator "|"
  int32_t DaysOlder = 0;     // minimum age in days by creation time; 0 or less: no limit
};

struct TCoreOptions {
  TCOCookies Cookies;
  bool UserTemp = false;
  bool MruHistory = false;
  bool IECache = false;
  bool IEForceDel = false;
  bool IEShowFiles = false;
  bool IEIndexDat = false;
  bool IEUpdates = false;
  bool IEHistory = false;
  bool IEAddrBarUrls = false;
  bool OEDeleted = false;
  bool RecentsWindows = false;
  bool RecentsOffice = false;
  bool OLDeleted = false;
  bool OLJunk = false;
  bool DbCache = false;
  bool WinUpdates = false;
  int32_t WinUpdatesDays = 0;
  bool WinUpdatesOptional = false;
  bool WinUpdatesOrphan = false;
  bool WinTemp = false;
  bool Prefetch = false;
  int32_t PrefetchDays = 0;
  TCOSystem System;
  bool FirefoxCache = false;
  bool FirefoxCookies = false;
  bool FlockCache = false;
  bool FlockCookies = false;
  // The application scripts; owned by the window's application list, never stored.
  TCustomDefineList* CustomDefines = nullptr;
  TCOCommunity Community;
  // The user's exclusion list ("core\system\exclude", default empty; a file without the key
  // reads as empty): folders, files and masks that no category, script or community rule
  // finds or removes. The folder list's delimited form, separator "|" (src/engine/uExclusions.h
  // says what a field stands for). No scan preset sets it.
  std::string Exclude;
};

struct TMainOptions {
  std::string ProgramFolder;     // with trailing backslash; set by every load
  bool OutlookEnabled = false;   // capability flags from misc.dll, set at start
  bool UpdateOptionsOff = false;
  bool ScanOverdue = false;      // start-up status, computed by the home page
  bool NeverScanned = false;
  bool UpdateCheckDue = false;
  int32_t DaysSinceScan = 0;
  std::string LngFile;           // language file of the interface language
};

struct TOptions {
  TDateTime UpdateTime = 0;  // last check for updates
  TDateTime OperTime = 0;    // start of the last scan
  int64_t ObjsFound = 0;
  int64_t SizeFound = 0;     // memory only
  int64_t ObjsRem = 0;
  int64_t SizeRem = 0;
  TMainOptions Main;
  bool ScanLowPriority = false;
  bool SelFoundObjs = false;
  bool RemObjsScanEnd = false;
  bool MoveRemInRB = false;
  bool HidePath = false;
  bool AskConfirm = false;
  bool ShowProgress = false;
  bool PlaySound = false;
  bool EmptyRBin = false;
  int32_t LogLevel = 0;
  int32_t MaxRetention = 0;
  bool DelSaveLog = false;
  TCoreOptions Core;
};

}  // namespace tnx
