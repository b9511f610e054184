// TLanguage: the binding of "lng.dll", and the list of every interface text key.
#include "uLanguage.h"

#include <algorithm>

#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

const char* const LNG_NULL_TEXT = "< null >";

namespace {

const char* const UNIT_NAME = "src\\main\\uLanguage";

// Resolves one export by name; a missing one is an assertion failure naming it.
template <typename F>
F Bind(HMODULE module, const char* name) {
  F f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  if (!f) throw EAssertionFailed(std::string("Assertion failure (") + UNIT_NAME + ", " + name + ")");
  return f;
}

}  // namespace

std::string ProgramLibraryPath(const std::string& libraryName) {
  if (libraryName.find_first_of("\\/:") != std::string::npos) return libraryName;
  return ProgramFolder() + libraryName;
}

const std::vector<std::string>& LanguageKeys() {
  static const std::vector<std::string> keys = {
      // Trace level names of the log-level box, index = level.
      "llDisabled", "llExcept", "llError", "llWarning", "llNotice", "llInfo", "llDebug",
      // Main window captions, keyed by the control's own name.
      "bbHome", "bbScan", "bbSettings", "bbHelp", "bbStop", "bbClean", "bbFinish", "bbNext",
      "bbMainOptions", "bbScanOptions", "bbAppsOptions", "bbAdd", "bbRemove", "bbSODescr", "bbMODescr",
      "bbAODescr", "btnScanNow", "btnCheckUpdate", "lbOptionsLog", "lbLogLevel", "lbRetention", "lbStatus",
      "lbLastScan", "lbLastObjsFound", "lbLastObjsRem", "lbLastObjsRemSize", "lbVersion", "lbCapSettings",
      "lbSettings", "lbScanStartTime", "lbScanElapsedTime", "lbScanObjFound", "lbScanObjSize",
      "lbScanCurrFolder", "lbCapOptions", "lbCapAppsOptions", "lbLanguage", "lbSelLanguage", "lbOptionsCore",
      "lbCapScanOptions", "lbOptionsUser", "lbSearchFor", "lbOptionsWin", "lbOptionsApps", "lbSystem",
      "lbShow", "lbAddExts", "lbAddDescr", "lbDaysOlder", "lbDays", "lbObjsFound", "lbObjsFoundSize",
      "lbObjsRem", "lbObjsRemSize", "lbOptionsRbin", "lbwuDays", "gbStartupStatus", "gbFinalStatus",
      "gbCookies", "gbIE", "gbTemp", "gbOffice", "gbOther", "cbScanLowPriority", "cbSelFoundObjs",
      "cbRemObjsInEnd", "cbObjsInRB", "cbTrackCookies", "cbEraseAll", "cbCookiesIndexDat", "cbCache",
      "cbForceDel", "cbShowFiles", "cbIEIndexDat", "cbIEUpdates", "cbTemp", "cbWinRecents", "cbOffRecents",
      "cbWinUpdates", "cbWinTemp", "cbFireFoxCache", "cbFireFoxCookies", "cbFlockCache", "cbFlockCookies",
      "cbMRUHistory", "cbEmptyRBin", "cbPrefetch", "cbFixedDrives", "cbAddFolders", "cbDefExts", "cbUseDef",
      "cbAskConfirm", "cbShowProgress", "cbPlaySound", "cbOlDeleted", "cbOlJunk", "cbOleDeleted",
      "cbDelSaveLog", "cbHidePath", "cbwuOrphanUpdates", "cbwuOptionalUpdates", "cbHistory",
      "cbAddressBarUrls", "lbwuDaysOlder",
      // Menu items.
      "pmHelp", "pmUpdates", "pmAbout", "pmExit", "pmOpenFolder", "pmSaveList", "pmOpenRB", "pmUpdateRB",
      "pmEmptyRB",
      // Keys shared by several controls, or not named after their control.
      "bbSave", "bbCancel", "bbClose", "cbDBCache", "leCookiesDef", "leKeepDomains", "lbKeepDomainsNote", "pdAddFolders",
      "lbExclude", "bbExcludeAdd", "bbExcludeMask", "bbExcludeRemove", "lbExcludeNote", "lvCommunity.Suggested",
      "vtReport.Name", "vtReport.Count", "vtReport.Size", "lvApps.Name", "lvApps.Version", "lvCommunity.Name", "lvCommunity.Group", "lvCommunity.Found", "lbOptionsCommunity",
      "lbCommunityFilter", "Message.CommunityWarning", "bbCommunityDownload", "Community.NoAddress",
      "Community.Downloading", "Community.Updated", "Community.NotUpdated", "Community.Cancelled",
      "lbRunningPrograms", "bbScanAgain",
      // About box and wait window.
      "wlbshop", "wlbsite", "wlbblog", "wlbforum", "btnAboutOK", "lbAboutCopyright", "lbAboutVersion",
      "lbAboutSupport", "gbMessage",
      // Update dialog.
      "FormUpdater.Caption", "FormUpdater.btnCheck", "FormUpdater.btnClose", "FormUpdater.btnSelAll",
      "FormUpdater.btnUpdate", "FormUpdater.lbDownload", "FormUpdater.lbNews", "FormUpdater.lvUpdates.Name",
      "FormUpdater.lvUpdates.Version", "FormUpdater.lvUpdates.Date", "FormUpdater.lvUpdates.Size",
      "FormUpdater.RestartNeeded", "FormUpdater.DownloadFile", "FormUpdater.ErrorList",
      "FormUpdater.NoUpdates", "FormUpdater.CheckSiteUpdates", "FormUpdater.ErrorUpdating",
      "FormUpdater.AppUpdated",
      // The update dialog's own states and progress, and the updater's note at the next start.
      "FormUpdater.NoServer", "FormUpdater.BadSignature", "FormUpdater.Progress", "FormUpdater.ProgressNoSize",
      "FormUpdater.Cancelled", "UpdateNote.NotClosed", "UpdateNote.Failed",
      // Current-status captions and the updater program's texts.
      "lbEndStatus.error", "lbEndStatus.abort", "lbEndStatus.ok", "Update.Close", "Update.Update",
      "Update.Restart",
      // Looked up while the program runs.
      "CurrStatus.ScanRun", "CurrStatus.CleanRun", "CurrStatus.OperOk", "CurrStatus.OperAbort",
      "CurrStatus.OperError", "FinalStatus.OperError", "FinalStatus.FreeSpace", "FinalStatus.OperAbort",
      "FinalStatus.NoFound", "FinalStatus.MajorObjs", "FinalStatus.AllRem", "FinalStatus.Others",
      "FinalStatus.FreedChart", "StartupStatus.FirstScan",
      "StartupStatus.ScanNeeded", "StartupStatus.CheckUpdate", "RBHint.Empty", "RBHint.Objects",
      "RBHint.Size", "Message.SaveList", "Message.OpenFolder", "capError",
      // The updater's note, shown at the next start.
      "UpdateNote.NotClosed", "UpdateNote.Failed",
      // Messages of the option pages.
      "Message.NumberRange", "Message.FolderListUnreadable", "Message.OptionsNotSaved", "Message.OptionsReadOnly",
      "Message.AppChoiceNotSaved",
      // The automatic clean on the general options page, and a managed installation's updates.
      "lbOptionsSchedule", "lbSchedule", "lbScheduleAt", "cbScheduleIdle", "cbScheduleMains", "scNever", "scLogon",
      "scDaily", "scWeekly", "daySunday", "dayMonday", "dayTuesday", "dayWednesday", "dayThursday", "dayFriday",
      "daySaturday", "Message.ScheduleTime", "Message.ScheduleNotSet", "Message.ManagedUpdates",
  };
  return keys;
}

TLanguage::TLanguage(const std::string& libraryName) {
  LibraryHandle.Reset(::LoadLibraryW(WidePath(ProgramLibraryPath(libraryName)).c_str()));
  if (!LibraryHandle) return;
  // On a missing export the holder unloads the library again as the exception leaves.
  HMODULE m = LibraryHandle.Get();
  LngOpen = Bind<TLngOpen>(m, "LngOpen");
  LngClose = Bind<TLngClose>(m, "LngClose");
  LngGetString = Bind<TLngGetString>(m, "LngGetString");
  LngGetName = Bind<TLngGetName>(m, "LngGetName");
  LngGetFile = Bind<TLngGetFile>(m, "LngGetFile");
  LngGetVersion = Bind<TLngGetVersion>(m, "LngGetVersion");
  LngGetDefault = Bind<TLngGetDefault>(m, "LngGetDefault");
  LibraryLoaded = true;
}

TLanguage::~TLanguage() {
  if (LibraryLoaded) {
    LngOpen = nullptr;
    LngClose = nullptr;
    LngGetString = nullptr;
    LngGetName = nullptr;
    LngGetFile = nullptr;
    LngGetVersion = nullptr;
    LngGetDefault = nullptr;
    LibraryHandle.Reset();
    LibraryLoaded = false;
  }
}

// The library takes its path in the ANSI code page: the path exactly, or its short form where the
// long one has characters outside the code page; never a look-alike, which could be another file.
static bool AnsiPathOf(const std::string& path, std::string& ansi) {
  if (Utf8ToCodePage(path, CP_ACP, ansi)) return true;
  std::vector<wchar_t> shortPath(MAX_PATH + 1);
  const DWORD n = ::GetShortPathNameW(WidePath(path).c_str(), shortPath.data(), MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return false;
  std::string utf8;
  if (!TryNarrow(shortPath.data(), n, utf8)) return false;
  if (StartsWith(utf8, "\\\\?\\")) utf8 = utf8.substr(4);
  return Utf8ToCodePage(utf8, CP_ACP, ansi);
}

bool TLanguage::Open(const std::string& path) {
  if (!LibraryLoaded) return false;
  std::string ansi;
  if (!AnsiPathOf(path, ansi)) return false;
  Handles.push_back(0);
  Handles.back() = LngOpen(ansi.c_str());
  if (Handles.back() == 0) {
    Handles.pop_back();
    return false;
  }
  return true;
}

void TLanguage::CloseAll() {
  if (LibraryLoaded)
    for (uint32_t& h : Handles) LngClose(&h);
  Handles.clear();
}

int32_t TLanguage::Count() const { return static_cast<int32_t>(Handles.size()); }

bool TLanguage::HasLanguages() {
  fHasLanguages = Count() > 0;
  return fHasLanguages;
}

uint32_t TLanguage::HandleAt(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError();
  return Handles[static_cast<size_t>(index)];
}

std::string TLanguage::Take(const char* buffer, size_t size, int32_t count, bool negativeIsError) {
  if (count < 0) {
    if (negativeIsError) throw ERangeError();
    return std::string();
  }
  return std::string(buffer, std::min(static_cast<size_t>(count), size));
}

std::string TLanguage::GetString(int32_t index, const std::string& key) {
  if (!HasLanguages()) return LNG_NULL_TEXT;
  uint32_t h = HandleAt(index);
  char buffer[StringBufferSize];
  return Take(buffer, sizeof buffer, LngGetString(h, key.c_str(), buffer), false);
}

std::string TLanguage::NameOf(int32_t index) const {
  uint32_t h = HandleAt(index);
  char buffer[NameBufferSize];
  return Take(buffer, sizeof buffer, LngGetName(h, buffer), true);
}

std::string TLanguage::FileOf(int32_t index) const {
  uint32_t h = HandleAt(index);
  char buffer[FileBufferSize];
  // A file name, stored in the options: UTF-8 as every name of the program.
  return CodePageToUtf8(Take(buffer, sizeof buffer, LngGetFile(h, buffer), true), CP_ACP);
}

std::string TLanguage::VersionOf(int32_t index) const {
  uint32_t h = HandleAt(index);
  char buffer[VersionBufferSize];
  return Take(buffer, sizeof buffer, LngGetVersion(h, buffer), true);
}

int32_t TLanguage::DefaultIndex() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (LngGetDefault(Handles[static_cast<size_t>(i)]) != 0) return i;
  return 0;
}

int32_t TLanguage::IndexOfFile(const std::string& file) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FileOf(i) == file) return i;
  return -1;
}

}  // namespace tnx
