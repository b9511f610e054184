// The interface text tables and their application.
#include "uInterfaceTexts.h"

#include "uLabeledEdit.h"
#include "uListView.h"
#include "uStdControls.h"
#include "uTreeList.h"
#include "uTrace.h"
#include "uUnicode.h"

namespace tnx {

namespace {

using K = TTextTarget;

// Builds the list in three blocks: names that are key and control at once, then pairs that differ
// or need another kind, then menu items. ApplyTextRules walks it front to back, so the order here
// is the order in which texts are set. A name added to kPlain must be both a language key and a
// control name.
TTextRules MakeMainRules() {
  // The controls whose key is their own name, in the order they are set.
  static const char* const kPlain[] = {
      "bbHome", "bbScan", "bbSettings", "bbHelp", "bbStop", "bbClean", "bbFinish", "bbNext", "bbScanAgain", "bbMainOptions",
      "bbScanOptions", "bbAppsOptions", "bbAdd", "bbRemove", "bbSODescr", "bbMODescr", "bbAODescr", "btnScanNow",
      "btnCheckUpdate", "lbOptionsLog", "lbLogLevel", "lbRetention", "lbStatus", "lbLastScan", "lbLastObjsFound",
      "lbLastObjsRem", "lbLastObjsRemSize", "lbVersion", "lbCapSettings", "lbSettings", "lbScanStartTime",
      "lbScanElapsedTime", "lbScanObjFound", "lbScanObjSize", "lbScanCurrFolder", "lbCapOptions",
      "lbCapAppsOptions", "lbLanguage", "lbSelLanguage", "lbOptionsCore", "lbCapScanOptions", "lbOptionsUser",
      "lbSearchFor", "lbOptionsWin", "lbOptionsApps", "lbSystem", "lbShow", "lbAddExts", "lbAddDescr",
      "lbDaysOlder", "lbDays", "lbObjsFound", "lbObjsFoundSize", "lbObjsRem", "lbObjsRemSize", "lbOptionsRbin",
      "lbwuDays", "gbStartupStatus", "gbFinalStatus", "gbCookies", "gbIE", "gbTemp", "gbOffice", "gbOther",
      "cbScanLowPriority", "cbSelFoundObjs", "cbRemObjsInEnd", "cbObjsInRB", "cbTrackCookies", "cbEraseAll",
      "cbCookiesIndexDat", "cbCache", "cbForceDel", "cbShowFiles", "cbIEIndexDat", "cbIEUpdates", "cbTemp",
      "cbWinRecents", "cbOffRecents", "cbWinUpdates", "cbWinTemp", "cbFireFoxCache", "cbFireFoxCookies",
      "cbFlockCache", "cbFlockCookies", "cbMRUHistory", "cbEmptyRBin", "cbPrefetch", "cbFixedDrives",
      "cbAddFolders", "cbDefExts", "cbUseDef", "cbAskConfirm", "cbShowProgress", "cbPlaySound", "cbOlDeleted",
      "cbOlJunk", "cbOleDeleted", "cbDelSaveLog", "cbHidePath", "cbwuOrphanUpdates", "cbwuOptionalUpdates",
      "cbHistory", "cbAddressBarUrls", "lbwuDaysOlder", "lbOptionsSchedule", "lbSchedule", "lbScheduleAt",
      "cbScheduleIdle", "cbScheduleMains"};
  TTextRules rules;
  // A plain name becomes a Caption rule with itself as target, since kind and column keep their
  // defaults.
  for (const char* name : kPlain) {
    // "lbDays" labels both day counts: the prefetch one first.
    if (std::string(name) == "lbDays") rules.push_back({"lbDays", "lbpfDays"});
    rules.push_back({name, name});
  }
  // Pairs that kPlain cannot express: one key for several buttons (bbCancel serves three), a key
  // and a control that differ in the case of one letter, and targets that are an edit's label or a
  // stored field instead of a caption.
  const TTextRules others = {
      {"bbSave", "bbmoSave"},
      {"bbSave", "bbcoSave"},
      {"bbCancel", "bbmoCancel"},
      {"bbCancel", "bbcoCancel"},
      {"bbClose", "bbaoClose"},
      {"cbDBCache", "cbDBcache"},
      {"leCookiesDef", "leCookiesDef", K::EditLabel},
      {"leKeepDomains", "leKeepDomains", K::EditLabel},
      {"lbKeepDomainsNote", "lbKeepDomainsNote"},
      {"lbExclude", "lbExclude"},
      {"bbExcludeAdd", "bbExcludeAdd"},
      {"bbExcludeRemove", "bbExcludeRemove"},
      {"bbExcludeMask", "bbExcludeMask"},
      {"lbExcludeNote", "lbExcludeNote"},
      {"lbOptionsCommunity", "lbOptionsCommunity"},
      {"lbCommunityFilter", "lbCommunityFilter"},
      {"bbCommunityDownload", "bbCommunityDownload"},
      {"bbCancel", "bbCommunityCancel"},
      {"pdAddFolders", "pdAddFolders", K::Field},
  };
  rules.insert(rules.end(), others.begin(), others.end());
  // These need the MenuItem kind because they are looked up in the window's menus and not through
  // FindControl.
  for (const char* item : {"pmHelp", "pmUpdates", "pmAbout", "pmExit", "pmOpenFolder", "pmSaveList", "pmOpenRB",
                           "pmUpdateRB", "pmEmptyRB"})
    rules.push_back({item, item, K::MenuItem});
  return rules;
}

// Used for the list of missing targets: target "vtReport" with column 1 gives "vtReport[1]", so
// that two columns of one list can be told apart.
std::string ColumnTarget(const TTextRule& r) { return std::string(r.target) + "[" + std::to_string(r.column) + "]"; }

// The outer width of a number box: the edit and the arrows beside it.
int SpinWidth(TSpinEdit& spin) {
  int w = spin.Width();
  // Without an arrows window the edit's own width is the whole width.
  if (HWND ud = spin.UpDownHandle()) {
    // Its own style, not IsWindowVisible: a page that is not in front is laid out too.
    RECT r;
    // The rectangle is in screen coordinates, but only the difference of its sides is used, so no
    // conversion is needed.
    if ((::GetWindowLongW(ud, GWL_STYLE) & WS_VISIBLE) && ::GetWindowRect(ud, &r)) w += r.right - r.left;
  }
  return w;
}

// Width in pixels of the text drawn on one line in `font`; a null font is measured as the stock
// GUI font. The text is widened first because the count passed to GDI is in UTF-16 units, not
// UTF-8 bytes.
int TextWidth(HFONT font, const std::string& text) {
  TWindowDC screen;
  const HDC dc = screen.Get();
  // The previous font is kept and selected back after measuring, so the caller's font does not
  // stay selected in the device context.
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring w = Widen(text);
  // Starts at zero, so a measurement that fails yields width 0.
  SIZE sz{};
  ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &sz);
  ::SelectObject(dc, old);
  return sz.cx;
}

// Changes the left edge only; top, width and height are passed back as they were.
void MoveLeft(TWindow& w, int left) {
  const RECT b = w.Bounds();
  // A number box is placed by its outer width: SetBounds puts the arrows inside the width given.
  TSpinEdit* spin = dynamic_cast<TSpinEdit*>(&w);
  // With an edit of 40 and arrows of 16 the width passed is 56. Passing 40 would take the arrows
  // out of the edit's share and shrink the box with each call.
  w.SetBounds(left, b.top, spin ? SpinWidth(*spin) : b.right - b.left, b.bottom - b.top);
}

// One adjustment: the number box after the anchor's text (with `extra` for a check box's
// glyph), and the unit label after the box.
void Follow(TForm& form, const char* anchor, int extra96, const char* spin, const char* unit) {
  // The lookups may give null, and the cast also gives null when the control is not a number box;
  // the check below covers both.
  TControl* a = form.FindControl(anchor);
  TSpinEdit* s = dynamic_cast<TSpinEdit*>(form.FindControl(spin));
  TControl* u = form.FindControl(unit);
  // The anchor and the box are both required, while the unit label is optional and is tested on
  // its own at the end.
  if (!a || !s || !a->Exists() || !s->Exists()) return;
  const int gap = form.Scale(5);
  // For an anchor at 20 with a text 80 wide, a glyph allowance of 16 and a gap of 5, at 96 DPI,
  // the box goes to 20 + 80 + 16 + 5 = 121. The anchor itself is not moved, so repeated calls
  // start from the same place and do not drift.
  const int left = a->Bounds().left + TextWidth(form.FormFont(), a->Text()) + form.Scale(extra96) + gap;
  MoveLeft(*s, left);
  // Reads the box's bounds after its move: a box now at 121 with an outer width of 56 puts the
  // unit label at 121 + 56 + 5 = 182.
  if (u && u->Exists()) MoveLeft(*u, s->Bounds().left + SpinWidth(*s) + gap);
}

}  // namespace

const TTextRules& MainWindowTextRules() {
  // Built at the first call and shared from then on. The rules hold bare pointers, which stay
  // valid because they point to string literals.
  static const TTextRules rules = MakeMainRules();
  return rules;
}

// The last number of a rule is the zero-based column position, so reordering the columns of one of
// these lists means changing the numbers here too.
const TTextRules& MainWindowColumnRules() {
  static const TTextRules rules = {
      {"vtReport.Name", "vtReport", K::Column, 0},  {"vtReport.Count", "vtReport", K::Column, 1},
      {"vtReport.Size", "vtReport", K::Column, 2},  {"lvApps.Name", "lvApps", K::Column, 0},
      {"lvApps.Version", "lvApps", K::Column, 1},
      {"lvCommunity.Name", "lvCommunity", K::Column, 0},
      {"lvCommunity.Group", "lvCommunity", K::Column, 1},
      {"lvCommunity.Found", "lvCommunity", K::Column, 2},
  };
  return rules;
}

const TTextRules& AboutBoxTextRules() {
  static const TTextRules rules = {
      {"wlbshop", "wlbshop"},       {"wlbsite", "wlbsite"},
      {"wlbblog", "wlbblog"},       {"wlbforum", "wlbforum"},
      {"btnAboutOK", "btnAboutOK"}, {"lbAboutCopyright", "lbAboutCopyright"},
      {"lbAboutVersion", "lbAboutVersion"}, {"lbAboutSupport", "lbAboutSupport"},
  };
  return rules;
}

const TTextRules& MessageWindowTextRules() {
  static const TTextRules rules = {{"gbMessage", "gbMessage"}};
  return rules;
}

// The empty target of the first rule stands for the dialog's own title. Field rules go to the
// window's setter under the given name and need no control.
const TTextRules& UpdateDialogTextRules() {
  static const TTextRules rules = {
      {"FormUpdater.Caption", ""},
      {"FormUpdater.btnCheck", "btnCheck"},
      {"FormUpdater.btnClose", "btnClose"},
      {"FormUpdater.btnSelAll", "btnSelAll"},
      {"FormUpdater.btnUpdate", "btnUpdate"},
      {"FormUpdater.lbDownload", "lbDownload"},
      {"FormUpdater.lbNews", "lbNews"},
      {"FormUpdater.lvUpdates.Name", "lvUpdates", K::Column, 0},
      {"FormUpdater.lvUpdates.Version", "lvUpdates", K::Column, 1},
      {"FormUpdater.lvUpdates.Date", "lvUpdates", K::Column, 2},
      {"FormUpdater.lvUpdates.Size", "lvUpdates", K::Column, 3},
      {"FormUpdater.RestartNeeded", "TextRestartNeeded", K::Field},
      {"FormUpdater.DownloadFile", "TextDownloadFile", K::Field},
      {"FormUpdater.ErrorList", "TextErrorList", K::Field},
      {"FormUpdater.NoUpdates", "TextNoUpdates", K::Field},
      {"FormUpdater.CheckSiteUpdates", "TextCheckSiteUpdates", K::Field},
      {"FormUpdater.ErrorUpdating", "TextErrorUpdating", K::Field},
      {"FormUpdater.AppUpdated", "TextAppUpdated", K::Field},
  };
  return rules;
}

const std::vector<std::string>& LogLevelKeys() {
  // In level order: 4 is Info and 5 Notice, whatever order the names would suggest.
  static const std::vector<std::string> keys = {"llDisabled", "llExcept", "llError", "llWarning",
                                                "llInfo",     "llNotice", "llDebug"};
  return keys;
}

// Handles each rule on its own: the text is fetched, the kind selects where it goes, and `done` is
// set only once a target has taken it. A rule without a target is noted and the loop goes on, so
// one missing control does not hold back the texts after it.
std::vector<std::string> ApplyTextRules(const TTextRules& rules, const TTextFn& text, const TTextWindow& window) {
  std::vector<std::string> missing;
  for (const TTextRule& r : rules) {
    const std::string t = text(r.key);
    bool done = false;
    switch (r.kind) {
      case K::Caption:
        // Leaves the switch with `done` still false, so a caption rule for a window without a form
        // is reported as missing.
        if (!window.form) break;
        if (!*r.target) {
          window.form->SetText(t);
          done = true;
        } else if (TControl* c = window.form->FindControl(r.target)) {
          c->SetText(t);
          done = true;
        }
        break;
      case K::EditLabel:
        // A control of the right name but another type fails the cast and counts as missing.
        if (auto* e = window.form ? dynamic_cast<TLabeledEdit*>(window.form->FindControl(r.target)) : nullptr) {
          e->SetLabelText(t);
          done = true;
        }
        break;
      case K::Column: {
        TControl* c = window.form ? window.form->FindControl(r.target) : nullptr;
        if (auto* lv = dynamic_cast<TListView*>(c)) {
          // A column beyond the list's count is not set but reported: column 2 of a list with two
          // columns ends up among the missing.
          if (r.column < lv->ColumnCount()) {
            lv->SetColumnCaption(r.column, t);
            done = true;
          }
        } else if (auto* tl = dynamic_cast<TTreeList*>(c)) {
          // The report is a tree with columns.
          if (r.column < tl->ColumnCount()) {
            tl->SetColumnCaption(r.column, t);
            done = true;
          }
        }
        break;
      }
      case K::MenuItem:
        // The search does not stop at the first hit, so an item name present in several menus is
        // set in each of them. The menu pointers are used unchecked and must not be null.
        for (TPopupMenu* m : window.menus) {
          const int id = m->IdOf(r.target);
          if (id > 0) {
            m->SetCaption(id, t);
            done = true;
          }
        }
        break;
      case K::Field:
        // Having a setter is enough to count as done; whether it knows the field name is not
        // visible here.
        if (window.setField) {
          window.setField(r.target, t);
          done = true;
        }
        break;
    }
    // An entry reads like "vtReport.Count -> vtReport[1]"; for a window title the part after the
    // arrow is empty.
    if (!done) missing.push_back(std::string(r.key) + " -> " + (r.kind == K::Column ? ColumnTarget(r) : r.target));
  }
  return missing;
}

// Measures the anchors' current texts, so it has to run after the captions have been set in the
// new language.
void AdjustTextLayout(TForm& form) {
  Follow(form, "lbDaysOlder", 0, "seDays", "lbDays");
  // A check box's text starts after its glyph.
  Follow(form, "cbPrefetch", 16, "sepfDays", "lbpfDays");
  Follow(form, "lbwuDaysOlder", 0, "sewuDays", "lbwuDays");
}

void FillLogLevels(TComboBox& box, const TTextFn& text) { FillKeyedList(box, LogLevelKeys(), text); }

void FillKeyedList(TComboBox& box, const std::vector<std::string>& keys, const TTextFn& text) {
  if (!box.Exists()) return;
  // Must be read before Clear, which drops the selection along with the entries.
  const int selected = box.ItemIndex();
  box.Clear();
  for (const std::string& key : keys) box.Add(text(key));
  // The selection is restored by position, not by text, because the texts have changed language.
  // With nothing selected the index is negative and nothing is restored.
  if (selected >= 0 && selected < box.Count()) box.SetItemIndex(selected);
}

// The position in this list is the entry's index in the schedule box, so a key inserted in the
// middle would shift the meaning of the entries after it.
const std::vector<std::string>& ScheduleKindKeys() {
  static const std::vector<std::string> keys = {"scNever", "scLogon", "scDaily", "scWeekly"};
  return keys;
}

const std::vector<std::string>& ScheduleDayKeys() {
  static const std::vector<std::string> keys = {"daySunday",   "dayMonday", "dayTuesday", "dayWednesday",
                                                "dayThursday", "dayFriday", "daySaturday"};
  return keys;
}

// Main captions come before the layout, which measures them, and the dialog's rules come before
// its title is read back for the result. Absent about and message windows are skipped without
// entries in `missing`, whereas the main window's rules run even without a form and are then
// reported.
TUpdaterTexts ApplyInterfaceTexts(const TInterfaceWindows& w, const TTextFn& text, std::vector<std::string>* missing) {
  if (Trace) Trace->Log(LVL_DEBUG, "Updating labels...");
  // With no `missing` list given, the reports are dropped.
  auto note = [&](const std::vector<std::string>& m) {
    if (missing) missing->insert(missing->end(), m.begin(), m.end());
  };
  if (w.main.form) {
    if (TControl* v = w.main.form->FindControl("lbLngFileVersion"))
      v->SetText("v" + (w.languageVersion ? w.languageVersion() : std::string()));
    // These three lists are filled directly and not through rules, so a box that is not found
    // leaves no entry in `missing`.
    if (auto* levels = dynamic_cast<TComboBox*>(w.main.form->FindControl("cbxLogLevel"))) FillLogLevels(*levels, text);
    if (auto* kinds = dynamic_cast<TComboBox*>(w.main.form->FindControl("cbxSchedule")))
      FillKeyedList(*kinds, ScheduleKindKeys(), text);
    if (auto* days = dynamic_cast<TComboBox*>(w.main.form->FindControl("cbxScheduleDay")))
      FillKeyedList(*days, ScheduleDayKeys(), text);
  }
  note(ApplyTextRules(MainWindowTextRules(), text, w.main));
  if (w.main.form) AdjustTextLayout(*w.main.form);
  note(ApplyTextRules(MainWindowColumnRules(), text, w.main));
  if (w.about.form) note(ApplyTextRules(AboutBoxTextRules(), text, w.about));
  if (w.message.form) note(ApplyTextRules(MessageWindowTextRules(), text, w.message));
  TUpdaterTexts kept;
  // A setter alone is enough to run the rules: the fields are then filled, and the rules that need
  // the form are reported as missing.
  if (w.updater.form || w.updater.setField) note(ApplyTextRules(UpdateDialogTextRules(), text, w.updater));
  if (w.currentStatus) w.currentStatus(text);
  // With a form this is the title just set by the rule with the empty target; without one the same
  // key is looked up directly.
  kept.Caption = w.updater.form ? w.updater.form->Text() : text("FormUpdater.Caption");
  kept.Close = text("Update.Close");
  kept.Update = text("Update.Update");
  kept.Restart = text("Update.Restart");
  return kept;
}

}  // namespace tnx
