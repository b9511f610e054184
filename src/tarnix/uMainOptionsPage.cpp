// The main options page: layout, loading, saving and the language switch.
#include "uMainOptionsPage.h"

#include <cerrno>
#include <cstdlib>

#include "uConfig.h"
#include "uInterfaceTexts.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTaskScheduler.h"
#include "uTrace.h"

namespace tnx {

namespace {

using TPage = TMainOptionsPage;

// One row ties a check box to its option through member pointers, so the same table serves Build
// (change handler), Load (option to box) and Save (box to option). A new option needs a row here
// and its control in Build's layout.
struct TFlagBinding {
  TCheckBoxEx TPage::*check;
  bool TOptions::*flag;
};

// The check boxes and their options, in the order they are taken.
const TFlagBinding kFlags[] = {
    {&TPage::cbScanLowPriority, &TOptions::ScanLowPriority},
    {&TPage::cbSelFoundObjs, &TOptions::SelFoundObjs},
    {&TPage::cbRemObjsInEnd, &TOptions::RemObjsScanEnd},
    {&TPage::cbObjsInRB, &TOptions::MoveRemInRB},
    {&TPage::cbHidePath, &TOptions::HidePath},
    {&TPage::cbAskConfirm, &TOptions::AskConfirm},
    {&TPage::cbShowProgress, &TOptions::ShowProgress},
    {&TPage::cbPlaySound, &TOptions::PlaySound},
    {&TPage::cbEmptyRBin, &TOptions::EmptyRBin},
    {&TPage::cbDelSaveLog, &TOptions::DelSaveLog},
};

// A whole number from `lo` to `hi`, blanks around it allowed.
bool ParseCount(const std::string& text, int lo, int hi, int& value) {
  // The number is written to `value` only on success, so a caller's variable keeps its old content
  // when the text is refused.
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
  // refuse a good number.
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  // The end pointer must reach the end of the text: "12a" stops at the "a" and is refused, though
  // strtol returns 12. A number too long for a long, such as "99999999999", is caught by errno.
  if (errno != 0 || end != t.c_str() + t.size() || v < lo || v > hi) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

// Makes the controls first, then sets their properties and texts, and connects the handlers last.
// Returns false without connecting anything when the layout can't be made.
bool TMainOptionsPage::Build(TForm& form, TPanel& page) {
  form_ = &form;
  sbMainOptions.SetWheelScrolls(false);
  eRetention.SetNumbersOnly(true);
  // Each row gives control, parent, left, top, width, height, name and, for some, a text. A
  // parent's row stands before those of its children, as sbMainOptions and moPanel do.
  const TLayout layout = {
      {&imgMainOptions, &page, 8, 6, 48, 48, "imgMainOptions"},
      {&lbCapOptions, &page, 64, 8, 330, 18, "lbCapOptions", "General options"},
      {&sbMainOptions, &page, 0, 58, 681, 333, "sbMainOptions"},
      {&moPanel, &page, 0, 391, 681, 36, "moPanel"},
      {&bbmoSave, &moPanel, 506, 6, 80, 25, "bbmoSave", "Save"},
      {&bbmoCancel, &moPanel, 592, 6, 80, 25, "bbmoCancel", "Cancel"},

      {&lbLanguage, &sbMainOptions, 8, 8, 648, 17, "lbLanguage", "Language"},
      {&lbSelLanguage, &sbMainOptions, 16, 36, 160, 15, "lbSelLanguage", "Interface language:"},
      {&cbxLanguage, &sbMainOptions, 180, 32, 200, 21, "cbxLanguage"},
      {&lbLngFileVersion, &sbMainOptions, 390, 36, 100, 15, "lbLngFileVersion", "v"},

      {&lbOptionsCore, &sbMainOptions, 8, 66, 648, 17, "lbOptionsCore", "Scan and report"},
      {&cbScanLowPriority, &sbMainOptions, 16, 90, 500, 17, "cbScanLowPriority", "Scan at low priority"},
      {&cbSelFoundObjs, &sbMainOptions, 16, 110, 500, 17, "cbSelFoundObjs", "Check every object found"},
      {&cbRemObjsInEnd, &sbMainOptions, 16, 130, 500, 17, "cbRemObjsInEnd", "Remove the objects"},
      {&cbObjsInRB, &sbMainOptions, 16, 150, 500, 17, "cbObjsInRB", "Move removed objects"},
      {&cbHidePath, &sbMainOptions, 16, 170, 500, 17, "cbHidePath", "Show paths relative"},

      {&lbOptionsLog, &sbMainOptions, 8, 200, 648, 17, "lbOptionsLog", "Trace log"},
      {&lbLogLevel, &sbMainOptions, 16, 228, 160, 15, "lbLogLevel", "Log level:"},
      {&cbxLogLevel, &sbMainOptions, 180, 224, 200, 21, "cbxLogLevel"},
      {&lbRetention, &sbMainOptions, 16, 255, 160, 15, "lbRetention", "Files to keep:"},
      {&eRetention, &sbMainOptions, 180, 251, 60, 21, "eRetention"},
      {&cbDelSaveLog, &sbMainOptions, 16, 280, 500, 17, "cbDelSaveLog", "Also delete the oldest saved lists"},

      {&lbOptionsRbin, &sbMainOptions, 8, 310, 648, 17, "lbOptionsRbin", "Recycle Bin"},
      {&cbAskConfirm, &sbMainOptions, 16, 334, 500, 17, "cbAskConfirm", "Ask before emptying"},
      {&cbShowProgress, &sbMainOptions, 16, 354, 500, 17, "cbShowProgress", "Show progress"},
      {&cbPlaySound, &sbMainOptions, 16, 374, 500, 17, "cbPlaySound", "Play a sound"},
      {&cbEmptyRBin, &sbMainOptions, 16, 394, 500, 17, "cbEmptyRBin", "Empty the Recycle Bin when closing"},

      {&lbOptionsSchedule, &sbMainOptions, 8, 424, 648, 17, "lbOptionsSchedule", "Automatic clean"},
      {&lbSchedule, &sbMainOptions, 16, 452, 160, 15, "lbSchedule", "Clean automatically:"},
      {&cbxSchedule, &sbMainOptions, 180, 448, 140, 21, "cbxSchedule"},
      {&cbxScheduleDay, &sbMainOptions, 328, 448, 110, 21, "cbxScheduleDay"},
      {&lbScheduleAt, &sbMainOptions, 446, 452, 40, 15, "lbScheduleAt", "at"},
      {&eScheduleTime, &sbMainOptions, 490, 448, 50, 21, "eScheduleTime"},
      {&cbScheduleIdle, &sbMainOptions, 16, 478, 500, 17, "cbScheduleIdle", "Only when the computer is idle"},
      {&cbScheduleMains, &sbMainOptions, 16, 498, 500, 17, "cbScheduleMains", "Only on mains power"},
  };
  if (!form.Build(layout)) return false;
  // The lowest check box ends at 498 + 17 = 515, below the box's visible height of 333, so the
  // rest is reached by scrolling. A control added further down has to fit within this range.
  sbMainOptions.SetRange(SCROLL_RANGE);
  moPanel.SetBorder(true);
  lbCapOptions.SetFontStyle(true, false);
  for (TLabelEx* rule : {&lbLanguage, &lbOptionsCore, &lbOptionsLog, &lbOptionsRbin, &lbOptionsSchedule}) {
    rule->SetShowLine(true);
    rule->SetFont(form.FormFont(true));
  }
  eRetention.SetMaxLength(4);
  eScheduleTime.SetMaxLength(5);
  // Filled before the change handlers are connected below, so that this first filling can't count
  // as a user's change.
  FillScheduleTexts();
  // The stored value is shown; removing the objects at the end of a scan is not offered.
  cbRemObjsInEnd.SetEnabled(false);
  bbmoSave.SetEnabled(false);

  for (const TFlagBinding& b : kFlags) (this->*b.check).OnChange = [this] { Changed(); };
  cbxLogLevel.OnChange = [this] { Changed(); };
  eRetention.OnChange = [this] { Changed(); };
  // The language has its own handler because a choice takes effect on the interface at once, not
  // only when saved.
  cbxLanguage.OnChange = [this] { LanguageChosen(); };
  // The schedule's controls go through ScheduleChanged, not Changed alone, so that Save knows the
  // scheduler has to be called.
  for (TComboBox* box : {&cbxSchedule, &cbxScheduleDay}) box->OnChange = [this] { ScheduleChanged(); };
  eScheduleTime.OnChange = [this] { ScheduleChanged(); };
  for (TCheckBoxEx* check : {&cbScheduleIdle, &cbScheduleMains}) check->OnChange = [this] { ScheduleChanged(); };
  // A function the caller set before Build is kept; this is only the default. The tnx:: is needed,
  // since the bare name in here would find the member being assigned and not the free function.
  if (!ApplySchedule)
    ApplySchedule = [](const TSchedule& s, std::string& error) { return tnx::ApplySchedule(s, ProgramFolder(), error); };
  if (!FindSchedule)
    FindSchedule = [](TSchedule& s) {
      TScheduledTask task;
      std::string error;
      // False makes Load show a default schedule.
      if (!FindScheduleTask(task, error)) return false;
      // A task that exists but whose schedule isn't known is shown as the default one and still
      // counts as found.
      s = task.Known ? task.Schedule : TSchedule();
      return true;
    };
  bbmoSave.OnClick = [this] { Save(); };
  bbmoCancel.OnClick = [this] {
    Cancel();
    if (OnDone) OnDone();
  };
  return true;
}

// Filling the controls in Load can raise the same change events as the user does; loading_ keeps
// those from enabling Save.
void TMainOptionsPage::Changed() {
  if (!loading_) bbmoSave.SetEnabled(true);
}

// The flag set here is what makes Save read the schedule's controls and call the scheduler. Load
// clears it, and so does a Save that succeeds.
void TMainOptionsPage::ScheduleChanged() {
  if (loading_) return;
  scheduleChanged_ = true;
  EnableSchedule();
  Changed();
}

// Works on the list's index, so the entries must stand in the order of TScheduleKind's values.
// With nothing selected the index is -1 and every dependent control is disabled.
void TMainOptionsPage::EnableSchedule() {
  const int kind = cbxSchedule.ItemIndex();
  const bool timed = kind == static_cast<int>(TScheduleKind::Daily) || kind == static_cast<int>(TScheduleKind::Weekly);
  cbxScheduleDay.SetEnabled(kind == static_cast<int>(TScheduleKind::Weekly));
  eScheduleTime.SetEnabled(timed);
  lbScheduleAt.SetEnabled(timed);
  cbScheduleIdle.SetEnabled(kind > 0);
  cbScheduleMains.SetEnabled(kind > 0);
}

// Until a text function is set, the keys themselves are shown. Also called after a language
// change, to put both lists into the new language.
void TMainOptionsPage::FillScheduleTexts() {
  const TTextFn text = env_.text ? env_.text : TTextFn([](const std::string& key) { return key; });
  FillKeyedList(cbxSchedule, ScheduleKindKeys(), text);
  FillKeyedList(cbxScheduleDay, ScheduleDayKeys(), text);
}

// The inverse of ShownSchedule. The time is padded to two digits, so 3 hours 5 minutes shows as
// "03:05", which fits the field's limit of five characters.
void TMainOptionsPage::ShowSchedule(const TSchedule& s) {
  cbxSchedule.SetItemIndex(static_cast<int>(s.Kind));
  cbxScheduleDay.SetItemIndex(s.Day);
  eScheduleTime.SetText(StrFormat("%02d:%02d", s.Hour, s.Minute));
  cbScheduleIdle.SetChecked(s.IdleOnly);
  cbScheduleMains.SetChecked(s.MainsOnly);
  EnableSchedule();
}

// Reads the controls back into a schedule; false means only that the time can't be read. An index
// outside 0 to 3 counts as Never, and a missing day becomes 1.
bool TMainOptionsPage::ShownSchedule(TSchedule& s) const {
  s = TSchedule();
  const int kind = cbxSchedule.ItemIndex();
  s.Kind = kind >= 0 && kind <= 3 ? static_cast<TScheduleKind>(kind) : TScheduleKind::Never;
  s.Day = cbxScheduleDay.ItemIndex() >= 0 ? cbxScheduleDay.ItemIndex() : 1;
  s.IdleOnly = cbScheduleIdle.Checked();
  s.MainsOnly = cbScheduleMains.Checked();
  // The other kinds use no time, so whatever stands in the disabled time field can't stop them
  // from being saved.
  if (s.Kind != TScheduleKind::Daily && s.Kind != TScheduleKind::Weekly) return true;
  // The time as the text form reads it: "3:00" or "03:00".
  TSchedule timed;
  std::string error;
  // Parsed into a separate schedule because the text is always read as a daily one; only hour and
  // minute are taken over, and a weekly kind and its day stay.
  if (!ParseSchedule({"daily", Trim(eScheduleTime.Text())}, timed, error)) return false;
  s.Hour = timed.Hour;
  s.Minute = timed.Minute;
  return true;
}

// Clearing the list loses the selection, so its index is kept and set again if the new list still
// reaches that far.
void TMainOptionsPage::FillLanguages() {
  const int selected = cbxLanguage.ItemIndex();
  cbxLanguage.Clear();
  for (int32_t i = 0; i < languages_.Count(); ++i) cbxLanguage.Add(languages_.NameOf(i));
  if (selected >= 0 && selected < cbxLanguage.Count()) cbxLanguage.SetItemIndex(selected);
}

void TMainOptionsPage::Load() {
  if (Trace) Trace->Log(LVL_DEBUG, "Setting options...");
  // Held until every control is filled, so that none of the settings below counts as a change by
  // the user.
  loading_ = true;
  TOptions& o = env_.config->Options;
  if (OnShowLastScan) OnShowLastScan();
  // Stays -1 when no open language has the stored file name. The box then shows no selection, and
  // Save leaves the stored name alone.
  int language = -1;
  for (int32_t i = 0; i < languages_.Count(); ++i)
    if (languages_.FileOf(i) == o.Main.LngFile) {
      language = i;
      break;
    }
  cbxLanguage.SetItemIndex(language);
  for (const TFlagBinding& b : kFlags) (this->*b.check).SetChecked(o.*b.flag);
  // Corrects the option itself, not just what is shown, since `o` refers to the live
  // configuration.
  if (o.LogLevel < 0) o.LogLevel = 0;
  // A level the list has no entry for (the finest one, set by hand) shows none and is kept.
  cbxLogLevel.SetItemIndex(o.LogLevel < cbxLogLevel.Count() ? o.LogLevel : -1);
  eRetention.SetText(std::to_string(o.MaxRetention));
  TSchedule schedule;
  // No lookup function, or no task found, shows the default schedule.
  if (!FindSchedule || !FindSchedule(schedule)) schedule = TSchedule();
  ShowSchedule(schedule);
  scheduleChanged_ = false;
  if (Trace) {
    Trace->SetLevel(o.LogLevel);
    Trace->SetRetention(o.MaxRetention);
  }
  loading_ = false;
  bbmoSave.SetEnabled(false);
}

// Checks the number and the time before it touches any option, so refused input changes nothing.
// Then it stores the options, writes the file and sets the schedule, in that order. True only when
// all of it succeeded; OnDone runs only then.
bool TMainOptionsPage::Save() {
  int retention = 0;
  if (!ParseCount(eRetention.Text(), 0, MAX_RETENTION, retention)) {
    ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                FormatText(env_.text("Message.NumberRange"),
                           {Trim(lbRetention.Text()), "0", std::to_string(MAX_RETENTION)}),
                MB_OK | MB_ICONWARNING);
    sbMainOptions.ScrollIntoView(eRetention.Handle());
    eRetention.SetFocus();
    eRetention.SelectAll();
    return false;
  }
  // Filled only when the schedule was changed, and used further down under the same condition.
  TSchedule schedule;
  if (scheduleChanged_ && !ShownSchedule(schedule)) {
    ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                FormatText(env_.text("Message.ScheduleTime"), {Trim(lbSchedule.Text())}), MB_OK | MB_ICONWARNING);
    sbMainOptions.ScrollIntoView(eScheduleTime.Handle());
    eScheduleTime.SetFocus();
    eScheduleTime.SelectAll();
    return false;
  }
  TOptions& o = env_.config->Options;
  for (const TFlagBinding& b : kFlags) o.*b.flag = (this->*b.check).Checked();
  // No entry selected (a level set by hand that the list lacks): the stored level stays.
  if (cbxLogLevel.ItemIndex() >= 0) o.LogLevel = cbxLogLevel.ItemIndex();
  o.MaxRetention = retention;
  // No language selected (the stored one was not found): the current language stays as it is.
  const int language = cbxLanguage.ItemIndex();
  if (language >= 0 && language < languages_.Count()) {
    languages_.SetIndex(language);
    o.Main.LngFile = languages_.FileOf(language);
  }
  if (Trace) Trace->SetLevel(o.LogLevel);
  // On failure the page stays open with Save still enabled, and the schedule is not touched.
  if (!env_.config->Save()) {
    ShowMessage(env_, form_ ? form_->Handle() : nullptr,
                FormatText(env_.text(env_.config->FileReadOnly() ? "Message.OptionsReadOnly" : "Message.OptionsNotSaved"), {env_.config->XmlFile.FullFileName()}),
                MB_OK | MB_ICONERROR);
    return false;
  }
  // The schedule lives in the Task Scheduler, not in the options: set only when it changed, so
  // that saving other options never needs the scheduler.
  if (scheduleChanged_) {
    std::string error;
    // The options file is already written at this point. On failure scheduleChanged_ stays set, so
    // the next Save tries the scheduler again.
    if (!ApplySchedule || !ApplySchedule(schedule, error)) {
      if (Trace) Trace->Log(LVL_ERROR, "Automatic clean not set: " + error);
      ShowMessage(env_, form_ ? form_->Handle() : nullptr, FormatText(env_.text("Message.ScheduleNotSet"), {error}),
                  MB_OK | MB_ICONERROR);
      return false;
    }
    if (Trace) Trace->Log(LVL_INFO, "Automatic clean set: " + ScheduleText(schedule));
    scheduleChanged_ = false;
  }
  bbmoSave.SetEnabled(false);
  if (OnDone) OnDone();
  return true;
}

// Choosing the language already in use skips the switch. Otherwise the index is set before
// OnLanguageChanged runs, so that the texts are looked up in the new language.
void TMainOptionsPage::LanguageChosen() {
  const int index = cbxLanguage.ItemIndex();
  if (index >= 0 && index < languages_.Count() && index != languages_.Index()) {
    languages_.SetIndex(index);
    if (OnLanguageChanged) OnLanguageChanged();
    // The page's own lists follow whatever else the change applies.
    FillScheduleTexts();
  }
  // The switch so far is only in the running program; Save is enabled because it alone stores the
  // language's file name in the options.
  Changed();
}

}  // namespace tnx
