// The settings page's layout.
#include "uSettingsPage.h"

namespace tnx {

// Builds the settings page from one layout table and sets the fonts once the controls exist. Each
// option group takes three rows: a 48 by 48 picture, and beside it a link above its description.
// The groups start at 72, 148 and 224, 76 apart, so a fourth would start at 300. The links get no
// click action here.
bool TSettingsPage::Build(TForm& form, TPanel& page) {
  const TLayout layout = {
      {&lbCapSettings, &page, 16, 12, 500, 18, "lbCapSettings", "Settings"},
      {&lbSettings, &page, 16, 36, 640, 15, "lbSettings", "Choose the group of options you want to change."},
      {&iScanOptions, &page, 24, 72, 48, 48, "iScanOptions"},
      {&bbScanOptions, &page, 84, 74, 400, 18, "bbScanOptions", "Scan options"},
      {&bbSODescr, &page, 84, 96, 580, 28, "bbSODescr", "Choose what a scan looks for."},
      {&iMainOptions, &page, 24, 148, 48, 48, "iMainOptions"},
      {&bbMainOptions, &page, 84, 150, 400, 18, "bbMainOptions", "General options"},
      {&bbMODescr, &page, 84, 172, 580, 28, "bbMODescr", "Language, report, log and Recycle Bin."},
      {&iAppsOptions, &page, 24, 224, 48, 48, "iAppsOptions"},
      {&bbAppsOptions, &page, 84, 226, 400, 18, "bbAppsOptions", "Applications"},
      {&bbAODescr, &page, 84, 248, 580, 28, "bbAODescr", "Choose the applications a scan cleans."},
  };
  if (!form.Build(layout)) return false;
  lbCapSettings.SetFontStyle(true, false);
  for (TLinkLabel* link : {&bbScanOptions, &bbMainOptions, &bbAppsOptions}) link->SetBold(true);
  return true;
}

}  // namespace tnx
