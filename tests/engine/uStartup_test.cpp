// The start-up both front ends share, in this process with a message-only window as the
// window's creation and the console call it: the order of its steps and their trace lines, the
// start-up file left to the window, a scan and a clean through the run control with the rule for
// when a clean may run, the figures stored, the close during a scan with its time-out, and the
// single-instance guard.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "RunOnce.h"
#include "uCoreFixture.h"
#include "uMiscWrapper.h"
#include "uMessageWindow.h"
#include "uStartup.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// The window the engine posts to: every engine message goes through the run control, as the
// window procedure of either front end passes it on.
class TRunWindow {
 public:
  HWND Handle() const { return window_.Handle(); }
  void Attach(TRunControl* runs) { runs_ = runs; }
  // Pumps until the running operation's end message has been handled; false after `timeoutMs`.
  bool PumpToEnd(DWORD timeoutMs = 60000) {
    return window_.PumpUntil([this] { return !runs_ || !runs_->Running(); }, timeoutMs);
  }
  std::vector<UINT> Messages() const { return messages_; }

 private:
  test::TMessageWindow window_{[this](UINT m, WPARAM w, LPARAM) {
    TUpdateItem item;
    if (runs_ && runs_->Handle(m, w, item)) messages_.push_back(m);
  }};
  TRunControl* runs_ = nullptr;
  std::vector<UINT> messages_;
};

// Each test starts in a program folder with misc.dll beside it, definition files and one
// application, and neither "tarnix.xml" nor "tarnix.ini". The scans only ever see the fixture.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : junk_("startup-junk", TScratch::DRIVE_C), app_("startup-app", TScratch::DRIVE_C) {}

  void SetUp() override {
    folder_ = ProgramFolder();
    for (const char* f : {"tarnix.xml", "tarnix.ini"}) ::DeleteFileW(WidePath(folder_ + f).c_str());
    for (const std::string& n : NamesIn(folder_))
      if (StartsWith(n, "tarnix.xml.")) ::DeleteFileW(WidePath(folder_ + n).c_str());
    RemoveTree(folder_ + "traces");
    MakeDirs(folder_ + "defines");
    WriteAll(folder_ + "defines\\cookies.def", "[1.0.0]\r\ntracker.example\r\n");
    WriteAll(folder_ + "defines\\extensions.def", "[1.0.0]\r\n*.tmp\r\n");
    WriteAll(folder_ + "defines\\windows.def", "[1.0.0]\r\n");
    WriteAll(folder_ + "defines\\applications.script",
             "[2.0.1]\r\n\r\n[Fixture App]\r\nversion=1.0\r\ndisplay=Fixture cache\r\nselected=1\r\nitems=1\r\n"
             "0.folder_include=" + app_.Path() + "\r\n0.extension_include=*.dat\r\n0.subfolder=0\r\n"
             "0.rem_emptyfolder=0\r\n");
    for (const char* n : {"a.tmp", "b.tmp", "keep.txt"}) WriteFile(junk_ / n, std::string(10, 'j'));
    WriteFile(app_ / "c.dat", std::string(100, 'a'));
  }
  void TearDown() override { startup_.Shutdown(); }

  // The steps of the window's creation up to a running engine; the console's leave out the
  // start-up language.
  void StartAsTheWindow(bool takeLanguage = true) {
    ASSERT_EQ(startup_.BindMisc(), TMiscLoadResult::Ok);
    startup_.CreateTrace();
    startup_.LoadConfig();
    if (takeLanguage) startup_.TakeStartupLanguage();
    startup_.CreateEngine(window_.Handle());
    window_.Attach(startup_.Runs());
    startup_.ApplyLogOptions();
    std::string error;
    ASSERT_TRUE(startup_.LoadApplications(error)) << error;
  }

  // The configuration's options with the scan cut down to the fixture: its junk folder and the
  // application.
  TOptions FixtureOptions() const {
    TOptions o = startup_.Config()->Options;
    TCustomDefineList* apps = o.Core.CustomDefines;
    o.Core = TCoreOptions();
    o.Core.CustomDefines = apps;
    o.Core.System.SelFolders = true;
    o.Core.System.AddFolders = junk_.Path();
    o.Core.System.UseDefExts = true;
    o.SelFoundObjs = true;
    o.MoveRemInRB = false;
    return o;
  }

  std::vector<std::string> TraceTexts() const {
    std::vector<std::string> texts;
    for (const TTraceLine& l : TraceLinesOf(traceFile_.empty() ? startup_.TraceLog()->FileName() : traceFile_))
      texts.push_back(l.Text);
    return texts;
  }
  static int IndexOf(const std::vector<std::string>& texts, const std::string& text) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == text) return static_cast<int>(i);
    return -1;
  }

  std::string folder_, traceFile_;
  TScratch junk_, app_;
  TRunWindow window_;
  TStartup startup_;
};

// Both front ends start through the same steps; only the window takes the start-up language.
struct TOrderCase {
  const char* name;
  bool takeLanguage;
};

class StartupOrderTest : public StartupTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(StartupOrderTest, StepsInTheWindowsOrder) {
  const TOrderCase& c = GetParam();
  const std::string ini = "[startup]\r\nfilename=dutch.lng\r\n";
  WriteAll(folder_ + "tarnix.ini", ini);
  StartAsTheWindow(c.takeLanguage);

  TTrace* trace = startup_.TraceLog();
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(Trace, trace) << "the program-wide trace log";
  EXPECT_EQ(trace->GetLevel(), 6) << "the configured level replaced 7";
  EXPECT_EQ(trace->Retention(), 5);

  const TConfigLoadResult& loaded = startup_.Config()->LoadResult;
  EXPECT_EQ(loaded.State, TConfigState::Missing);
  EXPECT_TRUE(loaded.DefaultsWritten);
  const TOptions& o = startup_.Config()->Options;
  EXPECT_EQ(o.Main.ProgramFolder, folder_);
  EXPECT_EQ(o.Main.OutlookEnabled, misc::OutlookAvailable());
  EXPECT_EQ(o.Main.UpdateOptionsOff, misc::LegacyFeaturesAbsent());
  if (c.takeLanguage) {
    EXPECT_EQ(o.Main.LngFile, "dutch.lng");
    EXPECT_FALSE(Exists(folder_ + "tarnix.ini"));
    EXPECT_NE(ReadAll(folder_ + "tarnix.xml").find("<lngfile>dutch.lng</lngfile>"), std::string::npos)
        << "the first start's defaults hold the language";
  } else {
    EXPECT_EQ(o.Main.LngFile, "");
    EXPECT_EQ(ReadAll(folder_ + "tarnix.ini"), ini);
  }

  // The engine asleep, with the trace log and the window in its record and no options yet.
  ASSERT_NE(startup_.Thread(), nullptr);
  EXPECT_FALSE(startup_.Thread()->IsRunning());
  TCoreInit init;
  startup_.Thread()->GetInit(init);
  EXPECT_EQ(init.Trace, trace);
  EXPECT_EQ(init.Wnd, window_.Handle());
  EXPECT_TRUE(init.Options.Main.ProgramFolder.empty());
  EXPECT_TRUE(FoundObjects.Empty());

  // The applications registered where the options carry them to the engine.
  ASSERT_EQ(o.Core.CustomDefines, &startup_.Applications().List());
  ASSERT_EQ(startup_.Applications().List().size(), 1u);
  EXPECT_EQ(startup_.Applications().List()[0]->TypeId, CAT_CUSTOM);
  EXPECT_EQ(startup_.Applications().Version(), "2.0.1");

  const std::vector<std::string> t = TraceTexts();
  const int inits = IndexOf(t, "Set default inits..."), thread = IndexOf(t, "Creating core thread...");
  const int options = IndexOf(t, "Setting options..."), defines = IndexOf(t, "Loading custom defines...");
  EXPECT_GE(inits, 0);
  EXPECT_LT(inits, thread);
  EXPECT_LT(thread, options);
  EXPECT_LT(options, defines);
  const std::string text = ReadAll(trace->FileName());
  EXPECT_NE(text.find("LOG Level: 7 [LVL_TRASH]"), std::string::npos) << "the start is traced in full";
  EXPECT_NE(text.find("\r\nLevel: 6\r\nRetention #: 5\r\n"), std::string::npos) << text;

  // The close, in its order; nothing of the program is left bound.
  traceFile_ = trace->FileName();
  EXPECT_EQ(startup_.EndCoreThread(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(startup_.Thread(), nullptr);
  startup_.FreeEngine();
  EXPECT_EQ(startup_.Config(), nullptr);
  EXPECT_TRUE(startup_.Applications().List().empty());
  startup_.Shutdown();
  EXPECT_EQ(Trace, nullptr);
  EXPECT_EQ(startup_.TraceLog(), nullptr);
  EXPECT_EQ(MiscTable(), nullptr);
  const std::vector<std::string> closed = TraceTexts();
  const int freeing = IndexOf(closed, "Freeing core thread...");
  EXPECT_GT(freeing, defines);
  EXPECT_EQ(IndexOf(closed, "CoreThread.Terminate"), freeing + 1);
  EXPECT_NE(ReadAll(traceFile_).find("LOG End: "), std::string::npos) << "the trace log was closed";
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, StartupOrderTest,
                         ::testing::Values(TOrderCase{"Window", true}, TOrderCase{"Console", false}),
                         [](const ::testing::TestParamInfo<TOrderCase>& i) { return std::string(i.param.name); });

TEST_F(StartupTest, AMissingLibraryIsReportedAndNothingElseStarts) {
  const TMiscLoadResult r = startup_.BindMisc(folder_ + "nothere\\misc.dll");
  EXPECT_EQ(r, TMiscLoadResult::NotLoaded);
  EXPECT_STREQ(MiscLoadFailureText(r), "Unable to load misc.dll library. Application will be closed.");
  EXPECT_EQ(MiscTable(), nullptr);
  startup_.Shutdown();
  EXPECT_FALSE(Exists(folder_ + "traces")) << "no trace log was made";
}

// A scan, then a clean of what it found; the figures go into the options and the file.
TEST_F(StartupTest, ScanThenCleanThroughTheRunControl) {
  StartAsTheWindow();
  TRunControl& runs = *startup_.Runs();
  const TOptions options = FixtureOptions();
  EXPECT_FALSE(runs.CanClean()) << "nothing scanned yet";
  EXPECT_FALSE(runs.StartClean(options));

  ASSERT_TRUE(runs.StartScan(options));
  EXPECT_TRUE(runs.Running());
  EXPECT_FALSE(runs.StartScan(options)) << "one run at a time";
  EXPECT_FALSE(runs.CanClean());
  ASSERT_TRUE(window_.PumpToEnd());
  EXPECT_FALSE(runs.Error());
  EXPECT_FALSE(runs.Aborted());
  EXPECT_EQ(runs.TotObjs(), 3);
  EXPECT_EQ(runs.TotSize(), 120);
  EXPECT_EQ(runs.LastOperation().ObjsFound, 3);
  EXPECT_EQ(runs.LastOperation().OperTime, runs.StartTime());
  EXPECT_EQ(window_.Messages().back(), WM_CORE_SCANEND);
  bool sawApp = false;
  for (const TFileRec* r : FoundObjects) sawApp = sawApp || (r && r->Type == CAT_CUSTOM);
  EXPECT_TRUE(sawApp) << "the registered application was scanned";
  ASSERT_TRUE(runs.CanClean());

  const double updateTime = startup_.Config()->Options.UpdateTime = 39000.25;
  ASSERT_TRUE(runs.StartClean(options));
  EXPECT_EQ(runs.Operation(), OPTYPE_CLEAN);
  ASSERT_TRUE(window_.PumpToEnd());
  EXPECT_EQ(window_.Messages().back(), WM_CORE_CLEANEND);
  EXPECT_FALSE(Exists(junk_ / "a.tmp"));
  EXPECT_FALSE(Exists(app_ / "c.dat"));
  EXPECT_TRUE(Exists(junk_ / "keep.txt"));
  EXPECT_EQ(runs.TotObjs(), 0);
  EXPECT_EQ(runs.LastOperation().ObjsRem, 3);
  EXPECT_EQ(runs.LastOperation().SizeRem, 120);
  EXPECT_FALSE(runs.CanClean()) << "everything was removed";

  ASSERT_TRUE(runs.StoreLastOperation(*startup_.Config()));
  TConfig saved(CONFIG_FILE_NAME);
  saved.Load();
  EXPECT_EQ(saved.Options.ObjsFound, 3);
  EXPECT_EQ(saved.Options.ObjsRem, 3);
  EXPECT_EQ(saved.Options.SizeRem, 120);
  EXPECT_NEAR(saved.Options.OperTime, runs.LastOperation().OperTime, 1.0 / 86400);
  EXPECT_NEAR(saved.Options.UpdateTime, updateTime, 1.0 / 86400) << "the update check stays";

  const std::vector<std::string> t = TraceTexts();
  for (const char* line : {"Starting OPTYPE_SCAN...", "Clearing existing list...", "Resume thread...", "Scan end...",
                           "fTotObjs > 0", "Starting OPTYPE_CLEAN...", "Clean end..."})
    EXPECT_GE(IndexOf(t, line), 0) << line;
  EXPECT_LT(IndexOf(t, "Scan end..."), IndexOf(t, "Starting OPTYPE_CLEAN..."));
  EXPECT_EQ(IndexOf(t, "List count > 0"), -1);
}

// An end message without its record ends the run as a failure, for the window and the console
// alike: nothing of that scan is offered for a clean.
TEST_F(StartupTest, AnEndWithoutItsRecordIsAFailure) {
  StartAsTheWindow();
  TRunControl& runs = *startup_.Runs();
  for (UINT end : {WM_CORE_SCANEND, WM_CORE_CLEANEND}) {
    TUpdateItem item;
    ASSERT_TRUE(runs.Handle(end, 0, item)) << end;
    EXPECT_TRUE(item.Failed) << end;
    EXPECT_TRUE(runs.Error()) << end;
    EXPECT_FALSE(runs.Running()) << end;
    EXPECT_FALSE(runs.CanClean()) << end;
  }
}

// Only a scan that ended without failure and found something may be cleaned; a stopped one may
// (the window shows its partial report), a failed or an empty one may not.
struct TRuleCase {
  const char* name;
  enum { FAILED, EMPTY, STOPPED } kind;
  bool cleanable;
};

class CleanRuleTest : public StartupTest, public ::testing::WithParamInterface<TRuleCase> {};

TEST_P(CleanRuleTest, CleanOnlyAfterAUsableScan) {
  const TRuleCase& c = GetParam();
  StartAsTheWindow();
  TOptions options = FixtureOptions();
  std::atomic<bool> stopped{false};
  if (c.kind == TRuleCase::FAILED) {
    // The cookie definitions the scan needs first are gone: the engine fails.
    ::DeleteFileW(WidePath(folder_ + "defines\\cookies.def").c_str());
    options.Core.Cookies.Enabled = options.Core.Cookies.UseDefault = true;
  } else if (c.kind == TRuleCase::EMPTY) {
    options.Core.System.AddFolders = junk_.Path() + "nothing\\";
    MakeDirs(junk_.Path() + "nothing\\");
    options.Core.CustomDefines = nullptr;
  } else {
    for (int i = 0; i < 300; ++i) WriteFile(junk_.Path() + StrFormat("d%03d\\f.tmp", i), "x");
    // The stop comes with the first objects found, while most folders are still to walk.
    startup_.Thread()->Engine().Poster.SetPostFunction([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
      const BOOL ok = ::PostMessageW(w, m, wp, lp);
      if (m == WM_CORE_FOUND && !stopped.exchange(true)) startup_.RequestStop();
      return ok;
    });
  }
  TRunControl& runs = *startup_.Runs();
  ASSERT_TRUE(runs.StartScan(options));
  ASSERT_TRUE(window_.PumpToEnd());
  EXPECT_EQ(runs.Error(), c.kind == TRuleCase::FAILED);
  EXPECT_EQ(runs.Aborted(), c.kind == TRuleCase::STOPPED);
  EXPECT_EQ(runs.CanClean(), c.cleanable);
  EXPECT_EQ(runs.StartClean(options), c.cleanable);
  if (c.cleanable) {
    EXPECT_GT(runs.TotObjs(), 0);
    EXPECT_LT(runs.TotObjs(), 300 + 3);
    ASSERT_TRUE(window_.PumpToEnd());
    EXPECT_EQ(runs.LastOperation().ObjsRem, runs.LastOperation().ObjsFound);
  } else {
    EXPECT_FALSE(runs.Running());
    EXPECT_EQ(IndexOf(TraceTexts(), "Starting OPTYPE_CLEAN..."), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Scans, CleanRuleTest,
                         ::testing::Values(TRuleCase{"Failed", TRuleCase::FAILED, false},
                                           TRuleCase{"Empty", TRuleCase::EMPTY, false},
                                           TRuleCase{"Stopped", TRuleCase::STOPPED, true}),
                         [](const ::testing::TestParamInfo<TRuleCase>& i) { return std::string(i.param.name); });

// The close while the engine cannot end in time: the time-out is traced, the thread is still
// waited for before anything it uses is freed, and the records of its queued messages are taken.
TEST_F(StartupTest, CloseDuringAScanThatDoesNotEndInTime) {
  StartAsTheWindow();
  for (int i = 0; i < 50; ++i) WriteFile(junk_.Path() + StrFormat("d%02d\\f.tmp", i), "x");
  THandle entered(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  startup_.Thread()->Engine().Poster.SetPostFunction([&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
    const BOOL ok = ::PostMessageW(w, m, wp, lp);
    if (m == WM_CORE_FOUND) {
      ::SetEvent(entered.Get());
      ::WaitForSingleObject(release.Get(), 60000);  // the engine is busy for as long as the test says
    }
    return ok;
  });
  ASSERT_TRUE(startup_.Runs()->StartScan(FixtureOptions()));
  ASSERT_EQ(::WaitForSingleObject(entered.Get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));

  // The engine goes on once the time-out is in the trace log, while the close waits for it.
  const std::string traceFile = startup_.TraceLog()->FileName();
  const std::string timeout = "WaitForSingleObject(CoreThread.Handle, 0) = WAIT_TIMEOUT";
  std::thread releaser([&] {
    const ULONGLONG end = ::GetTickCount64() + 30000;
    while (::GetTickCount64() < end && IndexOf(TraceTexts(), timeout) < 0) ::Sleep(5);
    ::SetEvent(release.Get());
  });
  traceFile_ = traceFile;
  EXPECT_EQ(startup_.EndCoreThread(0), static_cast<DWORD>(WAIT_TIMEOUT));
  releaser.join();
  EXPECT_EQ(startup_.Thread(), nullptr);
  MSG msg;
  EXPECT_FALSE(::PeekMessageW(&msg, window_.Handle(), WM_CORE_SCANEND, WM_CORE_CLEANED, PM_NOREMOVE))
      << "queued engine messages are taken";
  const std::vector<std::string> t = TraceTexts();
  EXPECT_LT(IndexOf(t, "CoreThread.Terminate"), IndexOf(t, timeout));
  startup_.Shutdown();
  EXPECT_TRUE(FoundObjects.Empty());
}

// Without a window (the console) the engine's messages come to the thread's own queue with no
// window, in order, the scan's end last; what is still queued at the close is taken and freed.
TEST_F(StartupTest, AThreadQueueTakesTheMessagesWithoutAWindow) {
  ASSERT_EQ(startup_.BindMisc(), TMiscLoadResult::Ok);
  startup_.CreateTrace();
  startup_.LoadConfig();
  MSG msg;
  ::PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue exists from here
  startup_.CreateEngine(nullptr, ::GetCurrentThreadId());
  std::string error;
  ASSERT_TRUE(startup_.LoadApplications(error)) << error;
  TRunControl& runs = *startup_.Runs();
  ASSERT_TRUE(runs.StartScan(FixtureOptions()));
  std::vector<UINT> got;
  const ULONGLONG end = ::GetTickCount64() + 60000;
  HWND threadOnly = reinterpret_cast<HWND>(-1);
  while (runs.Running() && ::GetTickCount64() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
    while (runs.Running() && ::PeekMessageW(&msg, threadOnly, WM_CORE_SCANEND, WM_CORE_CLEANED, PM_REMOVE)) {
      EXPECT_EQ(msg.hwnd, nullptr);
      got.push_back(msg.message);
      TUpdateItem item;
      EXPECT_TRUE(runs.Handle(msg.message, msg.wParam, item));
    }
  }
  ASSERT_FALSE(runs.Running()) << "the scan's end came";
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), static_cast<UINT>(WM_CORE_SCANEND));
  EXPECT_EQ(runs.TotObjs(), 3);

  // A second scan that nobody pumps: its messages wait in the queue until the close takes them.
  ASSERT_TRUE(runs.StartScan(FixtureOptions()));
  const ULONGLONG end2 = ::GetTickCount64() + 60000;
  while (startup_.Thread()->IsRunning() && ::GetTickCount64() < end2)
    ::WaitForSingleObject(::GetCurrentThread(), 10);
  ASSERT_FALSE(startup_.Thread()->IsRunning());
  ASSERT_TRUE(::PeekMessageW(&msg, threadOnly, WM_CORE_SCANEND, WM_CORE_CLEANED, PM_NOREMOVE));
  EXPECT_EQ(startup_.EndCoreThread(), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(::PeekMessageW(&msg, threadOnly, WM_CORE_SCANEND, WM_CORE_CLEANED, PM_NOREMOVE))
      << "queued engine messages are taken";
}

// A second copy is refused while the first holds its mutex, and runs again once it is gone; the
// console sees the window run by the same mutexes.
TEST(RunOnce, OneCopyAtATime) {
  const std::string name = "TarnixStartupTest" + std::to_string(::GetCurrentProcessId());
  EXPECT_TRUE(MutexFree("Global\\" + name + ".Running"));
  EXPECT_FALSE(WindowRunning(name));
  {
    THandle first = RunOnce(name);
    ASSERT_TRUE(first.Valid());
    EXPECT_FALSE(RunOnce(name).Valid());
    EXPECT_TRUE(WindowRunning(name));
    EXPECT_FALSE(MutexFree("Global\\" + name + ".Running"));
  }
  EXPECT_TRUE(WindowRunning(name) == false);
  // A copy that holds only the local name (no right to the global namespace) refuses a second.
  THandle local(::CreateMutexW(nullptr, FALSE, Widen(name + ".Running").c_str()));
  ASSERT_TRUE(local.Valid());
  EXPECT_FALSE(RunOnce(name).Valid());
  EXPECT_TRUE(WindowRunning(name));
}

}  // namespace
