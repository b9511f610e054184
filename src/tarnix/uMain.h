// TFormMain: the cleaner's one window. Its birth in the order of the start-up (configuration,
// engine asleep, languages, texts, pictures, home page, pages), the top bar with the help menu,
// the scan and clean run control over the engine's messages, the report tree, the wait window
// and the about box, and its death (the engine stopped and waited for, everything freed).
//
// The home page's status (start-up advice, last run, definition versions, Recycle Bin) is
// THomeStatus over this form's controls. The option pages, the applications and the update
// dialog are plugged in by the program through Hooks() (TMainPages, TUpdateDialogHook): the pages
// are made on the panels pSettings, pMainOptions, pScanOptions and pAppsOptions, and without the
// hooks the log options are applied here and nothing else happens. Lng(key) is the one text
// lookup; ApplyTexts() sets every text whose control exists and then the pages' (ApplyMoreTexts).
// UpdateCommand() (pmUpdates, btnCheckUpdate) makes "updates", lets the applications go, shows
// the dialog (ShowUpdateDialog), stores a check's time, and starts the updater on a restart or
// loads the applications and definition versions again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CheckBoxEx.h"
#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "LabelEx.h"
#include "MarqueeBar.h"
#include "uAbout.h"
#include "uBarChart.h"
#include "uForm.h"
#include "uHomeStatus.h"
#include "uImageList.h"
#include "uLanguage.h"
#include "uMenus.h"
#include "uMessage.h"
#include "uPanels.h"
#include "uReportTree.h"
#include "uResources.h"
#include "uRunState.h"
#include "uStdControls.h"
#include "uTimer.h"
#include "uToolTip.h"
#include "uTreeList.h"
#include "uStartup.h"

namespace tnx {

class TFormMain;

// What the update dialog is handed and what it answers.
struct TUpdateDialogRequest {
  std::string CatalogueName;   // "_tnxwul_dat.zip"
  std::string DownloadFolder;  // the program folder's "updates\"
  std::string ProgramFolder;
};
struct TUpdateDialogResult {
  bool CatalogueChecked = false;
  bool RestartRequested = false;
};

struct TMainWindowHooks {
  std::function<bool(TFormMain&)> BuildOptionPages;
  std::function<void(TFormMain&)> LoadMainOptionsPage;
  std::function<void(TFormMain&)> LoadScanOptionsPage;
  std::function<void(TFormMain&, bool settings)> PageButton;
  // Runs before a page panel shows, whichever way it is shown: the page's controls are made then.
  std::function<void(TFormMain&, TPanel& page)> PageShowing;
  std::function<void(TFormMain&)> LoadApplications;
  std::function<void(TFormMain&)> ClearApplications;
  std::function<void(TFormMain&)> ApplyMoreTexts;
  // The report has been built (after a scan or a clean): the applications page shows what each
  // definitions entry found.
  std::function<void(TFormMain&, const TReportTree&)> ReportBuilt;
  std::function<TUpdateDialogResult(TFormMain&, const TUpdateDialogRequest&)> ShowUpdateDialog;
  // A mouse-wheel message before the form's own rule; true when the pages scrolled.
  std::function<bool(TFormMain&, const MSG&)> RouteWheel;
  // The window moved to another DPI and took the pictures of its scale: the option pages take
  // theirs.
  std::function<void(TFormMain&)> PicturesScaled;
};

// The engine's messages arrive at a message-only window of the form: the form's own window
// procedure also sees the dialog manager's messages, whose numbers the engine's share.
class TEngineSink : public TWindow {
 public:
  bool Make(std::function<void(UINT, WPARAM)> handler);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  std::function<void(UINT, WPARAM)> handler_;
};

class TFormMain : public TForm {
 public:
  explicit TFormMain(TStartup& startup);
  ~TFormMain() override;

  // Algorithms of the window's creation; false when the program must end (no language file).
  // The window stays hidden; Show it then.
  bool Make();
  // Shows the window and posts the start-up notices (an unreadable options file, the updater's
  // note), which appear once the loop runs.
  void ShowMain();
  // The report, the final status and the running page, made at the first scan in the language of
  // then (or earlier by a caller that needs them); false when they could not be made.
  bool MakeRunParts();
  bool RunPartsMade() const { return runPartsMade_; }

  // Top bar.
  TImageButton bbHome, bbScan, bbSettings, bbHelp, sSpeedButton1;
  TImageEx iLogo;
  TImageList ilHome{32, 32}, ilScan{32, 32}, ilSettings{32, 32}, ilHelp{32, 32};
  // Pages.
  TPanel pDefault, pRunning, pSettings, pMainOptions, pScanOptions, pAppsOptions;
  // Home page: report, final status, start-up status, last-scan values, Recycle Bin.
  TTreeList vtReport;
  TButton bbClean, bbFinish;
  // After a scan that left a running program's objects unchecked: which to close, and a scan
  // again once none of them runs.
  TLabel lbRunningPrograms;
  TButton bbScanAgain;
  TTimer tRunningPrograms{1000};
  TGroupBoxEx gbFinalStatus;
  TLabel lbFinalStatus;
  TImageEx imgEndStatus;
  TLabel lbObjsFound, lbObjsFoundVal, lbObjsFoundSize, lbObjsFoundSizeVal, lbObjsRem, lbObjsRemVal, lbObjsRemSize,
      lbObjsRemSizeVal;
  // The space the last clean freed, category by category.
  TBarChart bcFreed;
  TGroupBoxEx gbStartupStatus;
  TLabel lbStartupStatus;
  TImageEx imgStartupStatus;
  TButton btnScanNow, btnCheckUpdate;
  TLabelEx lbStatus;
  TGroupBoxEx gbStatus;
  TLabel lbLastScan, lbLastScanVal, lbLastObjsFound, lbLastObjsFoundVal, lbLastObjsRem, lbLastObjsRemVal,
      lbLastObjsRemSize, lbLastObjsRemSizeVal, lbVersion;
  TLabel lbJunkExts, lbDefExtensions, lbCookies, lbDefCookies, lbAppsScripts, lbScriptApps, lbWindows, lbDefWindows;
  TImageEx imgRBin;
  TImageList ilRBin{75, 95};
  // Running page.
  TGroupBoxEx gbCurrStatus;
  TLabel lbScanStartTime, vScanStartTime, lbScanElapsedTime, vScanElapsedTime, lbScanObjFound, vScanObjFound,
      lbScanObjSize, vSCanObjSize, lbScanCurrFolder, vScanCurrFolder;
  TMarqueeBar mbMain;
  TButton bbNext, bbStop;
  // Menus, pictures, timer.
  TPopupMenu pmMain, pmVirtualTree, pmRecycleBin;
  TImageList ilEndStatus{48, 48}, ilVTVista{16, 16};
  TTimer tScan{1000};
  // The about box (no owner) and the wait window.
  TAboutBox AboutBox;
  TFormMessage FormMessage;

  TMainWindowHooks& Hooks() { return hooks_; }
  TStartup& Startup() { return startup_; }
  TConfig& Config() { return *startup_.Config(); }
  TOptions& Options() { return startup_.Config()->Options; }
  TLanguage* Languages() { return languages_.get(); }
  // The code page of an open language (by index), read from its file the first time it is asked
  // for: a start needs only the language it shows.
  UINT LanguageCodePage(int index) const;
  TResHandler* Pictures() { return pictures_.get(); }
  // The scale (100, 150, 200) of the pictures the window shows at its DPI now.
  int PictureScaleNow() const { return PictureScale(Dpi()); }
  const TRunState& Runs() const { return run_; }
  TReportTree& Report() { return report_; }
  // The home page's status, made with the window's controls.
  THomeStatus& Home() { return *home_; }
  // The window's hints (the Recycle Bin's, the help button's).
  TToolTip& Hints() { return hints_; }
  HWND EngineWindow() const { return sink_.Handle(); }

  // Texts.
  std::string Lng(const std::string& key);
  int CurrentLanguage() const { return language_; }
  void SetCurrentLanguage(int index);
  void ApplyTexts();
  // The error box: "capError" (or "Tarnix - Error" without a language) over the message, traced.
  void ErrorBox(const std::string& message);

  // Pages and commands.
  void ShowPage(TPanel& page);
  void HomeClick();
  void SettingsClick();
  void StartScan();
  void StartClean();
  void StopRun();
  void NextClick();
  void Finish();
  void UpdateCommand();
  // The report's header click (column 0 does nothing).
  void HeaderClick(int column);
  void OpenFolderOf(const TTreeRow& row);
  // The report menu as it opens over `row` (the row under the mouse, invalid for none).
  void UpdateReportMenu(const TTreeRow& row);
  // The save dialog and then the list written; `path` given skips the dialog (tests, driver).
  bool SaveList(const std::string& path = std::string());
  void ShowWaitText(const std::string& key);
  void HideWaitText();
  // The about box, made at its first showing in the language of then.
  void ShowAbout();
  // The saves\ pruning of the start-up (DelSaveLog with MaxRetention).
  void PruneSavedLists();
  // The current and final status shown from the run state.
  void ShowCurrentStatus();
  void ShowFinalStatus();
  void ShowFreedChart();
  // Engine messages, as the sink hands them on (tests post to EngineWindow()).
  void OnEngineMessage(UINT msg, WPARAM wp);
  // The wait for the engine at close before its time-out is traced (10000 ms; tests shorten it);
  // the close then waits for the engine's end all the same.
  void SetShutdownWait(DWORD ms) { shutdownWait_ = ms; }
  // The texts kept for the updater program: caption, "Update.Close", "Update.Update",
  // "Update.Restart" as the texts were last applied.
  const std::vector<std::string>& UpdaterTexts() const { return updaterTexts_; }
  bool CheckUpdateAsked() const { return fCheckUpdateAsked; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool CanClose() override;
  bool RouteWheel(MSG& msg) override;
  void Paint(HDC dc, const RECT& client) override;
  // Every picture again at the new DPI's scale.
  void OnDpiChanged() override;

 private:
  void MakeAbout();
  void ApplyAboutTexts();
  bool BuildLayout();
  void LoadOwnPictures();
  void LoadPictures();
  void LoadAboutPictures();
  bool LoadLanguages();
  void ChooseLanguage();
  void ShowStartupNotices();
  void ShowRunScreen();
  void OnScanEnd();
  void OnCleanEnd();
  void BuildReport();
  void ShowReport(bool visible);
  void ShowRunningPrograms();
  void ShowElapsed();
  void ShowCounters();
  void StoreLastOperation();
  void ContextMenu(const TTreeRow& row, POINT screen);
  void CloseWindow();
  void Log(int32_t level, const std::string& text);
  void LoadApplicationsStep();
  void ClearApplicationsStep();
  void MakeHome();
  void ShowDefinitionVersions();

  TStartup& startup_;
  TMainWindowHooks hooks_;
  TEngineSink sink_;
  std::unique_ptr<TLanguage> languages_;
  std::vector<std::string> languageFiles_;  // per opened language
  mutable std::vector<UINT> codePages_;     // per opened language; read when first asked
  int language_ = -1;
  std::unique_ptr<TResHandler> pictures_;
  TRunState run_;
  TReportTree report_;
  // Each category's size when the clean started (its name and bytes): what it freed is the part
  // of it the report no longer holds after.
  std::vector<TBar> sizesBeforeClean_;
  TToolTip hints_;
  std::unique_ptr<THomeStatus> home_;
  TTimer counters_{100};  // the running totals painted at most this often
  bool countersDirty_ = false;
  std::string currFolder_;
  TStringList heldPrograms_;
  std::vector<std::string> updaterTexts_;
  bool fCheckUpdateAsked = false;
  bool closing_ = false;
  bool made_ = false;
  bool runPartsTried_ = false, runPartsMade_ = false;
  DWORD shutdownWait_ = CORE_THREAD_SHUTDOWN_MS;
};

}  // namespace tnx
