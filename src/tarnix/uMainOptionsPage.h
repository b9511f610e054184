// The main options page pMainOptions: the interface language, the report and scan behaviour,
// the trace log, the Recycle Bin settings and the automatic clean (a task of the Task Scheduler).
#pragma once

#include <functional>
#include <string>

#include "CheckBoxEx.h"
#include "ImageEx.h"
#include "LabelEx.h"
#include "uForm.h"
#include "uLanguageTexts.h"
#include "uPageEnv.h"
#include "uPanels.h"
#include "uSchedule.h"
#include "uStdControls.h"

namespace tnx {

class TMainOptionsPage {
 public:
  static constexpr int SCROLL_RANGE = 540;
  // The trace log keeps at most this many files (TTrace clamps to it).
  static constexpr int MAX_RETENTION = 16;

  TImageEx imgMainOptions;
  TLabel lbCapOptions;
  TScrollBox sbMainOptions;
  TPanel moPanel;
  TButton bbmoSave, bbmoCancel;
  TLabelEx lbLanguage, lbOptionsCore, lbOptionsLog, lbOptionsRbin;
  TLabel lbSelLanguage, lbLngFileVersion, lbLogLevel, lbRetention;
  TComboBox cbxLanguage, cbxLogLevel;
  TEdit eRetention;
  TCheckBoxEx cbScanLowPriority, cbSelFoundObjs, cbRemObjsInEnd, cbObjsInRB, cbHidePath, cbDelSaveLog;
  TCheckBoxEx cbAskConfirm, cbShowProgress, cbPlaySound, cbEmptyRBin;
  // The automatic clean: never, at logon, daily or weekly at a time, with its conditions.
  TLabelEx lbOptionsSchedule;
  TLabel lbSchedule, lbScheduleAt;
  TComboBox cbxSchedule, cbxScheduleDay;
  TEdit eScheduleTime;
  TCheckBoxEx cbScheduleIdle, cbScheduleMains;

  TMainOptionsPage(const TPageEnv& env, TLanguageTexts& languages) : env_(env), languages_(languages) {}
  TMainOptionsPage(const TMainOptionsPage&) = delete;
  TMainOptionsPage& operator=(const TMainOptionsPage&) = delete;

  bool Build(TForm& form, TPanel& page);
  // The display names of the opened languages into the language box, in opening order.
  void FillLanguages();
  // Every control from its option; the trace log takes the level and retention.
  void Load();
  // Every control into its option, the chosen language's file, then the configuration is saved.
  // Refused with a message, nothing taken, when the retention is no whole number from 0 to 16;
  // false then and when the file cannot be written.
  bool Save();
  // The page again from the options; the interface stays in the language last chosen.
  void Cancel() { Load(); }
  // A language chosen in the box: it becomes the interface language at once.
  void LanguageChosen();
  void Opened() { sbMainOptions.ScrollTo(0); }
  // The schedule box and the day box in the interface language, their choice kept.
  void FillScheduleTexts();
  // The setting the schedule controls show; false when the time is no time of day.
  bool ShownSchedule(TSchedule& s) const;

  // Sets the automatic clean (registers or removes the task); the Task Scheduler by default.
  std::function<bool(const TSchedule&, std::string& error)> ApplySchedule;
  // The automatic clean as it is set; false when it cannot be asked (the page then shows never).
  std::function<bool(TSchedule&)> FindSchedule;

  // Called to apply every interface text again after the language changed.
  std::function<void()> OnLanguageChanged;
  // Before every load: the home page's last-scan values.
  std::function<void()> OnShowLastScan;
  // After a save or a cancel: the window shows pSettings.
  std::function<void()> OnDone;

 private:
  void Changed();
  void ScheduleChanged();
  // Enables the schedule's controls for the kind chosen.
  void EnableSchedule();
  void ShowSchedule(const TSchedule& s);

  TPageEnv env_;
  TLanguageTexts& languages_;
  TForm* form_ = nullptr;
  bool loading_ = false;
  bool scheduleChanged_ = false;  // the schedule's controls changed since the page was loaded
};

}  // namespace tnx
