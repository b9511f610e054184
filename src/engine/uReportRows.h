// The rows of the report: the found objects grouped into category rows with their fixed English
// texts, counts and sizes, the shown paths, the check rule and the sorting. Pure data: the
// report tree of the window and the console program both show these rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uCommunityDefs.h"
#include "uCore.h"
#include "uOptions.h"

namespace tnx {

constexpr uint8_t ROW_KIND_ITEM = 0;
constexpr uint8_t ROW_KIND_CATEGORY = 1;

// Columns of the report.
constexpr int REPORT_COL_NAME = 0;
constexpr int REPORT_COL_COUNT = 1;
constexpr int REPORT_COL_SIZE = 2;

// One row. A category row holds its item rows; an item row points at its found object.
struct TReportRow {
  uint8_t Kind = ROW_KIND_ITEM;
  int32_t RowType = 0;  // category rows only
  std::string Path;
  std::string Display;
  std::string Name;
  int64_t Count = 0;
  int64_t Size = 0;
  TFileRec* FileRec = nullptr;  // item rows only
  bool Checked = false;         // the row's check mark as built
  std::vector<TReportRow> Items;
};

// The options a report is built with.
struct TReportSettings {
  bool IEShowFiles = false;  // Core.IEShowFiles: Internet Explorer cache files get item rows
  bool HidePath = false;     // shortened paths
  bool SelFoundObjs = false; // category rows start checked
  const TCustomDefineList* CustomDefines = nullptr;
  // The community entries the scan ran with; each entry's files and registry objects share one
  // row named after it.
  std::shared_ptr<const TCommunityDefs> Community;
  static TReportSettings From(const TOptions& o);
};

// The category row a record belongs to: false when the record has no row and is not shown
// (ids 0, 12, 23 to 255, an application index beyond the loaded scripts, a community entry
// beyond the loaded file). `slot` tells rows apart (types 4 and 21 share one, so do 10 and 11,
// 14 and 15, an entry's files and its registry objects, ...).
struct TRowCategory {
  int slot = -1;
  int32_t rowType = 0;
  std::string text;
};
bool CategoryRowOf(int32_t type, const TCustomDefineList* defines, TRowCategory& category,
                   const TCommunityDefs* community = nullptr);

// The path as an item row shows it.
std::string DisplayPath(const TFileRec& rec, bool hidePath);

class TReport {
 public:
  // Category rows in the order their first record was met, items in record order (the records
  // of type 21 first in their row). Null slots are skipped.
  void Build(const std::vector<TFileRec*>& records, const TReportSettings& settings);
  // The order of a header click: column 1 sorts the category rows by count, column 2 sorts the
  // category rows and then the items of each by size; other columns leave the order. Rows that
  // compare equal keep their order.
  void Sort(int column, bool descending);
  // A check mark set on a row: the records behind it take it (Checked), as the tree's check
  // event does; `records` is the list the report was built from, for the Internet Explorer
  // cache row that has no item rows.
  void SetChecked(TReportRow& row, bool checked, const std::vector<TFileRec*>& records);

  std::vector<TReportRow> Rows;
  TReportSettings Settings;
};

// The text of a cell of columns 0 and 1: Name (else Display); Count, empty when it is -1.
// Column 2 is the size through the system-services library's FormatSize.
std::string CellText(const TReportRow& row, int column);

}  // namespace tnx
