// The report as the window's tree shows it: the tree-list source over the engine's report
// (uReportRows), which builds, orders and names the rows for the console as well. Group g is the
// report's row g, item i of it the row's i-th item; the texts are made when a row is painted, the
// check marks are the records' Checked flags. Also the text of a saved list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uCore.h"
#include "uReportRows.h"
#include "uTreeList.h"

namespace tnx {

class TReportTree : public ITreeListSource {
 public:
  // The report of the records (see TReport::Build); the tree refers to the list's records.
  void Build(const TFileRecList& records, const TReportSettings& settings) {
    report_.Build(records.Items(), settings);
  }
  void Clear() { report_.Clear(); }

  // The header click (see TReport::Sort); `order` receives for each new category position its
  // old one (for the tree's group state).
  void Sort(int column, bool descending, std::vector<int>* order = nullptr) {
    report_.Sort(column, descending, order);
  }

  const std::vector<TReportRow>& Categories() const { return report_.Rows; }
  const TReportSettings& Settings() const { return report_.Settings; }
  // The record behind an item row (null for a slot the engine emptied meanwhile).
  TFileRec* Record(int group, int item) const;
  // The tree's cell texts: an item row's as TReport::ItemText, a category row's as CategoryText.
  std::string Text(const TTreeRow& row, int column) const;

  // The saved list: "[text, objects n, size n]" for each category row in the order shown, then
  // "    path, type n, count n, size n" for each of its item rows; each line ends in CR LF.
  std::string ListText() const;

  // Memory the report keeps beyond the records, in bytes (the benchmark's figure).
  size_t MemoryUsed() const { return report_.MemoryUsed(); }

  // ITreeListSource.
  int GroupCount() override { return static_cast<int>(report_.Rows.size()); }
  int ItemCount(int group) override;
  std::string CellText(const TTreeRow& row, int column) override { return Text(row, column); }
  bool ItemChecked(int group, int item) override;
  void SetItemChecked(int group, int item, bool checked) override;
  bool GroupChecked(int group) override;
  void SetGroupChecked(int group, bool checked) override;
  int SetItemsChecked(int group, int items, bool checked) override;
  // The size column of a category row: its size of all the categories' sizes.
  bool GroupShare(int group, int column, int64_t& part, int64_t& total) override;

 private:
  const TReportRow* Row(int group) const;

  TReport report_;
};

}  // namespace tnx
