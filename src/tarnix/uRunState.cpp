// The window's run state: events of a scan-and-clean cycle and the final-status rules.
#include "uRunState.h"

namespace tnx {

// Turns the events of a cycle into a phase, a status and the home page's content, reading totals,
// abort and error from the figures at each call. The figures must therefore be up to date before
// an event arrives. Without any, a static empty set stands in, so that a reference can still be
// returned.
const TRunFigures& TRunState::Figures() const {
  static const TRunFigures kNone;
  return figures_ ? *figures_ : kNone;
}

void TRunState::ClearEndFlags() {
  fFreeSpace = fNoFound = fMajorObjs = false;
}

void TRunState::ScanStarted() {
  phase_ = TRunPhase::Scanning;
  curr_ = TCurrStatus::ScanRun;
  ClearEndFlags();
}

void TRunState::CleanStarted() {
  phase_ = TRunPhase::Cleaning;
  curr_ = TCurrStatus::CleanRun;
  ClearEndFlags();
}

static TCurrStatus EndStatus(bool aborted, bool failed) {
  // A failure outranks an abort when both are set.
  return failed ? TCurrStatus::OperError : aborted ? TCurrStatus::OperAbort : TCurrStatus::OperOk;
}

bool TRunState::ScanEnded() {
  curr_ = EndStatus(Aborted(), Error());
  phase_ = TRunPhase::ScanEnded;
  // A failed scan shows its error, whatever it counted: nothing of it is offered for a clean.
  if (TotObjs() <= 0 || Error()) {
    fNoFound = true;
    home_ = THomeContent::Final;
    return false;
  }
  home_ = THomeContent::Report;
  return true;
}

bool TRunState::CleanEnded(bool allRemoved) {
  curr_ = EndStatus(Aborted(), Error());
  phase_ = TRunPhase::CleanEnded;
  home_ = allRemoved ? THomeContent::Final : THomeContent::Report;
  return !allRemoved;
}

void TRunState::LeaveRunningPage() {
  // In other phases the call changes nothing.
  if (phase_ == TRunPhase::ScanEnded || phase_ == TRunPhase::CleanEnded)
    phase_ = home_ == THomeContent::Report ? TRunPhase::Report : TRunPhase::Final;
}

int TRunState::RemovedPercent() const {
  const TLastOperation& l = LastOperation();
  // Avoids a division by zero; 99 makes Finish choose fMajorObjs.
  if (l.SizeFound <= 0) return 99;
  return static_cast<int>((l.SizeRem * 100) / l.SizeFound);
}

void TRunState::Finish() {
  // Removing 899 of 1000 gives 89 and sets fFreeSpace, 950 gives 95 and sets fMajorObjs, 1000 sets
  // neither.
  const int percent = RemovedPercent();
  if (percent < 90)
    fFreeSpace = true;
  else if (percent < 100)
    fMajorObjs = true;
  home_ = THomeContent::Final;
  phase_ = TRunPhase::Final;
}

TFinalStatus TRunState::FinalStatus() const {
  if (Error()) return TFinalStatus::OperError;
  // Tested before the abort: an aborted clean that removed 40 percent ends as FreeSpace after
  // Finish.
  if (fFreeSpace) return TFinalStatus::FreeSpace;
  if (Aborted()) return TFinalStatus::OperAbort;
  if (fNoFound) return TFinalStatus::NoFound;
  if (fMajorObjs) return TFinalStatus::MajorObjs;
  return TFinalStatus::AllRem;
}

}  // namespace tnx
