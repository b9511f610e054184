// The option pages together: navigation, reload rules and the wheel.
#include "uOptionsPages.h"

namespace tnx {

// Owns the four option pages, makes each at most once and moves the user between them. Prepare
// stores the form, panels and callback and wires the pages' done events; Make then builds a page
// on demand, and the settings page's buttons lead to the Open methods, which make their page, let
// it refresh and hand its panel to showPage_. Prepare has to come before Make, which builds
// nothing without a form. The free function at the end turns wheel messages into scroll messages.
TOptionsPages::TOptionsPages(const TPageEnv& env, TLanguageTexts& languages, TApplicationList& applications)
    : Scan(env), Main(env, languages), Apps(env, applications) {}

bool TOptionsPages::Build(TForm& form, const TOptionPanels& panels, std::function<void(TPanel&)> showPage) {
  return Prepare(form, panels, std::move(showPage)) && MakeAll();
}

bool TOptionsPages::Prepare(TForm& form, const TOptionPanels& panels, std::function<void(TPanel&)> showPage) {
  form_ = &form;
  panels_ = panels;
  showPage_ = std::move(showPage);
  if (!panels.settings || !panels.scanOptions || !panels.mainOptions || !panels.appsOptions) return false;
  Scan.SetApplications(&Apps);
  Scan.OnDone = [this] { ShowSettings(); };
  Main.OnDone = [this] { ShowSettings(); };
  Apps.OnDone = [this] { ShowSettings(); };
  return true;
}

bool TOptionsPages::Make(TPage page) {
  // A reference into made_, so the assignment below marks the page itself; the TPage values 0 to 3
  // are the indices.
  bool& made = made_[static_cast<int>(page)];
  if (made) return true;
  // Returns without marking the page, so it can still be built once Prepare has run.
  if (!form_) return false;
  bool ok = false;
  switch (page) {
    case TPage::Settings:
      ok = Settings.Build(*form_, *panels_.settings);
      Settings.bbScanOptions.OnClick = [this] { OpenScanOptions(); };
      Settings.bbMainOptions.OnClick = [this] { OpenMainOptions(); };
      Settings.bbAppsOptions.OnClick = [this] { OpenAppsOptions(); };
      break;
    case TPage::Scan: ok = Scan.Build(*form_, *panels_.scanOptions); break;
    case TPage::Main: ok = Main.Build(*form_, *panels_.mainOptions); break;
    case TPage::Apps: ok = Apps.Build(*form_, *panels_.appsOptions); break;
  }
  // A page half built is not built again: its controls keep their names in the form.
  made = true;
  // Runs after the page is marked, so a handler that calls Make for the same page returns at once.
  // It runs for a page that failed to build as well.
  if (OnMade) OnMade(page);
  return ok;
}

bool TOptionsPages::MakeAll() {
  bool ok = Make(TPage::Settings);
  // Make stands left of && so that a failed page does not keep the later ones from being built.
  ok = Make(TPage::Scan) && ok;
  ok = Make(TPage::Main) && ok;
  ok = Make(TPage::Apps) && ok;
  return ok;
}

void TOptionsPages::OpenScanOptions() {
  fScanOptsShown = true;
  Make(TPage::Scan);
  // Runs at every opening, while Make does its work only at the first.
  Scan.Opened();
  if (showPage_) showPage_(*panels_.scanOptions);
}

void TOptionsPages::OpenMainOptions() {
  fMainOptsShown = true;
  Make(TPage::Main);
  Main.Opened();
  if (showPage_) showPage_(*panels_.mainOptions);
}

void TOptionsPages::OpenAppsOptions() {
  fScanOptsShown = false;
  Make(TPage::Apps);
  Apps.Opened();
  if (showPage_) showPage_(*panels_.appsOptions);
}

void TOptionsPages::ShowSettings() {
  Make(TPage::Settings);
  if (showPage_) showPage_(*panels_.settings);
}

void TOptionsPages::ShowSettingsPage() { Make(TPage::Settings); }

void TOptionsPages::ReloadShownPages() {
  // A page shown was made at its showing.
  if (fMainOptsShown)
    Main.Load();
  else if (fScanOptsShown)
    Scan.Load();
}

bool TOptionsPages::RouteWheel(const MSG& msg) {
  return ScrollAreaWheel(msg, {&Main.sbMainOptions, &Scan.sbScanOptions, &Apps.sbAppsOptions});
}

bool ScrollAreaWheel(const MSG& msg, std::initializer_list<TScrollBox*> areas) {
  if (msg.message != WM_MOUSEWHEEL) return false;
  // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 must read as
  // -10, not 65526.
  const POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  HWND under = ::WindowFromPoint(pt);
  if (!under) return false;
  const HWND focus = ::GetFocus();
  for (TScrollBox* area : areas) {
    if (!area || !area->Exists() || !area->Showing()) continue;
    const HWND box = area->Handle(), inner = area->ContainerHandle();
    const bool onArea = under == box || under == inner;
    const HWND parent = ::GetParent(under);
    // A child that has the focus is passed over here, so its wheel message is left to the caller's
    // normal handling.
    const bool onChild = (parent == inner || parent == box) && under != focus;
    if (!onArea && !onChild) continue;
    // Stands if the system setting can't be read.
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const bool down = GET_WHEEL_DELTA_WPARAM(msg.wParam) < 0;
    const UINT scroll = (GET_KEYSTATE_WPARAM(msg.wParam) & MK_SHIFT) ? WM_HSCROLL : WM_VSCROLL;
    if (lines == WHEEL_PAGESCROLL) {
      ::SendMessageW(box, scroll, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
    } else {
      // Only the sign of the turn counts, not its size. With a setting of 0 lines nothing moves,
      // yet the message still counts as handled.
      for (UINT i = 0; i < lines; ++i) ::SendMessageW(box, scroll, down ? SB_LINEDOWN : SB_LINEUP, 0);
    }
    ::SendMessageW(box, scroll, SB_ENDSCROLL, 0);
    area->SetFocus();
    return true;
  }
  return false;
}

}  // namespace tnx
