// Starting scans and cleans, the engine's messages applied to the run state, and the clean rule.
#include "uRunControl.h"

#include <memory>

#include "uStrUtils.h"
#include "uSysUtils.h"

namespace tnx {

bool AnyRecordLeft() {
  for (const TFileRec* r : FoundObjects)
    if (r) return true;
  return false;
}

void TRunFigures::ScanStarted(TDateTime now) {
  fTotObjs = fTotSize = 0;
  fAborted = fError = false;
  fStartTime = now;
  fLastOper.OperTime = now;
}

void TRunFigures::CleanStarted(TDateTime now) {
  fAborted = fError = false;
  fStartTime = now;
}

void TRunFigures::Found(int64_t count, int64_t size) {
  fTotObjs += count;
  fTotSize += size;
}

void TRunFigures::Cleaned(int64_t count, int64_t size) {
  fTotObjs -= count;
  fTotSize -= size;
}

void TRunFigures::ScanEnded(bool aborted, bool failed) {
  fAborted = aborted;
  fError = failed;
  fLastOper.ObjsFound = fTotObjs;
  fLastOper.SizeFound = fTotSize;
  fLastOper.ObjsRem = 0;
  fLastOper.SizeRem = 0;
}

void TRunFigures::CleanEnded(bool aborted, bool failed) {
  fAborted = aborted;
  fError = failed;
  fLastOper.ObjsRem = fLastOper.ObjsFound - fTotObjs;
  fLastOper.SizeRem = fLastOper.SizeFound - fTotSize;
}

TRunControl::TRunControl(TCoreThread& thread, TTrace* trace) : thread_(thread), trace_(trace) {}

void TRunControl::Log(int32_t level, const std::string& text) {
  if (trace_) trace_->Log(level, text);
}

bool TRunControl::StartScan(const TOptions& options) {
  if (running_) return false;
  Log(LVL_DEBUG, "Starting OPTYPE_SCAN...");
  TCoreInit init;
  thread_.GetInit(init);
  init.Options = options;
  figures_.ScanStarted(NowDateTime());
  scanUsable_ = false;
  Log(LVL_DEBUG, "Clearing existing list...");
  FoundObjects.Clear();
  thread_.SetInit(init);
  thread_.SetOperation(OPTYPE_SCAN);
  operation_ = OPTYPE_SCAN;
  running_ = true;
  Log(LVL_DEBUG, "Resume thread...");
  thread_.Wake();
  thread_.Start();  // also clears a stop left from the last run
  return true;
}

bool TRunControl::CanClean() const {
  return !running_ && scanUsable_ && AnyRecordLeft();
}

bool TRunControl::StartClean(const TOptions& options) {
  if (!CanClean()) return false;
  Log(LVL_DEBUG, "Starting OPTYPE_CLEAN...");
  TCoreInit init;
  thread_.GetInit(init);
  // Options changed since the scan (MoveRemInRB) apply to the clean.
  init.Options = options;
  // The last operation keeps the scan's start time.
  figures_.CleanStarted(NowDateTime());
  thread_.SetInit(init);
  thread_.SetOperation(OPTYPE_CLEAN);
  operation_ = OPTYPE_CLEAN;
  running_ = true;
  thread_.Wake();
  thread_.Start();
  return true;
}

bool TRunControl::Handle(UINT message, WPARAM wp, TUpdateItem& item) {
  if (message < WM_CORE_SCANEND || message > WM_CORE_CLEANED) return false;
  // The record is ours from here on, whatever happens below.
  std::unique_ptr<TUpdateItem> rec(reinterpret_cast<TUpdateItem*>(wp));
  item = rec ? *rec : TUpdateItem();
  switch (message) {
    case WM_CORE_PROGRESS:
      if (!rec) return false;
      Log(LVL_TRASH, "Update CurrPath " + item.Text);
      return true;
    case WM_CORE_FOUND:
      if (!rec) return false;
      Log(LVL_DEBUG, "Update Scan " + StrFormat("count +%u, size +%u", static_cast<unsigned>(item.Count),
                                                static_cast<unsigned>(item.Size)));
      figures_.Found(item.Count, item.Size);
      return true;
    case WM_CORE_CLEANED:
      if (!rec) return false;
      Log(LVL_DEBUG, "Update Clean " + StrFormat("count -%u, size -%u", static_cast<unsigned>(item.Count),
                                                 static_cast<unsigned>(item.Size)));
      figures_.Cleaned(item.Count, item.Size);
      return true;
    case WM_CORE_SCANEND:
      // The end messages always carry a record; a bare one still ends the run, as a failure.
      if (!rec) item.Failed = true;
      OnScanEnd(item);
      running_ = false;
      return true;
    default:
      if (!rec) item.Failed = true;
      OnCleanEnd(item);
      running_ = false;
      return true;
  }
}

void TRunControl::OnScanEnd(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Scan end...");
  figures_.ScanEnded(item.Aborted, item.Failed);
  // The window offers its Clean button only for such a scan: a failed one shows its error.
  scanUsable_ = figures_.TotObjs() > 0 && !figures_.Error();
  if (scanUsable_) Log(LVL_NOTICE, "fTotObjs > 0");
}

void TRunControl::OnCleanEnd(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Clean end...");
  figures_.CleanEnded(item.Aborted, item.Failed);
  if (AnyRecordLeft()) Log(LVL_NOTICE, "List count > 0");
}

bool TRunControl::StoreLastOperation(TConfig& config) const {
  TOptions& o = config.Options;
  const TLastOperation& l = figures_.LastOperation();
  o.OperTime = l.OperTime;
  o.ObjsFound = l.ObjsFound;
  o.SizeFound = l.SizeFound;
  o.ObjsRem = l.ObjsRem;
  o.SizeRem = l.SizeRem;
  return config.Save();
}

}  // namespace tnx
