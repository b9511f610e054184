// The home page's status: the start-up advice (first scan, scan overdue, update check due), the
// figures of the last run, the versions of the definition files, and the Recycle Bin picture
// with its hint and menu. Works over the controls the main window gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "uDateTime.h"
#include "uImageList.h"
#include "uMenus.h"
#include "uPageEnv.h"
#include "uStdControls.h"
#include "uToolTip.h"

namespace tnx {

struct TOptions;

// The controls of the home page this unit fills; any may be missing (null).
struct THomeControls {
  TGroupBoxEx* gbStartupStatus = nullptr;
  TLabel* lbStartupStatus = nullptr;
  TButton* btnScanNow = nullptr;
  TButton* btnCheckUpdate = nullptr;
  TLabel* lbLastScanVal = nullptr;
  TLabel* lbLastObjsFoundVal = nullptr;
  TLabel* lbLastObjsRemVal = nullptr;
  TLabel* lbLastObjsRemSizeVal = nullptr;
  TLabel* lbDefExtensions = nullptr;
  TLabel* lbDefCookies = nullptr;
  TLabel* lbScriptApps = nullptr;
  TLabel* lbDefWindows = nullptr;
  TImageEx* imgRBin = nullptr;
  TImageList* ilRBin = nullptr;      // entry 0 "RBINEMPTY", entry 1 "RBINFULL"
  TPopupMenu* pmRecycleBin = nullptr;  // items "pmOpenRB", "pmUpdateRB", "pmEmptyRB"
  TToolTip* hints = nullptr;
};

// The home controls of `owner` by their names: the main window's, or a test's stand-ins.
template <typename TOwner>
THomeControls HomeControlsOf(TOwner& owner, TToolTip* hints) {
  THomeControls c;
  c.gbStartupStatus = &owner.gbStartupStatus;
  c.lbStartupStatus = &owner.lbStartupStatus;
  c.btnScanNow = &owner.btnScanNow;
  c.btnCheckUpdate = &owner.btnCheckUpdate;
  c.lbLastScanVal = &owner.lbLastScanVal;
  c.lbLastObjsFoundVal = &owner.lbLastObjsFoundVal;
  c.lbLastObjsRemVal = &owner.lbLastObjsRemVal;
  c.lbLastObjsRemSizeVal = &owner.lbLastObjsRemSizeVal;
  c.lbDefExtensions = &owner.lbDefExtensions;
  c.lbDefCookies = &owner.lbDefCookies;
  c.lbScriptApps = &owner.lbScriptApps;
  c.lbDefWindows = &owner.lbDefWindows;
  c.imgRBin = &owner.imgRBin;
  c.ilRBin = &owner.ilRBin;
  c.pmRecycleBin = &owner.pmRecycleBin;
  c.hints = hints;
  return c;
}

// The Recycle Bin calls of the system-services library, replaceable where a test must see
// that a call was made.
struct TRecycleBinCalls {
  std::function<bool(int64_t& count, int64_t& size)> query;
  std::function<bool(bool confirm, bool progress, bool noSound)> empty;
  std::function<bool()> open;
  std::function<std::string(int64_t bytes)> formatSize;
};
TRecycleBinCalls MiscRecycleBinCalls();

// Start-up flags of the main options from the last scan and update check, against `now`.
void WorkOutStartupFlags(TOptions& options, TDateTime now);
// A date-time as "yyyy/mm/dd hh:nn" with the user's date and time separators; "0" for 0.
std::string LastScanText(TDateTime when);

class THomeStatus {
 public:
  THomeStatus(const TPageEnv& env, const THomeControls& controls, TRecycleBinCalls calls = MiscRecycleBinCalls());

  // The start-up advice: the first rule that holds decides the text, the button in front and
  // the group's colours; the group is hidden when none holds.
  void ShowStartupStatus();
  // The figures of the last scan and clean.
  void ShowLastScan();
  // The versions of the definition files of the program folder's "defines\".
  void LoadDefinitionVersions();
  // The application scripts' version (the first section of their file), shown with the others.
  void ShowScriptsVersion(const std::string& version);

  // The bin's picture, hint and the menu's Empty entry from a new count.
  void RefreshRecycleBin();
  void OpenRecycleBin();
  // Empties the bin (asking first when the options say so) and refreshes.
  void EmptyRecycleBin();
  // At close: empties a non-empty bin when the options say so.
  void EmptyOnClose();
  int64_t BinCount() const { return binCount_; }
  const std::string& BinHint() const { return binHint_; }

 private:
  void SetVersion(TLabel* label, const std::string& version);

  TPageEnv env_;
  THomeControls c_;
  TRecycleBinCalls calls_;
  int64_t binCount_ = 0;
  std::string binHint_;
};

}  // namespace tnx
