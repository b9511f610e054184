// The settings page and the three option pages together: built onto the window's four page
// panels (all at once, or each at its first showing), the page flags and the rules that load a
// page again when the user comes back to it through Home or Settings, and the mouse wheel over
// the pages' scroll areas.
#pragma once

#include <functional>

#include "uAppsOptionsPage.h"
#include "uMainOptionsPage.h"
#include "uScanOptionsPage.h"
#include "uSettingsPage.h"

namespace tnx {

struct TOptionPanels {
  TPanel* settings = nullptr;
  TPanel* scanOptions = nullptr;
  TPanel* mainOptions = nullptr;
  TPanel* appsOptions = nullptr;
};

class TOptionsPages {
 public:
  TOptionsPages(const TPageEnv& env, TLanguageTexts& languages, TApplicationList& applications);

  TSettingsPage Settings;
  TScanOptionsPage Scan;
  TMainOptionsPage Main;
  TAppsOptionsPage Apps;

  // Builds the pages onto the panels and wires the links and buttons; `showPage` shows a panel
  // as the window's page.
  bool Build(TForm& form, const TOptionPanels& panels, std::function<void(TPanel&)> showPage);
  // The same, but each page is built when it is first shown (or asked for by Make): the start of
  // the window pays for none of them.
  bool Prepare(TForm& form, const TOptionPanels& panels, std::function<void(TPanel&)> showPage);
  enum class TPage { Settings, Scan, Main, Apps };
  // Builds the page unless it is built already; OnMade runs once it is, before it shows.
  bool Make(TPage page);
  bool Made(TPage page) const { return made_[static_cast<int>(page)]; }
  bool MakeAll();
  std::function<void(TPage)> OnMade;

  // The page links.
  void OpenScanOptions();
  void OpenMainOptions();
  void OpenAppsOptions();
  void ShowSettings();
  // Home or Settings pressed: the page last opened is loaded again from the options.
  void ReloadShownPages();
  // The settings page is shown (Settings pressed).
  void ShowSettingsPage();

  // The window's mouse wheel rule: true when the wheel scrolled one of the pages.
  bool RouteWheel(const MSG& msg);

  bool MainOptsShown() const { return fMainOptsShown; }
  bool ScanOptsShown() const { return fScanOptsShown; }

 private:
  TOptionPanels panels_;
  TForm* form_ = nullptr;
  std::function<void(TPanel&)> showPage_;
  bool made_[4] = {};
  bool fMainOptsShown = false;
  bool fScanOptsShown = false;
};

// The wheel over the given scroll areas, in order: the first whose own window, or a control
// placed directly on it that does not have the focus, is under the pointer is scrolled by the
// system's wheel-scroll lines (down for a turn towards the user) and takes the focus. False
// when none is under the pointer.
bool ScrollAreaWheel(const MSG& msg, std::initializer_list<TScrollBox*> areas);

}  // namespace tnx
