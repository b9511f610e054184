// The result of a console run as text (one line per report row, the objects with --list, the
// totals, what a clean removed and what it could not remove) and as UTF-8 JSON.
#pragma once

#include <string>

#include "uConsoleApp.h"
#include "uReportRows.h"

namespace tnx {

// The report of the scan's records, sorted as the window's first report is (by size,
// largest first).
TReport ScanReport(const TRunOutcome& outcome, const TReportSettings& settings);

// The text for standard output (ANSI).
std::string ReportText(const TRunOutcome& outcome, const TReportSettings& settings, bool list);

// {"operation":...,"aborted":...,"failed":...,"found":{...},"removed":{...},"rows":[...],
//  "objects":[...]}: the rows of the scan's report, every object the scan found.
std::string ReportJson(const TRunOutcome& outcome, const TReportSettings& settings);

}  // namespace tnx
