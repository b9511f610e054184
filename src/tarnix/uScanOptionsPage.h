// The scan options page pScanOptions: what a scan looks for. Its controls are built onto the
// page panel from a layout table, filled from the options and written back to them, with the
// enabling rules, the four presets, the folder list and the list of default junk extensions.
#pragma once

#include <string>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "LabelEx.h"
#include "uForm.h"
#include "uLabeledEdit.h"
#include "uLinkLabel.h"
#include "uPageEnv.h"
#include "uPanels.h"
#include "uStdControls.h"

namespace tnx {

class TAppsOptionsPage;

class TScanOptionsPage {
 public:
  static constexpr int SCROLL_RANGE = 1262;  // the scroll area's height at 96 DPI

  // The preset box's fixed entries, in the order of the presets.
  static const char* const PresetNames[4];

  // Header, scroll area and bottom bar.
  TImageEx imgScanOptions;
  TLabel lbCapScanOptions, lbSearchFor;
  TComboBox cbxConfigSelect;
  TScrollBox sbScanOptions;
  TPanel soPanel;
  TButton bbcoSave, bbcoCancel;
  // User traces.
  TLabelEx lbOptionsUser, lbOptionsWin, lbSystem;
  TGroupBoxEx gbCookies, gbIE, gbTemp, gbOffice, gbOther;
  TCheckBoxEx cbTrackCookies, cbEraseAll, cbCookiesIndexDat, cbUseDef, cbFireFoxCookies, cbFlockCookies;
  TLabeledEdit leCookiesDef, leKeepDomains;
  TLabel lbKeepDomainsNote;
  TButton bbBrowseCookies;
  TCheckBoxEx cbCache, cbForceDel, cbShowFiles, cbIEIndexDat, cbIEUpdates, cbHistory, cbAddressBarUrls,
      cbOleDeleted;
  TCheckBoxEx cbWinRecents, cbOffRecents, cbTemp, cbMRUHistory;
  TCheckBoxEx cbOlDeleted, cbOlJunk;
  TCheckBoxEx cbDBcache, cbFireFoxCache, cbFlockCache;
  // Windows.
  TCheckBoxEx cbWinUpdates, cbwuOptionalUpdates, cbwuOrphanUpdates, cbWinTemp, cbPrefetch;
  TLabel lbwuDaysOlder, lbwuDays, lbpfDays;
  TSpinEdit sewuDays, sepfDays;
  // Junk files on disk.
  TCheckBoxEx cbFixedDrives, cbAddFolders, cbDefExts;
  TPanel gbAddFolders;
  TListBox lbxFolders, lbxDefExts;
  TButton bbAdd, bbRemove;
  TLinkLabel lbShow;
  TLabel lbAddExts, lbAddDescr, lbDaysOlder, lbDays;
  TEdit eAddExts;
  TSpinEdit seDays;
  // The exclusion list: folders, files and masks nothing finds or removes.
  TLabel lbExclude, lbExcludeNote;
  TPanel gbExclude;
  TListBox lbxExclude;
  TButton bbExcludeAdd, bbExcludeRemove, bbExcludeMask;
  TEdit eExcludeMask;

  explicit TScanOptionsPage(const TPageEnv& env) : env_(env) {}
  TScanOptionsPage(const TScanOptionsPage&) = delete;
  TScanOptionsPage& operator=(const TScanOptionsPage&) = delete;

  // Builds the controls onto `page` of `form`; false when one could not be made.
  bool Build(TForm& form, TPanel& page);
  // The list whose check marks a save writes into the application script (may be null).
  void SetApplications(TAppsOptionsPage* apps) { apps_ = apps; }

  // Every control from its option, the exceptions of the update and Outlook capabilities, the
  // folder list; the Save button disabled.
  void Load();
  // Every control into its option, the folder list into its stored form, the applications'
  // choices, then the configuration is saved. Refused with a message, nothing taken, when a
  // number box holds no number of its range or the folder list cannot be stored; false then
  // and when the file cannot be written.
  bool Save();
  // Loads the page again from the options.
  void Cancel() { Load(); }
  // Preset 0 to 3 (Default, Fast, Full, Internet scan) applied to the options in memory, the
  // page loaded again and the Save button enabled.
  void ApplyPreset(int index);
  // Shows the page's top and the preset the options are, if any (when the page is opened).
  void Opened();
  // The preset (0 to 3) whose scan options are those in memory, -1 for none.
  int MatchingPreset() const;

  // The folder list.
  void AddFolder();
  void RemoveFolder();
  void FolderClicked(int index);
  // The exclusion list: a folder from the folder dialog, the mask or path typed in
  // eExcludeMask, the selected entry removed.
  void AddExcludedFolder();
  void AddExcludedMask();
  void RemoveExcluded();
  // The default extensions of "defines\extensions.def" into lbxDefExts (read anew each time),
  // and its visibility toggled.
  void ToggleDefExts();

  bool Changed() const { return bbcoSave.Enabled(); }
  // The stored folder list could not be read when the page was loaded.
  bool FolderListUnreadable() const { return foldersUnreadable_; }

  // After a save or a cancel: the window shows pSettings.
  std::function<void()> OnDone;
  // The folder dialog's caption (an interface text).
  std::string FolderDialogCaption;

 private:
  void Changed(bool on);
  void ShowMatchingPreset();
  void UpdateEnabling();
  bool ValidNumbers();

  TPageEnv env_;
  TForm* form_ = nullptr;
  TAppsOptionsPage* apps_ = nullptr;
  bool loading_ = false;
  bool foldersUnreadable_ = false;
  bool foldersTouched_ = false;
  bool excludeUnreadable_ = false;  // the stored exclusion list could not be read: shown empty
  bool excludeTouched_ = false;
};

}  // namespace tnx
