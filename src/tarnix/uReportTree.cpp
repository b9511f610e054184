// The report's categories over record indices: building, sorting, cell texts, check rules and
// the saved list's text.
#include "uReportTree.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "uCommunityIds.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"

namespace tnx {

void TReportTree::Clear() {
  categories_.clear();
  categories_.shrink_to_fit();
  records_ = nullptr;
}

void TReportTree::Build(const TFileRecList& records, const TReportSettings& settings) {
  Clear();
  records_ = &records;
  settings_ = settings;
  std::vector<int> rowOf;                   // category slot -> index into categories_, -1 until met
  std::vector<std::vector<uint32_t>> mru;   // per category: its MRU records, in the order met
  for (size_t i = 0; i < records.Count(); ++i) {
    TFileRec* rec = records[i];
    if (!rec) continue;
    TRowCategory cat;
    if (!CategoryRowOf(rec->Type, settings.CustomDefines, cat, settings.Community.get())) {
      // No row shows it (its application or entry is gone from the lists): never removed unseen.
      rec->Checked = false;
      continue;
    }
    if (static_cast<size_t>(cat.slot) >= rowOf.size()) rowOf.resize(static_cast<size_t>(cat.slot) + 1, -1);
    int& index = rowOf[static_cast<size_t>(cat.slot)];
    if (index < 0) {
      TReportCategory c;
      c.RowType = cat.rowType;
      c.Display = cat.text;
      // An entry whose program ran: its objects are unchecked, and the row says why.
      size_t entry = 0;
      if (!settings.HeldEntries.empty() && CommunityEntryIndex(rec->Type, entry) &&
          std::find(settings.HeldEntries.begin(), settings.HeldEntries.end(), cat.text) != settings.HeldEntries.end())
        c.Display += " (close it to clean)";
      c.ShowsItems = !(cat.rowType == CAT_IECACHE && !settings.IEShowFiles);
      categories_.push_back(std::move(c));
      mru.emplace_back();
      index = static_cast<int>(categories_.size()) - 1;
    }
    TReportCategory& c = categories_[static_cast<size_t>(index)];
    if (c.ShowsItems) {
      if (rec->Type == CAT_MRU)
        mru[static_cast<size_t>(index)].push_back(static_cast<uint32_t>(i));
      else
        c.Items.push_back(static_cast<uint32_t>(i));
    }
    // A count of -1 stands for one object, as in every other total.
    c.Count += EffectiveCount(rec->Count);
    c.Size += rec->Size;
  }
  // Each MRU record goes above the items of its row met before it: the last one met comes first.
  for (size_t k = 0; k < categories_.size(); ++k) {
    std::vector<uint32_t>& first = mru[k];
    std::vector<uint32_t>& items = categories_[k].Items;
    if (!first.empty()) {
      std::reverse(first.begin(), first.end());
      first.insert(first.end(), items.begin(), items.end());
      items.swap(first);
    }
    items.shrink_to_fit();
  }
}

void TReportTree::Sort(int column, bool descending, std::vector<int>* order) {
  std::vector<int> perm(categories_.size());
  std::iota(perm.begin(), perm.end(), 0);
  if (column == REPORT_COL_COUNT || column == REPORT_COL_SIZE) {
    auto key = [&](int i) {
      const TReportCategory& c = categories_[static_cast<size_t>(i)];
      return column == REPORT_COL_COUNT ? c.Count : c.Size;
    };
    std::stable_sort(perm.begin(), perm.end(),
                     [&](int a, int b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    std::vector<TReportCategory> sorted;
    sorted.reserve(categories_.size());
    for (int i : perm) sorted.push_back(std::move(categories_[static_cast<size_t>(i)]));
    categories_.swap(sorted);
  }
  if (column == REPORT_COL_SIZE && records_) {
    // Sizes side by side with their indices: the sort reads no record twice.
    std::vector<std::pair<int64_t, uint32_t>> keyed;
    for (TReportCategory& c : categories_) {
      keyed.clear();
      keyed.reserve(c.Items.size());
      for (uint32_t i : c.Items) {
        const TFileRec* rec = (*records_)[i];
        keyed.emplace_back(rec ? rec->Size : 0, i);
      }
      std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
      });
      for (size_t k = 0; k < keyed.size(); ++k) c.Items[k] = keyed[k].second;
    }
  }
  if (order) *order = perm;
}

TFileRec* TReportTree::Record(int group, int item) const {
  if (!records_ || group < 0 || group >= static_cast<int>(categories_.size())) return nullptr;
  const TReportCategory& c = categories_[static_cast<size_t>(group)];
  if (item < 0 || item >= static_cast<int>(c.Items.size())) return nullptr;
  const uint32_t index = c.Items[static_cast<size_t>(item)];
  return index < records_->Count() ? (*records_)[index] : nullptr;
}

std::string TReportTree::Text(const TTreeRow& row, int column) const {
  if (row.Group < 0 || row.Group >= static_cast<int>(categories_.size())) return std::string();
  int64_t count = 0, size = 0;
  if (row.IsGroup()) {
    const TReportCategory& c = categories_[static_cast<size_t>(row.Group)];
    if (column == REPORT_COL_NAME) return c.Display;
    count = c.Count;
    size = c.Size;
  } else {
    const TFileRec* rec = Record(row.Group, row.Item);
    if (!rec) return std::string();
    if (column == REPORT_COL_NAME) return rec->Name.empty() ? DisplayPath(*rec, settings_.HidePath) : rec->Name.str();
    count = rec->Count;
    size = rec->Size;
  }
  if (column == REPORT_COL_COUNT) return count == -1 ? std::string() : StrFormat("%lld", static_cast<long long>(count));
  if (column == REPORT_COL_SIZE) return misc::FormatSize(size);
  return std::string();
}

int TReportTree::ItemCount(int group) {
  if (group < 0 || group >= static_cast<int>(categories_.size())) return 0;
  return static_cast<int>(categories_[static_cast<size_t>(group)].Items.size());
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
  if (!records_ || group < 0 || group >= static_cast<int>(categories_.size())) return false;
  bool any = false;
  for (const TFileRec* rec : *records_) {
    if (!rec || rec->Type != CAT_IECACHE) continue;
    if (!rec->Checked) return false;
    any = true;
  }
  return any;
}

void TReportTree::SetGroupChecked(int group, bool checked) {
  if (!records_ || group < 0 || group >= static_cast<int>(categories_.size())) return;
  if (categories_[static_cast<size_t>(group)].ShowsItems) return;  // the tree passes it to the items
  for (TFileRec* rec : *records_)
    if (rec && rec->Type == CAT_IECACHE) rec->Checked = checked;
}

int TReportTree::SetItemsChecked(int group, int items, bool checked) {
  if (!records_ || group < 0 || group >= static_cast<int>(categories_.size())) return 0;
  const std::vector<uint32_t>& ids = categories_[static_cast<size_t>(group)].Items;
  const size_t n = std::min(ids.size(), static_cast<size_t>(std::max(items, 0)));
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    TFileRec* rec = ids[i] < records_->Count() ? (*records_)[ids[i]] : nullptr;
    if (!rec) continue;
    rec->Checked = checked;
    if (checked) ++count;
  }
  return count;
}

std::string TReportTree::ListText() const {
  std::string out;
  for (size_t g = 0; g < categories_.size(); ++g) {
    const TReportCategory& c = categories_[g];
    out += StrFormat("[%s, objects %lld, size %lld]\r\n", c.Display.c_str(), static_cast<long long>(c.Count),
                     static_cast<long long>(c.Size));
    for (size_t i = 0; i < c.Items.size(); ++i) {
      const TFileRec* rec = Record(static_cast<int>(g), static_cast<int>(i));
      if (!rec) continue;
      // Item rows carry no type of their own: the record's category number says what it is.
      out += StrFormat("    %s, type %d, count %lld, size %lld\r\n", rec->Path.c_str(), static_cast<int>(rec->Type),
                       static_cast<long long>(rec->Count), static_cast<long long>(rec->Size));
    }
  }
  return out;
}

size_t TReportTree::MemoryUsed() const {
  size_t bytes = categories_.capacity() * sizeof(TReportCategory);
  for (const TReportCategory& c : categories_) bytes += c.Items.capacity() * sizeof(uint32_t) + c.Display.capacity();
  return bytes;
}

}  // namespace tnx
