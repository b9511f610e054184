// The scan options page: layout, the table of its options, loading, saving and its rules.
#include "uScanOptionsPage.h"

#include <exception>

#include "uAppsOptionsPage.h"
#include "uConfig.h"
#include "uDefFiles.h"
#include "uDialogs.h"
#include "uFolderList.h"
#include "uStrUtils.h"
#include "uTrace.h"

namespace tnx {

// Connects the controls of the scan options page to the option fields through one table,
// kBindings: Build walks it to attach change handlers, Load to fill the controls and Save to write
// them back. Build has to run first, since it creates the controls. A changed check box runs
// UpdateEnabling, which derives the enabled states, and then Changed, which turns the Save button
// on. That button's state doubles as the page's modified flag, and loading_ protects it while Load
// fills the page. The folder list is outside the table and has its own flags for a stored text
// that could not be read.
const char* const TScanOptionsPage::PresetNames[4] = {"Default scan", "Fast scan", "Full scan", "Internet scan"};

namespace {

using TPage = TScanOptionsPage;

// Which control edits which option. The order is the order the page is loaded in; the update
// and Outlook marks name the controls the capability rules override.
struct TBinding {
  // A row sets one pair, check with flag, spin with number or edit with text, and leaves the other
  // accessors null. Build, Load and Save pick their branch by the control accessor that is set,
  // then call its partner without a test.
  TCheckBoxEx& (*check)(TPage&) = nullptr;
  bool& (*flag)(TOptions&) = nullptr;
  TSpinEdit& (*spin)(TPage&) = nullptr;
  int32_t& (*number)(TOptions&) = nullptr;
  TEdit& (*edit)(TPage&) = nullptr;
  std::string& (*text)(TOptions&) = nullptr;
  bool updates = false;  // unchecked and disabled while the update options are off
  bool outlook = false;  // unchecked and disabled without Outlook
};

// A lambda without captures converts to the plain function pointer in TBinding, so the table holds
// no address of a page or of options and serves whichever instance is passed in.
#define CONTROL(type, c) [](TPage& p) -> type& { return p.c; }
// The argument may be a path: Cookies.Enabled expands to o.Core.Cookies.Enabled.
#define FLAG_OF(f) [](TOptions& o) -> bool& { return o.Core.f; }
#define FLAG(c, f) TBinding{CONTROL(TCheckBoxEx, c), FLAG_OF(f)}
// The four nullptr values fill spin, number, edit and text so that the last one lands on updates.
// These macros depend on the field order of TBinding.
#define UPDATE_FLAG(c, f) TBinding{CONTROL(TCheckBoxEx, c), FLAG_OF(f), nullptr, nullptr, nullptr, nullptr, true}
#define OUTLOOK_FLAG(c, f) \
  TBinding{CONTROL(TCheckBoxEx, c), FLAG_OF(f), nullptr, nullptr, nullptr, nullptr, false, true}
#define NUMBER(c, f) TBinding{nullptr, nullptr, CONTROL(TSpinEdit, c), [](TOptions& o) -> int32_t& { return o.Core.f; }}
#define EDIT_TEXT(c, f) \
  TBinding{nullptr, nullptr, nullptr, nullptr, CONTROL(TEdit, c), [](TOptions& o) -> std::string& { return o.Core.f; }}

// A row added here is loaded, saved and watched for changes without further code. An enabling rule
// for it still goes into UpdateEnabling, and a number box also needs an entry in ValidNumbers.
const TBinding kBindings[] = {
    FLAG(cbTrackCookies, Cookies.Enabled),
    FLAG(cbEraseAll, Cookies.EraseAll),
    FLAG(cbCookiesIndexDat, Cookies.IndexDat),
    EDIT_TEXT(leCookiesDef, Cookies.DefsFile),
    FLAG(cbUseDef, Cookies.UseDefault),
    EDIT_TEXT(leKeepDomains, Cookies.KeepDomains),
    FLAG(cbTemp, UserTemp),
    FLAG(cbMRUHistory, MruHistory),
    FLAG(cbCache, IECache),
    FLAG(cbForceDel, IEForceDel),
    FLAG(cbShowFiles, IEShowFiles),
    FLAG(cbIEIndexDat, IEIndexDat),
    UPDATE_FLAG(cbIEUpdates, IEUpdates),
    UPDATE_FLAG(cbOleDeleted, OEDeleted),
    UPDATE_FLAG(cbWinUpdates, WinUpdates),
    UPDATE_FLAG(cbwuOptionalUpdates, WinUpdatesOptional),
    UPDATE_FLAG(cbwuOrphanUpdates, WinUpdatesOrphan),
    NUMBER(sewuDays, WinUpdatesDays),
    FLAG(cbWinRecents, RecentsWindows),
    FLAG(cbOffRecents, RecentsOffice),
    OUTLOOK_FLAG(cbOlDeleted, OLDeleted),
    OUTLOOK_FLAG(cbOlJunk, OLJunk),
    FLAG(cbDBcache, DbCache),
    FLAG(cbWinTemp, WinTemp),
    FLAG(cbPrefetch, Prefetch),
    NUMBER(sepfDays, PrefetchDays),
    FLAG(cbFixedDrives, System.FixedDrives),
    FLAG(cbAddFolders, System.SelFolders),
    FLAG(cbDefExts, System.UseDefExts),
    EDIT_TEXT(eAddExts, System.AddExts),
    NUMBER(seDays, System.DaysOlder),
    FLAG(cbFireFoxCache, FirefoxCache),
    FLAG(cbFireFoxCookies, FirefoxCookies),
    FLAG(cbFlockCache, FlockCache),
    FLAG(cbFlockCookies, FlockCookies),
    FLAG(cbHistory, IEHistory),
    FLAG(cbAddressBarUrls, IEAddrBarUrls),
};

#undef FLAG
#undef UPDATE_FLAG
#undef OUTLOOK_FLAG
#undef NUMBER
#undef EDIT_TEXT
#undef FLAG_OF
#undef CONTROL

// Does nothing while the global Trace is null, so the page also works without a log.
void Log(int32_t level, const std::string& text) {
  if (Trace) Trace->Log(level, text);
}

}  // namespace

bool TScanOptionsPage::Build(TForm& form, TPanel& page) {
  form_ = &form;
  sbScanOptions.SetWheelScrolls(false);  // the window's wheel rule scrolls the option pages
  leCookiesDef.SetText("");
  TLayout layout = {
      {&imgScanOptions, &page, 8, 6, 48, 48, "imgScanOptions"},
      {&lbCapScanOptions, &page, 64, 8, 330, 18, "lbCapScanOptions", "Scan options"},
      {&lbSearchFor, &page, 64, 35, 130, 15, "lbSearchFor", "Scan type:"},
      {&cbxConfigSelect, &page, 198, 31, 170, 21, "cbxConfigSelect"},
      {&sbScanOptions, &page, 0, 58, 681, 333, "sbScanOptions"},
      {&soPanel, &page, 0, 391, 681, 36, "soPanel"},
      {&bbcoSave, &soPanel, 506, 6, 80, 25, "bbcoSave", "Save"},
      {&bbcoCancel, &soPanel, 592, 6, 80, 25, "bbcoCancel", "Cancel"},

      {&lbOptionsUser, &sbScanOptions, 8, 8, 648, 17, "lbOptionsUser", "User"},
      {&gbCookies, &sbScanOptions, 8, 30, 648, 178, "gbCookies", "Cookies"},
      {&cbTrackCookies, &gbCookies, 12, 30, 274, 17, "cbTrackCookies", "Tracking cookies"},
      {&cbEraseAll, &gbCookies, 28, 50, 274, 17, "cbEraseAll", "All cookies"},
      {&cbCookiesIndexDat, &gbCookies, 28, 70, 274, 17, "cbCookiesIndexDat", "Cookie index"},
      {&cbFireFoxCookies, &gbCookies, 12, 92, 274, 17, "cbFireFoxCookies", "Firefox cookies"},
      {&cbFlockCookies, &gbCookies, 12, 112, 274, 17, "cbFlockCookies", "Flock cookies"},
      {&cbUseDef, &gbCookies, 300, 30, 336, 17, "cbUseDef", "Use the default cookie definitions"},
      {&leCookiesDef, &gbCookies, 300, 68, 308, 21, "leCookiesDef"},
      {&bbBrowseCookies, &gbCookies, 612, 67, 24, 23, "bbBrowseCookies", "..."},
      {&leKeepDomains, &gbCookies, 300, 114, 336, 21, "leKeepDomains"},
      {&lbKeepDomainsNote, &gbCookies, 300, 139, 336, 30, "lbKeepDomainsNote", "Covers the Internet Explorer cookies and cookies.txt only."},

      {&gbIE, &sbScanOptions, 8, 216, 648, 118, "gbIE", "Internet Explorer"},
      {&cbCache, &gbIE, 12, 30, 274, 17, "cbCache", "Temporary Internet files"},
      {&cbForceDel, &gbIE, 28, 50, 274, 17, "cbForceDel", "Delete directly"},
      {&cbShowFiles, &gbIE, 28, 70, 274, 17, "cbShowFiles", "List every file"},
      {&cbIEIndexDat, &gbIE, 28, 90, 274, 17, "cbIEIndexDat", "Cache index"},
      {&cbHistory, &gbIE, 300, 30, 336, 17, "cbHistory", "History"},
      {&cbAddressBarUrls, &gbIE, 300, 50, 336, 17, "cbAddressBarUrls", "Typed addresses"},
      {&cbIEUpdates, &gbIE, 300, 70, 336, 17, "cbIEUpdates", "Internet Explorer update backups"},
      {&cbOleDeleted, &gbIE, 300, 90, 336, 17, "cbOleDeleted", "Outlook Express deleted items"},

      {&gbTemp, &sbScanOptions, 8, 342, 320, 118, "gbTemp", "Recent documents and temporary files"},
      {&cbWinRecents, &gbTemp, 12, 30, 300, 17, "cbWinRecents", "Windows recent documents"},
      {&cbOffRecents, &gbTemp, 12, 50, 300, 17, "cbOffRecents", "Office recent documents"},
      {&cbTemp, &gbTemp, 12, 70, 300, 17, "cbTemp", "User temporary files"},
      {&cbMRUHistory, &gbTemp, 12, 90, 300, 17, "cbMRUHistory", "Recently used lists"},
      {&gbOther, &sbScanOptions, 336, 342, 320, 118, "gbOther", "Other applications"},
      {&cbDBcache, &gbOther, 12, 30, 300, 17, "cbDBcache", "Icon cache database"},
      {&cbFireFoxCache, &gbOther, 12, 50, 300, 17, "cbFireFoxCache", "Firefox cache"},
      {&cbFlockCache, &gbOther, 12, 70, 300, 17, "cbFlockCache", "Flock cache"},
      {&gbOffice, &sbScanOptions, 8, 468, 648, 58, "gbOffice", "Microsoft Outlook"},
      {&cbOlDeleted, &gbOffice, 12, 30, 274, 17, "cbOlDeleted", "Deleted items"},
      {&cbOlJunk, &gbOffice, 300, 30, 336, 17, "cbOlJunk", "Junk e-mail"},

      {&lbOptionsWin, &sbScanOptions, 8, 536, 648, 17, "lbOptionsWin", "Windows"},
      {&cbWinUpdates, &sbScanOptions, 16, 560, 400, 17, "cbWinUpdates", "Windows update backups"},
      {&lbwuDaysOlder, &sbScanOptions, 36, 584, 220, 15, "lbwuDaysOlder", "Only updates older than"},
      {&sewuDays, &sbScanOptions, 260, 580, 50, 21, "sewuDays"},
      {&lbwuDays, &sbScanOptions, 315, 584, 80, 15, "lbwuDays", "days"},
      {&cbwuOptionalUpdates, &sbScanOptions, 36, 606, 400, 17, "cbwuOptionalUpdates", "Every update"},
      {&cbwuOrphanUpdates, &sbScanOptions, 16, 628, 400, 17, "cbwuOrphanUpdates", "Orphaned update backups"},
      {&cbWinTemp, &sbScanOptions, 16, 650, 400, 17, "cbWinTemp", "Windows temporary files and logs"},
      {&cbPrefetch, &sbScanOptions, 16, 674, 240, 17, "cbPrefetch", "Prefetch files older than"},
      {&sepfDays, &sbScanOptions, 260, 672, 50, 21, "sepfDays"},
      {&lbpfDays, &sbScanOptions, 315, 676, 80, 15, "lbpfDays", "days"},

      {&lbSystem, &sbScanOptions, 8, 706, 648, 17, "lbSystem", "Junk files on disk"},
      {&cbFixedDrives, &sbScanOptions, 16, 730, 400, 17, "cbFixedDrives", "Search all fixed drives"},
      {&cbAddFolders, &sbScanOptions, 16, 752, 400, 17, "cbAddFolders", "Search only the folders below"},
      {&gbAddFolders, &sbScanOptions, 36, 774, 420, 112, "gbAddFolders"},
      {&lbxFolders, &gbAddFolders, 0, 0, 326, 112, "lbxFolders"},
      {&bbAdd, &gbAddFolders, 334, 0, 86, 25, "bbAdd", "Add..."},
      {&bbRemove, &gbAddFolders, 334, 31, 86, 25, "bbRemove", "Remove"},
      {&cbDefExts, &sbScanOptions, 16, 896, 400, 17, "cbDefExts", "Use the default junk extensions"},
      {&lbShow, &sbScanOptions, 36, 916, 200, 17, "lbShow", "Show list"},
      {&lbxDefExts, &sbScanOptions, 470, 774, 186, 160, "lbxDefExts"},
      {&lbAddExts, &sbScanOptions, 36, 944, 130, 15, "lbAddExts", "More extensions:"},
      {&eAddExts, &sbScanOptions, 170, 940, 286, 21, "eAddExts"},
      {&lbAddDescr, &sbScanOptions, 170, 965, 286, 28, "lbAddDescr", "Separate the masks with |"},
      {&lbDaysOlder, &sbScanOptions, 36, 1002, 220, 15, "lbDaysOlder", "Only files older than"},
      {&seDays, &sbScanOptions, 260, 998, 50, 21, "seDays"},
      {&lbDays, &sbScanOptions, 315, 1002, 80, 15, "lbDays", "days"},
      {&lbExclude, &sbScanOptions, 16, 1034, 440, 17, "lbExclude", "Never search or remove:"},
      {&gbExclude, &sbScanOptions, 36, 1056, 420, 112, "gbExclude"},
      {&lbxExclude, &gbExclude, 0, 0, 286, 112, "lbxExclude"},
      {&bbExcludeAdd, &gbExclude, 294, 0, 126, 25, "bbExcludeAdd", "Add folder..."},
      {&bbExcludeRemove, &gbExclude, 294, 31, 126, 25, "bbExcludeRemove", "Remove"},
      {&eExcludeMask, &sbScanOptions, 36, 1176, 286, 21, "eExcludeMask"},
      {&bbExcludeMask, &sbScanOptions, 330, 1175, 126, 23, "bbExcludeMask", "Add"},
      {&lbExcludeNote, &sbScanOptions, 36, 1202, 420, 30, "lbExcludeNote",
       "Folders, files or masks such as *.xlsx; type one and click Add."},
  };
  lbxDefExts.SetColumns(3);
  if (!form.Build(layout)) return false;

  sbScanOptions.SetRange(SCROLL_RANGE);
  soPanel.SetBorder(true);
  lbCapScanOptions.SetFontStyle(true, false);
  for (TLabelEx* rule : {&lbOptionsUser, &lbOptionsWin, &lbSystem}) {
    rule->SetShowLine(true);
    rule->SetFont(form.FormFont(true));
  }
  for (TGroupBoxEx* g : {&gbCookies, &gbIE, &gbTemp, &gbOffice, &gbOther}) g->SetStyle(gbsVista);
  for (const char* name : PresetNames) cbxConfigSelect.Add(name);
  sewuDays.SetRange(7, 60);
  sepfDays.SetRange(7, 60);
  seDays.SetRange(0, 30);
  for (TSpinEdit* s : {&sewuDays, &sepfDays, &seDays}) s->SetClampOnExit(false);
  lbxDefExts.SetVisible(false);
  bbAdd.SetEnabled(false);
  bbRemove.SetEnabled(false);
  bbExcludeRemove.SetEnabled(false);
  bbcoSave.SetEnabled(false);
  // bbBrowseCookies has no action: the definitions file is typed.

  // Every user change of an option enables Save; the enabling rules follow every state change.
  for (const TBinding& b : kBindings) {
    if (b.check) {
      TCheckBoxEx& box = b.check(*this);
      box.OnChange = [this] {
        UpdateEnabling();
        Changed(true);
      };
    } else if (b.spin) {
      (b.spin(*this)).OnChange = [this] { Changed(true); };
    } else if (b.edit) {
      (b.edit(*this)).OnChange = [this] { Changed(true); };
    }
  }
  cbxConfigSelect.OnChange = [this] { ApplyPreset(cbxConfigSelect.ItemIndex()); };
  bbAdd.OnClick = [this] { AddFolder(); };
  bbRemove.OnClick = [this] { RemoveFolder(); };
  lbxFolders.OnClickAt = [this](int index) { FolderClicked(index); };
  lbxFolders.OnChange = [this] { FolderClicked(lbxFolders.ItemIndex()); };
  lbShow.OnClick = [this] { ToggleDefExts(); };
  bbExcludeAdd.OnClick = [this] { AddExcludedFolder(); };
  bbExcludeMask.OnClick = [this] { AddExcludedMask(); };
  bbExcludeRemove.OnClick = [this] { RemoveExcluded(); };
  lbxExclude.OnClickAt = [this](int index) { bbExcludeRemove.SetEnabled(index >= 0); };
  lbxExclude.OnChange = [this] { bbExcludeRemove.SetEnabled(lbxExclude.ItemIndex() >= 0); };
  bbcoSave.OnClick = [this] { Save(); };
  bbcoCancel.OnClick = [this] {
    Cancel();
    if (OnDone) OnDone();
  };
  return true;
}

void TScanOptionsPage::Changed(bool on) {
  if (loading_) return;
  bbcoSave.SetEnabled(on);
  if (on) cbxConfigSelect.SetItemIndex(-1);
}

// Changes enabled states and the folder selection, but no check mark. A disabled box keeps its
// mark and Save still writes it: with cbEraseAll checked and all three cookie boxes off, EraseAll
// is stored as true.
void TScanOptionsPage::UpdateEnabling() {
  const TOptions& o = env_.config->Options;
  const bool updatesOff = o.Main.UpdateOptionsOff;
  const bool track = cbTrackCookies.Checked(), firefox = cbFireFoxCookies.Checked(), flock = cbFlockCookies.Checked();
  // Every rule is worked out from the states as they are now, whichever box changed: the
  // controls never depend on the order of the changes.
  cbEraseAll.SetEnabled(track || firefox || flock);
  cbUseDef.SetEnabled(track || firefox || flock);
  // Flock does not count here: with cbFlockCookies alone checked, cbEraseAll is enabled and this
  // box is not.
  cbCookiesIndexDat.SetEnabled(track || firefox);
  leCookiesDef.SetEnabled(!cbUseDef.Checked());
  bbBrowseCookies.SetEnabled(!cbUseDef.Checked());
  for (TCheckBoxEx* c : {&cbForceDel, &cbShowFiles, &cbIEIndexDat}) c->SetEnabled(cbCache.Checked());
  // The details of the update backups need both the check mark of cbWinUpdates and the capability.
  // The four boxes in the loop below, cbwuOrphanUpdates among them, need the capability alone.
  const bool updates = cbWinUpdates.Checked() && !updatesOff;
  cbwuOptionalUpdates.SetEnabled(updates);
  lbwuDaysOlder.SetEnabled(updates);
  sewuDays.SetEnabled(updates);
  lbwuDays.SetEnabled(updates);
  for (TCheckBoxEx* c : {&cbIEUpdates, &cbOleDeleted, &cbWinUpdates, &cbwuOrphanUpdates}) c->SetEnabled(!updatesOff);
  cbOlDeleted.SetEnabled(o.Main.OutlookEnabled);
  cbOlJunk.SetEnabled(o.Main.OutlookEnabled);
  // Fixed drives win over the folder list. With both boxes checked, cbAddFolders and the folder
  // buttons are disabled, while the extensions and the age stay editable, as either kind of search
  // opens them.
  const bool fixed = cbFixedDrives.Checked(), folders = cbAddFolders.Checked();
  cbAddFolders.SetEnabled(!fixed);
  cbDefExts.SetEnabled(fixed || folders);
  eAddExts.SetEnabled(fixed || folders);
  seDays.SetEnabled(fixed || folders);
  const bool editFolders = folders && !fixed;
  bbAdd.SetEnabled(editFolders);
  // A folder is clicked again before the next removal.
  if (!editFolders) lbxFolders.SetItemIndex(-1);
  // Tested after the selection may have been cleared above, so the button cannot stay enabled
  // without a selected row.
  bbRemove.SetEnabled(editFolders && lbxFolders.ItemIndex() >= 0);
}

void TScanOptionsPage::Load() {
  Log(LVL_DEBUG, "Setting core options...");
  loading_ = true;
  TOptions& o = env_.config->Options;
  const bool updatesOff = o.Main.UpdateOptionsOff;
  for (const TBinding& b : kBindings) {
    if (b.check) {
      bool on = b.flag(o);
      if ((b.updates && updatesOff) || (b.outlook && !o.Main.OutlookEnabled)) on = false;
      (b.check(*this)).SetChecked(on);
    } else if (b.spin) {
      (b.spin(*this)).SetValue(b.number(o));
    } else if (b.edit) {
      (b.edit(*this)).SetText(b.text(o));
    }
  }
  lbxFolders.Clear();
  TStringList folders;
  foldersTouched_ = false;
  foldersUnreadable_ = !ParseFolderList(o.Core.System.AddFolders, folders);
  if (foldersUnreadable_)
    Log(LVL_WARNING, "Folder list of the options cannot be read, shown empty: " + o.Core.System.AddFolders);
  for (const std::string& f : folders) lbxFolders.Add(f);
  lbxExclude.Clear();
  eExcludeMask.SetText("");
  TStringList excluded;
  excludeTouched_ = false;
  excludeUnreadable_ = !ParseFolderList(o.Core.Exclude, excluded);
  if (excludeUnreadable_) Log(LVL_WARNING, "Exclusion list of the options cannot be read, shown empty: " + o.Core.Exclude);
  for (const std::string& f : excluded)
    if (!Trim(f).empty()) lbxExclude.Add(f);
  bbExcludeRemove.SetEnabled(false);
  UpdateEnabling();
  loading_ = false;
  bbcoSave.SetEnabled(false);
  ShowMatchingPreset();
}

// Checks the number boxes in page order and stops at the first bad one, so the user gets one
// message and the focus lands in that box. An entry of 90 in sewuDays is reported with the caption
// of its label and the limits 7 and 60.
bool TScanOptionsPage::ValidNumbers() {
  struct TNumber {
    TSpinEdit* spin;
    // The control whose caption names the box in the message. sepfDays has no label in front of
    // it, so its check box cbPrefetch stands in.
    TControl* label;
  } numbers[] = {{&sewuDays, &lbwuDaysOlder}, {&sepfDays, &cbPrefetch}, {&seDays, &lbDaysOlder}};
  for (const TNumber& n : numbers) {
    int v = 0;
    if (n.spin->TryValue(v)) continue;
    const std::string what = Trim(n.label->Text());
    ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                FormatText(env_.text("Message.NumberRange"),
                           {what, std::to_string(n.spin->MinValue()), std::to_string(n.spin->MaxValue())}),
                MB_OK | MB_ICONWARNING);
    // The box may lie outside the visible part: seDays sits at 998 in an area 333 high.
    sbScanOptions.ScrollIntoView(n.spin->Handle());
    n.spin->Accelerate();  // the focus, with the text selected
    return false;
  }
  return true;
}

bool TScanOptionsPage::Save() {
  if (!ValidNumbers()) return false;
  TOptions& o = env_.config->Options;
  const std::vector<std::string> folders = lbxFolders.Items();
  if (foldersUnreadable_ && !foldersTouched_ && !o.Core.System.AddFolders.empty()) {
    // The list shown is empty only because the stored one could not be read: saving would
    // lose it, so the user says whether it goes.
    const int answer = ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                                   FormatText(env_.text("Message.FolderListUnreadable"), {o.Core.System.AddFolders}),
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
  }
  if (excludeUnreadable_ && !excludeTouched_ && !o.Core.Exclude.empty()) {
    const int answer = ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                                   FormatText(env_.text("Message.FolderListUnreadable"), {o.Core.Exclude}),
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
  }
  // Every value is known to be good: only now does any of them reach the options.
  for (const TBinding& b : kBindings) {
    if (b.check) {
      b.flag(o) = (b.check(*this)).Checked();
    } else if (b.spin) {
      int v = 0;
      (b.spin(*this)).TryValue(v);
      b.number(o) = v;
    } else if (b.edit) {
      b.text(o) = (b.edit(*this)).Text();
    }
  }
  o.Core.System.AddFolders = FolderListText(folders);
  o.Core.Exclude = FolderListText(lbxExclude.Items());
  foldersUnreadable_ = false;
  excludeUnreadable_ = false;
  if (apps_) apps_->SaveChoices();
  if (!env_.config->Save()) {
    ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                FormatText(env_.text(env_.config->FileReadOnly() ? "Message.OptionsReadOnly" : "Message.OptionsNotSaved"),
                           {env_.config->XmlFile.FullFileName()}),
                MB_OK | MB_ICONERROR);
    return false;
  }
  bbcoSave.SetEnabled(false);
  if (OnDone) OnDone();
  return true;
}

void TScanOptionsPage::ApplyPreset(int index) {
  if (index < 0 || index > 3) return;
  TConfig& c = *env_.config;
  switch (index) {
    case 0: c.PresetDefaultScan(); break;
    case 1: c.PresetFastScan(); break;
    case 2: c.PresetFullScan(); break;
    default: c.PresetInternetScan(); break;
  }
  Load();
  bbcoSave.SetEnabled(true);
  cbxConfigSelect.SetItemIndex(index);
}

int TScanOptionsPage::MatchingPreset() const {
  static const TScanPreset presets[4] = {TScanPreset::Default, TScanPreset::Fast, TScanPreset::Full,
                                         TScanPreset::Internet};
  TOptions& now = env_.config->Options;
  for (int i = 0; i < 4; ++i) {
    TOptions with = now;
    ApplyScanPreset(with, presets[i]);
    bool same = with.Core.System.AddFolders == now.Core.System.AddFolders;
    for (const TBinding& b : kBindings) {
      if (!same) break;
      if (b.flag) same = b.flag(with) == b.flag(now);
      else if (b.number) same = b.number(with) == b.number(now);
      else if (b.text) same = b.text(with) == b.text(now);
    }
    if (same) return i;
  }
  return -1;
}

void TScanOptionsPage::ShowMatchingPreset() {
  // The box names the preset the options are; once they are none of the four (or the page holds
  // edits not saved yet), it names none rather than a choice that no longer holds.
  cbxConfigSelect.SetItemIndex(Changed() ? -1 : MatchingPreset());
}

void TScanOptionsPage::Opened() {
  sbScanOptions.ScrollTo(0);
  ShowMatchingPreset();
}

void TScanOptionsPage::AddFolder() {
  std::string folder;
  // A pickFolder function in the environment takes the place of the folder dialog.
  const bool picked = env_.pickFolder ? env_.pickFolder(FolderDialogCaption, folder)
                                      : BrowseForFolder(form_ ? form_->Handle() : nullptr, FolderDialogCaption, folder);
  if (!picked || folder.empty()) return;
  // Brought into the list's own form before the search, so that FindFolder compares entries of the
  // same kind.
  const std::string entry = FolderListEntry(folder);
  const int known = FindFolder(lbxFolders.Items(), entry);
  if (known >= 0) {
    // A folder is searched once: the one already listed is shown instead of a second entry.
    lbxFolders.SetItemIndex(known);
    // Called directly, so that the Remove button does not depend on SetItemIndex raising an event.
    FolderClicked(known);
    return;
  }
  lbxFolders.Add(entry);
  // With no row selected, UpdateEnabling below turns Remove off.
  lbxFolders.SetItemIndex(-1);
  foldersTouched_ = true;
  UpdateEnabling();
  Changed(true);
}

void TScanOptionsPage::RemoveFolder() {
  const int index = lbxFolders.ItemIndex();
  if (index < 0) return;
  lbxFolders.Delete(index);
  // Clearing the selection keeps a second click on Remove from deleting the row that moved into
  // this place.
  lbxFolders.SetItemIndex(-1);
  bbRemove.SetEnabled(false);
  foldersTouched_ = true;
  Changed(true);
}

void TScanOptionsPage::FolderClicked(int index) {
  if (index < 0) lbxFolders.SetItemIndex(-1);
  // Repeats the button's condition from UpdateEnabling, because selecting a row changes no check
  // box and so does not run that method.
  bbRemove.SetEnabled(index >= 0 && cbAddFolders.Checked() && !cbFixedDrives.Checked());
}

void TScanOptionsPage::AddExcludedFolder() {
  std::string folder;
  const bool picked = env_.pickFolder ? env_.pickFolder(FolderDialogCaption, folder)
                                      : BrowseForFolder(form_ ? form_->Handle() : nullptr, FolderDialogCaption, folder);
  if (!picked || folder.empty()) return;
  const std::string entry = FolderListEntry(folder);
  const int known = FindFolder(lbxExclude.Items(), entry);
  if (known >= 0) {
    lbxExclude.SetItemIndex(known);
    bbExcludeRemove.SetEnabled(true);
    return;
  }
  lbxExclude.Add(entry);
  excludeTouched_ = true;
  Changed(true);
}

void TScanOptionsPage::AddExcludedMask() {
  const std::string entry = Trim(eExcludeMask.Text());
  if (entry.empty()) return;
  const std::vector<std::string> items = lbxExclude.Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (SameTextAZ(items[i], entry)) {
      lbxExclude.SetItemIndex(static_cast<int>(i));
      bbExcludeRemove.SetEnabled(true);
      return;
    }
  lbxExclude.Add(entry);
  eExcludeMask.SetText("");
  excludeTouched_ = true;
  Changed(true);
}

void TScanOptionsPage::RemoveExcluded() {
  const int index = lbxExclude.ItemIndex();
  if (index < 0) return;
  lbxExclude.Delete(index);
  lbxExclude.SetItemIndex(-1);
  bbExcludeRemove.SetEnabled(false);
  excludeTouched_ = true;
  Changed(true);
}

void TScanOptionsPage::ToggleDefExts() {
  lbxDefExts.Clear();
  // The parts are joined as they are, so the separators have to be in the strings themselves.
  const std::string file = env_.config->Options.Main.ProgramFolder + DEFINES_FOLDER + EXTENSIONS_DEF;
  // A failed read is logged and the visibility still toggles, so the user may see an empty list.
  try {
    const TStringList lines = LoadLines(file);
    // Starts at 1 because the first line of the file is not shown as an extension. An empty file
    // adds nothing.
    for (size_t i = 1; i < lines.size(); ++i) lbxDefExts.Add(lines[i]);
  } catch (const std::exception& e) {
    Log(LVL_ERROR, std::string("Unable to show the default extensions: ") + e.what());
  }
  lbxDefExts.SetVisible(!lbxDefExts.Visible());
}

}  // namespace tnx
