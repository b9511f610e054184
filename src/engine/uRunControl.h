// The run control both front ends share: a scan or a clean started on the core thread, the
// engine's messages turned into the running totals and the figures of the last operation, the
// rule for when a clean may run, and those figures stored into the options. The front end
// shows what it likes of it; everything here runs on the thread that owns the engine's window.
#pragma once

#include <windows.h>

#include <cstdint>

#include "uConfig.h"
#include "uCore.h"
#include "uCoreThread.h"
#include "uDateTime.h"
#include "uTrace.h"

namespace tnx {

// The figures a scan and the cleans after it store into the options.
struct TLastOperation {
  TDateTime OperTime = 0;  // the scan's start
  int64_t ObjsFound = 0;
  int64_t SizeFound = 0;
  int64_t ObjsRem = 0;
  int64_t SizeRem = 0;
};

// The figures of a scan-and-clean cycle as the engine's messages make them: the running totals
// (up with WM_CORE_FOUND, down with WM_CORE_CLEANED), the last end's flags, the start time and the
// figures of the last operation. The run control keeps them; the window shows them as they are.
class TRunFigures {
 public:
  // The totals and flags reset; the scan's start is the last operation's time.
  void ScanStarted(TDateTime now);
  // The flags reset; the totals go on from the scan's and the last operation keeps its time.
  void CleanStarted(TDateTime now);
  void Found(int64_t count, int64_t size);
  void Cleaned(int64_t count, int64_t size);
  // The last operation found the totals and removed nothing yet.
  void ScanEnded(bool aborted, bool failed);
  // The last operation removed what the totals went down by since the scan's end.
  void CleanEnded(bool aborted, bool failed);

  int64_t TotObjs() const { return fTotObjs; }
  int64_t TotSize() const { return fTotSize; }
  bool Aborted() const { return fAborted; }
  bool Error() const { return fError; }
  TDateTime StartTime() const { return fStartTime; }
  const TLastOperation& LastOperation() const { return fLastOper; }

 private:
  int64_t fTotObjs = 0;
  int64_t fTotSize = 0;
  bool fAborted = false;
  bool fError = false;
  TDateTime fStartTime = 0;
  TLastOperation fLastOper;
};

class TRunControl {
 public:
  TRunControl(TCoreThread& thread, TTrace* trace);
  TRunControl(const TRunControl&) = delete;
  TRunControl& operator=(const TRunControl&) = delete;

  // A scan with a full copy of `options`: the totals and flags reset, FoundObjects emptied, the
  // start time taken, the thread woken and started (trace "Starting OPTYPE_SCAN...", "Clearing
  // existing list...", "Resume thread..."). False, and nothing done, while a run is active (from
  // a start to its end message; the next start may follow the end message at once).
  bool StartScan(const TOptions& options);
  // A clean may run: no run is active, the scan that filled FoundObjects did not fail and found
  // objects, and a record of it is left (a clean that removed everything leaves nothing to
  // clean). A stopped scan may be cleaned: its records are what the report shows.
  bool CanClean() const;
  // A clean of the checked records with a full copy of `options` (trace "Starting
  // OPTYPE_CLEAN..."); the totals go on from the scan's. False, and nothing done, unless
  // CanClean.
  bool StartClean(const TOptions& options);

  // One message of the window procedure. For an engine message it takes over the record in
  // `wp` (freed here), applies it to the totals and the flags with the trace lines of a run,
  // copies it into `item` and returns true; an end message (even one without a record) ends the
  // run. An end without a record says nothing of success: it counts as a failure (item.Failed).
  // False for every other message and for the three progress messages without a record.
  bool Handle(UINT message, WPARAM wp, TUpdateItem& item);

  // The figures of the last operation written into OperTime, ObjsFound, SizeFound, ObjsRem and
  // SizeRem (UpdateTime stays), then the configuration saved; what Save returns.
  bool StoreLastOperation(TConfig& config) const;

  // Between a start and its end message.
  bool Running() const { return running_; }
  // OPTYPE_SCAN or OPTYPE_CLEAN of the last start; 0 before the first.
  int32_t Operation() const { return operation_; }

  // The figures of the run: the totals go up with WM_CORE_FOUND and down with WM_CORE_CLEANED;
  // the flags are the last end message's.
  const TRunFigures& Figures() const { return figures_; }
  int64_t TotObjs() const { return figures_.TotObjs(); }
  int64_t TotSize() const { return figures_.TotSize(); }
  bool Aborted() const { return figures_.Aborted(); }
  bool Error() const { return figures_.Error(); }
  TDateTime StartTime() const { return figures_.StartTime(); }
  const TLastOperation& LastOperation() const { return figures_.LastOperation(); }

 private:
  void Log(int32_t level, const std::string& text);
  void OnScanEnd(const TUpdateItem& item);
  void OnCleanEnd(const TUpdateItem& item);

  TCoreThread& thread_;
  TTrace* trace_;
  bool running_ = false;
  int32_t operation_ = 0;
  bool scanUsable_ = false;  // the scan that filled FoundObjects ended without failure and found objects
  TRunFigures figures_;
};

// Whether FoundObjects holds a record (a clean empties the slots of what it removed).
bool AnyRecordLeft();

}  // namespace tnx
