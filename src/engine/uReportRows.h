// The rows of the report: the found objects grouped into category rows with their fixed English
// texts, counts and sizes, the shown paths, the check rule and the sorting. Pure data: the
// report tree of the window and the console program both show these rows.
//
// The report refers to its records by index and copies nothing of them. Build takes a list of
// records (FoundObjects.Items(), or any vector of them) and keeps a reference to it; a category
// row holds, for each of its item rows, the index of that row's record in the list, in display
// order, and every text of an item row is made from its record when it is asked for. An item row
// costs one 32-bit index, so a report of a million objects costs 4 MB beyond the records.
//
//   TReport report;
//   report.Build(FoundObjects.Items(), TReportSettings::From(options));
//   report.Sort(REPORT_COL_SIZE, true);
//   for (size_t r = 0; r < report.Rows.size(); ++r) {          // the category rows
//     const TReportRow& row = report.Rows[r];
//     CategoryText(row, REPORT_COL_NAME); row.Count; row.Size; row.Checked;
//     for (uint32_t item : row.Items) {                          // its item rows
//       report.ItemText(item, REPORT_COL_NAME);                  // the cells, made now
//       report.Record(item);                                     // Path, Type, Checked ...
//     }
//   }
//   report.SetChecked(report.Rows[r], false);                    // a category row's check mark
//   report.SetItemChecked(item, true);                           // an item row's
// A tree node needs only a category row's position or an item's record index. The list must keep
// its slots while the report is used; a clean empties slots, and the report is built anew after
// it (an emptied slot reads as an item without record: empty texts, nothing to check).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uCommunityDefs.h"
#include "uCore.h"
#include "uOptions.h"

namespace tnx {

// Columns of the report.
constexpr int REPORT_COL_NAME = 0;
constexpr int REPORT_COL_COUNT = 1;
constexpr int REPORT_COL_SIZE = 2;

// A category row with its item rows.
struct TReportRow {
  int32_t RowType = 0;
  std::string Display;  // the category's text
  int64_t Count = 0;    // its records' EffectiveCount summed
  int64_t Size = 0;
  bool Checked = false;        // the row's check mark as built
  // False for the Internet Explorer cache without IEShowFiles: the row has no item rows and
  // stands for its records itself.
  bool ShowsItems = true;
  std::vector<uint32_t> Items;  // its item rows: the indexes of their records in the report's list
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
  // The entries the scan found while their program ran (TCore::RunningEntries): their rows say
  // "close it to clean" and start unchecked, as their objects do.
  TStringList HeldEntries;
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
  // Category rows in the order their first record was met, items in record order but for the
  // MRU lists (type 21): each goes above the items of its row met before it, so the last one met
  // comes first. A record without a row is not shown, and unchecked. Null slots are skipped. The
  // report refers to `records` (the vector, whose slots may be emptied or added to meanwhile).
  void Build(const std::vector<TFileRec*>& records, const TReportSettings& settings);
  // No rows, no records; the memory of the rows is given back.
  void Clear();
  // The order of a header click: column 1 sorts the category rows by count, column 2 sorts the
  // category rows and then the items of each by size; other columns leave the order. Rows that
  // compare equal keep their order. `order` receives for each new row position its old one.
  void Sort(int column, bool descending, std::vector<int>* order = nullptr);
  // A check mark set on a category row: the records behind it take it (Checked), as the tree's
  // check event does, the Internet Explorer cache row without item rows included.
  void SetChecked(TReportRow& row, bool checked);
  // A check mark set on an item row: its record takes it.
  void SetItemChecked(uint32_t item, bool checked);
  // Whether every record behind a row is checked (false when it has none).
  bool RecordsChecked(const TReportRow& row) const;

  // The record of an item row; null for a slot a clean emptied.
  TFileRec* Record(uint32_t item) const;
  // The cells of an item row: column 0 its record's Name, else its shown path; column 1 its
  // Count, empty when -1; column 2 its size.
  std::string ItemText(uint32_t item, int column) const;
  std::string ItemDisplay(uint32_t item) const;

  // Memory the report keeps beyond the records, in bytes (the benchmark's figure).
  size_t MemoryUsed() const;

  std::vector<TReportRow> Rows;
  TReportSettings Settings;

 private:
  const std::vector<TFileRec*>* records_ = nullptr;
};

// The text of a category row's cell: its text, its Count, its size through the
// system-services library's FormatSize.
std::string CategoryText(const TReportRow& row, int column);

}  // namespace tnx
