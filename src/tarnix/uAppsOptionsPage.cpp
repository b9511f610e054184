// The applications page: loading, listing and the choices written into the script.
#include "uAppsOptionsPage.h"

#include "uConfig.h"
#include "uTrace.h"

namespace tnx {

bool TAppsOptionsPage::Build(TForm& form, TPanel& page) {
  form_ = &form;
  sbAppsOptions.SetWheelScrolls(false);
  lvApps.SetCheckBoxes(true);
  lvApps.SetGridLines(true);
  lvApps.SetHeaderClicks(false);
  const TLayout layout = {
      {&imgAppsOptions, &page, 8, 6, 48, 48, "imgAppsOptions"},
      {&lbCapAppsOptions, &page, 64, 8, 330, 18, "lbCapAppsOptions", "Applications"},
      {&sbAppsOptions, &page, 0, 58, 681, 333, "sbAppsOptions"},
      {&aoPanel, &page, 0, 391, 681, 36, "aoPanel"},
      {&bbaoClose, &aoPanel, 592, 6, 80, 25, "bbaoClose", "Close"},
      {&lbOptionsApps, &sbAppsOptions, 8, 8, 648, 17, "lbOptionsApps", "Application scripts"},
      // The room below the list is kept for the community definitions.
      {&lvApps, &sbAppsOptions, 16, 32, 494, 170, "lvApps"},
  };
  if (!form.Build(layout)) return false;
  sbAppsOptions.SetRange(SCROLL_RANGE);
  aoPanel.SetBorder(true);
  lbCapAppsOptions.SetFontStyle(true, false);
  lbOptionsApps.SetShowLine(true);
  lbOptionsApps.SetFont(form.FormFont(true));
  lvApps.AddColumn({"Name", 400});
  lvApps.AddColumn({"Version", 70, LVCFMT_RIGHT});
  lvApps.OnItemChecked = [this](int row) {
    if (!filling_) WriteChoice(row);
  };
  bbaoClose.OnClick = [this] {
    if (OnDone) OnDone();
  };
  return true;
}

void TAppsOptionsPage::Load() {
  Clear();
  std::string error;
  // A script that cannot be read leaves the list empty; the reason is in the trace log.
  list_.Load(env_.config->Options.Main.ProgramFolder, Trace, error);
  env_.config->Options.Core.CustomDefines = &list_.List();
  filling_ = true;
  for (TCustomDefine* d : list_.List()) {
    const int row = lvApps.AddItem(d->Section, reinterpret_cast<LPARAM>(d));
    lvApps.SetItemText(row, 1, d->Version);
    lvApps.SetChecked(row, d->Selected);
  }
  filling_ = false;
}

void TAppsOptionsPage::Clear() {
  filling_ = true;
  lvApps.Clear();
  filling_ = false;
  list_.Clear();
}

bool TAppsOptionsPage::WriteChoice(int row) {
  auto* d = reinterpret_cast<TCustomDefine*>(lvApps.ItemData(row));
  if (!d) return true;
  const bool want = lvApps.Checked(row);
  if (d->Selected == want) return true;
  if (d->SetSelected(want)) return true;
  // The page shows what the file holds: the mark goes back.
  filling_ = true;
  lvApps.SetChecked(row, d->Selected);
  filling_ = false;
  ShowMessage(env_, form_ ? form_->Handle() : nullptr,
              FormatText(env_.text("Message.AppChoiceNotSaved"), {d->Section, d->ScriptFile}), MB_OK | MB_ICONERROR);
  return false;
}

bool TAppsOptionsPage::SaveChoices() {
  bool ok = true;
  for (int row = 0; row < lvApps.Count(); ++row) ok = WriteChoice(row) && ok;
  return ok;
}

}  // namespace tnx
