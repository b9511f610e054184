// The report's rows: category table, shown paths, building, check rule and sorting.
#include "uReportRows.h"

#include <algorithm>

#include "uCommunityIds.h"
#include "uCustomDefine.h"
#include "uMiscWrapper.h"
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

void SortRows(std::vector<TReportRow>& rows, int column, bool descending) {
  std::stable_sort(rows.begin(), rows.end(), [&](const TReportRow& a, const TReportRow& b) {
    return descending ? Less(b, a, column) : Less(a, b, column);
  });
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
  Rows.clear();
  Settings = settings;
  const size_t entries = settings.Community ? settings.Community->Entries.size() : 0;
  // Slot -> index into Rows, -1 until the slot's first record is met.
  std::vector<int> rowOf(static_cast<size_t>(kCommunityFirstSlot) + entries, -1);
  for (TFileRec* rec : records) {
    if (!rec) continue;
    TRowCategory cat;
    if (!CategoryRowOf(rec->Type, settings.CustomDefines, cat, settings.Community.get())) continue;
    int& index = rowOf[static_cast<size_t>(cat.slot)];
    if (index < 0) {
      TReportRow row;
      row.Kind = ROW_KIND_CATEGORY;
      row.RowType = cat.rowType;
      row.Display = cat.text;
      row.Checked = settings.SelFoundObjs;
      Rows.push_back(std::move(row));
      index = static_cast<int>(Rows.size()) - 1;
    }
    TReportRow& category = Rows[static_cast<size_t>(index)];
    if (rec->Type != CAT_IECACHE || settings.IEShowFiles) {
      TReportRow item;
      item.Kind = ROW_KIND_ITEM;
      item.Path = rec->Path;
      item.Display = DisplayPath(*rec, settings.HidePath);
      item.Name = rec->Name;
      item.Count = rec->Count;
      item.Size = rec->Size;
      item.FileRec = rec;
      item.Checked = category.Checked;
      // The MRU lists go above the temp files of their row.
      auto at = category.Items.end();
      if (rec->Type == CAT_MRU) at = category.Items.begin();
      category.Items.insert(at, std::move(item));
    }
    // A count of -1 stands for one object, as in every other total.
    category.Count += EffectiveCount(rec->Count);
    category.Size += rec->Size;
  }
}

void TReport::Sort(int column, bool descending) {
  if (column != REPORT_COL_COUNT && column != REPORT_COL_SIZE) return;
  SortRows(Rows, column, descending);
  if (column == REPORT_COL_SIZE)
    for (TReportRow& row : Rows) SortRows(row.Items, column, descending);
}

void TReport::SetChecked(TReportRow& row, bool checked, const std::vector<TFileRec*>& records) {
  row.Checked = checked;
  if (row.Kind == ROW_KIND_ITEM) {
    if (row.FileRec) row.FileRec->Checked = checked;
    return;
  }
  if (row.RowType == 2 && !Settings.IEShowFiles) {
    for (TFileRec* rec : records)
      if (rec && rec->Type == CAT_IECACHE) rec->Checked = checked;
    return;
  }
  for (TReportRow& item : row.Items) SetChecked(item, checked, records);
}

std::string CellText(const TReportRow& row, int column) {
  switch (column) {
    case REPORT_COL_NAME: return row.Name.empty() ? row.Display : row.Name;
    case REPORT_COL_COUNT: return row.Count == -1 ? std::string() : StrFormat("%lld", static_cast<long long>(row.Count));
    case REPORT_COL_SIZE: return misc::FormatSize(row.Size);
    default: return std::string();
  }
}

}  // namespace tnx
