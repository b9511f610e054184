// The home page's status, figures, definition versions and Recycle Bin.
#include "uHomeStatus.h"

#include <cmath>
#include <exception>

#include "uConfig.h"
#include "uDefFiles.h"
#include "uIniFile.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTrace.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Stands in when the language's own text has no "%d", so that ShowStartupStatus always has a place
// to put the day count.
constexpr const char* kScanNeededFallback = "%d days are elapsed from the last system analysis.";
// The advice's colours; high contrast draws the group in the system's.
constexpr TColor kScanCaption = OwnColor(RGB(0xFD, 0xBB, 0x00), COLOR_WINDOW),
                 kScanBorder = OwnColor(RGB(0xEC, 0xBB, 0x00), COLOR_WINDOWTEXT);
constexpr TColor kUpdateCaption = OwnColor(RGB(0x4B, 0x80, 0xBF), COLOR_WINDOW),
                 kUpdateBorder = OwnColor(RGB(0x10, 0x1D, 0x2C), COLOR_WINDOWTEXT);

void Log(int32_t level, const std::string& text) {
  if (Trace) Trace->Log(level, text);
}

// Whole days from `from` to `to`, truncated toward zero, kept inside 32 bits.
int32_t DaysBetween(TDateTime from, TDateTime to) {
  const double d = std::trunc(to - from);
  // Both tests are negated so that a NaN, for which every comparison is false, ends here too;
  // casting it or an out-of-range double to int32_t would be undefined.
  if (!(d > INT32_MIN)) return INT32_MIN;
  if (!(d < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(d);
}

std::string LocaleText(LCTYPE what, const char* fallback) {
  wchar_t buf[8] = {};
  // The returned length counts the terminating null: 0 is a failure (also a text too long for the
  // buffer) and 1 an empty text, and both give the fallback.
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, what, buf, 8);
  return n > 1 ? Narrow(buf, static_cast<size_t>(n - 1)) : std::string(fallback);
}

// The first section of an INI-style file: the version of a definition or script file.
std::string FirstSection(const std::string& path) {
  // A file that cannot be read or parsed gives an empty version instead of stopping the page; one
  // whose first section is [1.2] gives "1.2".
  try {
    const TStringList sections = TIniText(TextFileToUtf8(ReadTextFile(path))).Sections();
    return sections.empty() ? std::string() : sections.front();
  } catch (const std::exception&) {
    return std::string();
  }
}

}  // namespace

// Fills every call, yet THomeStatus tests each one before using it, because a caller may hand in a
// set with empty members.
TRecycleBinCalls MiscRecycleBinCalls() {
  TRecycleBinCalls c;
  c.query = [](int64_t& count, int64_t& size) { return misc::QueryRecycleBin(count, size); };
  c.empty = [](bool confirm, bool progress, bool noSound) { return misc::EmptyRecycleBin(confirm, progress, noSound); };
  c.open = [] { return misc::OpenRecycleBin(); };
  c.formatSize = [](int64_t bytes) { return misc::FormatSize(bytes); };
  return c;
}

void WorkOutStartupFlags(TOptions& o, TDateTime now) {
  o.Main.DaysSinceScan = DaysBetween(o.OperTime, now);
  // Whole days are compared, so 8.9 days count as 8 and are not overdue; the advice starts at 9
  // full days.
  o.Main.ScanOverdue = o.Main.DaysSinceScan > 8;
  // A zero OperTime also makes the day count above huge and sets ScanOverdue, which is why
  // ShowStartupStatus asks NeverScanned first.
  o.Main.NeverScanned = o.OperTime == 0;
  o.Main.UpdateCheckDue = DaysBetween(o.UpdateTime, now) > 15;
}

std::string LastScanText(TDateTime when) {
  if (when == 0) return "0";
  const TDateTimeParts p = DecodeDateTime(when);
  const std::string d = LocaleText(LOCALE_SDATE, "/"), t = LocaleText(LOCALE_STIME, ":");
  // The order year, month, day is fixed and only the separators follow the user's locale: with "/"
  // and ":" the result looks like "2024/03/05 07:09".
  return StrFormat("%04d%s%02d%s%02d %02d%s%02d", p.year, d.c_str(), p.month, d.c_str(), p.day, p.hour, t.c_str(),
                   p.minute);
}

THomeStatus::THomeStatus(const TPageEnv& env, const THomeControls& controls, TRecycleBinCalls calls)
    : env_(env), c_(controls), calls_(std::move(calls)) {}

void THomeStatus::ShowStartupStatus() {
  if (!c_.gbStartupStatus) return;
  const TMainOptions& m = env_.config->Options.Main;
  std::string text;
  bool scan = true;
  // One advice is shown at a time: a first scan goes before an overdue one, and both go before the
  // update check.
  if (m.NeverScanned) {
    text = env_.text("StartupStatus.FirstScan");
  } else if (m.ScanOverdue) {
    text = env_.text("StartupStatus.ScanNeeded");
    size_t at = text.find("%d");
    if (at == std::string::npos) {
      text = kScanNeededFallback;
      at = text.find("%d");
    }
    // Replaced by hand rather than used as a format string, so other percent signs in a translated
    // text do no harm; only the first "%d" is filled in.
    text.replace(at, 2, std::to_string(m.DaysSinceScan));
  } else if (m.UpdateCheckDue) {
    text = env_.text("StartupStatus.CheckUpdate");
    scan = false;
  } else {
    c_.gbStartupStatus->SetVisible(false);
    return;
  }
  if (c_.lbStartupStatus) c_.lbStartupStatus->SetText(text);
  c_.gbStartupStatus->SetCaptionColor(scan ? kScanCaption : kUpdateCaption);
  c_.gbStartupStatus->SetBorderColor(scan ? kScanBorder : kUpdateBorder);
  // The two buttons share one place: the one in front is the only one shown, so that the
  // keyboard reaches no hidden button.
  TButton* front = scan ? c_.btnScanNow : c_.btnCheckUpdate;
  TButton* back = scan ? c_.btnCheckUpdate : c_.btnScanNow;
  if (back) back->SetVisible(false);
  if (front) {
    front->SetVisible(true);
    front->BringToFront();
  }
  // Shown only once text, colours and buttons are set, so the group does not appear with the
  // previous advice.
  c_.gbStartupStatus->SetVisible(true);
  c_.gbStartupStatus->Invalidate();
}

void THomeStatus::ShowLastScan() {
  const TOptions& o = env_.config->Options;
  if (c_.lbLastScanVal) c_.lbLastScanVal->SetText(LastScanText(o.OperTime));
  if (c_.lbLastObjsFoundVal) c_.lbLastObjsFoundVal->SetText(std::to_string(o.ObjsFound));
  if (c_.lbLastObjsRemVal) c_.lbLastObjsRemVal->SetText(std::to_string(o.ObjsRem));
  if (c_.lbLastObjsRemSizeVal)
    c_.lbLastObjsRemSizeVal->SetText(calls_.formatSize ? calls_.formatSize(o.SizeRem) : std::to_string(o.SizeRem));
}

void THomeStatus::SetVersion(TLabel* label, const std::string& version) {
  // An empty version still writes the prefix, so the label then reads ": v".
  if (label) label->SetText(": v" + version);
}

void THomeStatus::LoadDefinitionVersions() {
  const std::string folder = env_.config->Options.Main.ProgramFolder + DEFINES_FOLDER;
  struct TDef {
    const char* file;
    TLabel* label;
  } defs[] = {{COOKIES_DEF, c_.lbDefCookies}, {EXTENSIONS_DEF, c_.lbDefExtensions}, {WINDOWS_DEF, c_.lbDefWindows}};
  for (const TDef& d : defs) {
    Log(LVL_DEBUG, std::string("Loading define ") + d.file + "...");
    // The version is read and logged even when its label is null; SetVersion does the null check.
    const std::string version = FirstSection(folder + d.file);
    Log(LVL_DEBUG, version);
    SetVersion(d.label, version);
  }
}

void THomeStatus::ShowScriptsVersion(const std::string& version) { SetVersion(c_.lbScriptApps, version); }

void THomeStatus::RefreshRecycleBin() {
  Log(LVL_DEBUG, "Update Recycle Bin Status...");
  int64_t count = 0, size = 0;
  // A failed query may have changed either value, so both are reset and the bin is shown as empty.
  if (!calls_.query || !calls_.query(count, size)) count = size = 0;
  binCount_ = count;
  const bool full = count != 0;
  if (c_.imgRBin) c_.imgRBin->SetImageIndex(full ? 1 : 0);
  // The menu's empty command is found by name and can be chosen only while the bin holds
  // something.
  if (c_.pmRecycleBin) c_.pmRecycleBin->SetEnabled(c_.pmRecycleBin->IdOf("pmEmptyRB"), full);
  if (full) {
    const std::string sizeText = calls_.formatSize ? calls_.formatSize(size) : std::to_string(size);
    binHint_ = env_.text("RBHint.Objects") + ": " + std::to_string(count) + "\r\n" + env_.text("RBHint.Size") + ": " +
               sizeText;
  } else {
    binHint_ = env_.text("RBHint.Empty");
  }
  if (c_.hints && c_.imgRBin) c_.hints->SetHint(*c_.imgRBin, binHint_);
  // A reader hears the hint's text as the bin's name: empty, or its objects and their size.
  if (c_.imgRBin) c_.imgRBin->SetAccessibleName(binHint_);
}

void THomeStatus::OpenRecycleBin() {
  if (calls_.open) calls_.open();
}

void THomeStatus::EmptyRecycleBin() {
  const TOptions& o = env_.config->Options;
  // The last parameter means "no sound", hence the negated option.
  if (calls_.empty) calls_.empty(o.AskConfirm, o.ShowProgress, !o.PlaySound);
  // Asks the bin again whatever the call returned, since the user may have declined or only part
  // may be gone.
  RefreshRecycleBin();
}

void THomeStatus::EmptyOnClose() {
  const TOptions& o = env_.config->Options;
  if (!o.EmptyRBin || !calls_.query) return;
  int64_t count = 0, size = 0;
  // An empty bin or a failed query ends here, so closing the program brings up no needless
  // confirmation.
  if (!calls_.query(count, size) || count < 1) return;
  Log(LVL_DEBUG, "Empty Recycle Bin...");
  if (calls_.empty) calls_.empty(o.AskConfirm, o.ShowProgress, !o.PlaySound);
}

}  // namespace tnx
