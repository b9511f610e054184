// The window's run state: events of a scan-and-clean cycle and the final-status rules.
#include "uRunState.h"

namespace tnx {

// Follows one scan-and-clean cycle through the events the window passes in. Found raises the
// totals and Cleaned lowers them, so after a clean they hold what is left, and the End methods
// turn them into the figures of the last operation. The phase decides what the window shows, while
// the end flags are reduced to one final status by FinalStatus.
void TRunState::ClearEndFlags() {
  fAborted = fError = fFreeSpace = fNoFound = fMajorObjs = false;
}

void TRunState::ScanStarted(TDateTime now) {
  phase_ = TRunPhase::Scanning;
  curr_ = TCurrStatus::ScanRun;
  fTotObjs = fTotSize = 0;
  ClearEndFlags();
  fStartTime = now;
  fLastOper.OperTime = now;
}

void TRunState::CleanStarted(TDateTime now) {
  phase_ = TRunPhase::Cleaning;
  curr_ = TCurrStatus::CleanRun;
  // The totals go on from the scan's and go down while the clean runs.
  ClearEndFlags();
  // fLastOper is left alone: CleanEnded subtracts from the scan's found figures.
  fStartTime = now;
}

void TRunState::Found(int64_t count, int64_t size) {
  fTotObjs += count;
  fTotSize += size;
}

void TRunState::Cleaned(int64_t count, int64_t size) {
  fTotObjs -= count;
  fTotSize -= size;
}

static TCurrStatus EndStatus(bool aborted, bool failed) {
  return failed ? TCurrStatus::OperError : aborted ? TCurrStatus::OperAbort : TCurrStatus::OperOk;
}

bool TRunState::ScanEnded(bool aborted, bool failed) {
  fAborted = aborted;
  fError = failed;
  curr_ = EndStatus(aborted, failed);
  fLastOper.ObjsFound = fTotObjs;
  fLastOper.SizeFound = fTotSize;
  fLastOper.ObjsRem = 0;
  fLastOper.SizeRem = 0;
  phase_ = TRunPhase::ScanEnded;
  // A failed scan shows its error, whatever it counted: nothing of it is offered for a clean.
  if (fTotObjs <= 0 || fError) {
    // Set for a failed scan too; FinalStatus tests fError first, so the error still shows.
    fNoFound = true;
    home_ = THomeContent::Final;
    return false;
  }
  home_ = THomeContent::Report;
  return true;
}

bool TRunState::CleanEnded(bool aborted, bool failed, bool allRemoved) {
  fAborted = aborted;
  fError = failed;
  curr_ = EndStatus(aborted, failed);
  // Found minus left: 120 found and 20 remaining gives 100 removed.
  fLastOper.ObjsRem = fLastOper.ObjsFound - fTotObjs;
  fLastOper.SizeRem = fLastOper.SizeFound - fTotSize;
  phase_ = TRunPhase::CleanEnded;
  home_ = allRemoved ? THomeContent::Final : THomeContent::Report;
  return !allRemoved;
}

void TRunState::LeaveRunningPage() {
  // In any other phase the call changes nothing, so it can't leave a running scan or clean.
  if (phase_ == TRunPhase::ScanEnded || phase_ == TRunPhase::CleanEnded)
    phase_ = home_ == THomeContent::Report ? TRunPhase::Report : TRunPhase::Final;
}

int TRunState::RemovedPercent() const {
  if (fLastOper.SizeFound <= 0) return 99;
  // Integer division rounds down: 999 of 1000 bytes gives 99, so 100 needs the whole size removed.
  return static_cast<int>((fLastOper.SizeRem * 100) / fLastOper.SizeFound);
}

void TRunState::Finish() {
  const int percent = RemovedPercent();
  // 89 sets fFreeSpace, 90 to 99 set fMajorObjs, and 100 sets neither, which leaves AllRem unless
  // another flag stands.
  if (percent < 90)
    fFreeSpace = true;
  else if (percent < 100)
    fMajorObjs = true;
  home_ = THomeContent::Final;
  phase_ = TRunPhase::Final;
}

TFinalStatus TRunState::FinalStatus() const {
  // The order is the rule, as several flags can be set at once: an aborted clean that removed 40
  // percent reports FreeSpace after Finish, not OperAbort.
  if (fError) return TFinalStatus::OperError;
  if (fFreeSpace) return TFinalStatus::FreeSpace;
  if (fAborted) return TFinalStatus::OperAbort;
  if (fNoFound) return TFinalStatus::NoFound;
  if (fMajorObjs) return TFinalStatus::MajorObjs;
  return TFinalStatus::AllRem;
}

}  // namespace tnx
