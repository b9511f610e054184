// The configuration file: keys and defaults of every stored option, load with its title and
// version checks, save by rebuilding the document, the scan presets and the start-up INI file.
#include "uConfig.h"

#include <oleauto.h>

#include <charconv>
#include <cmath>
#include <variant>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTrace.h"
#include "uUnicode.h"

namespace tnx {

namespace {

const char kTitle[] = "tarnix pro";
const char kVersion[] = "1.0";
const char kStartupFile[] = "tarnix.ini";

// Where a key's value lives in TOptions; its type is the type the key's text converts to.
using TFieldRef = std::variant<bool*, int32_t*, int64_t*, TDateTime*, std::string*>;

struct TKey {
  const char* name;
  TFieldRef field;
  TXmlValue def;  // the value of a key the file lacks
  // The engine reads the field: a default taken in place of the user's value may widen what a
  // scan finds or what a clean removes.
  bool scan = false;
};

struct TGroup {
  std::vector<std::string> names;  // below application\options
  std::vector<TKey> keys;
};

// Every stored key, in the order of the file. Load and Save both walk this one list, so each
// key is written exactly once and read back under the same name.
std::vector<TGroup> Layout(TOptions& o) {
  TCoreOptions& c = o.Core;
  const TXmlDate never{0};
  return {
      {{"last"},
       {{"updatetime", &o.UpdateTime, never},
        {"opertime", &o.OperTime, never},
        {"objsfound", &o.ObjsFound, int64_t{0}},
        {"objsrem", &o.ObjsRem, int64_t{0}},
        {"sizerem", &o.SizeRem, int64_t{0}}}},
      {{"main"}, {{"lngfile", &o.Main.LngFile, std::string()}}},
      {{"scan"},
       {{"scanlowpriority", &o.ScanLowPriority, true},
        {"selfoundobjs", &o.SelFoundObjs, true, true},
        {"remobjsscanend", &o.RemObjsScanEnd, false},
        {"movereminrb", &o.MoveRemInRB, true, true},
        {"hidepath", &o.HidePath, true}}},
      {{"rbin"},
       {{"askconfirm", &o.AskConfirm, true},
        {"showprogress", &o.ShowProgress, false},
        {"playsound", &o.PlaySound, false},
        {"emptyrbin", &o.EmptyRBin, false}}},
      {{"log"},
       {{"level", &o.LogLevel, int32_t{6}},
        {"maxretention", &o.MaxRetention, int32_t{5}},
        {"delsavelog", &o.DelSaveLog, true}}},
      {{"core", "cookies"},
       {{"enabled", &c.Cookies.Enabled, true},
        {"eraseall", &c.Cookies.EraseAll, false},
        {"indexdat", &c.Cookies.IndexDat, false},
        {"defsfile", &c.Cookies.DefsFile, std::string()},
        {"usedefault", &c.Cookies.UseDefault, true},
        {"keepdomains", &c.Cookies.KeepDomains, std::string()}}},
      {{"core", "temp"}, {{"mru", &c.MruHistory, true}, {"temp", &c.UserTemp, true}}},
      {{"core", "iexp"},
       {{"cache", &c.IECache, true},
        {"forcedel", &c.IEForceDel, true},
        {"showfiles", &c.IEShowFiles, false},
        {"indexdat", &c.IEIndexDat, false},
        {"ieupdates", &c.IEUpdates, false},
        {"history", &c.IEHistory, true},
        {"addrbarurls", &c.IEAddrBarUrls, true}}},
      {{"core", "olexp"}, {{"oledeleted", &c.OEDeleted, true}}},
      {{"core", "recents"}, {{"windows", &c.RecentsWindows, true}, {"office", &c.RecentsOffice, true}}},
      {{"core", "office"}, {{"oldeleted", &c.OLDeleted, false}, {"oljunk", &c.OLJunk, false}}},
      // "dbcahce" is spelled so in every file written so far.
      {{"core", "other"}, {{"dbcahce", &c.DbCache, true}}},
      {{"core", "windows"},
       {{"winupdates", &c.WinUpdates, false},
        {"winupdatesdays", &c.WinUpdatesDays, int32_t{30}},
        {"winupdatesoptional", &c.WinUpdatesOptional, false},
        {"winupdatesorphan", &c.WinUpdatesOrphan, true},
        {"wintemp", &c.WinTemp, true},
        {"prefetch", &c.Prefetch, true},
        {"prefetchdays", &c.PrefetchDays, int32_t{20}}}},
      {{"core", "system"},
       {{"fixeddrives", &c.System.FixedDrives, true},
        {"selfolders", &c.System.SelFolders, false},
        {"addfolders", &c.System.AddFolders, std::string()},
        {"usedefexts", &c.System.UseDefExts, true},
        {"addexts", &c.System.AddExts, std::string()},
        {"daysolder", &c.System.DaysOlder, int32_t{0}},
        {"exclude", &c.Exclude, std::string()}}},
      {{"core", "firefox"}, {{"cache", &c.FirefoxCache, true}, {"cookies", &c.FirefoxCookies, true}}},
      {{"core", "flock"}, {{"cache", &c.FlockCache, false}, {"cookies", &c.FlockCookies, false}}},
      {{"core", "community"},
       {{"file", &c.Community.File, std::string(COMMUNITY_FILE_DEFAULT)},
        {"enabled", &c.Community.Enabled, std::string()},
        {"disabled", &c.Community.Disabled, std::string()},
        {"url", &c.Community.Url, std::string()}}},
      {{"core", "shipped"},
       {{"enabled", &c.Community.ShippedEnabled, std::string()},
        {"disabled", &c.Community.ShippedDisabled, std::string()}}},
  };
}

// Every key of the core groups is a scan option.
bool IsScanKey(const TGroup& g, const TKey& key) { return key.scan || (!g.names.empty() && g.names[0] == "core"); }

std::vector<std::string> SectionPath(const TGroup& g) {
  std::vector<std::string> path{"application", "options"};
  path.insert(path.end(), g.names.begin(), g.names.end());
  return path;
}

std::string KeyPath(const TGroup& g, const TKey& key) {
  std::string path;
  for (const std::string& n : g.names) path += n + "\\";
  return path + key.name;
}

void TraceLine(int32_t level, const std::string& text) {
  if (Trace) Trace->Log(level, text);
}

bool ParseInt64(const std::string& text, int64_t& out) {
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool ParseInt32(const std::string& text, int32_t& out) {
  int64_t v;
  if (!ParseInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// "true" and "false" in any case, as written; a number counts as true unless it is zero.
bool ParseBool(const std::string& text, bool& out) {
  const std::string t = LowerAZ(Trim(text));
  int64_t n;
  if (t == "true") out = true;
  else if (t == "false") out = false;
  else if (ParseInt64(t, n)) out = n != 0;
  else return false;
  return true;
}

// A plain decimal number ("0", "-2.5", "39828.5", "1e3"), read the same under every locale: the
// C runtime's readers follow the locale, and the library's floating from_chars alone would make
// up a tenth of tarnixc.exe. Seventeen significant digits are kept, more than a double holds.
bool ParsePlainNumber(const std::string& t, double& out) {
  size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  uint64_t mantissa = 0;
  int digits = 0, exponent = 0;
  bool any = false;
  auto take = [&](bool fraction) {
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      any = true;
      if (mantissa == 0 && t[i] == '0') {
        if (fraction) --exponent;  // leading zeros of the fraction only move the point
        continue;
      }
      if (digits < 17) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(t[i] - '0');
        ++digits;
        if (fraction) --exponent;
      } else if (!fraction) {
        ++exponent;
      }
    }
  };
  take(false);
  if (i < t.size() && t[i] == '.') {
    ++i;
    take(true);
  }
  if (!any) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool minus = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    if (i >= t.size()) return false;
    int e = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      if (e < 100000) e = e * 10 + (t[i] - '0');
    exponent += minus ? -e : e;
  }
  if (i != t.size()) return false;
  double v = static_cast<double>(mantissa);
  if (mantissa != 0) v = exponent < 0 ? v / std::pow(10.0, -exponent) : v * std::pow(10.0, exponent);
  if (!std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

// The user's locale as the file was written, or a plain day count ("0", "39828.5"), which reads
// the same under every locale.
bool ParseDateTime(const std::string& text, TDateTime& out) {
  const std::string t = Trim(text);
  if (!t.empty() && t.find_first_not_of("0123456789+-.eE") == std::string::npos && ParsePlainNumber(t, out))
    return true;
  std::wstring w;
  if (!TryWiden(t, w) || w.empty()) return false;
  DATE d = 0;
  if (FAILED(::VarDateFromStr(&w[0], LOCALE_USER_DEFAULT, 0, &d))) return false;
  out = d;
  return true;
}

bool Convert(const std::string& text, const TFieldRef& field) {
  struct TVisitor {
    const std::string& text;
    bool operator()(bool* f) const { return ParseBool(text, *f); }
    bool operator()(int32_t* f) const { return ParseInt32(text, *f); }
    bool operator()(int64_t* f) const { return ParseInt64(text, *f); }
    bool operator()(TDateTime* f) const { return ParseDateTime(text, *f); }
    bool operator()(std::string* f) const {
      *f = text;
      return true;
    }
  };
  return std::visit(TVisitor{text}, field);
}

void AssignDefault(const TKey& key) {
  struct TVisitor {
    const TXmlValue& def;
    void operator()(bool* f) const { *f = std::get<bool>(def); }
    void operator()(int32_t* f) const { *f = std::get<int32_t>(def); }
    void operator()(int64_t* f) const { *f = std::get<int64_t>(def); }
    void operator()(TDateTime* f) const { *f = std::get<TXmlDate>(def).Value; }
    void operator()(std::string* f) const { *f = std::get<std::string>(def); }
  };
  std::visit(TVisitor{key.def}, key.field);
}

TXmlValue FieldValue(const TFieldRef& field) {
  struct TVisitor {
    TXmlValue operator()(bool* f) const { return *f; }
    TXmlValue operator()(int32_t* f) const { return *f; }
    TXmlValue operator()(int64_t* f) const { return *f; }
    TXmlValue operator()(TDateTime* f) const { return TXmlDate{*f}; }
    TXmlValue operator()(std::string* f) const { return *f; }
  };
  return std::visit(TVisitor{}, field);
}

// The scan presets: one column each for Default, Fast, Full and Internet scan; 1 sets, 0 clears,
// -1 keeps the field as it was.
enum : int { PRESET_DEFAULT, PRESET_FAST, PRESET_FULL, PRESET_INTERNET };
constexpr signed char KEPT = -1;

struct TPresetRow {
  bool& (*field)(TCoreOptions&);
  signed char value[4];
};

#define PRESET_FIELD(f) [](TCoreOptions& c) -> bool& { return c.f; }
const TPresetRow kPresets[] = {
    {PRESET_FIELD(Cookies.Enabled), {1, 1, 1, 1}},
    {PRESET_FIELD(Cookies.EraseAll), {0, 0, 0, 0}},
    {PRESET_FIELD(Cookies.IndexDat), {0, 0, 1, 0}},
    {PRESET_FIELD(Cookies.UseDefault), {1, 1, 1, 1}},
    {PRESET_FIELD(UserTemp), {1, 1, 1, 0}},
    {PRESET_FIELD(MruHistory), {1, 1, 1, 0}},
    {PRESET_FIELD(IECache), {1, 1, 1, 1}},
    {PRESET_FIELD(IEForceDel), {1, 1, 1, 1}},
    {PRESET_FIELD(IEShowFiles), {0, 0, 1, 0}},
    {PRESET_FIELD(IEIndexDat), {0, 0, 1, 0}},
    {PRESET_FIELD(IEUpdates), {0, 0, 1, 0}},
    {PRESET_FIELD(IEHistory), {1, 1, 1, 1}},
    {PRESET_FIELD(IEAddrBarUrls), {1, 1, 1, 1}},
    {PRESET_FIELD(OEDeleted), {1, 0, 1, 0}},
    {PRESET_FIELD(RecentsWindows), {1, 1, 1, 0}},
    {PRESET_FIELD(RecentsOffice), {1, 1, 1, 0}},
    {PRESET_FIELD(OLDeleted), {0, 0, 1, 0}},
    {PRESET_FIELD(OLJunk), {0, 0, 1, 0}},
    {PRESET_FIELD(DbCache), {1, 1, 1, 0}},
    {PRESET_FIELD(WinUpdates), {0, 0, 1, 0}},
    {PRESET_FIELD(WinUpdatesOptional), {0, 0, 1, 0}},
    {PRESET_FIELD(WinUpdatesOrphan), {1, 0, 1, 0}},
    {PRESET_FIELD(WinTemp), {1, 1, 1, 0}},
    {PRESET_FIELD(Prefetch), {1, 1, 1, 0}},
    {PRESET_FIELD(System.FixedDrives), {1, 0, 1, 0}},
    {PRESET_FIELD(System.SelFolders), {0, 0, 0, 0}},
    {PRESET_FIELD(System.UseDefExts), {1, 1, 1, 1}},
    {PRESET_FIELD(FirefoxCache), {1, 1, 1, 1}},
    {PRESET_FIELD(FirefoxCookies), {1, 1, 1, 1}},
    {PRESET_FIELD(FlockCache), {0, KEPT, 1, 1}},
    {PRESET_FIELD(FlockCookies), {0, KEPT, 1, 1}},
};
#undef PRESET_FIELD

constexpr int32_t kPresetWinUpdatesDays = 14;
constexpr int32_t kPresetPrefetchDays = 20;

// A named mutex per configuration file, held while it is read or written: a run that reads the
// file never meets one that is renaming it aside, and saves follow each other. The name comes
// from the file's full path, so that installations in other folders do not wait for each other.
class TOptionsLock {
 public:
  explicit TOptionsLock(const std::string& path) {
    // FNV-1a over the path in upper case: Windows names one file by any case of its path.
    uint32_t h = 2166136261u;
    for (wchar_t c : Widen(UpperAZ(path))) {
      h ^= static_cast<uint32_t>(c);
      h *= 16777619u;
    }
    const std::wstring name = Widen(StrFormat("TarnixPro.Options.%08x", static_cast<unsigned>(h)));
    // Global, so that runs in other sessions take turns too; the local name where the global
    // namespace is not ours to use.
    mutex_.Reset(::CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str()));
    if (!mutex_) mutex_.Reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex_) return;
    const DWORD r = ::WaitForSingleObject(mutex_.Get(), kWaitMs);
    // Abandoned: its holder was killed. The files are whole (every write replaces in one step).
    held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    if (!held_) TraceLine(LVL_WARNING, "Configuration lock not taken in time, going on: " + path);
  }
  ~TOptionsLock() {
    if (held_) ::ReleaseMutex(mutex_.Get());
  }
  TOptionsLock(const TOptionsLock&) = delete;
  TOptionsLock& operator=(const TOptionsLock&) = delete;

 private:
  static constexpr DWORD kWaitMs = 30000;
  THandle mutex_;
  bool held_ = false;
};

}  // namespace

std::string TConfigLoadResult::StateName() const {
  switch (State) {
    case TConfigState::Missing: return "missing";
    case TConfigState::Read: return WrongScanKeys.empty() ? "read" : "wrong-type";
    case TConfigState::Unreadable: return "unreadable";
    case TConfigState::Reset: return "reset";
    default: return "none";
  }
}

std::string TConfigLoadResult::Describe() const {
  const std::string kept = KeptAs.empty() ? std::string() : " It was kept as " + KeptAs + ".";
  const std::string defaults = DefaultsWritten    ? " The default options were written in its place."
                               : DefaultsNotAsked ? " The default options are used for this run; no file is written."
                                                  : " The default options are used; they could not be written.";
  switch (State) {
    case TConfigState::Missing:
      return "The options file " + File + " did not exist: " +
             (DefaultsWritten ? "the default options were written to it." : "the default options are used.");
    case TConfigState::Unreadable:
      if (KeptAs.empty())
        return "The options file " + File + " cannot be read (" + Problem +
               ") and could not be kept aside: it was left as it is and the default options are used.";
      return "The options file " + File + " cannot be read (" + Problem + ")." + kept + defaults;
    case TConfigState::Reset:
      return "The options file " + File + " belongs to another program or version." + kept + defaults;
    case TConfigState::Read: {
      if (WrongKeys.empty()) return std::string();
      std::string keys;
      for (const std::string& k : WrongKeys) keys += (keys.empty() ? "" : ", ") + k;
      return "The options file " + File + " holds values of the wrong type, which took their defaults: " + keys + ".";
    }
    default: return std::string();
  }
}

TConfig::TConfig(const std::string& fileName) : FileName(fileName), XmlFile(fileName) {}

std::string TConfig::KeepAside(const std::string& path, const char* why) {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  const std::string stamp =
      StrFormat("%.4u%.2u%.2u-%.2u%.2u%.2u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  for (int n = 1; n < 100; ++n) {
    const std::string kept = path + "." + stamp + (n > 1 ? StrFormat("-%d", n) : std::string()) + "." + why;
    // Never over another file: a name that is taken gets the next number.
    if (::MoveFileExW(WidePath(path).c_str(), WidePath(kept).c_str(), MOVEFILE_WRITE_THROUGH)) return kept;
    const DWORD e = ::GetLastError();
    if (e != ERROR_ALREADY_EXISTS && e != ERROR_FILE_EXISTS) {
      TraceLine(LVL_ERROR, "Configuration file cannot be kept aside: " + path + ": " + SysErrorMessage(e));
      return std::string();
    }
  }
  return std::string();
}

void TConfig::Load() {
  LoadResult = TConfigLoadResult();
  LoadResult.DefaultsNotAsked = !WriteDefaults;
  try {
    Options.Main.ProgramFolder = ProgramFolder();
    const std::string path = XmlFile.FullFileName();
    LoadResult.File = path;
    TOptionsLock lock(path);
    if (!FileExists(path)) {
      LoadResult.State = TConfigState::Missing;
      TakeDefaults();
      LoadResult.DefaultsWritten = WriteDefaults && FileExists(path);
      return;
    }
    if (!XmlFile.Load()) {
      LoadResult.State = TConfigState::Unreadable;
      LoadResult.Problem = XmlFile.LoadError();
      LoadResult.KeptAs = KeepAside(path, "unreadable");
      if (LoadResult.KeptAs.empty()) {
        // Without a copy aside the file is not overwritten: the defaults live in memory only.
        TraceLine(LVL_WARNING, "Configuration file unreadable (" + LoadResult.Problem + "), left as it is: " + path);
        SetDefaultGeneral();
        PresetDefaultScan();
        return;
      }
      if (WriteDefaults) TraceLine(LVL_WARNING, "Configuration file unreadable, defaults written: " + path);
      TraceLine(LVL_WARNING, "Configuration file unreadable (" + LoadResult.Problem + "), kept as " + LoadResult.KeptAs);
      TakeDefaults();
      LoadResult.DefaultsWritten = WriteDefaults && FileExists(path);
      return;
    }
    const TXmlValue title = XmlFile.GetAttribute("application", "title", std::string());
    const TXmlValue version = XmlFile.GetAttribute("application", "version", std::string());
    if (std::get<std::string>(title) != kTitle || std::get<std::string>(version) != kVersion) {
      LoadResult.State = TConfigState::Reset;
      LoadResult.KeptAs = KeepAside(path, "other");
      if (!LoadResult.KeptAs.empty())
        TraceLine(LVL_WARNING, "Configuration file of another title or version kept as " + LoadResult.KeptAs);
      // A file that could not be kept aside is not replaced either.
      if (LoadResult.KeptAs.empty()) {
        SetDefaultGeneral();
        PresetDefaultScan();
        return;
      }
      TakeDefaults();
      LoadResult.DefaultsWritten = WriteDefaults && FileExists(path);
      return;
    }
    LoadResult.State = TConfigState::Read;
    LoadFromDocument();
  } catch (const std::exception& e) {
    XmlFile.ResetSection();
    TraceLine(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
  }
}

void TConfig::LoadFromDocument() {
  for (const TGroup& group : Layout(Options)) {
    XmlFile.SetSection(SectionPath(group));
    const bool present = XmlFile.HasSection();
    for (const TKey& key : group.keys) {
      const TXmlValue value = present ? XmlFile.GetValue(key.name, key.def) : key.def;
      const std::string* text = std::get_if<std::string>(&value);
      if (!text) {
        AssignDefault(key);
      } else if (!Convert(*text, key.field)) {
        // One bad value (hand-edited, or a date of another locale) costs that key, not the others.
        TraceLine(LVL_WARNING, "Configuration value '" + *text + "' of " + KeyPath(group, key) +
                                   " is not valid, default taken");
        AssignDefault(key);
        LoadResult.WrongKeys.push_back(KeyPath(group, key));
        if (IsScanKey(group, key)) LoadResult.WrongScanKeys.push_back(KeyPath(group, key));
      }
    }
  }
  XmlFile.ResetSection();
}

bool TConfig::FileReadOnly() const {
  const DWORD attr = ::GetFileAttributesW(WidePath(XmlFile.FullFileName()).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY) && (attr & FILE_ATTRIBUTE_READONLY);
}

bool TConfig::Save() {
  // The user (or an administrator) made the file read-only to keep it as it is: it is not
  // rewritten behind their back, whatever the writer below could do.
  if (FileReadOnly()) {
    TraceLine(LVL_WARNING, "Configuration file is read-only, not rewritten: " + XmlFile.FullFileName());
    return false;
  }
  try {
    TOptionsLock lock(XmlFile.FullFileName());
    XmlFile.Clear();
    XmlFile.ResetSection();
    XmlFile.SetValue("application", std::string());
    XmlFile.SetAttribute("application", "title", std::string(kTitle));
    XmlFile.SetAttribute("application", "version", std::string(kVersion));
    for (const TGroup& group : Layout(Options)) {
      XmlFile.OpenSection(SectionPath(group), true);
      for (const TKey& key : group.keys) XmlFile.SetValue(key.name, FieldValue(key.field));
      XmlFile.ResetSection();
    }
    if (XmlFile.Save()) return true;
    TraceLine(LVL_ERROR, "Configuration file cannot be written: " + XmlFile.FullFileName());
  } catch (const std::exception& e) {
    TraceLine(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
  }
  return false;
}

void TConfig::SetDefaultGeneral() {
  Options.Main.ProgramFolder = ProgramFolder();
  Options.Main.LngFile.clear();  // "tarnix.ini" is TakeStartupLanguage's
  Options.ScanLowPriority = true;
  Options.SelFoundObjs = true;
  Options.RemObjsScanEnd = false;
  Options.MoveRemInRB = true;
  Options.HidePath = true;
  Options.AskConfirm = true;
  Options.ShowProgress = false;
  Options.PlaySound = false;
  Options.EmptyRBin = false;
  Options.LogLevel = LVL_DEBUG;
  Options.MaxRetention = 5;
  Options.DelSaveLog = true;
  // The user's own lists, which no scan preset sets: empty, the community file in its usual place.
  Options.Core.Cookies.KeepDomains.clear();
  Options.Core.Exclude.clear();
  Options.Core.Community.File = COMMUNITY_FILE_DEFAULT;
  Options.Core.Community.Url.clear();
  Options.Core.Community.Enabled.clear();
  Options.Core.Community.Disabled.clear();
  Options.Core.Community.ShippedEnabled.clear();
  Options.Core.Community.ShippedDisabled.clear();
}

void TConfig::SetDefaults() {
  SetDefaultGeneral();
  PresetDefaultScan();
  Save();
}

void TConfig::TakeDefaults() {
  if (WriteDefaults) {
    SetDefaults();
  } else {
    SetDefaultGeneral();
    PresetDefaultScan();
  }
}

std::string TConfig::ReadStartupLanguage() {
  const std::string folder = Options.Main.ProgramFolder.empty() ? ProgramFolder() : Options.Main.ProgramFolder;
  const std::string ini = folder + kStartupFile;
  if (!FileExists(ini)) return std::string();
  const std::wstring file = WidePath(ini);
  std::vector<wchar_t> buf(256);
  for (;;) {
    DWORD n = ::GetPrivateProfileStringW(L"startup", L"filename", L"", buf.data(), static_cast<DWORD>(buf.size()),
                                         file.c_str());
    if (n + 1 < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  ::DeleteFileW(file.c_str());  // taken once; a failure to delete is not worth stopping for
  return Narrow(buf.data(), buf.size());
}

bool TConfig::TakeStartupLanguage() {
  const std::string language = ReadStartupLanguage();
  if (language.empty()) return false;
  Options.Main.LngFile = language;
  // A first start (or a reset) has just written the defaults: written again with the language,
  // the file holds what that start chose, as if the choice had been part of the defaults.
  if (LoadResult.DefaultsWritten) Save();
  return true;
}

void ApplyScanPreset(TOptions& options, TScanPreset preset) {
  int column;
  switch (preset) {
    case TScanPreset::Default: column = PRESET_DEFAULT; break;
    case TScanPreset::Fast: column = PRESET_FAST; break;
    case TScanPreset::Full: column = PRESET_FULL; break;
    case TScanPreset::Internet: column = PRESET_INTERNET; break;
    default: return;
  }
  TCoreOptions& c = options.Core;
  for (const TPresetRow& row : kPresets) {
    if (row.value[column] != KEPT) row.field(c) = row.value[column] != 0;
  }
  c.WinUpdatesDays = kPresetWinUpdatesDays;
  c.PrefetchDays = kPresetPrefetchDays;
  c.Cookies.DefsFile.clear();
  c.System.AddFolders.clear();
  c.System.AddExts.clear();
  c.System.DaysOlder = 0;
}

void TConfig::PresetDefaultScan() { ApplyScanPreset(Options, TScanPreset::Default); }
void TConfig::PresetFastScan() { ApplyScanPreset(Options, TScanPreset::Fast); }
void TConfig::PresetFullScan() { ApplyScanPreset(Options, TScanPreset::Full); }
void TConfig::PresetInternetScan() { ApplyScanPreset(Options, TScanPreset::Internet); }

}  // namespace tnx
