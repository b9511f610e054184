// The settings page pSettings: a picture, a link and a line of description for each of the
// three option pages.
#pragma once

#include <functional>

#include "ImageEx.h"
#include "uForm.h"
#include "uLinkLabel.h"
#include "uPanels.h"
#include "uStdControls.h"

namespace tnx {

class TSettingsPage {
 public:
  TLabel lbCapSettings, lbSettings;
  TImageEx iScanOptions, iMainOptions, iAppsOptions;
  TLinkLabel bbScanOptions, bbMainOptions, bbAppsOptions;
  TLabel bbSODescr, bbMODescr, bbAODescr;

  bool Build(TForm& form, TPanel& page);
};

}  // namespace tnx
