// The run state the main window keeps for one scan-and-clean cycle: the phase, the final-status
// rules and what the window shows in each state (which page is in front, which buttons are
// usable, which of Stop and Next is on top, the report or the final status). Every figure (the
// totals, the end flags, the start time, the last operation) is the shared run control's
// (TRunFigures), so that the window shows what it stores. No window code: the form applies the
// screen it describes, and the tests drive it with synthetic events.
#pragma once

#include <cstdint>

#include "uDateTime.h"
#include "uRunControl.h"

namespace tnx {

enum class TRunPhase {
  Idle,        // nothing run yet since the start (or only options pages shown)
  Scanning,
  ScanEnded,   // the running page, Next on top
  Report,      // the home page with the report, Clean and Finish
  Cleaning,
  CleanEnded,  // the running page, Next on top
  Final,       // the home page with the final status
};

// The current-status caption of the running page.
enum class TCurrStatus { ScanRun, CleanRun, OperOk, OperAbort, OperError };

// The final status, in the order its rules are tried.
enum class TFinalStatus { OperError, FreeSpace, OperAbort, NoFound, MajorObjs, AllRem };

// What the home page shows below the top bar once a cycle has begun.
enum class THomeContent { Status, Report, Final };

class TRunState {
 public:
  // The figures read (null: none, every figure 0); they must outlive their use here.
  void SetFigures(const TRunFigures* figures) { figures_ = figures; }

  // Events, in the order a cycle meets them; the figures have taken each one already.
  void ScanStarted();
  void CleanStarted();
  // WM_CORE_SCANEND. True when the report is to be built (objects found, no failure).
  bool ScanEnded();
  // WM_CORE_CLEANEND; `allRemoved`: no record of FoundObjects is left. True when the report of
  // the remaining records is to be built.
  bool CleanEnded(bool allRemoved);
  // bbNext, or a top button pressed on the running page after an end: the home page.
  void LeaveRunningPage();
  // bbFinish: the final status by the removed share of the found size.
  void Finish();

  TRunPhase Phase() const { return phase_; }
  bool Running() const { return phase_ == TRunPhase::Scanning || phase_ == TRunPhase::Cleaning; }
  // A clean may start: the home page shows the report, which only a scan that found objects and
  // did not fail (or a clean that left some of them) builds. Nothing is cleaned that the user
  // has not seen.
  bool CanClean() const { return phase_ == TRunPhase::Report; }
  TCurrStatus CurrStatus() const { return curr_; }
  TFinalStatus FinalStatus() const;
  // The share of the found size removed, in percent (integer, truncated); 99 when nothing of any
  // size was found.
  int RemovedPercent() const;
  THomeContent HomeContent() const { return home_; }

  // What the window shows.
  bool OnRunningPage() const { return phase_ == TRunPhase::Scanning || phase_ == TRunPhase::Cleaning ||
                                      phase_ == TRunPhase::ScanEnded || phase_ == TRunPhase::CleanEnded; }
  bool TopButtonsEnabled() const { return !Running(); }  // bbHome, bbSettings, bbScan
  bool StopOnTop() const { return Running(); }           // else bbNext
  bool MarqueeActive() const { return Running(); }       // mbMain shown and moving, tScan on

  int64_t TotObjs() const { return Figures().TotObjs(); }
  int64_t TotSize() const { return Figures().TotSize(); }
  bool Aborted() const { return Figures().Aborted(); }
  bool Error() const { return Figures().Error(); }
  bool FreeSpace() const { return fFreeSpace; }
  bool MajorObjs() const { return fMajorObjs; }
  bool NoFound() const { return fNoFound; }
  TDateTime StartTime() const { return Figures().StartTime(); }
  const TLastOperation& LastOperation() const { return Figures().LastOperation(); }

 private:
  const TRunFigures& Figures() const;
  void ClearEndFlags();
  const TRunFigures* figures_ = nullptr;
  TRunPhase phase_ = TRunPhase::Idle;
  TCurrStatus curr_ = TCurrStatus::OperOk;
  THomeContent home_ = THomeContent::Status;

  bool fFreeSpace = false;
  bool fMajorObjs = false;
  bool fNoFound = false;
};

}  // namespace tnx
