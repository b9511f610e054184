// The window's run state over synthetic engine events (taken by the run control's figures
// first, as the window's messages are): every row of the final-status rules and
// their order, the removed share's edge cases, Finish right after a scan, cleans that remove all
// or leave the unchecked records, a stop during a clean, and what each state shows.
#include "uRunState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tnx {
namespace {

// One event of a cycle; `a` and `b` are the count and size, or the end message's flags.
enum TEv { ScanStart, Found, ScanEnd, Leave, CleanStart, Cleaned, CleanEnd, FinishEv };
// Filled by position, so the order of the fields is part of how the helpers below work: event, two
// numbers, then the flags aborted, failed and allRemoved. The defaults let a helper leave out
// whatever its event does not use.
struct TStep {
  TEv ev;
  int64_t a = 0, b = 0;
  bool aborted = false, failed = false, allRemoved = false;
};
TStep Scan() { return {ScanStart}; }
TStep Find(int64_t n, int64_t size) { return {Found, n, size}; }
// Aborted comes first and failed second: ScanDone(true) is a stopped scan, ScanDone(false, true) a
// failed one.
TStep ScanDone(bool aborted = false, bool failed = false) { return {ScanEnd, 0, 0, aborted, failed}; }
TStep Next() { return {Leave}; }
TStep Clean() { return {CleanStart}; }
TStep Remove(int64_t n, int64_t size) { return {Cleaned, n, size}; }
// allRemoved comes first here, because a clean's end has to state it, but it goes into the last
// field of TStep. CleanDone(false, false, true) is therefore a failed clean that left records
// behind.
TStep CleanDone(bool allRemoved, bool aborted = false, bool failed = false) {
  return {CleanEnd, 0, 0, aborted, failed, allRemoved};
}
TStep Fin() { return {FinishEv}; }

// Two different times, so that a check can tell which operation's start it sees. Quarters and
// halves are exact in binary floating point, which lets the tests compare with EXPECT_EQ.
const TDateTime kScanTime = 46000.25, kCleanTime = 46000.5;

// The run state over figures of its own, as the window's is over the run control's.
struct TRun {
  TRunFigures figures;
  TRunState state;
  TRun() { state.SetFigures(&figures); }
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;
};

void Play(TRun& run, const std::vector<TStep>& steps) {
  TRunFigures& f = run.figures;
  TRunState& s = run.state;
  for (const TStep& st : steps) {
    switch (st.ev) {
      case ScanStart:
        f.ScanStarted(kScanTime);
        s.ScanStarted();
        break;
      case Found: f.Found(st.a, st.b); break;
      case ScanEnd:
        f.ScanEnded(st.aborted, st.failed);
        s.ScanEnded();
        break;
      case Leave: s.LeaveRunningPage(); break;
      case CleanStart:
        f.CleanStarted(kCleanTime);
        s.CleanStarted();
        break;
      case Cleaned: f.Cleaned(st.a, st.b); break;
      case CleanEnd:
        f.CleanEnded(st.aborted, st.failed);
        s.CleanEnded(st.allRemoved);
        break;
      case FinishEv: s.Finish(); break;
    }
  }
}

// One row of the table: the steps, then what the state must report after the last of them. Rows
// whose home is Report still carry a value in `final`, which is there only to fill the position
// and is not compared.
struct TCycle {
  const char* name;
  std::vector<TStep> steps;
  TRunPhase phase;
  TCurrStatus curr;
  THomeContent home;
  TFinalStatus final;  // asked only when home is Final
  int64_t found, sizeFound, removed, sizeRemoved;
};

class RunCycle : public ::testing::TestWithParam<TCycle> {};

TEST_P(RunCycle, EndsAsTheRulesSay) {
  const TCycle& c = GetParam();
  TRun run;
  const TRunState& s = run.state;
  Play(run, c.steps);
  EXPECT_EQ(s.Phase(), c.phase);
  EXPECT_EQ(s.CurrStatus(), c.curr);
  EXPECT_EQ(s.HomeContent(), c.home);
  if (c.home == THomeContent::Final) {
    EXPECT_EQ(s.FinalStatus(), c.final);
  }
  const TLastOperation& l = s.LastOperation();
  EXPECT_EQ(l.ObjsFound, c.found);
  EXPECT_EQ(l.SizeFound, c.sizeFound);
  EXPECT_EQ(l.ObjsRem, c.removed);
  EXPECT_EQ(l.SizeRem, c.sizeRemoved);
  EXPECT_EQ(l.OperTime, kScanTime) << "a clean keeps the scan's start time";
  EXPECT_FALSE(s.Running());
}

using P = TRunPhase;
using C = TCurrStatus;
using H = THomeContent;
using F = TFinalStatus;
// The rows come in pairs that differ in one step. Finding 4 objects of 1000 bytes and removing 950
// returns to the report; with Finish added, 950 * 100 / 1000 = 95 percent gives MajorObjs, while
// 500 removed gives 50 percent and FreeSpace. FinishWithoutSizes has nothing to divide by and ends
// as MajorObjs. The row's name becomes the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, RunCycle,
    ::testing::Values(
        TCycle{"NothingFound", {Scan(), ScanDone(), Next()}, P::Final, C::OperOk, H::Final, F::NoFound, 0, 0, 0, 0},
        TCycle{"StoppedAfterFinding", {Scan(), Find(5, 500), ScanDone(true), Next()}, P::Report, C::OperAbort,
               H::Report, F::AllRem, 5, 500, 0, 0},
        TCycle{"StoppedFindingNothing", {Scan(), ScanDone(true), Next()}, P::Final, C::OperAbort, H::Final,
               F::OperAbort, 0, 0, 0, 0},
        // A failed scan shows its error even when it counted objects: nothing is offered to clean.
        TCycle{"FailedWithObjects", {Scan(), Find(3, 300), ScanDone(false, true), Next()}, P::Final, C::OperError,
               H::Final, F::OperError, 3, 300, 0, 0},
        TCycle{"FinishRightAfterScan", {Scan(), Find(4, 1000), ScanDone(), Next(), Fin()}, P::Final, C::OperOk,
               H::Final, F::FreeSpace, 4, 1000, 0, 0},
        TCycle{"FinishWithoutSizes", {Scan(), Find(2, 0), ScanDone(), Next(), Fin()}, P::Final, C::OperOk, H::Final,
               F::MajorObjs, 2, 0, 0, 0},
        TCycle{"CleanRemovesAll",
               {Scan(), Find(3, 300), ScanDone(), Next(), Clean(), Remove(3, 300), CleanDone(true), Next()}, P::Final,
               C::OperOk, H::Final, F::AllRem, 3, 300, 3, 300},
        TCycle{"StopDuringACleanThatRemovesAll",
               {Scan(), Find(3, 300), ScanDone(), Next(), Clean(), Remove(3, 300), CleanDone(true, true)},
               P::CleanEnded, C::OperAbort, H::Final, F::OperAbort, 3, 300, 3, 300},
        TCycle{"CleanLeavesTheUnchecked",
               {Scan(), Find(4, 1000), ScanDone(), Next(), Clean(), Remove(3, 950), CleanDone(false), Next()},
               P::Report, C::OperOk, H::Report, F::AllRem, 4, 1000, 3, 950},
        TCycle{"FinishAfterMostRemoved",
               {Scan(), Find(4, 1000), ScanDone(), Next(), Clean(), Remove(3, 950), CleanDone(false), Next(), Fin()},
               P::Final, C::OperOk, H::Final, F::MajorObjs, 4, 1000, 3, 950},
        TCycle{"FinishAfterHalfRemoved",
               {Scan(), Find(4, 1000), ScanDone(), Next(), Clean(), Remove(2, 500), CleanDone(false), Next(), Fin()},
               P::Final, C::OperOk, H::Final, F::FreeSpace, 4, 1000, 2, 500},
        // A failed clean shows the remaining records with the failed status; its error wins the
        // final status over the share removed.
        TCycle{"FailedCleanThenFinish",
               {Scan(), Find(4, 1000), ScanDone(), Next(), Clean(), Remove(1, 10), CleanDone(false, false, true),
                Next(), Fin()},
               P::Final, C::OperError, H::Final, F::OperError, 4, 1000, 1, 10},
        // The removed share beats a stop: a stopped clean that freed little says so.
        TCycle{"StoppedCleanThenFinish",
               {Scan(), Find(4, 1000), ScanDone(), Next(), Clean(), Remove(1, 100), CleanDone(false, true), Next(),
                Fin()},
               P::Final, C::OperAbort, H::Final, F::FreeSpace, 4, 1000, 1, 100},
        TCycle{"StoppedCleanMostRemovedThenFinish",
               {Scan(), Find(4, 1000), ScanDone(), Next(), Clean(), Remove(3, 950), CleanDone(false, true), Next(),
                Fin()},
               P::Final, C::OperAbort, H::Final, F::OperAbort, 4, 1000, 3, 950},
        // A new scan starts from nothing: the totals and flags of the last cycle are gone.
        TCycle{"SecondScanStartsAfresh",
               {Scan(), Find(9, 900), ScanDone(false, true), Next(), Scan(), Find(1, 10), ScanDone(), Next()},
               P::Report, C::OperOk, H::Report, F::AllRem, 1, 10, 0, 0}),
    [](const ::testing::TestParamInfo<TCycle>& i) { return std::string(i.param.name); });

TEST(RunState, RemovedShareEdges) {
  struct {
    int64_t found, removed;
    int percent;
    TFinalStatus final;
  } const cases[] = {
      {1000, 0, 0, TFinalStatus::FreeSpace},    {1000, 899, 89, TFinalStatus::FreeSpace},
      {1000, 900, 90, TFinalStatus::MajorObjs}, {1000, 999, 99, TFinalStatus::MajorObjs},
      {1000, 1000, 100, TFinalStatus::AllRem},  {3, 2, 66, TFinalStatus::FreeSpace},  // truncated
      {0, 0, 99, TFinalStatus::MajorObjs},      {-5, 0, 99, TFinalStatus::MajorObjs},
      // Sizes past 32 bits: 64-bit arithmetic.
      {40000000000LL, 39999999999LL, 99, TFinalStatus::MajorObjs},
  };
  for (const auto& c : cases) {
    TRun run;
    TRunState& s = run.state;
    Play(run, {Scan(), Find(2, c.found), ScanDone(), Next(), Clean(), Remove(1, c.removed), CleanDone(false), Next()});
    EXPECT_EQ(s.RemovedPercent(), c.percent) << c.found << " " << c.removed;
    s.Finish();
    EXPECT_EQ(s.FinalStatus(), c.final) << c.found << " " << c.removed;
  }
}

TEST(RunState, WhatEachStateShows) {
  TRun run;
  TRunState& s = run.state;
  EXPECT_EQ(s.Phase(), TRunPhase::Idle);
  EXPECT_TRUE(s.TopButtonsEnabled());
  EXPECT_FALSE(s.CanClean());
  Play(run, {Scan()});
  EXPECT_TRUE(s.OnRunningPage());
  EXPECT_FALSE(s.TopButtonsEnabled());
  EXPECT_TRUE(s.StopOnTop());
  EXPECT_TRUE(s.MarqueeActive());
  EXPECT_EQ(s.CurrStatus(), TCurrStatus::ScanRun);
  EXPECT_EQ(s.StartTime(), kScanTime);
  Play(run, {Find(2, 20), Find(3, 30)});
  EXPECT_EQ(s.TotObjs(), 5);
  EXPECT_EQ(s.TotSize(), 50);
  Play(run, {ScanDone()});
  EXPECT_TRUE(s.OnRunningPage()) << "the running page stays until Next";
  EXPECT_FALSE(s.StopOnTop());
  EXPECT_TRUE(s.TopButtonsEnabled());
  EXPECT_FALSE(s.CanClean()) << "the report is not in view yet";
  s.LeaveRunningPage();
  EXPECT_FALSE(s.OnRunningPage());
  EXPECT_TRUE(s.CanClean());
  Play(run, {Clean()});
  EXPECT_EQ(s.CurrStatus(), TCurrStatus::CleanRun);
  EXPECT_EQ(s.StartTime(), kCleanTime);
  EXPECT_FALSE(s.CanClean());
  EXPECT_EQ(s.TotObjs(), 5) << "the clean counts down from the scan's totals";
  Play(run, {Remove(5, 50), CleanDone(true)});
  s.LeaveRunningPage();
  EXPECT_EQ(s.Phase(), TRunPhase::Final);
  EXPECT_FALSE(s.CanClean());
  s.LeaveRunningPage();
  EXPECT_EQ(s.Phase(), TRunPhase::Final) << "leaving applies to the running page only";
}

}  // namespace
}  // namespace tnx
