// The tree-list source over the report's rows: cell texts, check marks and the saved list's text.
#include "uReportTree.h"

#include <algorithm>

#include "uStrUtils.h"

namespace tnx {

// Answers the tree by group and item index straight from report_, keeping no texts or check marks
// of its own. Row and Record test the indexes and give null for one out of range, which their
// callers turn into an empty text, false or zero. A check mark set here is written to the record
// itself, so the tree and the report's records cannot disagree.
const TReportRow* TReportTree::Row(int group) const {
  if (group < 0 || group >= static_cast<int>(report_.Rows.size())) return nullptr;
  return &report_.Rows[static_cast<size_t>(group)];
}

TFileRec* TReportTree::Record(int group, int item) const {
  const TReportRow* row = Row(group);
  if (!row || item < 0 || item >= static_cast<int>(row->Items.size())) return nullptr;
  return report_.Record(row->Items[static_cast<size_t>(item)]);
}

std::string TReportTree::Text(const TTreeRow& row, int column) const {
  const TReportRow* r = Row(row.Group);
  if (!r) return std::string();
  if (row.IsGroup()) return CategoryText(*r, column);
  if (row.Item < 0 || row.Item >= static_cast<int>(r->Items.size())) return std::string();
  return report_.ItemText(r->Items[static_cast<size_t>(row.Item)], column);
}

int TReportTree::ItemCount(int group) {
  const TReportRow* row = Row(group);
  return row ? static_cast<int>(row->Items.size()) : 0;
}

bool TReportTree::ItemChecked(int group, int item) {
  const TFileRec* rec = Record(group, item);
  return rec && rec->Checked;
}

void TReportTree::SetItemChecked(int group, int item, bool checked) {
  if (TFileRec* rec = Record(group, item)) rec->Checked = checked;
}

bool TReportTree::GroupChecked(int group) {
  // Only a row without item rows asks: the Internet Explorer cache, whose records it stands for.
  const TReportRow* row = Row(group);
  return row && report_.RecordsChecked(*row);
}

void TReportTree::SetGroupChecked(int group, bool checked) {
  if (!Row(group) || Row(group)->ShowsItems) return;  // the tree passes it to the items
  report_.SetChecked(report_.Rows[static_cast<size_t>(group)], checked);
}

// Sets the first `items` items of the group: a negative number counts as none, a larger one is cut
// to the row's size. Returns the number of records now checked, so clearing gives 0. With 5 items,
// one of them without a record, checking 10 returns 4.
int TReportTree::SetItemsChecked(int group, int items, bool checked) {
  const TReportRow* row = Row(group);
  if (!row) return 0;
  const size_t n = std::min(row->Items.size(), static_cast<size_t>(std::max(items, 0)));
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    TFileRec* rec = report_.Record(row->Items[i]);
    if (!rec) continue;
    rec->Checked = checked;
    if (checked) ++count;
  }
  return count;
}

bool TReportTree::GroupShare(int group, int column, int64_t& part, int64_t& total) {
  const TReportRow* row = Row(group);
  if (!row || column != REPORT_COL_SIZE) return false;
  total = 0;
  // Summed over the rows at each call, a negative size counting as 0: sizes 300, 100 and -50 give
  // the first row 300 of 400. A total of 0 returns false, as there is no share to show.
  for (const TReportRow& r : report_.Rows) total += std::max<int64_t>(r.Size, 0);
  part = std::max<int64_t>(row->Size, 0);
  return total > 0;
}

std::string TReportTree::ListText() const {
  std::string out;
  for (const TReportRow& row : report_.Rows) {
    out += StrFormat("[%s, objects %lld, size %lld]\r\n", row.Display.c_str(), static_cast<long long>(row.Count),
                     static_cast<long long>(row.Size));
    for (uint32_t item : row.Items) {
      const TFileRec* rec = report_.Record(item);
      // An item without a record gets no line, while the heading above still prints the row's own
      // figures.
      if (!rec) continue;
      // Item rows carry no type of their own: the record's category number says what it is.
      out += StrFormat("    %s, type %d, count %lld, size %lld\r\n", rec->Path.c_str(), static_cast<int>(rec->Type),
                       static_cast<long long>(rec->Count), static_cast<long long>(rec->Size));
    }
  }
  return out;
}

}  // namespace tnx
