// The report as the window's tree shows it: FoundObjects grouped into category rows by the
// report's category table, each item row only the index of its record (the texts are made when
// a row is painted), the check rules that write the records' Checked flags, the header-click
// sorting, and the text of a saved list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uCore.h"
#include "uReportRows.h"
#include "uTreeList.h"

namespace tnx {

// One category row. Its items are indices into the record list the report was built from.
struct TReportCategory {
  int32_t RowType = 0;
  std::string Display;
  int64_t Count = 0;
  int64_t Size = 0;
  bool ShowsItems = true;  // false for the Internet Explorer cache without IEShowFiles
  std::vector<uint32_t> Items;
};

class TReportTree : public ITreeListSource {
 public:
  // Algorithms of the report build: the categories in the order their first record was met,
  // the items in record order, the MRU lists (type 21) first in their row, each of them placed
  // above the one before; a record without a row is not shown. Null slots are skipped.
  void Build(const TFileRecList& records, const TReportSettings& settings);
  void Clear();

  // The header click: column 1 sorts the category rows by count, column 2 the category rows and
  // then the items of every row by size; rows that compare equal keep their order. `order`
  // receives for each new category position its old one (for the tree's group state).
  void Sort(int column, bool descending, std::vector<int>* order = nullptr);

  const std::vector<TReportCategory>& Categories() const { return categories_; }
  const TReportSettings& Settings() const { return settings_; }
  // The record behind an item row (null for a slot the engine emptied meanwhile).
  TFileRec* Record(int group, int item) const;
  // The tree's cell texts: column 0 the record's Name, else its shown path (the category text
  // for a category row); column 1 the count, empty for -1; column 2 the size through FormatSize.
  std::string Text(const TTreeRow& row, int column) const;

  // The saved list: "[text, objects n, size n]" for each category row in the order shown, then
  // "    path, type n, count n, size n" for each of its item rows; each line ends in CR LF.
  std::string ListText() const;

  // Memory the report keeps beyond the records, in bytes (the benchmark's figure).
  size_t MemoryUsed() const;

  // ITreeListSource.
  int GroupCount() override { return static_cast<int>(categories_.size()); }
  int ItemCount(int group) override;
  std::string CellText(const TTreeRow& row, int column) override { return Text(row, column); }
  bool ItemChecked(int group, int item) override;
  void SetItemChecked(int group, int item, bool checked) override;
  bool GroupChecked(int group) override;
  void SetGroupChecked(int group, bool checked) override;
  int SetItemsChecked(int group, int items, bool checked) override;

 private:
  const TFileRecList* records_ = nullptr;
  TReportSettings settings_;
  std::vector<TReportCategory> categories_;
};

}  // namespace tnx
