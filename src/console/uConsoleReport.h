// The result of a console run as text (one line per report row, the objects with --list, the
// totals, what a clean removed and what it could not remove) and as UTF-8 JSON, both written as
// they are produced.
#pragma once

#include <string>
#include <vector>

#include "uConsoleApp.h"
#include "uJsonWriter.h"
#include "uReportRows.h"

namespace tnx {

// The records a run's scan found, in the order of the list: those still in it and those a clean
// removed, which the list kept aside. No record is copied.
class TRunRecords {
 public:
  explicit TRunRecords(const TFileRecList& list);
  const std::vector<TFileRec*>& All() const { return merged_.empty() ? list_.Items() : merged_; }
  bool Removed(size_t i) const { return list_.Removed(i) != nullptr; }

 private:
  const TFileRecList& list_;
  std::vector<TFileRec*> merged_;  // only after a clean removed something
};

// The report of the scan's records, sorted as the window's first report is (by size,
// largest first). It refers to `records`.
TReport ScanReport(const TRunRecords& records, const TReportSettings& settings);

// The text for standard output, piece by piece; false when a piece could not be written.
bool WriteReportText(const TRunOutcome& outcome, const TRunRecords& records, const TReportSettings& settings, bool list,
                     const TTextOut& out);

// {"operation":...,"aborted":...,"failed":...,"found":{...},"removed":{...},"rows":[...],
//  "objects":[...]}: the rows of the scan's report, every object the scan found; piece by piece.
bool WriteReportJson(const TRunOutcome& outcome, const TRunRecords& records, const TReportSettings& settings,
                     const TTextOut& out);

}  // namespace tnx
