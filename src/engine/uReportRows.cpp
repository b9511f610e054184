// The report's rows: category table, shown paths, building by index, check rule, sorting and cells.
#include "uReportRows.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "uCommunityIds.h"
#include "uCustomDefine.h"
#include "uMiscWrapper.h"
#include "uStableSort.h"
#include "uStrUtils.h"

namespace tnx {

namespace {

// The fixed category rows. Records of the types on one line share its row; the row texts are
// the report's own English texts, not the engine's category names.
struct TFixedRow {
  int32_t types[2];
  int32_t rowType;
  const char* text;
};
const TFixedRow kFixedRows[] = {
    {{CAT_COOKIES, -1}, 1, "Tracking Cookies"},
    {{CAT_IECACHE, -1}, 2, "Internet Explorer Cache"},
    {{CAT_RECENTS, -1}, 3, "User Recents"},
    {{CAT_USERTEMP, CAT_MRU}, 0, "User Junk files"},
    {{CAT_WINUPDATES, -1}, 5, "Windows Updates Uninstallation files"},
    {{CAT_WINTEMP, -1}, 6, "Temporary Windows files"},
    {{CAT_SYSJUNK, -1}, 7, "System Junk files"},
    {{CAT_PREFETCH, -1}, 8, "Prefetch files"},
    {{CAT_IEUPDATES, -1}, 9, "Internet Explorer Updates Uninstallation files"},
    {{CAT_OLDELETED, CAT_OLJUNK}, 0, "Microsoft Office files"},
    {{CAT_OEDELETED, -1}, 0, "Outlook Express"},
    {{CAT_FFCACHE, CAT_FFCOOKIES}, 0, "Mozilla FireFox"},
    {{CAT_WINUPDORPHAN, -1}, 16, "Windows Updates Orphan Uninstallation files"},
    {{CAT_IEHISTORY, CAT_IEADDRBAR}, 0, "Internet Explorer Additional"},
    {{CAT_FLOCKCACHE, CAT_FLOCKCOOKIES}, 0, "Flock Browser"},
    {{CAT_DBCACHE, -1}, 22, "User db cache files"},
};
constexpr int kFixedCount = static_cast<int>(sizeof kFixedRows / sizeof kFixedRows[0]);
// Slots: the fixed rows, then one per application script, then one per community entry.
constexpr int kScriptSlots = CAT_SCRIPT_LAST - CAT_SCRIPT_FIRST + 1;
constexpr int kCommunityFirstSlot = kFixedCount + kScriptSlots;

// The last two folder names and the file name: c:\a\b\c\file.txt gives b\c\file.txt.
std::string LastThreeParts(const std::string& path) {
  size_t start = path.size();
  for (int found = 0; found < 3; ++found) {
    const size_t p = start == 0 ? std::string::npos : path.rfind('\\', start - 1);
    if (p == std::string::npos) return path;
    start = p;
  }
  return path.substr(start + 1);
}

bool Less(const TReportRow& a, const TReportRow& b, int column) {
  return column == REPORT_COL_COUNT ? a.Count < b.Count : a.Size < b.Size;
}

std::string CountText(int64_t count) {
  return count == -1 ? std::string() : StrFormat("%lld", static_cast<long long>(count));
}

}  // namespace

TReportSettings TReportSettings::From(const TOptions& o) {
  TReportSettings s;
  s.IEShowFiles = o.Core.IEShowFiles;
  s.HidePath = o.HidePath;
  s.SelFoundObjs = o.SelFoundObjs;
  s.CustomDefines = o.Core.CustomDefines;
  s.Community = o.Core.Community.Defs;
  return s;
}

bool CategoryRowOf(int32_t type, const TCustomDefineList* defines, TRowCategory& category,
                   const TCommunityDefs* community) {
  // Before the scripts' bit test: community ids may have bit 8 set.
  size_t entry = 0;
  if (CommunityEntryIndex(type, entry)) {
    int32_t filesId = 0;
    if (!community || entry >= community->Entries.size() || !CommunityFilesCategory(entry, filesId)) return false;
    category.slot = kCommunityFirstSlot + static_cast<int>(entry);
    category.rowType = filesId;
    category.text = community->Entries[entry].Name;
    return true;
  }
  if (IsScriptCategory(type)) {
    // An application's records: the low 8 bits are its position in the list of scripts. A
    // position beyond the list (the scripts were reloaded since the scan) has no row.
    const size_t index = static_cast<size_t>(type & 0xFF);
    if (!defines || index >= defines->size() || !(*defines)[index]) return false;
    category.slot = kFixedCount + static_cast<int>(index);
    category.rowType = type;
    category.text = (*defines)[index]->Display;
    return true;
  }
  for (int i = 0; i < kFixedCount; ++i) {
    const TFixedRow& row = kFixedRows[i];
    if (row.types[0] == type || row.types[1] == type) {
      category.slot = i;
      category.rowType = row.rowType;
      category.text = row.text;
      return true;
    }
  }
  return false;
}

std::string DisplayPath(const TFileRec& rec, bool hidePath) {
  if (!hidePath) return rec.Path;
  if (rec.Type == CAT_MRU) return LastThreeParts(rec.Path);
  std::string shown = rec.Path;
  const std::string& root = rec.Root.str();
  if (!root.empty()) {
    const size_t at = LowerAZ(shown).find(LowerAZ(root));
    if (at != std::string::npos) shown.erase(at, root.size());
  }
  return shown;
}

void TReport::Build(const std::vector<TFileRec*>& records, const TReportSettings& settings) {
  Clear();
  Settings = settings;
  records_ = &records;
  const size_t entries = settings.Community ? settings.Community->Entries.size() : 0;
  // Slot -> index into Rows, -1 until the slot's first record is met.
  std::vector<int> rowOf(static_cast<size_t>(kCommunityFirstSlot) + entries, -1);
  std::vector<std::vector<uint32_t>> mru;  // per row: its MRU records, in the order met
  for (size_t i = 0; i < records.size(); ++i) {
    TFileRec* rec = records[i];
    if (!rec) continue;
    TRowCategory cat;
    if (!CategoryRowOf(rec->Type, settings.CustomDefines, cat, settings.Community.get())) {
      // No row shows it (its application or entry is gone from the lists): never removed unseen.
      rec->Checked = false;
      continue;
    }
    int& index = rowOf[static_cast<size_t>(cat.slot)];
    if (index < 0) {
      TReportRow row;
      row.RowType = cat.rowType;
      row.Display = cat.text;
      row.Checked = settings.SelFoundObjs;
      row.ShowsItems = !(cat.rowType == CAT_IECACHE && !settings.IEShowFiles);
      // An entry whose program ran: its objects are left unchecked, and the row says why.
      size_t entry = 0;
      if (!settings.HeldEntries.empty() && CommunityEntryIndex(rec->Type, entry) &&
          std::find(settings.HeldEntries.begin(), settings.HeldEntries.end(), cat.text) != settings.HeldEntries.end()) {
        row.Display += " (close it to clean)";
        row.Checked = false;
      }
      Rows.push_back(std::move(row));
      mru.emplace_back();
      index = static_cast<int>(Rows.size()) - 1;
    }
    TReportRow& category = Rows[static_cast<size_t>(index)];
    if (category.ShowsItems) {
      if (rec->Type == CAT_MRU) mru[static_cast<size_t>(index)].push_back(static_cast<uint32_t>(i));
      else category.Items.push_back(static_cast<uint32_t>(i));
    }
    // A count of -1 stands for one object, as in every other total.
    category.Count += EffectiveCount(rec->Count);
    category.Size += rec->Size;
  }
  // The MRU lists go above the temp files of their row, the last one met first.
  for (size_t k = 0; k < Rows.size(); ++k) {
    std::vector<uint32_t>& first = mru[k];
    std::vector<uint32_t>& items = Rows[k].Items;
    if (!first.empty()) {
      std::reverse(first.begin(), first.end());
      first.insert(first.end(), items.begin(), items.end());
      items.swap(first);
    }
    items.shrink_to_fit();
  }
}

void TReport::Clear() {
  Rows.clear();
  Rows.shrink_to_fit();
  records_ = nullptr;
}

void TReport::Sort(int column, bool descending, std::vector<int>* order) {
  std::vector<int> perm(Rows.size());
  std::iota(perm.begin(), perm.end(), 0);
  if (column == REPORT_COL_COUNT || column == REPORT_COL_SIZE) {
    StableSortBy(perm, [&](int a, int b) {
      const TReportRow& ra = Rows[static_cast<size_t>(a)];
      const TReportRow& rb = Rows[static_cast<size_t>(b)];
      return descending ? Less(rb, ra, column) : Less(ra, rb, column);
    });
    std::vector<TReportRow> sorted;
    sorted.reserve(Rows.size());
    for (int i : perm) sorted.push_back(std::move(Rows[static_cast<size_t>(i)]));
    Rows.swap(sorted);
  }
  if (column == REPORT_COL_SIZE) {
    // Sizes side by side with their indices: the sort reads no record twice.
    std::vector<std::pair<int64_t, uint32_t>> keyed;
    for (TReportRow& row : Rows) {
      keyed.clear();
      keyed.reserve(row.Items.size());
      for (uint32_t item : row.Items) {
        const TFileRec* r = Record(item);
        keyed.emplace_back(r ? r->Size : 0, item);
      }
      StableSortBy(keyed, [&](const std::pair<int64_t, uint32_t>& a, const std::pair<int64_t, uint32_t>& b) {
        return descending ? b.first < a.first : a.first < b.first;
      });
      for (size_t k = 0; k < keyed.size(); ++k) row.Items[k] = keyed[k].second;
    }
  }
  if (order) *order = std::move(perm);
}

TFileRec* TReport::Record(uint32_t item) const {
  return records_ && item < records_->size() ? (*records_)[item] : nullptr;
}

void TReport::SetItemChecked(uint32_t item, bool checked) {
  if (TFileRec* r = Record(item)) r->Checked = checked;
}

void TReport::SetChecked(TReportRow& row, bool checked) {
  row.Checked = checked;
  if (!row.ShowsItems) {
    // The Internet Explorer cache without item rows stands for every record of its type.
    if (records_)
      for (TFileRec* rec : *records_)
        if (rec && rec->Type == CAT_IECACHE) rec->Checked = checked;
    return;
  }
  for (uint32_t item : row.Items) SetItemChecked(item, checked);
}

bool TReport::RecordsChecked(const TReportRow& row) const {
  bool any = false;
  if (!row.ShowsItems) {
    if (!records_) return false;
    for (const TFileRec* rec : *records_) {
      if (!rec || rec->Type != CAT_IECACHE) continue;
      if (!rec->Checked) return false;
      any = true;
    }
    return any;
  }
  for (uint32_t item : row.Items) {
    const TFileRec* rec = Record(item);
    if (!rec) continue;
    if (!rec->Checked) return false;
    any = true;
  }
  return any;
}

size_t TReport::MemoryUsed() const {
  size_t bytes = Rows.capacity() * sizeof(TReportRow);
  for (const TReportRow& row : Rows) bytes += row.Items.capacity() * sizeof(uint32_t) + row.Display.capacity();
  return bytes;
}

std::string TReport::ItemDisplay(uint32_t item) const {
  const TFileRec* r = Record(item);
  return r ? DisplayPath(*r, Settings.HidePath) : std::string();
}

std::string TReport::ItemText(uint32_t item, int column) const {
  const TFileRec* r = Record(item);
  if (!r) return std::string();
  switch (column) {
    case REPORT_COL_NAME: return r->Name.empty() ? DisplayPath(*r, Settings.HidePath) : r->Name.str();
    case REPORT_COL_COUNT: return CountText(r->Count);
    case REPORT_COL_SIZE: return misc::FormatSize(r->Size);
    default: return std::string();
  }
}

std::string CategoryText(const TReportRow& row, int column) {
  switch (column) {
    case REPORT_COL_NAME: return row.Display;
    case REPORT_COL_COUNT: return CountText(row.Count);
    case REPORT_COL_SIZE: return misc::FormatSize(row.Size);
    default: return std::string();
  }
}

}  // namespace tnx
