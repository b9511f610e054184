// The applications page pAppsOptions: the application scripts of "defines\applications.script"
// with a check mark each. A changed mark is written into the script at once (its "selected"
// key); a mark that cannot be written is put back, with an error box.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ImageEx.h"
#include "LabelEx.h"
#include "uAppScripts.h"
#include "uCommunityOptions.h"
#include "uForm.h"
#include "uListView.h"
#include "uPageEnv.h"
#include "uPanels.h"
#include "uStdControls.h"

namespace tnx {

class TAppsOptionsPage {
 public:
  static constexpr int SCROLL_RANGE = 500;

  TImageEx imgAppsOptions;
  TLabel lbCapAppsOptions;
  TScrollBox sbAppsOptions;
  TPanel aoPanel;
  TButton bbaoClose;
  TLabelEx lbOptionsApps, lbOptionsCommunity;
  TListView lvApps;
  // The community definitions this machine has, by group, with a filter on name and group.
  TLabel lbCommunityFilter;
  TEdit eCommunityFilter;
  TListView lvCommunity;

  // `list` owns the definitions; the options' Core.CustomDefines refers to it.
  TAppsOptionsPage(const TPageEnv& env, TApplicationList& list) : env_(env), list_(list) {}
  TAppsOptionsPage(const TAppsOptionsPage&) = delete;
  TAppsOptionsPage& operator=(const TAppsOptionsPage&) = delete;

  bool Build(TForm& form, TPanel& page);
  // Loads the application scripts of the program folder, registers them (Core.CustomDefines)
  // and lists them; the name of the script file's first section is its version. Before Build
  // only the list is loaded and registered: Fill shows it once the page is built.
  void Load();
  // Lists what Load and LoadCommunity loaded (a page built after them).
  void Fill();
  // Empties the list and the application list, so that the script file can be replaced.
  void Clear();
  const std::string& ScriptsVersion() const { return list_.Version(); }
  // Writes the choice of every application whose check mark differs from its definition; false
  // when one could not be written (its mark is put back).
  bool SaveChoices();
  // The community definitions the options hold (Core.Community.Defs), those this machine has
  // listed, each checked as the user's choice or else the file's default says.
  void LoadCommunity();
  // The list again under the filter's text.
  void FilterCommunity();
  // The objects the last scan found per entry (by its index in the loaded definitions), shown
  // beside each entry; set at the end of every scan.
  void SetFoundCounts(std::unordered_map<size_t, int64_t> counts);
  // Turns an entry on or off as a click on its mark does: an entry with a warning is turned on
  // only once the user said yes to it; the choice is stored in the options file at once. False
  // when it was not taken (the mark is put back).
  bool ChooseCommunity(int row);

  // Shows the page's top (when the page is opened).
  void Opened() { sbAppsOptions.ScrollTo(0); }

  // After Close: the window shows pSettings.
  std::function<void()> OnDone;

 private:
  bool WriteChoice(int row);
  void FillApps();
  void FillCommunity();

  std::shared_ptr<const TCommunityDefs> defs_;
  std::vector<size_t> detected_;  // the entries this machine has, asked at the first filling
  bool detectedKnown_ = false;
  std::unordered_map<size_t, int64_t> found_;
  bool foundKnown_ = false;
  std::unique_ptr<TCommunityChoice> choice_;

  TPageEnv env_;
  TApplicationList& list_;
  TForm* form_ = nullptr;
  bool filling_ = false;
};

}  // namespace tnx
