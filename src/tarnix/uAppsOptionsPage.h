// The applications page pAppsOptions: the application scripts of "defines\applications.script"
// with a check mark each. A changed mark is written into the script at once (its "selected"
// key); a mark that cannot be written is put back, with an error box. Below them the community
// definitions, which the page downloads anew from the options' address on a thread of its own.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

#include "ImageEx.h"
#include "LabelEx.h"
#include "uAppScripts.h"
#include "uCommunityDownload.h"
#include "uCommunityOptions.h"
#include "uForm.h"
#include "uListView.h"
#include "uPageEnv.h"
#include "uPanels.h"
#include "uStdControls.h"

namespace tnx {

// A message-only window that hands what a worker thread posted to the page's thread.
class TPostSink : public TWindow {
 public:
  bool Make(std::function<void(UINT, WPARAM, LPARAM)> handler);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  std::function<void(UINT, WPARAM, LPARAM)> handler_;
};

class TAppsOptionsPage {
 public:
  static constexpr int SCROLL_RANGE = 570;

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
  // The community file fetched anew from core\community\url, what that is doing or did.
  TButton bbCommunityDownload, bbCommunityCancel;
  TLabel lbCommunityStatus;

  // `list` owns the definitions; the options' Core.CustomDefines refers to it.
  TAppsOptionsPage(const TPageEnv& env, TApplicationList& list) : env_(env), list_(list) {}
  // A download still running is cancelled and waited for.
  ~TAppsOptionsPage();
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

  // Fetches the community file from the options' address on a thread of its own (at most
  // DownloadLimit bytes); the page shows its progress and a Cancel, then the new version and
  // entry count and the entries again, or why the old file stays. False when none started
  // (no address, or one runs already).
  bool StartCommunityDownload();
  void CancelCommunityDownload();
  bool CommunityDownloading() const { return worker_.joinable(); }
  uint64_t DownloadLimit = COMMUNITY_DOWNLOAD_MAX_SIZE;
  // The download's button, Cancel and words as things stand, in the language of now.
  void ShowDownloadState();

  // Shows the page's top (when the page is opened).
  void Opened();

  // After Close: the window shows pSettings.
  std::function<void()> OnDone;
  // Reads the community definitions again into the options after a download replaced the file
  // (the window's start-up does it, with the shipped ones); without it the page does.
  std::function<void()> ReloadDefinitions;

 private:
  bool WriteChoice(int row);
  void FillApps();
  void FillCommunity();
  // Every entry read whole, when the start read only the chosen ones' rules.
  void CompleteCommunity();
  void Posted(UINT msg, WPARAM wp, LPARAM lp);
  void DownloadEnded(const TCommunityUpdate& r);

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

  // The download: its thread, its cancel, the bytes it has so far (the thread posts a progress
  // message only when the one before was taken), and the page's last word on it.
  TPostSink sink_;
  std::thread worker_;
  std::unique_ptr<TDownloadCancel> cancel_;
  std::atomic<uint64_t> bytes_{0}, announced_{0};
  std::atomic<bool> progressPosted_{false};
  std::unique_ptr<TCommunityUpdate> lastDownload_;
  bool lastCancelled_ = false;  // the user stopped it
};

}  // namespace tnx
