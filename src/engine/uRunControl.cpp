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
  fTotObjs = fTotSize = 0;
  fAborted = fError = false;
  scanUsable_ = false;
  Log(LVL_DEBUG, "Clearing existing list...");
  FoundObjects.Clear();
  thread_.SetInit(init);
  thread_.SetOperation(OPTYPE_SCAN);
  fStartTime = NowDateTime();
  fLastOper.OperTime = fStartTime;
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
  fAborted = fError = false;
  thread_.SetInit(init);
  thread_.SetOperation(OPTYPE_CLEAN);
  operation_ = OPTYPE_CLEAN;
  running_ = true;
  thread_.Wake();
  thread_.Start();
  // The last operation keeps the scan's start time.
  fStartTime = NowDateTime();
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
      fTotObjs += item.Count;
      fTotSize += item.Size;
      return true;
    case WM_CORE_CLEANED:
      if (!rec) return false;
      Log(LVL_DEBUG, "Update Clean " + StrFormat("count -%u, size -%u", static_cast<unsigned>(item.Count),
                                                 static_cast<unsigned>(item.Size)));
      fTotObjs -= item.Count;
      fTotSize -= item.Size;
      return true;
    case WM_CORE_SCANEND:
      // The end messages always carry a record; a bare one still ends the run.
      if (rec) OnScanEnd(item);
      running_ = false;
      return true;
    default:
      if (rec) OnCleanEnd(item);
      running_ = false;
      return true;
  }
}

void TRunControl::OnScanEnd(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Scan end...");
  fAborted = item.Aborted;
  fError = item.Failed;
  fLastOper.ObjsFound = fTotObjs;
  fLastOper.SizeFound = fTotSize;
  fLastOper.ObjsRem = 0;
  fLastOper.SizeRem = 0;
  // The window offers its Clean button only for such a scan: a failed one shows its error.
  scanUsable_ = fTotObjs > 0 && !fError;
  if (scanUsable_) Log(LVL_NOTICE, "fTotObjs > 0");
}

void TRunControl::OnCleanEnd(const TUpdateItem& item) {
  Log(LVL_DEBUG, "Clean end...");
  fAborted = item.Aborted;
  fError = item.Failed;
  fLastOper.ObjsRem = fLastOper.ObjsFound - fTotObjs;
  fLastOper.SizeRem = fLastOper.SizeFound - fTotSize;
  if (AnyRecordLeft()) Log(LVL_NOTICE, "List count > 0");
}

bool TRunControl::StoreLastOperation(TConfig& config) const {
  TOptions& o = config.Options;
  o.OperTime = fLastOper.OperTime;
  o.ObjsFound = fLastOper.ObjsFound;
  o.SizeFound = fLastOper.SizeFound;
  o.ObjsRem = fLastOper.ObjsRem;
  o.SizeRem = fLastOper.SizeRem;
  return config.Save();
}

}  // namespace tnx
