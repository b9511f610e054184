// The main window: creation and layout, texts, pages, the run control over the engine's
// messages, the report with its menu and saved lists, the home page's defaults, the update
// command and the close.
#include "uMain.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "uCore.h"
#include "uDefFiles.h"
#include "uDialogs.h"
#include "uDownloader.h"
#include "uFileIO.h"
#include "uIniFile.h"
#include "uLanguageTexts.h"
#include "uLngFile.h"
#include "uMasks.h"
#include "uMiscWrapper.h"
#include "uSavedLists.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTexts.h"
#include "uUnicode.h"
#include "uUpdateDefines.h"
#include "uUpdateNote.h"
#include "uUpdateSettings.h"
#include "uUpdaterCommand.h"

#ifndef TARNIX_WEB_URL
#define TARNIX_WEB_URL ""
#endif

namespace tnx {
namespace {

const UINT kStartupNotices = WM_APP + 0x20;
const UINT kCodePageUnread = 0xFFFFFFFFu;  // no code page is numbered so
// The window's own colours, each with the system colour that stands for it in high contrast.
constexpr TColor kBarBack = OwnColor(RGB(0xFF, 0xFF, 0xFF), COLOR_BTNFACE);
constexpr TColor kBarRule = OwnColor(RGB(0xC8, 0xC6, 0xBE), COLOR_WINDOWTEXT);
constexpr TColor kPageBack = OwnColor(RGB(0xF4, 0xF3, 0xEF), COLOR_WINDOW);
constexpr TColor kReportBack = OwnColor(RGB(0xE8, 0xE7, 0xE3), COLOR_WINDOW);
constexpr TColor kReportGrid = OwnColor(RGB(0xD6, 0xD4, 0xCC), COLOR_GRAYTEXT);
constexpr TColor kReportLines = OwnColor(RGB(0x9C, 0x9A, 0x92), COLOR_GRAYTEXT);
constexpr TColor kReportShare = OwnColor(RGB(0x8F, 0xB0, 0xD8), COLOR_HIGHLIGHT);
constexpr TColor kNeutralBorder = OwnColor(RGB(0xA0, 0xA0, 0x96), COLOR_WINDOWTEXT);
constexpr TColor kNeutralCaption = OwnColor(RGB(0xE8, 0xE7, 0xE3), COLOR_WINDOW);
constexpr TColor kWarnBorder = OwnColor(RGB(0xEC, 0xBB, 0x00), COLOR_WINDOWTEXT);
constexpr TColor kWarnCaption = OwnColor(RGB(0xFD, 0xBB, 0x00), COLOR_WINDOW);
constexpr TColor kErrorBorder = OwnColor(RGB(0xBB, 0x00, 0x00), COLOR_WINDOWTEXT);
constexpr TColor kErrorCaption = OwnColor(RGB(0xDD, 0x00, 0x00), COLOR_WINDOW);
constexpr TColor kOkBorder = OwnColor(RGB(0x22, 0x99, 0x00), COLOR_WINDOWTEXT);
constexpr TColor kOkCaption = OwnColor(RGB(0x22, 0xBB, 0x00), COLOR_WINDOW);
const char kNoLanguageCaption[] = "Tarnix - Error";
const char kNoLanguageText[] = "Cannot load language files! Contact support team!";

// Captions keyed by their control's own name, in the order they are set.
const char* const kPlainKeys[] = {
    "bbHome", "bbScan", "bbSettings", "bbHelp", "bbStop", "bbClean", "bbFinish", "bbNext", "bbScanAgain",
    "bbMainOptions", "bbScanOptions", "bbAppsOptions", "bbAdd", "bbRemove", "bbSODescr", "bbMODescr", "bbAODescr", "btnScanNow",
    "btnCheckUpdate", "lbOptionsLog", "lbLogLevel", "lbRetention", "lbStatus", "lbLastScan", "lbLastObjsFound",
    "lbLastObjsRem", "lbLastObjsRemSize", "lbVersion", "lbCapSettings", "lbSettings", "lbScanStartTime",
    "lbScanElapsedTime", "lbScanObjFound", "lbScanObjSize", "lbScanCurrFolder", "lbCapOptions", "lbCapAppsOptions",
    "lbLanguage", "lbSelLanguage", "lbOptionsCore", "lbCapScanOptions", "lbOptionsUser", "lbSearchFor", "lbOptionsWin",
    "lbOptionsApps", "lbSystem", "lbShow", "lbAddExts", "lbAddDescr", "lbDaysOlder", "lbDays", "lbObjsFound",
    "lbObjsFoundSize", "lbObjsRem", "lbObjsRemSize", "lbOptionsRbin", "lbwuDays", "gbStartupStatus", "gbFinalStatus",
    "gbCookies", "gbIE", "gbTemp", "gbOffice", "gbOther", "cbScanLowPriority", "cbSelFoundObjs", "cbRemObjsInEnd",
    "cbObjsInRB", "cbTrackCookies", "cbEraseAll", "cbCookiesIndexDat", "cbCache", "cbForceDel", "cbShowFiles",
    "cbIEIndexDat", "cbIEUpdates", "cbTemp", "cbWinRecents", "cbOffRecents", "cbWinUpdates", "cbWinTemp",
    "cbFireFoxCache", "cbFireFoxCookies", "cbFlockCache", "cbFlockCookies", "cbMRUHistory", "cbEmptyRBin",
    "cbPrefetch", "cbFixedDrives", "cbAddFolders", "cbDefExts", "cbUseDef", "cbAskConfirm", "cbShowProgress",
    "cbPlaySound", "cbOlDeleted", "cbOlJunk", "cbOleDeleted", "cbDelSaveLog", "cbHidePath", "cbwuOrphanUpdates",
    "cbwuOptionalUpdates", "cbHistory", "cbAddressBarUrls", "lbwuDaysOlder",
};
// Keys that name other controls than their own, or several.
const struct {
  const char* key;
  // The second place is nullptr where a key feeds a single control, and ApplyTexts skips it.
  const char* controls[2];
} kSharedKeys[] = {
    {"bbSave", {"bbmoSave", "bbcoSave"}},  {"bbCancel", {"bbmoCancel", "bbcoCancel"}},
    {"bbClose", {"bbaoClose", nullptr}},   {"lbDays", {"lbpfDays", "lbDays"}},
    {"cbDBCache", {"cbDBcache", nullptr}},
};
// The items are spread over three menus. ApplyTexts tries each key on all of them, so the order
// here does not matter.
const char* const kMenuKeys[] = {"pmHelp",       "pmUpdates", "pmAbout",    "pmExit",   "pmOpenFolder",
                                 "pmSaveList",   "pmOpenRB",  "pmUpdateRB", "pmEmptyRB"};

// A language text with its one "%s" or "%d" filled in; the text is never used as a format.
std::string FillPlaceholder(const std::string& text, const char* placeholder, const std::string& value) {
  // Replaces the first occurrence and skips two characters, so the placeholder has to be two
  // characters long: "%d days" with "9" gives "9 days". A text without the placeholder comes back
  // unchanged.
  const size_t at = text.find(placeholder);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + value + text.substr(at + 2);
}

std::string TwoDigits(int v) { return StrFormat("%02d", v); }

// Hours and minutes with a dot between them, such as "09.05"; with seconds "09.05.07".
std::string ClockText(TDateTime dt, bool seconds) {
  const TDateTimeParts p = DecodeDateTime(dt);
  return TwoDigits(p.hour) + "." + TwoDigits(p.minute) + (seconds ? "." + TwoDigits(p.second) : std::string());
}

}  // namespace

// ---- TEngineSink

bool TEngineSink::Make(std::function<void(UINT, WPARAM)> handler) {
  // Stored before the window exists, so the handler is in place for the first message.
  handler_ = std::move(handler);
  // HWND_MESSAGE makes a message-only window: it is never visible and gets no broadcasts, and
  // serves only as an address for the engine.
  return CreateOwn(L"TnxEngineSink", HWND_MESSAGE, 0, 0, 0, RECT{0, 0, 0, 0});
}

LRESULT TEngineSink::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The test takes the whole span of numbers, so the engine's messages have to lie between these
  // two, with nothing unrelated among them.
  if (msg >= WM_CORE_SCANEND && msg <= WM_CORE_CLEANED) {
    // The record in wp is a heap object that travels with the message. The handler takes it over;
    // without a handler it is freed here, as nobody else would do it.
    if (handler_)
      handler_(msg, wp);
    else
      delete reinterpret_cast<TUpdateItem*>(wp);
    return 0;
  }
  return TWindow::HandleMessage(msg, wp, lp);
}

// ---- creation

TFormMain::TFormMain(TStartup& startup) : startup_(startup) {}

TFormMain::~TFormMain() {
  // Covers a window that is destroyed without having been closed. If Make did not finish, made_ is
  // false and this shutdown is skipped.
  if (made_ && !closing_) CloseWindow();
  tScan.SetEnabled(false);
  counters_.SetEnabled(false);
}

void TFormMain::Log(int32_t level, const std::string& text) {
  if (TTrace* t = startup_.TraceLog()) t->Log(level, text);
}

bool TFormMain::Make() {
  // "Set default inits...": the configuration first; the window it belongs to next, since the
  // engine is told the window it posts to.
  startup_.LoadConfig();
  startup_.TakeStartupLanguage();
  TFormStyle st;
  st.border = TFormBorder::Single;
  st.minimizeBox = true;
  // The top bar's colour: the pictures and captions on it take it.
  st.color = kBarBack;
  if (!CreateForm(nullptr, "Tarnix Pro", 697, 514, st)) return false;
  if (!sink_.Make([this](UINT msg, WPARAM wp) { OnEngineMessage(msg, wp); })) return false;
  startup_.CreateEngine(sink_.Handle());
  // The run control keeps every figure of a run: the window shows what it stores.
  run_.SetFigures(startup_.Runs() ? &startup_.Runs()->Figures() : nullptr);
  // The about box and the wait window are made at their first showing.
  // The start-up status flags, worked out once.
  WorkOutStartupFlags(Options(), NowDateTime());
  pictures_ = std::make_unique<TResHandler>();
  if (!BuildLayout()) return false;
  MakeHome();
  if (hooks_.BuildOptionPages && !hooks_.BuildOptionPages(*this)) return false;

  if (!LoadLanguages()) {
    ErrorBox(kNoLanguageText);
    return false;
  }
  ChooseLanguage();
  ApplyTexts();

  Log(LVL_DEBUG, "Set default interface...");
  ShowPage(pDefault);
  LoadPictures();
  home_->RefreshRecycleBin();
  home_->ShowStartupStatus();

  if (hooks_.LoadMainOptionsPage) {
    hooks_.LoadMainOptionsPage(*this);
  } else {
    startup_.ApplyLogOptions();
    home_->ShowLastScan();
  }
  if (hooks_.LoadScanOptionsPage) hooks_.LoadScanOptionsPage(*this);
  else Log(LVL_DEBUG, "Setting core options...");
  LoadApplicationsStep();
  ShowDefinitionVersions();
  if (Options().DelSaveLog) PruneSavedLists();
  made_ = true;
  return true;
}

void TFormMain::LoadOwnPictures() {
  // The top bar's pictures and the report's check boxes are the program's own resources, at
  // the scale of the window's DPI; the lists keep their place, so the buttons and the report
  // draw the new ones.
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  const int scale = PictureScaleNow();
  const struct {
    const wchar_t* name;
    TImageList* list;
    int side;
  } strips[] = {{L"TBHOME", &ilHome, 32}, {L"TBSCAN", &ilScan, 32}, {L"TBSETTINGS", &ilSettings, 32},
                {L"TBHELP", &ilHelp, 32}, {L"VTCHECKS", &ilVTVista, 16}};
  for (const auto& s : strips) {
    s.list->Create(ScaledPixels(s.side, scale), ScaledPixels(s.side, scale));
    TBitmap bmp(LoadScaledBitmap(inst, s.name, scale));
    if (bmp) s.list->Add(bmp.Get());
  }
  for (TWindow* w : {static_cast<TWindow*>(&bbHome), static_cast<TWindow*>(&bbScan), static_cast<TWindow*>(&bbSettings),
                     static_cast<TWindow*>(&bbHelp), static_cast<TWindow*>(&vtReport)})
    w->Invalidate();
}

bool TFormMain::BuildLayout() {
  LoadOwnPictures();
  bbHome.SetImages(&ilHome);
  bbScan.SetImages(&ilScan);
  bbSettings.SetImages(&ilSettings);
  bbHelp.SetImages(&ilHelp);
  // The help button is a picture: its caption names it and shows as its hint.
  bbHelp.SetCaptionShown(false);
  sSpeedButton1.SetDropDownArrow(true);
  for (TImageButton* b : {&bbHome, &bbScan, &bbSettings, &bbHelp, &sSpeedButton1}) b->SetColor(kBarBack);

  vtReport.SetSource(&report_);
  vtReport.SetColumns({{"Name", 455, HDF_LEFT}, {"Count", 100, HDF_RIGHT}, {"Size", 100, HDF_RIGHT}});
  vtReport.SetColor(kReportBack);
  vtReport.SetGridColor(kReportGrid);
  vtReport.SetLineColor(kReportLines);
  vtReport.SetShareColor(kReportShare);
  vtReport.SetCheckImages(&ilVTVista);
  vtReport.SetRowHeights(32, 17);

  for (TGroupBoxEx* g : {&gbFinalStatus, &gbStartupStatus, &gbCurrStatus}) {
    g->SetStyle(gbsGradientCustom);
    g->SetCaptionGradient(gdVertical);
    g->SetCaptionFade(kPageBack);
    g->SetColor(kPageBack);
    g->SetCaptionHeight(24);
  }
  gbStatus.SetStyle(gbsNormal);
  // The home page's plain labels and pictures are drawn by their parents: a start shows no
  // window for them. (The Recycle Bin's picture takes the mouse and keeps its window.)
  TWindow* const drawn[] = {&iLogo, &imgStartupStatus, &lbStatus, &lbStartupStatus, &lbLastScan, &lbLastScanVal,
                            &lbLastObjsFound, &lbLastObjsFoundVal, &lbLastObjsRem, &lbLastObjsRemVal,
                            &lbLastObjsRemSize, &lbLastObjsRemSizeVal, &lbVersion, &lbJunkExts, &lbDefExtensions,
                            &lbCookies, &lbDefCookies, &lbAppsScripts, &lbScriptApps, &lbWindows, &lbDefWindows};
  for (TWindow* w : drawn) w->SetDrawnByParent(true);
  lbStatus.SetShowLine(true);
  lbStatus.SetLineColor(kNeutralBorder);

  const bool ok = Build({
      // Room for the longest caption of the five languages ("Instellingen").
      {&bbHome, nullptr, 8, 19, 100, 41, "bbHome", "Home"},
      {&bbScan, nullptr, 112, 19, 100, 41, "bbScan", "Scan"},
      {&bbSettings, nullptr, 216, 19, 126, 41, "bbSettings", "Settings"},
      {&bbHelp, nullptr, 346, 19, 42, 41, "bbHelp", ""},
      {&sSpeedButton1, nullptr, 388, 19, 16, 41, "sSpeedButton1", ""},
      {&iLogo, nullptr, 443, 13, 246, 52, "iLogo"},
      {&pDefault, nullptr, 8, 79, 681, 427, "pDefault"},
      {&pRunning, nullptr, 8, 79, 681, 427, "pRunning"},
      {&pSettings, nullptr, 8, 79, 681, 427, "pSettings"},
      {&pMainOptions, nullptr, 8, 79, 681, 427, "pMainOptions"},
      {&pScanOptions, nullptr, 8, 79, 681, 427, "pScanOptions"},
      {&pAppsOptions, nullptr, 8, 79, 681, 427, "pAppsOptions"},

      // Home page: the start-up status; the report and the final status share its place.
      {&gbStartupStatus, &pDefault, 0, 0, 681, 112, "gbStartupStatus", ""},
      {&imgStartupStatus, &gbStartupStatus, 18, 40, 48, 48, "imgStartupStatus"},
      {&lbStartupStatus, &gbStartupStatus, 82, 42, 440, 56, "lbStartupStatus", ""},
      {&btnScanNow, &gbStartupStatus, 540, 52, 125, 27, "btnScanNow", "Scan now"},
      {&btnCheckUpdate, &gbStartupStatus, 540, 52, 125, 27, "btnCheckUpdate", "Check now"},
      // The last scan and the definitions, always shown; the Recycle Bin beside them.
      {&lbStatus, &pDefault, 0, 306, 590, 17, "lbStatus", "Status"},
      {&gbStatus, &pDefault, 0, 326, 590, 101, "gbStatus", ""},
      {&lbLastScan, &gbStatus, 14, 24, 140, 17, "lbLastScan", ""},
      {&lbLastScanVal, &gbStatus, 158, 24, 130, 17, "lbLastScanVal", ""},
      {&lbLastObjsFound, &gbStatus, 14, 42, 140, 17, "lbLastObjsFound", ""},
      {&lbLastObjsFoundVal, &gbStatus, 158, 42, 130, 17, "lbLastObjsFoundVal", ""},
      {&lbLastObjsRem, &gbStatus, 14, 60, 140, 17, "lbLastObjsRem", ""},
      {&lbLastObjsRemVal, &gbStatus, 158, 60, 130, 17, "lbLastObjsRemVal", ""},
      {&lbLastObjsRemSize, &gbStatus, 14, 78, 140, 17, "lbLastObjsRemSize", ""},
      {&lbLastObjsRemSizeVal, &gbStatus, 158, 78, 130, 17, "lbLastObjsRemSizeVal", ""},
      {&lbVersion, &gbStatus, 310, 24, 270, 17, "lbVersion", ""},
      {&lbJunkExts, &gbStatus, 310, 42, 84, 17, "lbJunkExts", "Junk Exts"},
      {&lbDefExtensions, &gbStatus, 394, 42, 56, 17, "lbDefExtensions", ""},
      {&lbCookies, &gbStatus, 454, 42, 70, 17, "lbCookies", "Cookies"},
      {&lbDefCookies, &gbStatus, 524, 42, 56, 17, "lbDefCookies", ""},
      {&lbAppsScripts, &gbStatus, 310, 60, 84, 17, "lbAppsScripts", "Apps Scripts"},
      {&lbScriptApps, &gbStatus, 394, 60, 56, 17, "lbScriptApps", ""},
      {&lbWindows, &gbStatus, 454, 60, 70, 17, "lbWindows", "Windows"},
      {&lbDefWindows, &gbStatus, 524, 60, 56, 17, "lbDefWindows", ""},
      {&imgRBin, &pDefault, 602, 322, 75, 95, "imgRBin"},

  });
  if (!ok) return false;
  for (TLabel* l : {&lbLastScanVal, &lbLastObjsFoundVal, &lbLastObjsRemVal, &lbLastObjsRemSizeVal})
    l->SetFontStyle(true, false);
  for (TPanel* p : {&pDefault, &pRunning, &pSettings, &pMainOptions, &pScanOptions, &pAppsOptions})
    p->SetColor(kPageBack);
  imgRBin.SetImages(&ilRBin);
  imgRBin.SetTransparent(true);
  imgEndStatus.SetImages(&ilEndStatus);
  imgStartupStatus.SetImages(&ilEndStatus);
  iLogo.SetTransparent(true);

  // Events.
  bbHome.OnClick = [this] { HomeClick(); };
  bbScan.OnClick = [this] { StartScan(); };
  bbSettings.OnClick = [this] { SettingsClick(); };
  bbHelp.OnClick = [this] { pmMain.PopupBelow(bbHelp.Handle()); };
  sSpeedButton1.OnClick = [this] { pmMain.PopupBelow(bbHelp.Handle()); };
  bbClean.OnClick = [this] { StartClean(); };
  bbFinish.OnClick = [this] { Finish(); };
  bbStop.OnClick = [this] { StopRun(); };
  bbNext.OnClick = [this] { NextClick(); };
  btnScanNow.OnClick = [this] { StartScan(); };
  btnCheckUpdate.OnClick = [this] {
    fCheckUpdateAsked = true;
    UpdateCommand();
  };
  vtReport.OnHeaderClick = [this](int column) { HeaderClick(column); };
  vtReport.OnContextMenu = [this](const TTreeRow& row, POINT pt) { ContextMenu(row, pt); };
  vtReport.OnItemDblClick = [this](const TTreeRow& row) {
    ShowWaitText("Message.OpenFolder");
    OpenFolderOf(row);
    HideWaitText();
  };
  tScan.OnTimer = [this] { ShowElapsed(); };
  counters_.OnTimer = [this] {
    if (countersDirty_) ShowCounters();
  };

  // Menus.
  pmMain.SetEnabled(pmMain.Add("pmHelp", "Help", nullptr), false);
  pmMain.AddSeparator();
  pmMain.Add("pmUpdates", "Check for updates", [this] { UpdateCommand(); });
  pmMain.Add("pmAbout", "About", [this] { ShowAbout(); });
  pmMain.AddSeparator();
  pmMain.Add("pmExit", "Exit", [this] { Close(); });
  pmVirtualTree.Add("pmOpenFolder", "Open folder", [this] {
    ShowWaitText("Message.OpenFolder");
    OpenFolderOf(vtReport.Selected());
    HideWaitText();
  });
  pmVirtualTree.Add("pmSaveList", "Save list", [this] { SaveList(); });
  pmRecycleBin.Add("pmOpenRB", "Open Recycle Bin", [this] { home_->OpenRecycleBin(); });
  pmRecycleBin.Add("pmUpdateRB", "Refresh", [this] { home_->RefreshRecycleBin(); });
  pmRecycleBin.Add("pmEmptyRB", "Empty Recycle Bin", [this] { home_->EmptyRecycleBin(); });

  // The start state: the home page without a report; the running part is made at the first run.
  gbStartupStatus.SetVisible(false);
  return true;
}

bool TFormMain::MakeRunParts() {
  // Made once: a table that failed halfway is not built a second time over what it made.
  if (runPartsTried_) return runPartsMade_;
  if (!Handle()) return false;
  runPartsTried_ = true;
  // The report, the final status and the running page: hidden until the first run, and made
  // then, in the language of that moment, so that the start makes only what it shows.
  const bool ok = Build({
      // Home page: the report or the final status, in the start-up status's place.
      {&vtReport, &pDefault, 0, 0, 681, 266, "vtReport"},
      {&bbClean, &pDefault, 502, 272, 87, 27, "bbClean", "Clean"},
      {&bbFinish, &pDefault, 594, 272, 87, 27, "bbFinish", "Finish"},
      // Beside them, after a scan that left a running program's objects: close it, scan again.
      {&lbRunningPrograms, &pDefault, 0, 271, 370, 30, "lbRunningPrograms", ""},
      {&bbScanAgain, &pDefault, 376, 272, 120, 27, "bbScanAgain", "Scan again"},
      {&gbFinalStatus, &pDefault, 0, 0, 681, 298, "gbFinalStatus", ""},
      {&imgEndStatus, &gbFinalStatus, 18, 40, 48, 48, "imgEndStatus"},
      {&lbFinalStatus, &gbFinalStatus, 82, 42, 580, 44, "lbFinalStatus", ""},
      {&lbObjsFound, &gbFinalStatus, 82, 102, 150, 17, "lbObjsFound", ""},
      {&lbObjsFoundVal, &gbFinalStatus, 236, 102, 110, 17, "lbObjsFoundVal", ""},
      {&lbObjsFoundSize, &gbFinalStatus, 82, 126, 150, 17, "lbObjsFoundSize", ""},
      {&lbObjsFoundSizeVal, &gbFinalStatus, 236, 126, 110, 17, "lbObjsFoundSizeVal", ""},
      {&lbObjsRem, &gbFinalStatus, 376, 102, 150, 17, "lbObjsRem", ""},
      {&lbObjsRemVal, &gbFinalStatus, 530, 102, 130, 17, "lbObjsRemVal", ""},
      {&lbObjsRemSize, &gbFinalStatus, 376, 126, 150, 17, "lbObjsRemSize", ""},
      {&lbObjsRemSizeVal, &gbFinalStatus, 530, 126, 130, 17, "lbObjsRemSizeVal", ""},
      {&bcFreed, &gbFinalStatus, 82, 156, 580, 132, "bcFreed"},
      // Running page.
      {&gbCurrStatus, &pRunning, 0, 0, 681, 262, "gbCurrStatus", ""},
      {&lbScanStartTime, &gbCurrStatus, 18, 42, 170, 17, "lbScanStartTime", ""},
      {&vScanStartTime, &gbCurrStatus, 192, 42, 300, 17, "vScanStartTime", ""},
      {&lbScanElapsedTime, &gbCurrStatus, 18, 66, 170, 17, "lbScanElapsedTime", ""},
      {&vScanElapsedTime, &gbCurrStatus, 192, 66, 300, 17, "vScanElapsedTime", ""},
      {&lbScanObjFound, &gbCurrStatus, 18, 90, 170, 17, "lbScanObjFound", ""},
      {&vScanObjFound, &gbCurrStatus, 192, 90, 300, 17, "vScanObjFound", ""},
      {&lbScanObjSize, &gbCurrStatus, 18, 114, 170, 17, "lbScanObjSize", ""},
      {&vSCanObjSize, &gbCurrStatus, 192, 114, 300, 17, "vSCanObjSize", ""},
      {&lbScanCurrFolder, &gbCurrStatus, 18, 146, 300, 17, "lbScanCurrFolder", ""},
      {&vScanCurrFolder, &gbCurrStatus, 18, 166, 645, 17, "vScanCurrFolder", ""},
      {&mbMain, &gbCurrStatus, 18, 214, 645, 17, "mbMain"},
      {&bbNext, &pRunning, 594, 400, 87, 27, "bbNext", "Next"},
      {&bbStop, &pRunning, 594, 400, 87, 27, "bbStop", "Stop"},
  });
  if (!ok) return false;
  // The current folder is a path: its middle gives way when it is long.
  ::SetWindowLongW(vScanCurrFolder.Handle(), GWL_STYLE,
                   ::GetWindowLongW(vScanCurrFolder.Handle(), GWL_STYLE) | SS_PATHELLIPSIS | SS_NOPREFIX);
  for (TLabel* l : {&lbObjsFoundVal, &lbObjsFoundSizeVal, &lbObjsRemVal, &lbObjsRemSizeVal, &vScanStartTime,
                    &vScanElapsedTime, &vScanObjFound, &vSCanObjSize})
    l->SetFontStyle(true, false);
  lbFinalStatus.SetFontStyle(true, false);
  bcFreed.SetSizeText([](int64_t bytes) { return misc::FormatSize(bytes); });
  bcFreed.SetBarColor(kReportShare);
  vtReport.SetFont(FormFont());
  // Program names are no captions: an "&" in one is not an accelerator. A long list takes two lines.
  ::SetWindowLongW(lbRunningPrograms.Handle(), GWL_STYLE,
                   ::GetWindowLongW(lbRunningPrograms.Handle(), GWL_STYLE) | SS_NOPREFIX);
  bbScanAgain.OnClick = [this] { StartScan(); };
  tRunningPrograms.OnTimer = [this] { ShowRunningPrograms(); };
  // The home page without a report, the running page with Next on top.
  ShowReport(false);
  gbFinalStatus.SetVisible(false);
  bbStop.SetVisible(false);
  mbMain.SetVisible(false);
  lbRunningPrograms.SetVisible(false);
  bbScanAgain.SetVisible(false);
  runPartsMade_ = true;
  ApplyTexts();
  return true;
}

void TFormMain::LoadPictures() {
  TResHandler* res = pictures_.get();
  const int scale = PictureScaleNow();
  auto bitmap = [res, scale](const char* name) { return res ? res->GetBitmap(name, scale) : nullptr; };
  // Each picture control keeps its own copy of what the handler lends.
  iLogo.SetPicture(bitmap("MAINLOGO"));
  ilRBin.Create(ScaledPixels(75, scale), ScaledPixels(95, scale));
  ilRBin.Add(bitmap("RBINEMPTY"));
  ilRBin.Add(bitmap("RBINFULL"));
  ilEndStatus.Create(ScaledPixels(48, scale), ScaledPixels(48, scale));
  for (const char* n : {"ESOK", "ESWARNING", "ESERROR"}) ilEndStatus.Add(bitmap(n));
  imgStartupStatus.SetImageIndex(0);
  // The pictures of a list shown before take the list's new images.
  if (imgRBin.HasPicture()) imgRBin.SetImageIndex(imgRBin.ImageIndex());
  if (imgEndStatus.HasPicture()) imgEndStatus.SetImageIndex(imgEndStatus.ImageIndex());
  // The option pages' pictures are theirs to show.
}

void TFormMain::LoadAboutPictures() {
  // Each picture control keeps its own copy of what the handler lends.
  TResHandler* res = pictures_.get();
  if (!res) return;
  const int scale = AboutBox.Exists() ? PictureScale(AboutBox.Dpi()) : PictureScaleNow();
  AboutBox.Logo.SetPicture(res->GetBitmap("MAINLOGO", scale));
  AboutBox.ProgramIcon.SetPicture(res->GetBitmap("MAINICON", scale));
  AboutBox.imgInfo.SetPicture(res->GetBitmap("INFOSMALL", scale));
  AboutBox.imgGlobe.SetPicture(res->GetBitmap("GLOBESMALL", scale));
}

void TFormMain::OnDpiChanged() {
  LoadOwnPictures();
  LoadPictures();
  if (hooks_.PicturesScaled) hooks_.PicturesScaled(*this);
}

// Opens the language files of the program folder one after another. A file that is refused is
// traced and skipped; the method fails only when the library cannot be loaded or no language is
// open at the end.
bool TFormMain::LoadLanguages() {
  Log(LVL_DEBUG, "Loading languages...");
  try {
    languages_ = std::make_unique<TLanguage>();
  } catch (const std::exception& e) {
    // A library without its entry points reads no file at all.
    Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    languages_.reset();
    return false;
  }
  codePages_.clear();
  languageFiles_.clear();
  const std::string folder = Options().Main.ProgramFolder + "languages\\";
  Log(LVL_DEBUG, "FindFirst Language... " + folder);
  WIN32_FIND_DATAW fd;
  TFindHandle h(::FindFirstFileW(WidePath(folder + "*.lng").c_str(), &fd));
  if (h) {
    do {
      // Inside this do loop, continue jumps to the condition, so the next file is still fetched.
      if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
      std::string name;
      // The system's search also returns short names and longer extensions: look again.
      if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name) || !MatchesMask(name, "*.lng")) continue;
      Log(LVL_DEBUG, "Language File: " + name);
      if (languages_->Open(folder + name)) {
        // Both lists grow only after a successful Open, which keeps their positions equal to the
        // language indexes. Adding an entry for a refused file would give the languages after it
        // the wrong code page.
        languageFiles_.push_back(folder + name);
        codePages_.push_back(kCodePageUnread);
      } else {
        Log(LVL_WARNING, "Language not loaded!");
      }
    } while (::FindNextFileW(h.Get(), &fd));
  }
  return languages_->HasLanguages();
}

// Turns the stored file name into an index. The default language's name is stored only when none
// was stored before, as at a first start.
void TFormMain::ChooseLanguage() {
  Log(LVL_DEBUG, "Updating languages...");
  TOptions& o = Options();
  int index = -1;
  if (!o.Main.LngFile.empty()) {
    index = languages_->IndexOfFile(o.Main.LngFile);
    // A stored language that is gone: the default one shows, and the stored choice stays for
    // the day its file is back.
    if (index < 0) Log(LVL_WARNING, "Language file not found: " + o.Main.LngFile);
  }
  if (index < 0) {
    index = languages_->DefaultIndex();
    if (o.Main.LngFile.empty()) o.Main.LngFile = languages_->FileOf(index);
  }
  language_ = index;
}

// ---- texts

std::string TFormMain::Lng(const std::string& key) {
  // Answers with the fixed null text instead of asking a layer that is absent or empty, as during
  // an early error or after the close.
  if (!languages_ || !languages_->HasLanguages()) return LNG_NULL_TEXT;
  // An index outside the open languages falls back to the first one, so the layer is not asked for
  // one it does not hold.
  const int index = language_ >= 0 && language_ < languages_->Count() ? language_ : 0;
  return LanguageTextToUtf8(languages_->GetString(index, key), LanguageCodePage(index));
}

UINT TFormMain::LanguageCodePage(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= codePages_.size()) return CP_ACP;
  // A reference into the list, so the assignment below is remembered for the next lookup even
  // though the method is const.
  UINT& cp = codePages_[static_cast<size_t>(index)];
  // The file is read for its code page when its first text is needed, so languages that are never
  // shown cost no extra reading at the start.
  if (cp == kCodePageUnread) cp = TLanguageTexts::CodePageOfFile(languageFiles_[static_cast<size_t>(index)]);
  return cp;
}

void TFormMain::SetCurrentLanguage(int index) {
  // An invalid index and the language already in use are both ignored, which saves a full pass
  // over the texts.
  if (!languages_ || index < 0 || index >= languages_->Count() || index == language_) return;
  language_ = index;
  ApplyTexts();
}

void TFormMain::ApplyTexts() {
  Log(LVL_DEBUG, "Updating labels...");
  if (TControl* v = FindControl("lbLngFileVersion"))
    v->SetText("v" + (languages_ && language_ >= 0 ? languages_->VersionOf(language_) : std::string()));
  for (const char* key : kPlainKeys)
    if (TControl* c = FindControl(key)) c->SetText(Lng(key));
  for (const auto& s : kSharedKeys)
    for (const char* name : s.controls)
      if (name)
        if (TControl* c = FindControl(name)) c->SetText(Lng(s.key));
  vtReport.SetColumnCaption(REPORT_COL_NAME, Lng("vtReport.Name"));
  vtReport.SetColumnCaption(REPORT_COL_COUNT, Lng("vtReport.Count"));
  vtReport.SetColumnCaption(REPORT_COL_SIZE, Lng("vtReport.Size"));
  // The about box (once it is made) and the wait window.
  ApplyAboutTexts();
  if (FormMessage.Exists()) FormMessage.gbMessage.SetText(Lng("gbMessage"));
  // The running page's caption tells how the last run ended.
  gbCurrStatus.SetText(Lng(run_.Error() ? "lbEndStatus.error" : run_.Aborted() ? "lbEndStatus.abort" : "lbEndStatus.ok"));
  for (TPopupMenu* m : {&pmMain, &pmVirtualTree, &pmRecycleBin})
    for (const char* key : kMenuKeys)
      if (const int id = m->IdOf(key)) m->SetCaption(id, Lng(key));
  updaterTexts_ = {Lng("FormUpdater.Caption"), Lng("Update.Close"), Lng("Update.Update"), Lng("Update.Restart")};
  if (hooks_.ApplyMoreTexts) hooks_.ApplyMoreTexts(*this);
  // What the home page shows in words follows the language at once.
  if (made_) {
    if (gbStartupStatus.Visible()) home_->ShowStartupStatus();
    home_->RefreshRecycleBin();
  }
  if (made_ && run_.HomeContent() == THomeContent::Final) ShowFinalStatus();
  if (made_) ShowRunningPrograms();
}

void TFormMain::ApplyAboutTexts() {
  // The box is made at its first showing, and MakeAbout calls this method again then, so nothing
  // is lost by leaving early.
  if (!AboutBox.Exists()) return;
  for (const char* key : {"wlbshop", "wlbsite", "wlbblog", "wlbforum", "btnAboutOK", "lbAboutCopyright",
                          "lbAboutVersion", "lbAboutSupport"})
    if (TControl* c = AboutBox.FindControl(key)) c->SetText(Lng(key));
  // The menu caption doubles as the box's title once its trailing dots and blanks are cut off:
  // "About..." becomes "About".
  std::string about = Lng("pmAbout");
  while (!about.empty() && (about.back() == '.' || about.back() == ' ')) about.pop_back();
  AboutBox.SetText(about);
}

bool TFormMain::RouteWheel(MSG& msg) {
  // The hook sees the wheel message first; when it answers true, the form's own routing is left
  // out.
  if (hooks_.RouteWheel && hooks_.RouteWheel(*this, msg)) return true;
  return TForm::RouteWheel(msg);
}

void TFormMain::ErrorBox(const std::string& message) {
  // Without a language Lng could give only its null text, so a built-in caption is used.
  const std::string caption = languages_ && languages_->HasLanguages() ? Lng("capError") : kNoLanguageCaption;
  Log(LVL_ERROR, message);
  // Make can fail before the window has been shown; the box then gets no owner instead of a hidden
  // one.
  MessageBoxUtf8(Showing() ? Handle() : nullptr, message, caption, MB_OK | MB_ICONERROR);
}

// ---- pages and the run control

void TFormMain::ShowPage(TPanel& page) {
  if (hooks_.PageShowing) hooks_.PageShowing(*this, page);
  // The pages lie on top of each other, so the others are hidden before the wanted one is shown.
  for (TPanel* p : {&pDefault, &pRunning, &pSettings, &pMainOptions, &pScanOptions, &pAppsOptions})
    if (p != &page) p->SetVisible(false);
  page.ShowPage();
}

void TFormMain::HomeClick() {
  if (run_.Running()) return;
  // Tells the run state that its page is left, before another page comes to the front.
  run_.LeaveRunningPage();
  ShowPage(pDefault);
  if (hooks_.PageButton) hooks_.PageButton(*this, false);
}

void TFormMain::SettingsClick() {
  if (run_.Running()) return;
  run_.LeaveRunningPage();
  ShowPage(pSettings);
  if (hooks_.PageButton) hooks_.PageButton(*this, true);
}

void TFormMain::NextClick() { HomeClick(); }

// Which page is in front is the caller's; the rest of the running page follows the run state.
void TFormMain::ShowRunScreen() {
  // The whole screen is derived from run_, so the caller has to change the run state first and
  // call this afterwards.
  const bool running = run_.Running();
  for (TImageButton* b : {&bbHome, &bbSettings, &bbScan}) b->SetEnabled(!running);
  bbStop.SetVisible(running);
  bbNext.SetVisible(!running);
  // Stop and Next occupy the same rectangle, so the one in use is also raised above the other.
  if (running) bbStop.BringToFront();
  else bbNext.BringToFront();
  mbMain.SetVisible(running);
  mbMain.SetActive(running);
  // Both timers work only during a run. Whoever ends a run has to call ShowCounters once more for
  // the last totals, as OnScanEnd and OnCleanEnd do.
  tScan.SetEnabled(running);
  counters_.SetEnabled(running);
}

void TFormMain::StartScan() {
  if (run_.Running() || closing_) return;
  if (!MakeRunParts()) {
    Log(LVL_ERROR, "Cannot make the running page");
    return;
  }
  // The tree shows no record while the engine works on them: each end builds it anew.
  report_.Clear();
  vtReport.Reset();
  heldPrograms_.clear();
  ShowRunningPrograms();
  sizesBeforeClean_.clear();
  run_.ScanStarted();
  ShowCurrentStatus();
  ShowPage(pRunning);
  gbStartupStatus.SetVisible(false);
  currFolder_.clear();
  ShowRunScreen();
  if (TRunControl* runs = startup_.Runs()) runs->StartScan(Options());
  vScanStartTime.SetText(ClockText(run_.StartTime(), false));
  vScanObjFound.SetText("0");
  vSCanObjSize.SetText(misc::FormatSize(0));
  vScanCurrFolder.SetText("");
  ShowElapsed();
}

void TFormMain::StartClean() {
  // The report is in view, and the shared rule agrees: a scan that did not fail left records.
  TRunControl* runs = startup_.Runs();
  if (!run_.CanClean() || !runs || !runs->CanClean() || closing_) return;
  // One figure per name: two rows of one name (a rule's and a category's) count together.
  sizesBeforeClean_.clear();
  for (const TReportRow& row : report_.Categories()) {
    auto same = std::find_if(sizesBeforeClean_.begin(), sizesBeforeClean_.end(),
                             [&](const TBar& b) { return b.Name == row.Display; });
    if (same == sizesBeforeClean_.end()) sizesBeforeClean_.push_back({row.Display, row.Size});
    else same->Bytes += row.Size;
  }
  report_.Clear();
  vtReport.Reset();
  run_.CleanStarted();
  ShowRunningPrograms();
  ShowCurrentStatus();
  currFolder_.clear();
  ShowRunScreen();
  ShowPage(pRunning);
  runs->StartClean(Options());
  vScanStartTime.SetText(ClockText(run_.StartTime(), false));
  ShowElapsed();
}

void TFormMain::StopRun() {
  // Only asks for the stop. The page changes when the engine's end message arrives and OnScanEnd
  // or OnCleanEnd handles it.
  if (run_.Running()) startup_.RequestStop();
}

void TFormMain::Finish() {
  // Acts only while a report is waiting for a decision, so a repeated click has no effect.
  if (run_.Phase() != TRunPhase::Report) return;
  // Run before the display, since ShowFinalStatus takes its outcome and totals from run_.
  run_.Finish();
  ShowReport(false);
  ShowFinalStatus();
}

void TFormMain::ShowReport(bool visible) {
  vtReport.SetVisible(visible);
  bbClean.SetVisible(visible);
  bbFinish.SetVisible(visible);
  gbFinalStatus.SetVisible(!visible);
  ShowRunningPrograms();
}

void TFormMain::ShowRunningPrograms() {
  if (!runPartsMade_) return;
  const bool offer = !heldPrograms_.empty() && vtReport.Visible() && !run_.Running();
  lbRunningPrograms.SetVisible(offer);
  bbScanAgain.SetVisible(offer);
  // Asked again every second while the offer shows: the user closes the programs in their own
  // time, and the button waits until the last of them has ended.
  tRunningPrograms.SetEnabled(offer);
  if (!offer) return;
  const std::unordered_set<std::string> running = RunningProcessNames();
  TStringList still;
  for (const std::string& p : heldPrograms_)
    if (running.count(LowerAZ(p))) still.push_back(p);
  std::string names;
  for (const std::string& p : heldPrograms_) names += (names.empty() ? "" : ", ") + p;
  const std::string text = FillPlaceholder(Lng("lbRunningPrograms"), "%s", names);
  if (lbRunningPrograms.Text() != text) lbRunningPrograms.SetText(text);
  if (bbScanAgain.Enabled() != still.empty()) bbScanAgain.SetEnabled(still.empty());
}

void TFormMain::ShowElapsed() {
  // The difference is in days, hence the factor 86400. The lower limit of 0 covers a system clock
  // that was set back during the run.
  const double seconds = std::max(0.0, (NowDateTime() - run_.StartTime()) * 86400.0);
  const long long s = static_cast<long long>(seconds);
  // 3725 seconds become "01.02.05": 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5. The hours are
  // not wrapped at 24.
  vScanElapsedTime.SetText(StrFormat("%02lld.%02lld.%02lld", s / 3600, (s / 60) % 60, s % 60));
}

void TFormMain::ShowCounters() {
  countersDirty_ = false;
  vScanObjFound.SetText(StrFormat("%lld", static_cast<long long>(run_.TotObjs())));
  vSCanObjSize.SetText(misc::FormatSize(run_.TotSize()));
  // Set only when the folder has changed, which spares a needless repaint on ticks that bring only
  // new counts.
  if (vScanCurrFolder.Text() != currFolder_) vScanCurrFolder.SetText(currFolder_);
}

void TFormMain::ShowCurrentStatus() {
  const char* key = "CurrStatus.OperOk";
  TColor border = kNeutralBorder, caption = kNeutralCaption;
  switch (run_.CurrStatus()) {
    case TCurrStatus::ScanRun: key = "CurrStatus.ScanRun"; break;
    case TCurrStatus::CleanRun: key = "CurrStatus.CleanRun"; break;
    case TCurrStatus::OperOk: key = "CurrStatus.OperOk"; break;
    case TCurrStatus::OperAbort:
      key = "CurrStatus.OperAbort";
      border = kWarnBorder;
      caption = kWarnCaption;
      break;
    case TCurrStatus::OperError:
      key = "CurrStatus.OperError";
      border = kErrorBorder;
      caption = kErrorCaption;
      break;
  }
  gbCurrStatus.SetBorderColor(border);
  gbCurrStatus.SetCaptionColor(caption);
  gbCurrStatus.SetText(Lng(key));
}

void TFormMain::ShowFinalStatus() {
  struct TLook {
    const char* key;
    int image;
    TColor border, caption;
  };
  static const TLook looks[] = {
      {"FinalStatus.OperError", 2, kErrorBorder, kErrorCaption}, {"FinalStatus.FreeSpace", 1, kWarnBorder, kWarnCaption},
      {"FinalStatus.OperAbort", 1, kWarnBorder, kWarnCaption},   {"FinalStatus.NoFound", 0, kOkBorder, kOkCaption},
      {"FinalStatus.MajorObjs", 0, kOkBorder, kOkCaption},       {"FinalStatus.AllRem", 0, kOkBorder, kOkCaption},
  };
  const TLook& look = looks[static_cast<int>(run_.FinalStatus())];
  lbFinalStatus.SetText(Lng(look.key));
  imgEndStatus.SetImageIndex(look.image);
  // The picture says with its colour what the text says: a reader hears the text.
  imgEndStatus.SetAccessibleName(Lng(look.key));
  gbFinalStatus.SetBorderColor(look.border);
  gbFinalStatus.SetCaptionColor(look.caption);
  gbFinalStatus.Invalidate();
  const TLastOperation& l = run_.LastOperation();
  lbObjsFoundVal.SetText(StrFormat("%lld", static_cast<long long>(l.ObjsFound)));
  lbObjsFoundSizeVal.SetText(misc::FormatSize(l.SizeFound));
  lbObjsRemVal.SetText(StrFormat("%lld", static_cast<long long>(l.ObjsRem)));
  lbObjsRemSizeVal.SetText(misc::FormatSize(l.SizeRem));
  ShowFreedChart();
  gbFinalStatus.SetVisible(true);
}

void TFormMain::ShowFreedChart() {
  // A category freed what it held before the clean less what the report keeps of it now.
  std::vector<TBar> freed = sizesBeforeClean_;
  for (TBar& b : freed)
    for (const TReportRow& row : report_.Categories())
      if (row.Display == b.Name) b.Bytes -= row.Size;
  bcFreed.SetOthersName(Lng("FinalStatus.Others"));
  bcFreed.SetAccessibleName(Lng("FinalStatus.FreedChart"));
  bcFreed.SetBars(freed);
  bool any = false;
  for (const TBar& b : freed) any = any || b.Bytes > 0;
  bcFreed.SetVisible(any);
}

void TFormMain::OnEngineMessage(UINT msg, WPARAM wp) {
  TRunControl* runs = startup_.Runs();
  if (!runs || closing_ || !made_) {
    delete reinterpret_cast<TUpdateItem*>(wp);
    return;
  }
  // The shared run control takes the record (and frees it), traces it and keeps its totals.
  TUpdateItem item;
  if (!runs->Handle(msg, wp, item)) return;
  switch (msg) {
    case WM_CORE_PROGRESS:
      currFolder_ = item.Text;
      countersDirty_ = true;
      return;
    case WM_CORE_FOUND:
    case WM_CORE_CLEANED:
      countersDirty_ = true;
      return;
    case WM_CORE_SCANEND:
    case WM_CORE_CLEANEND:
      // The run control has taken the end (one without a record as a failure).
      if (msg == WM_CORE_SCANEND && run_.Phase() == TRunPhase::Scanning) OnScanEnd();
      if (msg == WM_CORE_CLEANEND && run_.Phase() == TRunPhase::Cleaning) OnCleanEnd();
      return;
    default:
      return;
  }
}

void TFormMain::OnScanEnd() {
  const bool report = run_.ScanEnded();
  // The programs whose objects the scan left unchecked because they ran.
  heldPrograms_.clear();
  if (startup_.Thread()) heldPrograms_ = startup_.Thread()->Engine().RunningPrograms;
  ShowCurrentStatus();
  if (report) {
    BuildReport();
    ShowReport(true);
  } else {
    ShowReport(false);
    ShowFinalStatus();
  }
  ShowRunScreen();
  ShowCounters();
  currFolder_.clear();
  vScanCurrFolder.SetText("");
}

void TFormMain::OnCleanEnd() {
  const bool allRemoved = !AnyRecordLeft();
  const bool report = run_.CleanEnded(allRemoved);
  ShowRunScreen();
  ShowCounters();
  currFolder_.clear();
  vScanCurrFolder.SetText("");
  ShowCurrentStatus();
  if (report) {
    ShowReport(true);
    BuildReport();
  } else {
    ShowReport(false);
    ShowFinalStatus();
  }
  home_->RefreshRecycleBin();
  StoreLastOperation();
  home_->ShowLastScan();
}

void TFormMain::StoreLastOperation() {
  // UpdateTime stays: the reminder to check for updates depends on the last check alone.
  TRunControl* runs = startup_.Runs();
  if (runs && !runs->StoreLastOperation(Config())) {
    Log(LVL_ERROR, "Cannot save the configuration " + Config().FileName);
    // The user made the file read-only: the figures are not stored, and the user is told why.
    if (Config().FileReadOnly())
      MessageBoxUtf8(Showing() ? Handle() : nullptr,
                     FillPlaceholder(Lng("Message.OptionsReadOnly"), "%s", Config().XmlFile.FullFileName()), "Tarnix Pro",
                     MB_OK | MB_ICONWARNING);
  }
}

// ---- the report

void TFormMain::BuildReport() {
  TReportSettings settings = TReportSettings::From(Options());
  // The scan has ended: what it left alone for a running program is settled.
  if (startup_.Thread()) settings.HeldEntries = startup_.Thread()->Engine().RunningEntries;
  report_.Build(FoundObjects, settings);
  if (hooks_.ReportBuilt) hooks_.ReportBuilt(*this, report_);
  vtReport.Reset();
  HeaderClick(REPORT_COL_SIZE);
}

void TFormMain::HeaderClick(int column) {
  // A click on the name column is ignored; only the count and size columns sort.
  if (column != REPORT_COL_COUNT && column != REPORT_COL_SIZE) return;
  // One direction for the header, flipped by every click: the first report after the start is
  // sorted by size descending, the next one ascending, unless a click came between.
  const bool descending = !vtReport.SortDescending();
  vtReport.SetSortColumn(column, descending);
  std::vector<int> order;
  // The records are sorted first and order receives the new arrangement of the groups, which the
  // tree then needs to follow them.
  report_.Sort(column, descending, &order);
  vtReport.GroupsMoved(order);
}

void TFormMain::UpdateReportMenu(const TTreeRow& row) {
  // A folder can be opened for a single object only, not for a group or for a click beside the
  // rows.
  pmVirtualTree.SetEnabled(pmVirtualTree.IdOf("pmOpenFolder"), row.Valid() && !row.IsGroup());
  pmVirtualTree.SetEnabled(pmVirtualTree.IdOf("pmSaveList"), true);
}

void TFormMain::ContextMenu(const TTreeRow& row, POINT screen) {
  UpdateReportMenu(row);
  pmVirtualTree.Popup(Handle(), screen.x, screen.y);
}

void TFormMain::OpenFolderOf(const TTreeRow& row) {
  // A group has no path of its own, so it gives no record and the method ends without opening
  // anything.
  const TFileRec* rec = row.IsGroup() ? nullptr : report_.Record(row.Group, row.Item);
  if (!rec || rec->Path.empty()) return;
  const std::string folder = ExtractFilePath(rec->Path);
  if (folder.empty()) return;
  ::ShellExecuteW(Handle(), L"explore", Widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool TFormMain::SaveList(const std::string& given) {
  Log(LVL_DEBUG, "Save objects list...");
  const std::string folder = SavedListFolder(Options().Main.ProgramFolder);
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // A path handed in skips the dialog; an empty one asks the user, with a name made from the
  // current time.
  std::string path = given;
  if (path.empty()) {
    TSaveDialogOptions o;
    o.initialFolder = folder;
    o.fileName = SavedListFileName(now);
    // Cancelling the dialog returns false without an error message.
    if (!SaveFileDialog(Handle(), o, path)) return false;
  }
  ShowWaitText("Message.SaveList");
  DWORD error = 0;
  const bool ok = WriteSavedList(path, report_.ListText(), error);
  // The wait window goes away before a possible error box, so the two are not on the screen
  // together.
  HideWaitText();
  if (!ok) ErrorBox(path + ": " + SysErrorMessage(error));
  return ok;
}

void TFormMain::ShowWaitText(const std::string& key) {
  if (!FormMessage.Exists() && FormMessage.Make(Handle())) {
    // Its group in the colours of the window's, its caption in the language of now.
    FormMessage.gbMessage.SetBorderColor(kNeutralBorder);
    FormMessage.gbMessage.SetCaptionColor(kNeutralCaption);
    FormMessage.gbMessage.SetText(Lng("gbMessage"));
  }
  FormMessage.ShowText(Lng(key));
}

void TFormMain::HideWaitText() { FormMessage.HideText(); }

// The tnx:: prefix is needed: inside the class the plain name means this member, which hides the
// free function.
void TFormMain::PruneSavedLists() { tnx::PruneSavedLists(Options().Main.ProgramFolder, Options().MaxRetention); }

void TFormMain::MakeAbout() {
  if (AboutBox.Exists()) return;
  const std::string folder = Options().Main.ProgramFolder;
  AboutBox.Make(misc::FileVersion(ModuleFileName()), misc::FileVersion(folder + "misc.dll"),
                TAboutLinks::FromBase(WebBaseUrl(TARNIX_WEB_URL)));
  AboutBox.OnScaleChanged = [this] { LoadAboutPictures(); };
  LoadAboutPictures();
  // The texts in the language of now.
  if (languages_) ApplyAboutTexts();
}

void TFormMain::ShowAbout() {
  MakeAbout();
  // The box has no owner: the main window waits for it all the same.
  ::EnableWindow(Handle(), FALSE);
  // Returns when the box is closed. Until then the main window takes no input, and the two calls
  // after it give input and activation back.
  AboutBox.ShowModal();
  ::EnableWindow(Handle(), TRUE);
  ::SetActiveWindow(Handle());
}

// ---- the home page

void TFormMain::MakeHome() {
  TPageEnv env;
  env.config = &Config();
  env.text = [this](const std::string& key) { return Lng(key); };
  home_ = std::make_unique<THomeStatus>(env, HomeControlsOf(*this, &hints_));
  hints_.CreateWhenNeeded(Handle());
}

void TFormMain::ShowDefinitionVersions() {
  home_->LoadDefinitionVersions();
  home_->ShowScriptsVersion(startup_.Applications().Version());
}

// ---- applications and updates

void TFormMain::LoadApplicationsStep() {
  // A hook replaces the whole step, including the community definitions loaded below.
  if (hooks_.LoadApplications) {
    hooks_.LoadApplications(*this);
    return;
  }
  std::string error;
  startup_.LoadApplications(error);
  // The community definitions come with the applications: an update brings both.
  const TCommunityLoad& community = startup_.LoadCommunity();
  if (!community.Error.empty()) Log(LVL_WARNING, "No community definitions: " + community.Error);
}

// The counterpart of LoadApplicationsStep. UpdateCommand runs it before the dialog and CloseWindow
// once the engine's thread has been ended.
void TFormMain::ClearApplicationsStep() {
  if (hooks_.ClearApplications) hooks_.ClearApplications(*this);
}

void TFormMain::UpdateCommand() {
  if (run_.Running() || closing_) return;
  const std::string folder = Options().Main.ProgramFolder;
  TUpdateDialogRequest request;
  request.CatalogueName = CATALOGUE_NAME;
  request.DownloadFolder = folder + "updates\\";
  request.ProgramFolder = folder;
  // Without the folder the dialog's first download fails and says so; the trace says why.
  if (!ForceFolder(request.DownloadFolder))
    Log(LVL_ERROR, "Cannot create the folder " + request.DownloadFolder);
  ClearApplicationsStep();
  TUpdateDialogResult result;
  if (hooks_.ShowUpdateDialog) result = hooks_.ShowUpdateDialog(*this, request);
  else Log(LVL_NOTICE, "Update command: no update dialog in this build");
  if (result.CatalogueChecked) {
    Options().UpdateTime = NowDateTime();
    if (!Config().Save()) Log(LVL_ERROR, "Cannot save the configuration " + Config().FileName);
    if (fCheckUpdateAsked) gbStartupStatus.SetVisible(false);
  }
  if (result.RestartRequested) {
    // The updater closes this program, copies the files it held and starts it again; the
    // applications stay cleared until then.
    std::string reason;
    const std::vector<std::string>& t = updaterTexts_;
    if (t.size() == 4 && StartUpdater(folder, t[0], t[1], t[2], t[3], Handle(), reason)) return;
    ErrorBox(reason);
  }
  LoadApplicationsStep();
  ShowDefinitionVersions();
}

// ---- start-up notices, messages, close

void TFormMain::ShowMain() {
  CenterOnScreen();
  // Comes before the post below: the notices run from the message loop and open their boxes over a
  // window that is already on the screen.
  Show();
  ::PostMessageW(Handle(), kStartupNotices, 0, 0);
}

void TFormMain::ShowStartupNotices() {
  // Options that are not the user's: the window runs with the defaults, and says so.
  const TConfigLoadResult& loaded = Config().LoadResult;
  // Three cases are worth a warning: the file could not be read, it was reset, or it was read but
  // held keys with wrong values.
  const bool notable = loaded.State == TConfigState::Unreadable || loaded.State == TConfigState::Reset ||
                       (loaded.State == TConfigState::Read && !loaded.WrongKeys.empty());
  if (notable) {
    const std::string text = loaded.Describe();
    Log(LVL_WARNING, text);
    MessageBoxUtf8(Handle(), text, "Tarnix Pro", MB_OK | MB_ICONWARNING);
  }
  // What the updater could not finish at its last run.
  const std::string updates = Options().Main.ProgramFolder + "updates\\";
  TUpdateNote note;
  if (ReadUpdateNote(updates, note)) {
    std::string text;
    if (note.NotClosed) text = Lng("UpdateNote.NotClosed");
    if (!note.FailedFiles.empty()) {
      std::string files;
      // The stored numbers are positions in UpdateFiles; their names are joined with a comma and a
      // blank.
      for (int id : note.FailedFiles) files += (files.empty() ? "" : ", ") + std::string(UpdateFiles[id].FileName);
      // When both parts apply, a blank line separates them in the one message.
      text += (text.empty() ? "" : "\r\n\r\n") + FillPlaceholder(Lng("UpdateNote.Failed"), "%s", files);
    }
    // Removed before the box appears, so the note is shown once even if the program ends while the
    // box is open. A note without any text is removed as well.
    RemoveUpdateNote(updates);
    if (!text.empty()) {
      Log(LVL_WARNING, "Update note shown");
      MessageBoxUtf8(Handle(), text, Lng("FormUpdater.Caption"), MB_OK | MB_ICONWARNING);
    }
  }
}

bool TFormMain::CanClose() {
  // The whole shutdown happens here, before the window is destroyed; a request to close is not
  // refused.
  CloseWindow();
  return true;
}

void TFormMain::CloseWindow() {
  if (closing_) return;
  closing_ = true;
  tScan.SetEnabled(false);
  counters_.SetEnabled(false);
  if (made_) {
    home_->EmptyOnClose();
  }
  // Gone from the screen at once, whatever the engine still needs.
  if (Exists()) ::ShowWindow(Handle(), SW_HIDE);
  FormMessage.HideText();
  // Every download is cancelled and waited for: a cancel ends one within one read.
  TDownloader::StopAll();
  // A time-out is traced; the engine is waited for all the same before anything it uses goes.
  startup_.EndCoreThread(shutdownWait_);
  if (made_) ClearApplicationsStep();
  Log(LVL_DEBUG, "Unloading languages...");
  if (languages_) languages_->CloseAll();
  languages_.reset();
  if (AboutBox.Exists()) AboutBox.Hide();
  pictures_.reset();
  report_.Clear();
  vtReport.Reset();
  run_.SetFigures(nullptr);
  startup_.FreeEngine();
}

LRESULT TFormMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kStartupNotices:
      // The message can still be waiting in the queue when the close begins; its boxes must not
      // appear then.
      if (!closing_) ShowStartupNotices();
      return 0;
    case WM_CONTEXTMENU: {
      const HWND from = reinterpret_cast<HWND>(wp);
      // The coordinates are signed: on a screen left of the main one they are negative, and the
      // cast turns a low word of 0xFF38 into -200 instead of 65336.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      // Windows sends -1 when the menu is asked for by keyboard. It then has no mouse position and
      // opens at the control's lower left corner.
      if (lp == -1) {
        RECT r;
        ::GetWindowRect(from, &r);
        pt = POINT{r.left, r.bottom};
      }
      if (from == imgRBin.Handle()) {
        pmRecycleBin.Popup(Handle(), pt.x, pt.y);
        return 0;
      }
      if (from == bbHelp.Handle()) {
        pmMain.Popup(Handle(), pt.x, pt.y);
        return 0;
      }
      // A request from any other control goes on to the form's own handling.
      break;
    }
    default:
      break;
  }
  return TForm::HandleMessage(msg, wp, lp);
}

void TFormMain::Paint(HDC dc, const RECT& client) {
  // The top bar: white over the form's colour, a rule under it.
  TBrush bg(::CreateSolidBrush(ColorToRGB(kPageBack)));
  ::FillRect(dc, &client, bg.Get());
  const int bar = Scale(72);
  TBrush white(::CreateSolidBrush(ColorToRGB(kBarBack)));
  const RECT top{0, 0, client.right, bar};
  ::FillRect(dc, &top, white.Get());
  TBrush rule(::CreateSolidBrush(ColorToRGB(kBarRule)));
  const RECT line{0, bar, client.right, bar + 1};
  ::FillRect(dc, &line, rule.Get());
}

}  // namespace tnx
