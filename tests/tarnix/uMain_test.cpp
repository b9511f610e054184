// The real main window in this process, with the real engine, misc.dll, languages and pictures,
// scanning and cleaning fixture folders of the test's own: every state of a scan-and-clean
// cycle on screen (each saved as a screenshot), what is removed and what is stored, a stop, a
// failed scan, a scan that finds nothing, a clean that removes all, the sort flipping from one
// report to the next, the report menu's rule, saved lists, the texts, the wait window, the about
// box, and closing during a scan, also when the engine does not end in time; and every state's
// texts with room enough at each scale.
#include "uMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uConfig.h"
#include "uFileIO.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uAccessibleTest.h"
#include "uContrastTest.h"
#include "uTestFiles.h"
#include "uTextFit.h"
#include "uUpdateSign.h"
#include "uHandles.h"
#include "uTimer.h"
#include "uUnicode.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

const DWORD kRunTimeout = 120000;

std::string Here() { return ProgramFolder(); }
// The build's program folder, which holds the shipped data.
std::string ShippedFolder() { return ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(Here())))); }

void CopyFolder(const std::string& from, const std::string& to) {
  ::CreateDirectoryW(WidePath(to).c_str(), nullptr);
  for (const std::string& n : test::NamesIn(from))
    ASSERT_TRUE(::CopyFileW(WidePath(from + n).c_str(), WidePath(to + n).c_str(), FALSE)) << from + n;
}

std::string TraceText() {
  std::string all;
  for (const std::string& n : test::NamesIn(Here() + "traces")) all += test::ReadAll(Here() + "traces\\" + n);
  return all;
}

// The fixtures scanned: a small tree with exactly known junk, an application's cache beside it,
// a tree of many folders that takes a few seconds (to see a scan running, to stop it, to close
// during it), and a folder without junk.
struct TFixtures {
  std::string junk, app, big, clean;
  void Make() {
    const std::string root = Here() + "fixtures\\";
    test::RemoveTree(root);
    ::CreateDirectoryW(WidePath(root).c_str(), nullptr);
    junk = root + "junk\\";
    app = root + "app\\";
    big = root + "big\\";
    clean = root + "clean\\";
    for (const std::string& d : {junk, junk + "sub\\", app, big, clean}) ::CreateDirectoryW(WidePath(d).c_str(), nullptr);
    for (int i = 0; i < 1500; ++i) {
      const std::string d = big + StrFormat("f%04d\\", i);
      ::CreateDirectoryW(WidePath(d).c_str(), nullptr);
      test::WriteAll(d + "x.tmp", "xx");
    }
    test::WriteAll(clean + "report.doc", "keep");
  }
  void Refill() {
    test::WriteAll(junk + "a.tmp", std::string(10, 'a'));
    test::WriteAll(junk + "b.bak", std::string(200, 'b'));
    test::WriteAll(junk + "sub\\c.old", std::string(3000, 'c'));
    test::WriteAll(junk + "sub\\d.tmp", std::string(40, 'd'));
    test::WriteAll(junk + "keep.txt", "keep");
    test::WriteAll(app + "e.dat", std::string(5000, 'e'));
    test::WriteAll(app + "f.dat", std::string(60, 'f'));
  }
};
TFixtures gFix;

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CopyFolder(ShippedFolder() + "languages\\", Here() + "languages\\");
    CopyFolder(ShippedFolder() + "defines\\", Here() + "defines\\");
    gFix.Make();
  }

  void SetUp() override {
    ::SetCursorPos(1010, 750);
    test::RemoveTree(Here() + "traces");
    test::RemoveTree(Here() + "saves");
    gFix.Refill();
    WriteScript();
    WriteConfig(gFix.junk);
  }
  void TearDown() override {
    form_.reset();
    startup_.reset();
  }

  void WriteScript(bool selected = true) {
    test::WriteAll(Here() + "defines\\applications.script",
                   std::string("[1.0.0]\r\n\r\n[Fixture App]\r\nversion=1.0\r\ndisplay=Fixture cache\r\nselected=") +
                       (selected ? "1" : "0") + "\r\nitems=1\r\n"
                   "0.folder_include=" + ExcludeTrailingBackslash(gFix.app) + "\r\n0.extension_include=*.dat\r\n0.subfolder=0\r\n"
                   "0.rem_emptyfolder=0\r\n");
  }
  // Every scan option off but the system junk of one folder; direct deletes; every object
  // found checked.
  void WriteConfig(const std::string& folder, bool selFound = true) {
    TConfig cfg("tarnix.xml");
    cfg.SetDefaults();
    TOptions& o = cfg.Options;
    o.Core = TCoreOptions();
    o.Core.System.SelFolders = true;
    o.Core.System.AddFolders = ExcludeTrailingBackslash(folder);
    o.Core.System.UseDefExts = true;
    o.MoveRemInRB = false;
    o.HidePath = false;
    o.SelFoundObjs = selFound;
    o.LogLevel = 6;
    o.Main.LngFile = "english.lng";
    ASSERT_TRUE(cfg.Save());
  }

  TFormMain& Open() {
    startup_ = std::make_unique<TStartup>();
    EXPECT_EQ(startup_->BindMisc(), TMiscLoadResult::Ok);
    startup_->CreateTrace();
    form_ = std::make_unique<TFormMain>(*startup_);
    EXPECT_TRUE(form_->Make());
    form_->ShowMain();
    test::Pump();
    return *form_;
  }
  bool WaitPhase(TRunPhase phase, DWORD ms = kRunTimeout) {
    return app::WaitUntil([&] { return form_->Runs().Phase() == phase; }, ms);
  }
  void ScanToEnd() {
    form_->StartScan();
    ASSERT_TRUE(WaitPhase(TRunPhase::ScanEnded));
  }
  void Shot(const std::string& name) { test::Shot(form_->Handle(), name); }
  // The report as it shows: category rows and their items, all unfolded.
  std::vector<std::string> Rows() {
    TTreeList& t = form_->vtReport;
    for (int g = 0; g < t.GroupCount(); ++g) t.SetExpanded(g, true);
    std::vector<std::string> out;
    for (int r = 0; r < t.VisibleRowCount(); ++r) {
      const TTreeRow row = t.RowAt(r);
      // The engine keeps the paths of its folder list lower-cased.
      const std::string text = form_->Report().Text(row, 0);
      out.push_back((row.IsGroup() ? text : "  " + LowerAZ(text)) + " | " + form_->Report().Text(row, 1));
    }
    return out;
  }
  TTreeRow RowOf(const std::string& text) {
    TTreeList& t = form_->vtReport;
    for (int r = 0; r < t.VisibleRowCount(); ++r)
      if (SameTextAZ(form_->Report().Text(t.RowAt(r), 0), text)) return t.RowAt(r);
    return TTreeRow();
  }

  std::unique_ptr<TStartup> startup_;
  std::unique_ptr<TFormMain> form_;
};

TEST_F(MainWindowTest, ScanUncheckCleanFinish) {
  TFormMain& f = Open();
  EXPECT_TRUE(f.pDefault.Visible());
  EXPECT_TRUE(f.gbStartupStatus.Visible()) << "never scanned: the first-scan advice";
  EXPECT_TRUE(f.btnScanNow.Visible());
  EXPECT_EQ(f.bbScan.Text(), "Scan");
  Shot("01_home");

  ScanToEnd();
  EXPECT_TRUE(f.pRunning.Visible());
  EXPECT_TRUE(f.bbNext.Visible());
  EXPECT_FALSE(f.bbStop.Visible());
  EXPECT_EQ(f.gbCurrStatus.Text(), "Completed");
  EXPECT_EQ(f.vScanObjFound.Text(), "6");
  EXPECT_EQ(f.vSCanObjSize.Text(), misc::FormatSize(8310));
  EXPECT_FALSE(f.gbStartupStatus.Visible()) << "hidden for good by the first scan";
  Shot("02_scan_ended");

  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  EXPECT_TRUE(f.vtReport.Showing());
  EXPECT_TRUE(f.bbClean.Showing());
  EXPECT_FALSE(f.gbFinalStatus.Visible());
  // Sorted by size, largest first: the application's 5060 bytes above the 3250 of system junk.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Fixture cache | 2", "  " + LowerAZ(gFix.app) + "e.dat | 1",
                                              "  " + LowerAZ(gFix.app) + "f.dat | 1", "System Junk files | 4",
                                              "  " + LowerAZ(gFix.junk) + "sub\\c.old | 1", "  " + LowerAZ(gFix.junk) + "b.bak | 1",
                                              "  " + LowerAZ(gFix.junk) + "sub\\d.tmp | 1", "  " + LowerAZ(gFix.junk) + "a.tmp | 1"}));
  Shot("03_report");

  // Keep the application's cache and one junk file: the rest goes.
  f.vtReport.SetChecked(RowOf("Fixture cache"), false);
  f.vtReport.SetChecked(RowOf(gFix.junk + "b.bak"), false);
  EXPECT_EQ(f.vtReport.CheckState(RowOf("System Junk files")), tcMixed);
  f.vtReport.Select(RowOf(gFix.junk + "b.bak"));
  Shot("04_report_unchecked");
  const std::string before = test::ReadAll(Here() + "tarnix.xml");

  f.StartClean();
  ASSERT_TRUE(WaitPhase(TRunPhase::CleanEnded));
  EXPECT_EQ(f.gbCurrStatus.Text(), "Completed");
  EXPECT_EQ(f.vScanObjFound.Text(), "3");
  Shot("05_clean_ended");
  for (const char* gone : {"a.tmp", "sub\\c.old", "sub\\d.tmp"}) EXPECT_FALSE(FileExists(gFix.junk + gone)) << gone;
  for (const char* kept : {"b.bak", "keep.txt"}) EXPECT_TRUE(FileExists(gFix.junk + kept)) << kept;
  EXPECT_TRUE(FileExists(gFix.app + "e.dat"));
  EXPECT_TRUE(FileExists(gFix.app + "f.dat"));

  // The figures are stored at once, with the update check's time as it was.
  EXPECT_NE(test::ReadAll(Here() + "tarnix.xml"), before);
  TConfig stored("tarnix.xml");
  stored.Load();
  EXPECT_EQ(stored.Options.ObjsFound, 6);
  EXPECT_EQ(stored.Options.ObjsRem, 3);
  EXPECT_EQ(stored.Options.SizeRem, 3050);
  EXPECT_EQ(stored.Options.UpdateTime, 0);
  EXPECT_NEAR(stored.Options.OperTime, f.Runs().LastOperation().OperTime, 2.0 / 86400) << "stored to the second";
  EXPECT_EQ(f.lbLastObjsRemVal.Text(), "3");

  // Back on the home page the report holds the records that stay, each with its own mark; the
  // new report's header click turned the order round.
  f.NextClick();
  EXPECT_FALSE(f.vtReport.SortDescending());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"System Junk files | 1", "  " + LowerAZ(gFix.junk) + "b.bak | 1",
                                              "Fixture cache | 2", "  " + LowerAZ(gFix.app) + "f.dat | 1",
                                              "  " + LowerAZ(gFix.app) + "e.dat | 1"}));
  EXPECT_EQ(f.vtReport.CheckState(RowOf("Fixture cache")), tcUnchecked);
  EXPECT_EQ(f.vtReport.CheckState(RowOf("System Junk files")), tcUnchecked);
  Shot("06_report_after_clean");

  // 3050 of 8310 bytes removed: 36 %, so the final status says only part was freed.
  f.Finish();
  EXPECT_FALSE(f.vtReport.Visible());
  EXPECT_FALSE(f.bbClean.Visible());
  EXPECT_TRUE(f.gbFinalStatus.Showing());
  EXPECT_EQ(f.lbFinalStatus.Text(), f.Lng("FinalStatus.FreeSpace"));
  EXPECT_EQ(f.imgEndStatus.ImageIndex(), 1);
  EXPECT_EQ(f.lbObjsFoundVal.Text(), "6");
  EXPECT_EQ(f.lbObjsRemVal.Text(), "3");
  EXPECT_EQ(f.lbObjsRemSizeVal.Text(), misc::FormatSize(3050));
  // The chart shows what each category freed: the kept application cache freed nothing.
  EXPECT_TRUE(f.bcFreed.Showing());
  ASSERT_EQ(f.bcFreed.Rows().size(), 1u);
  EXPECT_EQ(f.bcFreed.Summary(), "System Junk files: " + misc::FormatSize(3050));
  Shot("07_final");
  const std::string trace = TraceText();
  for (const char* line : {"Starting OPTYPE_SCAN...", "Clearing existing list...", "Resume thread...", "Scan end...",
                           "fTotObjs > 0", "Starting OPTYPE_CLEAN...", "Clean end...", "List count > 0"})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
}

TEST_F(MainWindowTest, RunningThenStopped) {
  WriteConfig(gFix.big);
  TFormMain& f = Open();
  f.StartScan();
  EXPECT_FALSE(f.bbHome.Enabled());
  EXPECT_FALSE(f.bbScan.Enabled());
  EXPECT_FALSE(f.bbSettings.Enabled());
  EXPECT_TRUE(f.bbStop.Visible());
  EXPECT_FALSE(f.bbNext.Visible());
  EXPECT_TRUE(f.mbMain.Active());
  EXPECT_EQ(f.gbCurrStatus.Text(), "Scanning...");
  // The counters move while the engine runs.
  ASSERT_TRUE(app::WaitUntil([&] { return f.vScanObjFound.Text() != "0"; }, kRunTimeout));
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Scanning) << "the fixture is scanned too fast to be seen running";
  EXPECT_FALSE(f.vScanCurrFolder.Text().empty());
  Shot("10_running");
  f.StopRun();
  ASSERT_TRUE(WaitPhase(TRunPhase::ScanEnded));
  EXPECT_TRUE(f.Runs().Aborted());
  EXPECT_EQ(f.gbCurrStatus.Text(), "Stopped");
  EXPECT_EQ(ColorToRGB(f.gbCurrStatus.CaptionColor()), RGB(0xFD, 0xBB, 0x00));
  EXPECT_LT(f.Runs().TotObjs(), 1500) << "stopped before the end";
  Shot("11_scan_stopped");
  // The partial results can be cleaned.
  f.NextClick();
  EXPECT_EQ(f.Runs().Phase(), TRunPhase::Report);
  EXPECT_TRUE(f.Runs().CanClean());
  EXPECT_GE(f.Report().GroupCount(), 1);
}

TEST_F(MainWindowTest, FailedScanShowsTheErrorAndNoReport) {
  // Without its junk extensions the folder list cannot be built: the stage fails.
  const std::string defs = Here() + "defines\\extensions.def", aside = Here() + "extensions.def.aside";
  ASSERT_TRUE(::MoveFileW(WidePath(defs).c_str(), WidePath(aside).c_str()));
  TFormMain& f = Open();
  ScanToEnd();
  ::MoveFileW(WidePath(aside).c_str(), WidePath(defs).c_str());
  EXPECT_TRUE(f.Runs().Error());
  EXPECT_EQ(f.gbCurrStatus.Text(), "Failed");
  EXPECT_EQ(ColorToRGB(f.gbCurrStatus.CaptionColor()), RGB(0xDD, 0x00, 0x00));
  Shot("12_scan_failed");
  f.NextClick();
  EXPECT_EQ(f.Runs().Phase(), TRunPhase::Final);
  EXPECT_FALSE(f.vtReport.Visible());
  EXPECT_FALSE(f.bbClean.Visible());
  EXPECT_FALSE(f.Runs().CanClean());
  EXPECT_EQ(f.lbFinalStatus.Text(), f.Lng("FinalStatus.OperError"));
  EXPECT_EQ(f.imgEndStatus.ImageIndex(), 2);
  Shot("13_final_error");
  // A clean asked for anyway does not start.
  f.StartClean();
  EXPECT_EQ(f.Runs().Phase(), TRunPhase::Final);
}

TEST_F(MainWindowTest, NothingFoundAndAllRemoved) {
  WriteConfig(gFix.clean);
  WriteScript(false);
  TFormMain& f = Open();
  ScanToEnd();
  f.NextClick();
  EXPECT_EQ(f.lbFinalStatus.Text(), f.Lng("FinalStatus.NoFound"));
  EXPECT_EQ(f.imgEndStatus.ImageIndex(), 0);
  EXPECT_EQ(f.lbObjsFoundVal.Text(), "0");
  EXPECT_FALSE(f.bbFinish.Visible());
  Shot("14_final_nothing_found");
  // The next scan finds the fixture's junk; a clean of everything ends in the final status.
  form_.reset();
  startup_.reset();
  WriteConfig(gFix.junk);
  WriteScript(true);
  TFormMain& g = Open();
  ScanToEnd();
  g.NextClick();
  g.StartClean();
  ASSERT_TRUE(WaitPhase(TRunPhase::CleanEnded));
  g.NextClick();
  EXPECT_EQ(g.Runs().Phase(), TRunPhase::Final);
  EXPECT_EQ(g.lbFinalStatus.Text(), g.Lng("FinalStatus.AllRem"));
  EXPECT_EQ(g.lbObjsRemVal.Text(), "6");
  Shot("15_final_all_removed");
}

TEST_F(MainWindowTest, EachReportFlipsTheSizeOrder) {
  TFormMain& f = Open();
  ScanToEnd();
  f.NextClick();
  EXPECT_TRUE(f.vtReport.SortDescending());
  EXPECT_EQ(f.vtReport.SortColumn(), REPORT_COL_SIZE);
  EXPECT_EQ(f.Report().Text(TTreeRow{0, -1}, 0), "Fixture cache");
  ScanToEnd();
  f.NextClick();
  EXPECT_FALSE(f.vtReport.SortDescending()) << "the next report comes ascending";
  EXPECT_EQ(f.Report().Text(TTreeRow{0, -1}, 0), "System Junk files");
  // A click on the count header flips again and sorts the category rows by count.
  f.HeaderClick(REPORT_COL_COUNT);
  EXPECT_TRUE(f.vtReport.SortDescending());
  EXPECT_EQ(f.Report().Text(TTreeRow{0, -1}, 0), "System Junk files");
  f.HeaderClick(REPORT_COL_NAME);
  EXPECT_EQ(f.vtReport.SortColumn(), REPORT_COL_COUNT) << "the name header does nothing";
}

TEST_F(MainWindowTest, ReportMenuAndSavedList) {
  TFormMain& f = Open();
  ScanToEnd();
  f.NextClick();
  Rows();
  const int open = f.pmVirtualTree.IdOf("pmOpenFolder"), save = f.pmVirtualTree.IdOf("pmSaveList");
  f.UpdateReportMenu(RowOf("System Junk files"));
  EXPECT_FALSE(f.pmVirtualTree.Enabled(open)) << "a category row has no folder";
  EXPECT_TRUE(f.pmVirtualTree.Enabled(save));
  f.UpdateReportMenu(RowOf(gFix.junk + "a.tmp"));
  EXPECT_TRUE(f.pmVirtualTree.Enabled(open));
  f.UpdateReportMenu(TTreeRow());
  EXPECT_FALSE(f.pmVirtualTree.Enabled(open));
  EXPECT_EQ(f.pmVirtualTree.Caption(open), "Open containing folder");
  // The list as shown, saved in "saves\", which the save makes.
  const std::string path = Here() + "saves\\tnxpro_log_test.txt";
  ASSERT_TRUE(f.SaveList(path));
  const std::string text = test::ReadAll(path);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "[Fixture cache, objects 2, size 5060]");
  EXPECT_NE(LowerAZ(text).find("    " + LowerAZ(gFix.junk) + "sub\\c.old, type 7, count 1, size 3000\r\n"),
            std::string::npos);
  EXPECT_FALSE(f.FormMessage.Shown()) << "the wait text is gone once the list is written";
}

TEST_F(MainWindowTest, PrunesSavedListsAtStart) {
  ::CreateDirectoryW(WidePath(Here() + "saves").c_str(), nullptr);
  for (int d = 1; d <= 5; ++d) test::WriteAll(Here() + StrFormat("saves\\tnxpro_log_202601%02d10.txt", d), "x");
  TConfig cfg("tarnix.xml");
  cfg.Load();
  cfg.Options.DelSaveLog = true;
  cfg.Options.MaxRetention = 3;
  ASSERT_TRUE(cfg.Save());
  Open();
  EXPECT_EQ(test::NamesIn(Here() + "saves"), (std::vector<std::string>{"tnxpro_log_2026010310.txt",
                                                                       "tnxpro_log_2026010410.txt",
                                                                       "tnxpro_log_2026010510.txt"}));
}

TEST_F(MainWindowTest, TextsWaitWindowAndAboutBox) {
  TFormMain& f = Open();
  EXPECT_EQ(f.Text(), "Tarnix Pro");
  EXPECT_FALSE(f.RunPartsMade()) << "the first scan makes the running page";
  ASSERT_TRUE(f.MakeRunParts());
  EXPECT_EQ(f.lbScanCurrFolder.Text(), "Current folder:");
  EXPECT_EQ(f.pmMain.Caption(f.pmMain.IdOf("pmExit")), "Exit");
  EXPECT_FALSE(f.pmMain.Enabled(f.pmMain.IdOf("pmHelp")));
  EXPECT_EQ(f.UpdaterTexts(), (std::vector<std::string>{"Tarnix Pro Update", "Closing Tarnix Pro",
                                                        "Installing the updates", "Starting Tarnix Pro again"}));
  // Another language re-labels the window at once; its texts come in their own code page.
  const int dutch = f.Languages()->IndexOfFile("dutch.lng");
  ASSERT_GE(dutch, 0);
  f.SetCurrentLanguage(dutch);
  EXPECT_NE(f.bbScan.Text(), "Scan");
  EXPECT_EQ(f.bbScan.Text(), f.Lng("bbScan"));
  f.SetCurrentLanguage(f.Languages()->IndexOfFile("english.lng"));
  EXPECT_EQ(f.bbScan.Text(), "Scan");

  f.ShowWaitText("Message.SaveList");
  EXPECT_TRUE(f.FormMessage.Shown());
  EXPECT_EQ(f.FormMessage.lbMessage.Text(), "Saving the list...");
  EXPECT_EQ(f.FormMessage.gbMessage.Text(), "Please wait");
  test::Shot(f.FormMessage.Handle(), "20_wait_window");
  f.HideWaitText();
  EXPECT_FALSE(f.FormMessage.Shown());

  // The about box is modal: the main window waits while it shows.
  bool mainDisabled = false;
  TTimer closer(100);
  closer.OnTimer = [&] {
    closer.SetEnabled(false);
    mainDisabled = !::IsWindowEnabled(f.Handle());
    EXPECT_EQ(f.AboutBox.lbAboutVersionValue.Text(), misc::FileVersion(ModuleFileName()));
    EXPECT_EQ(f.AboutBox.lbAboutSupportValue.Text(), misc::FileVersion(Here() + "misc.dll"));
    EXPECT_FALSE(f.AboutBox.lbAboutSupportValue.Text().empty());
    EXPECT_EQ(f.AboutBox.wlbsite.Text(), "Web site");
    EXPECT_EQ(f.AboutBox.Text(), "About Tarnix Pro");
    test::Shot(f.AboutBox.Handle(), "21_about_box");
    f.AboutBox.btnAboutOK.Click();
  };
  closer.SetEnabled(true);
  f.ShowAbout();
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(::IsWindowEnabled(f.Handle()));
}

TEST_F(MainWindowTest, TheAboutBoxAndTheWaitWindowAreMadeAtTheirFirstShowingInTheLanguageOfThen) {
  TFormMain& f = Open();
  EXPECT_FALSE(f.AboutBox.Exists()) << "the start makes no about box";
  EXPECT_FALSE(f.FormMessage.Exists()) << "nor a wait window";
  f.SetCurrentLanguage(f.Languages()->IndexOfFile("dutch.lng"));
  f.ShowWaitText("Message.SaveList");
  EXPECT_TRUE(f.FormMessage.Shown());
  EXPECT_EQ(f.FormMessage.lbMessage.Text(), f.Lng("Message.SaveList"));
  EXPECT_EQ(f.FormMessage.gbMessage.Text(), f.Lng("gbMessage"));
  EXPECT_NE(f.FormMessage.gbMessage.Text(), "Please wait");
  test::Shot(f.FormMessage.Handle(), "20_wait_window_dutch");
  f.HideWaitText();
  EXPECT_FALSE(f.FormMessage.Shown());
  std::string caption = f.Lng("pmAbout");
  while (!caption.empty() && (caption.back() == '.' || caption.back() == ' ')) caption.pop_back();
  TTimer closer(100);
  closer.OnTimer = [&] {
    closer.SetEnabled(false);
    EXPECT_EQ(f.AboutBox.Text(), caption);
    for (const char* key : {"wlbsite", "btnAboutOK", "lbAboutVersion", "lbAboutCopyright"})
      EXPECT_EQ(f.AboutBox.FindControl(key)->Text(), f.Lng(key)) << key;
    EXPECT_EQ(f.AboutBox.lbAboutVersionValue.Text(), misc::FileVersion(ModuleFileName()));
    for (TImageEx* i : {&f.AboutBox.Logo, &f.AboutBox.ProgramIcon, &f.AboutBox.imgInfo, &f.AboutBox.imgGlobe})
      EXPECT_TRUE(i->HasPicture()) << i->Name();
    test::Shot(f.AboutBox.Handle(), "21_about_box_dutch");
    f.AboutBox.btnAboutOK.Click();
  };
  closer.SetEnabled(true);
  f.ShowAbout();
  // Made once: a language switch afterwards re-labels it as the rest.
  f.SetCurrentLanguage(f.Languages()->IndexOfFile("english.lng"));
  EXPECT_EQ(f.AboutBox.wlbsite.Text(), "Web site");
  EXPECT_EQ(f.FormMessage.gbMessage.Text(), "Please wait");
}

// A community entry whose program runs: the stand-in runs as "chrome.exe" beside the test and
// holds the entry's file open. The report names the program and offers a scan again, which it
// lets start only once the program has ended.
TEST_F(MainWindowTest, AScanThatLeftARunningProgramsObjectsOffersAScanAgainOnceItIsClosed) {
  const std::string browser = Here() + "fixtures\\browser\\";
  ::CreateDirectoryW(WidePath(browser).c_str(), nullptr);
  test::WriteAll(browser + "a.cache", "aa");
  test::WriteAll(Here() + "defines\\winapp2.ini", "; Version: 1\r\n[Fixture Browser *]\r\nLangSecRef=3021\r\n"
                 "Process1=chrome.exe\r\nFileKey1=" + ExcludeTrailingBackslash(browser) + "|*.cache\r\n");
  {
    TConfig cfg("tarnix.xml");
    cfg.Load();
    cfg.Options.Core.Community.Enabled = "\"Fixture Browser\"";
    ASSERT_TRUE(cfg.Save());
  }
  struct TRemoveFile {
    std::string path;
    ~TRemoveFile() { ::DeleteFileW(WidePath(path).c_str()); }
  } defs{Here() + "defines\\winapp2.ini"}, cache{Here() + "defines\\winapp2.ini.cache"};

  const std::string tag = StrFormat("%lu", ::GetCurrentProcessId());
  const std::string readyName = "tnx-window-standin-ready-" + tag, endName = "tnx-window-standin-end-" + tag;
  THandle ready(::CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
  THandle end(::CreateEventA(nullptr, TRUE, FALSE, endName.c_str()));
  ASSERT_TRUE(ready.Valid() && end.Valid());
  std::string cmd = "\"" + Here() + "chrome.exe\" \"" + browser + "a.cache\" " + readyName + " " + endName;
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
      << cmd;
  THandle process(pi.hProcess), thread(pi.hThread);
  // The stand-in ends however the test does.
  struct TEnd {
    HANDLE end, process;
    ~TEnd() {
      ::SetEvent(end);
      ::WaitForSingleObject(process, 30000);
    }
  } ender{end.Get(), process.Get()};
  HANDLE waits[2] = {ready.Get(), process.Get()};
  ASSERT_EQ(::WaitForMultipleObjects(2, waits, FALSE, 30000), WAIT_OBJECT_0) << "the stand-in did not start";

  TFormMain& f = Open();
  ScanToEnd();
  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  EXPECT_TRUE(RowOf("Fixture Browser (close it to clean)").Valid());
  EXPECT_TRUE(f.lbRunningPrograms.Showing());
  EXPECT_EQ(f.lbRunningPrograms.Text(), "Close these programs, then scan again: chrome.exe");
  ASSERT_TRUE(f.bbScanAgain.Showing());
  EXPECT_FALSE(f.bbScanAgain.Enabled()) << "the program still runs";
  Shot("running_program_offer");

  ::SetEvent(end.Get());
  ASSERT_EQ(::WaitForSingleObject(process.Get(), 30000), WAIT_OBJECT_0);
  ASSERT_TRUE(app::WaitUntil([&] { return f.bbScanAgain.Enabled(); }, kRunTimeout)) << "the window looks again";
  Shot("running_program_closed");

  f.bbScanAgain.Click();
  ASSERT_TRUE(WaitPhase(TRunPhase::ScanEnded));
  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  EXPECT_TRUE(RowOf("Fixture Browser").Valid()) << "its objects are checked like any";
  EXPECT_FALSE(RowOf("Fixture Browser (close it to clean)").Valid());
  EXPECT_FALSE(f.lbRunningPrograms.Visible());
  EXPECT_FALSE(f.bbScanAgain.Visible());
  Shot("running_program_scanned_again");
}

TEST_F(MainWindowTest, CloseDuringAScanWaitsFreesAndSavesNothing) {
  WriteConfig(gFix.big);
  const std::string before = test::ReadAll(Here() + "tarnix.xml");
  TFormMain& f = Open();
  f.StartScan();
  ASSERT_TRUE(app::WaitUntil([&] { return f.Runs().TotObjs() > 0; }, kRunTimeout));
  f.Close();
  EXPECT_FALSE(f.Showing());
  EXPECT_EQ(startup_->Thread(), nullptr) << "the engine ended and was freed";
  EXPECT_EQ(startup_->Config(), nullptr);
  EXPECT_EQ(FoundObjects.Count(), 0u);
  EXPECT_EQ(test::ReadAll(Here() + "tarnix.xml"), before) << "nothing is saved on close";
  const std::string trace = TraceText();
  for (const char* line : {"Freeing core thread...", "CoreThread.Terminate", "Unloading languages..."})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  EXPECT_EQ(trace.find("WAIT_TIMEOUT"), std::string::npos);
}

TEST_F(MainWindowTest, CloseWhileTheEngineDoesNotEndInTime) {
  WriteConfig(gFix.big);
  const std::string before = test::ReadAll(Here() + "tarnix.xml");
  // No wait at all before the time-out: the time-out is traced, and the close still waits for the
  // engine before it frees anything. The engine, told to stop, can still end before the close
  // looks when the machine lets it run first (on two loaded cores, about one close in fifty): the
  // close then has nothing to wait for, and the case is made again, a few times at most.
  bool timedOut = false;
  for (int attempt = 0; attempt < 5 && !timedOut; ++attempt) {
    form_.reset();  // the window before its start-up, as at the end of a test
    startup_.reset();
    TFormMain& f = Open();
    f.StartScan();
    ASSERT_TRUE(app::WaitUntil([&] { return f.Runs().TotObjs() > 0; }, kRunTimeout));
    f.SetShutdownWait(0);
    f.Close();
    timedOut = TraceText().find(") = WAIT_TIMEOUT") != std::string::npos;
    EXPECT_EQ(startup_->Thread(), nullptr);
    EXPECT_EQ(startup_->Config(), nullptr);
    EXPECT_EQ(FoundObjects.Count(), 0u);
    EXPECT_EQ(test::ReadAll(Here() + "tarnix.xml"), before);
  }
  EXPECT_TRUE(timedOut) << "the close never met a running engine";
}

// A reader walks the window as it stands: the home page's labels that have no window, the bin by
// what it holds, the report's rows with their marks (one unchecked by the default action), and
// the final status by its text.
TEST_F(MainWindowTest, AReaderReadsEachState) {
  TFormMain& f = Open();
  auto walk = [&] {
    std::vector<test::TAccSeen> seen;
    IAccessible* acc = test::ClientObject(f.Handle());
    EXPECT_NE(acc, nullptr);
    if (acc) {
      test::AccWalk(acc, seen);
      acc->Release();
    }
    return seen;
  };
  std::vector<test::TAccSeen> home = walk();
  EXPECT_NE(test::AccFind(home, f.lbStatus.Text(), ROLE_SYSTEM_STATICTEXT), nullptr);
  EXPECT_NE(test::AccFind(home, f.lbLastScan.Text(), ROLE_SYSTEM_STATICTEXT), nullptr);
  EXPECT_FALSE(f.lbStatus.HasWindow()) << "read without a window made for it";
  EXPECT_NE(test::AccFind(home, f.imgRBin.AccessibleName(), ROLE_SYSTEM_GRAPHIC), nullptr);
  EXPECT_FALSE(f.imgRBin.AccessibleName().empty());
  for (const TWindow* b : {static_cast<const TWindow*>(&f.btnScanNow), static_cast<const TWindow*>(&f.bbHome),
                           static_cast<const TWindow*>(&f.bbScan), static_cast<const TWindow*>(&f.bbSettings)})
    EXPECT_NE(test::AccFind(home, StripAccelerator(b->Text()), ROLE_SYSTEM_PUSHBUTTON), nullptr) << b->Text();

  ScanToEnd();
  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  IAccessible* report = test::ClientObject(f.vtReport.Handle());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(test::AccRole(report, CHILDID_SELF), ROLE_SYSTEM_OUTLINE);
  EXPECT_EQ(test::AccCount(report), 2) << "two categories, folded";
  // Row 1 is the largest category: the application's cache with its count and size.
  const std::string first = test::AccName(report, 1);
  EXPECT_EQ(first.rfind("Fixture cache, ", 0), 0u) << first;
  EXPECT_NE(first.find(misc::FormatSize(5060)), std::string::npos) << first;
  EXPECT_EQ(test::AccState(report, 1) & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_COLLAPSED),
            STATE_SYSTEM_CHECKED | STATE_SYSTEM_COLLAPSED);
  f.vtReport.SetExpanded(0, true);
  EXPECT_EQ(test::AccCount(report), 4);
  EXPECT_NE(test::AccState(report, 1) & STATE_SYSTEM_EXPANDED, 0);
  EXPECT_EQ(LowerAZ(test::AccName(report, 2)).rfind(LowerAZ(gFix.app), 0), 0u) << test::AccName(report, 2);
  EXPECT_EQ(test::AccAction(report, 2), "Uncheck");
  ASSERT_EQ(report->accDoDefaultAction(test::AccChild(2)), S_OK);
  EXPECT_EQ(f.vtReport.CheckState(TTreeRow{0, 0}), tcUnchecked);
  EXPECT_EQ(test::AccState(report, 2) & STATE_SYSTEM_CHECKED, 0);
  EXPECT_NE(test::AccState(report, 1) & STATE_SYSTEM_MIXED, 0);
  report->Release();

  f.Finish();
  ASSERT_TRUE(f.gbFinalStatus.Showing());
  const std::vector<test::TAccSeen> final = walk();
  const std::string status = f.lbFinalStatus.Text();
  ASSERT_FALSE(status.empty());
  EXPECT_NE(test::AccFind(final, status, ROLE_SYSTEM_GRAPHIC), nullptr) << "the status picture";
  EXPECT_NE(test::AccFind(final, status, ROLE_SYSTEM_STATICTEXT), nullptr) << "the status text";
}

// High contrast: with the mode on and a high-contrast scheme in the system's colours, the home
// page, the report and the final page show nothing in the window's own colours but its pictures.
TEST_F(MainWindowTest, HighContrastPaintsEveryStateInTheSystemColours) {
  TFormMain& f = Open();
  test::TContrastScope scope;
  ::SendMessageW(f.Handle(), WM_SYSCOLORCHANGE, 0, 0);
  test::Pump();
  auto inForm = [&](TWindow& w) {
    RECT r = w.Bounds();
    ::MapWindowPoints(w.ParentHandle(), f.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto check = [&](const std::string& name) {
    Shot(name);
    std::vector<RECT> pictures;
    for (TImageEx* p : {&f.iLogo, &f.imgRBin, &f.imgStartupStatus, &f.imgEndStatus})
      if (p->Showing()) pictures.push_back(inForm(*p));
    // The top bar's pictures: at the left of a button with a caption, the whole of one without.
    for (TImageButton* b : {&f.bbHome, &f.bbScan, &f.bbSettings}) {
      RECT r = inForm(*b);
      r.right = r.left + 4 + f.Scale(32) + 1;
      pictures.push_back(r);
    }
    pictures.push_back(inForm(f.bbHelp));
    RECT client;
    ::GetClientRect(f.Handle(), &client);
    ::MapWindowPoints(f.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(test::OffSchemePixels(CaptureScreen(client), pictures), "") << name;
  };
  check("30_contrast_home");

  ScanToEnd();
  check("30_contrast_scan_ended");
  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  f.vtReport.SetExpanded(0, true);
  f.vtReport.SetChecked(RowOf("System Junk files"), false);
  f.vtReport.SetChecked(RowOf(gFix.junk + "b.bak"), true);
  f.vtReport.Select(RowOf(gFix.app + "e.dat"));
  f.vtReport.SetFocus();
  check("31_contrast_report");

  f.StartClean();
  ASSERT_TRUE(WaitPhase(TRunPhase::CleanEnded));
  f.NextClick();
  f.Finish();
  ASSERT_TRUE(f.bcFreed.Showing());
  check("32_contrast_final");
}

// The keyboard alone: Tab goes round every control a page shows that takes the focus, and on the
// report the arrows and Space uncheck a category, as a user without a mouse works.
TEST_F(MainWindowTest, TheKeyboardToursEveryPage) {
  TFormMain& f = Open();
  struct TStops {
    std::vector<HWND> list;
    static BOOL CALLBACK Add(HWND h, LPARAM lp) {
      const LONG style = ::GetWindowLongW(h, GWL_STYLE);
      if ((style & WS_TABSTOP) && ::IsWindowVisible(h) && ::IsWindowEnabled(h))
        reinterpret_cast<TStops*>(lp)->list.push_back(h);
      return TRUE;
    }
  };
  auto stops = [&] {
    TStops s;
    ::EnumChildWindows(f.Handle(), &TStops::Add, reinterpret_cast<LPARAM>(&s));
    return s.list;
  };
  auto name = [&](HWND h) {
    TWindow* w = TWindow::FromHandle(h);
    return w ? w->Name() + " \"" + w->Text() + "\"" : WindowTextUtf8(h);
  };
  auto tour = [&](const char* page) {
    const std::vector<HWND> want = stops();
    ASSERT_FALSE(want.empty()) << page;
    ::SetFocus(want.front());
    std::vector<HWND> reached;
    for (size_t i = 0; i < 2 * want.size() + 2; ++i) {
      reached.push_back(::GetFocus());
      test::PressKey(VK_TAB);
    }
    for (HWND h : want)
      EXPECT_NE(std::find(reached.begin(), reached.end(), h), reached.end()) << page << ": Tab never reaches " << name(h);
  };
  tour("home");
  ScanToEnd();
  tour("scan ended");
  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  tour("report");

  f.vtReport.SetFocus();
  test::PressKey(VK_HOME);
  ASSERT_EQ(f.vtReport.Selected(), (TTreeRow{0, -1}));
  test::PressKey(VK_SPACE);
  EXPECT_EQ(f.vtReport.CheckState(TTreeRow{0, -1}), tcUnchecked);
  test::PressKey(VK_RIGHT);
  EXPECT_TRUE(f.vtReport.Expanded(0));
  test::PressKey(VK_DOWN);
  EXPECT_EQ(f.vtReport.Selected(), (TTreeRow{0, 0}));
  test::PressKey(VK_SPACE);
  EXPECT_EQ(f.vtReport.CheckState(TTreeRow{0, 0}), tcChecked);
  EXPECT_EQ(f.vtReport.CheckState(TTreeRow{0, -1}), tcMixed);
  Shot("08_keyboard_report");
}

// The top bar's buttons show their hover picture (a plate that stands out on the white bar)
// while the mouse is over them, and the plain one again when it leaves.
TEST_F(MainWindowTest, TheTopBarShowsTheButtonUnderTheMouse) {
  TFormMain& f = Open();
  EXPECT_EQ(f.bbScan.CurrentImage(), 0);
  test::SendMouseMove(f.bbScan.Handle(), 10, 10);
  EXPECT_EQ(f.bbScan.CurrentImage(), 1);
  Shot("09_topbar_hover");
  test::SendMouseLeave(f.bbScan.Handle());
  EXPECT_EQ(f.bbScan.CurrentImage(), 0);
}

// The window's pictures are those of its DPI's scale, at its making and after each new DPI: the
// logo, the top bar's and the report's strips, the bin and the status pictures come at 1.5 and
// 2 times their size at 144 and 192 DPI (drawn at that size, not stretched), and back at 96.
// (The screenshots at each scale are the end-to-end run's, in prefixes of those DPIs.)
TEST_F(MainWindowTest, ThePicturesFollowTheWindowsDpi) {
  TFormMain& f = Open();
  auto size = [](HBITMAP b) {
    BITMAP bm{};
    if (!b || !::GetObjectW(b, sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
  };
  const SIZE logo = size(f.iLogo.Picture());
  ASSERT_GT(logo.cx, 0);
  const struct {
    int dpi, scale;
  } cases[] = {{144, 150}, {192, 200}, {96, 100}};
  for (const auto& c : cases) {
    RECT r;
    ::GetWindowRect(f.Handle(), &r);
    ::SendMessageW(f.Handle(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&r));
    test::Pump();
    EXPECT_EQ(f.PictureScaleNow(), c.scale);
    const SIZE l = size(f.iLogo.Picture());
    EXPECT_EQ(l.cx, logo.cx * c.scale / 100) << c.dpi;
    EXPECT_EQ(l.cy, logo.cy * c.scale / 100) << c.dpi;
    const struct {
      const TImageList& list;
      int side100, count;
    } lists[] = {{f.ilHome, 32, 2}, {f.ilScan, 32, 2}, {f.ilSettings, 32, 2}, {f.ilHelp, 32, 2},
                 {f.ilVTVista, 16, 6}, {f.ilEndStatus, 48, 3}};
    for (const auto& li : lists) {
      EXPECT_EQ(li.list.ImageWidth(), li.side100 * c.scale / 100) << c.dpi;
      EXPECT_EQ(li.list.Count(), li.count) << c.dpi << " " << li.side100;
    }
    EXPECT_EQ(f.ilRBin.ImageWidth(), 75 * c.scale / 100) << c.dpi;
    EXPECT_EQ(f.ilRBin.Count(), 2) << c.dpi;
    const SIZE bin = size(f.imgRBin.Picture());
    EXPECT_EQ(bin.cx, 75 * c.scale / 100) << c.dpi;
    EXPECT_EQ(bin.cy, 95 * c.scale / 100) << c.dpi;
    EXPECT_EQ(size(f.imgStartupStatus.Picture()).cx, 48 * c.scale / 100) << c.dpi;
    // The new layout keeps each control's font: the last scan's values stay bold.
    EXPECT_EQ(f.lbLastScanVal.Font(), f.FormFont(true)) << c.dpi;
    EXPECT_EQ(f.lbLastScan.Font(), f.FormFont()) << c.dpi;
  }
  // The about box is a window of its own: its pictures follow its DPI.
  TTimer mover(100);
  mover.OnTimer = [&] {
    mover.SetEnabled(false);
    EXPECT_EQ(size(f.AboutBox.Logo.Picture()).cx, logo.cx);
    RECT r;
    ::GetWindowRect(f.AboutBox.Handle(), &r);
    ::SendMessageW(f.AboutBox.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(size(f.AboutBox.Logo.Picture()).cx, logo.cx * 2);
    EXPECT_EQ(size(f.AboutBox.ProgramIcon.Picture()).cx, 96);
    f.AboutBox.btnAboutOK.Click();
  };
  mover.SetEnabled(true);
  f.ShowAbout();
}

// Every state of a scan and clean at 144 and 192 DPI and back at 96: the running page as the
// scan and the clean end, the report unfolded, the final status with its chart, and the about
// box with its links; each text has the room its control gives it.
TEST_F(MainWindowTest, EveryStateAtEachScaleHasRoomForItsTexts) {
  TRegKey k;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, k.Put(), nullptr),
            ERROR_SUCCESS);
  const wchar_t site[] = L"https://www.example.test/pro";
  ::RegSetValueExW(k.Get(), L"WebUrl", 0, REG_SZ, reinterpret_cast<const BYTE*>(site), sizeof site);
  struct TUnset {
    HKEY key;
    ~TUnset() { ::RegDeleteValueW(key, L"WebUrl"); }
  } unset{k.Get()};
  TFormMain& f = Open();
  std::string report;
  auto atEachScale = [&](TForm& form, const std::string& state) {
    for (int dpi : {144, 192, 96}) {
      RECT r;
      ::GetWindowRect(form.Handle(), &r);
      // At the screen's top left: at 150 and 200 % the window is as large as the test's screen.
      ::OffsetRect(&r, -r.left, -r.top);
      ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
      test::Pump();
      test::Shot(form.Handle(), "40_" + std::to_string(dpi) + "dpi_" + state);
      const auto misfits = test::FindTextMisfits(form.Handle());
      if (!misfits.empty()) report += "[" + std::to_string(dpi) + " DPI " + state + "]\n" + test::DescribeMisfits(misfits);
    }
  };
  ScanToEnd();
  atEachScale(f, "scan_ended");
  f.NextClick();
  ASSERT_EQ(f.Runs().Phase(), TRunPhase::Report);
  for (int g = 0; g < f.vtReport.GroupCount(); ++g) f.vtReport.SetExpanded(g, true);
  atEachScale(f, "report");
  f.StartClean();
  ASSERT_TRUE(WaitPhase(TRunPhase::CleanEnded));
  atEachScale(f, "clean_ended");
  f.NextClick();
  f.Finish();
  ASSERT_TRUE(f.bcFreed.Showing());
  atEachScale(f, "final");
  TTimer closer(100);
  closer.OnTimer = [&] {
    closer.SetEnabled(false);
    EXPECT_TRUE(f.AboutBox.wlbsite.Visible());
    atEachScale(f.AboutBox, "about");
    f.AboutBox.btnAboutOK.Click();
  };
  closer.SetEnabled(true);
  f.ShowAbout();
  EXPECT_TRUE(report.empty()) << report;
}

// The about box's links come from the "WebUrl" setting: drawn as links to the site and the
// pages below it, read by a reader as links; without an address they are not shown at all.
TEST_F(MainWindowTest, TheAboutLinksFollowTheWebSiteSetting) {
  struct {
    const wchar_t* value;  // null: none
    const char* forum;     // empty: no links
  } const cases[] = {{nullptr, ""}, {L"https://www.example.test/pro", "https://www.example.test/pro/forum/"}};
  for (const auto& c : cases) {
    TRegKey k;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, k.Put(), nullptr),
              ERROR_SUCCESS);
    if (c.value)
      ::RegSetValueExW(k.Get(), L"WebUrl", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value),
                       static_cast<DWORD>((wcslen(c.value) + 1) * sizeof(wchar_t)));
    else
      ::RegDeleteValueW(k.Get(), L"WebUrl");
    TFormMain& f = Open();
    const bool linked = *c.forum != 0;
    TTimer closer(100);
    closer.OnTimer = [&] {
      closer.SetEnabled(false);
      TAboutBox& a = f.AboutBox;
      EXPECT_EQ(a.wlbforum.Url(), c.forum);
      for (TWebLink* l : {&a.wlbsite, &a.wlbforum, &a.wlbblog, &a.wlbshop}) {
        EXPECT_EQ(l->Visible(), linked) << l->Name();
        if (!linked) continue;
        IAccessible* acc = test::ClientObject(l->Handle());
        ASSERT_NE(acc, nullptr);
        EXPECT_EQ(test::AccRole(acc, CHILDID_SELF), ROLE_SYSTEM_LINK) << l->Name();
        EXPECT_EQ(test::AccAction(acc, CHILDID_SELF), "Jump");
        acc->Release();
      }
      EXPECT_EQ(a.imgGlobe.Visible(), linked);
      // Without the links no empty band is left between the versions and the button.
      const int gap = a.btnAboutOK.Bounds().top - (linked ? static_cast<TControl&>(a.wlbshop) : a.lbAboutSupportValue).Bounds().bottom;
      EXPECT_GT(gap, 0);
      EXPECT_LE(gap, a.Scale(50));
      // The keyboard: Tab goes from the button through the links in reading order and back,
      // Shift+Tab the other way, and Escape closes the box.
      a.btnAboutOK.SetFocus();
      test::Pump();
      std::vector<std::string> order = {"btnAboutOK"};
      if (linked) order.insert(order.end(), {"wlbsite", "wlbforum", "wlbblog", "wlbshop"});
      EXPECT_EQ(test::TabTour(false, 10), order);
      std::reverse(order.begin() + 1, order.end());
      EXPECT_EQ(test::TabTour(true, 10), order);
      if (linked) {
        test::PressKey(VK_TAB);
        EXPECT_TRUE(a.wlbsite.Focused());
        EXPECT_TRUE(a.wlbsite.Underlined());
        test::Shot(a.Handle(), "22_about_link_focused");
        a.btnAboutOK.SetFocus();
      }
      test::Shot(a.Handle(), linked ? "22_about_links" : "22_about_no_links");
      test::PressKey(VK_ESCAPE);
      if (a.ModalResult() == mrNone) {
        ADD_FAILURE() << "Escape leaves the about box open";
        a.btnAboutOK.Click();
      }
    };
    closer.SetEnabled(true);
    f.ShowAbout();
    ::RegDeleteValueW(k.Get(), L"WebUrl");
    form_.reset();
    startup_.reset();
  }
}

}  // namespace
}  // namespace tnx
