// Stages 3 and 4 of a scan: the reduction of the folder list to roots, the folder walk with one
// listing per folder, the matching of names against the items' masks, the generic acceptance
// tests and completions, and the link rule (no reparse point is entered or taken).
#include <windows.h>

#include <exception>

#include "uCommunityIds.h"
#include "uCore.h"
#include "uCoreWalk.h"
#include "uFolderRel.h"
#include "uMiscWrapper.h"
#include "uReadAhead.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Compares two folder paths ignoring case (A to Z) and one trailing backslash on either side.
bool SameFolderAZ(const std::string& a, const std::string& b) {
  size_t na = a.size(), nb = b.size();
  if (na && a[na - 1] == '\\') --na;
  if (nb && b[nb - 1] == '\\') --nb;
  if (na != nb) return false;
  for (size_t i = 0; i < na; ++i)
    if (LowerAZ(a[i]) != LowerAZ(b[i])) return false;
  return true;
}

const char* Flag(bool b) { return b ? "-1" : "0"; }

}  // namespace

bool TWalkScope::Of(const TFolderItem& item, TWalkScope& scope) {
  if (!item.ExtInclude) return false;
  scope.Root = TSharedText(item.Root);
  scope.Include = std::make_shared<const TMaskSet>(item.ExtInclude.get());
  scope.ExtExclude = item.ExtExclude ? std::make_shared<const TMaskSet>(item.ExtExclude.get()) : nullptr;
  scope.FolderExclude = item.FolderExclude ? std::make_shared<const TMaskSet>(item.FolderExclude.get()) : nullptr;
  scope.Type = item.Type;
  scope.RemEmpty = item.RemEmpty;
  return true;
}

void TCore::AddRoot(const std::string& folder) {
  if (folder.empty() || !DirectoryExists(folder)) return;
  Roots.push_back(IncludeTrailingBackslash(folder));
}

bool TCore::CompileRoots() {
  try {
    for (const auto& slot : Items) {
      TFolderItem* item = slot.get();
      if (!item) continue;
      const std::string cand = LowerAZ(item->Folder);
      if (Roots.empty()) {
        AddRoot(cand);
        item->Nested = false;
        continue;
      }
      bool matched = false;
      for (size_t r = 0; r < Roots.size(); ++r) {
        const std::string root = LowerAZ(Roots[r]);
        const int rel = misc::IsSubFolder(cand, root);
        if (rel == FOLDER_B_IN_A) {
          if (item->SubFolders) {
            MarkNested(Roots[r]);
            Roots[r] = cand;
            matched = true;
            break;
          }
        } else if (rel == FOLDER_A_IN_B) {
          TFolderItem* owner = FindItemByRoot(cand);
          matched = true;
          // Inside a root, the item is reached from there: by the root's walk or, when that
          // walk applies no masks below, through NextItem, which looks only for nested items.
          item->Nested = true;
          if (owner && !owner->SubFolders) {
            owner->Nested = true;
            continue;
          }
          break;
        } else if (rel == FOLDER_SAME) {
          matched = true;
          break;
        } else if (rel == FOLDER_UNDECIDABLE) {
          Log(LVL_ERROR, "1)IsSubFolder(" + cand + ", " + root + ") = $ff");
          matched = true;
          break;
        }
      }
      if (!matched) {
        AddRoot(cand);
        item->Nested = false;
      }
    }

    // Roots that lie inside other roots go: walking the outer one reaches them.
    const size_t n = Roots.size();
    for (size_t i = 0; i < n; ++i) {
      const std::string a = Roots[i];
      for (size_t j = 0; j < n; ++j) {
        if (j == i || Roots[j].empty()) continue;
        const int rel = misc::IsSubFolder(a, Roots[j]);
        if (rel == FOLDER_B_IN_A) {
          MarkNested(Roots[j]);
          Roots[j].clear();
        } else if (rel == FOLDER_A_IN_B) {
          MarkNested(Roots[i]);
          Roots[i].clear();
          break;
        } else if (rel == FOLDER_SAME) {
          Roots[j].clear();
          break;
        } else if (rel == FOLDER_UNDECIDABLE) {
          Log(LVL_ERROR, "2)IsSubFolder(" + a + ", " + Roots[j] + ") = $ff");
          return false;
        }
      }
    }
    TStringList kept;
    for (std::string& r : Roots)
      if (!r.empty()) kept.push_back(std::move(r));
    Roots.swap(kept);
    return true;
  } catch (const std::exception& e) {
    Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    Fail(e.what());
    return false;
  }
}

// The items of a root that goes because it lies inside another one are reached from that one:
// they are nested now, or NextItem would never look for them (an earlier root inside a later
// item without subfolders, such as the user's temp folder inside LocalAppData, was lost).
void TCore::MarkNested(const std::string& root) {
  for (const auto& slot : Items)
    if (slot && SameFolderAZ(slot->Folder, root)) slot->Nested = true;
}

bool TCore::ProcessRoots() {
  TStageFlush flush(*this);
  const size_t workers =
      ReadAheadWorkers < 0 ? ListersFor(ProcessCores()) : static_cast<size_t>(ReadAheadWorkers);
  TReadAhead ahead(workers, Init.Options.ScanLowPriority, [this] { return IsStopped(); });
  // The walk reaches the read-ahead through readAhead_ only while it exists.
  readAhead_ = &ahead;
  struct TUse {
    TReadAhead*& slot;
    ~TUse() { slot = nullptr; }
  } use{readAhead_};
  const size_t n = Roots.size();
  std::vector<std::string> expected;
  for (size_t i = 0; i < n; ++i)
    if (!PathIsReparsePoint(Roots[i])) expected.push_back(Roots[i]);
  TReadAheadFrame frame(readAhead_, expected);
  for (size_t i = 0; i < n && !IsStopped(); ++i) {
    const std::string root = Roots[i];
    if (PathIsReparsePoint(root)) {
      Log(LVL_DEBUG, "Link skipped: " + root);
      continue;
    }
    WalkFolder(root, TWalkScopes());
  }
  return true;
}

TFolderItem* TCore::FindItemByRoot(const std::string& folder) {
  for (const auto& slot : Items) {
    TFolderItem* item = slot.get();
    if (item && !item->Done && SameFolderAZ(item->Root, folder)) return item;
  }
  return nullptr;
}

TFolderItem* TCore::NextItem(const TFolderItem* prev, bool& nested) {
  nested = false;
  const std::string prevRoot = LowerAZ(prev->Root);
  for (const auto& slot : Items) {
    TFolderItem* item = slot.get();
    if (!item || item->Done) continue;
    const std::string root = LowerAZ(item->Root);
    if (item->Nested && IsSubFolder(prevRoot, root) == FOLDER_B_IN_A) {
      nested = true;
      return item;
    }
    if (root == prevRoot) return item;
  }
  return nullptr;
}

bool TCore::HasOwnItem(const std::string& folder) {
  for (const auto& slot : Items)
    if (slot && SameFolderAZ(slot->Root, folder)) return true;
  return false;
}

bool TCore::LeadsToItem(const std::string& folder) {
  for (const auto& slot : Items) {
    const TFolderItem* item = slot.get();
    if (!item || item->Done || item->Root.empty()) continue;
    const int rel = IsSubFolder(folder, item->Root);
    if (rel == FOLDER_SAME || rel == FOLDER_B_IN_A) return true;
  }
  return false;
}

void TCore::LogItemLine(const TFolderItem* item) {
  if (!Logs(LVL_DEBUG)) return;
  if (!item) {
    Log(LVL_DEBUG, "Item found :: x = nil");
    return;
  }
  Log(LVL_DEBUG, "Item found :: ft" + std::to_string(item->Type) + " " + Flag(item->Done) + " " + Flag(item->Nested) +
                     " " + Flag(item->SubFolders) + " " + Flag(item->RemEmpty) + " " + item->Root + " " +
                     item->Folder);
}

void TCore::LogNotes(const TFolderListing& listing) {
  for (const TListingNote& n : listing.Notes) Log(n.Level, n.Text);
}

void TCore::ListFolder(const std::string& folder, TFolderListing& listing) {
  ListFolderEntries(folder, listing, [this] { return IsStopped(); });
  LogNotes(listing);
}

void TCore::TakeListing(const std::string& folder, TFolderListing& listing) {
  if (!readAhead_) return ListFolder(folder, listing);
  readAhead_->Take(folder, listing);
  LogNotes(listing);
}

void TCore::WalkFolder(const std::string& path, const TWalkScopes& scopes) {
  if (Logs(LVL_DEBUG)) Log(LVL_DEBUG, path);
  PostUpdate(WM_CORE_PROGRESS, path, false, 0, 0);

  // One listing serves every item of this folder, its masks and its subfolders.
  TFolderListing listing;
  bool listed = false;
  auto here = [&]() -> TFolderListing& {
    if (!listed) {
      TakeListing(path, listing);
      listed = true;
    }
    return listing;
  };

  TFolderItem* item = FindItemByRoot(path);
  LogItemLine(item);
  if (!item) {
    // A folder with items of its own is theirs alone, whichever walk comes by after them: only
    // the way on to the items below that are not done yet.
    if (HasOwnItem(path)) {
      WalkSubfolders(here(), path, TWalkScopes());
      return;
    }
    for (const TWalkScope& scope : scopes) ScanFiles(here(), path, scope);
    WalkSubfolders(here(), path, scopes);
    return;
  }
  do {
    TWalkScope scope;
    const bool masks = TWalkScope::Of(*item, scope);
    // A nested item that the walk could not reach is listed from its own folder.
    TFolderListing own;
    TFolderListing* list = &own;
    if (SameFolderAZ(item->Folder, path)) {
      list = &here();
    } else if (PathIsReparsePoint(item->Folder)) {
      Log(LVL_DEBUG, "Link skipped: " + item->Folder);
    } else {
      ListFolder(item->Folder, own);
    }
    if (masks) ScanFiles(*list, item->Folder, scope);
    if (item->SubFolders) {
      // The other items of this folder come along: each takes from the folder what those before
      // it left, and one walk below applies the masks of every one of them with subfolders, so
      // that none is lost and no name is taken twice.
      item->Done = true;
      TWalkScopes below;
      if (masks) below.push_back(std::move(scope));
      while (TFolderItem* other = FindItemByRoot(item->Root)) {
        LogItemLine(other);
        other->Done = true;
        TWalkScope more;
        if (!TWalkScope::Of(*other, more)) continue;
        ScanFiles(*list, item->Folder, more);
        if (other->SubFolders) below.push_back(std::move(more));
      }
      WalkSubfolders(*list, item->Folder, below);
      break;
    }
    item->Done = true;
    TFolderItem* prev = item;
    bool walked = false;
    for (;;) {
      bool nested = false;
      item = NextItem(prev, nested);
      LogItemLine(item);
      if (!item || !nested || walked) break;
      // A plain walk reaches the nested items below; items of this same folder that come after
      // a nested one in the list still wait, so look again once it is done.
      WalkSubfolders(*list, prev->Folder, TWalkScopes());
      walked = true;
      if (!item->Done) break;  // out of the walk's reach: it is listed from its own folder
    }
  } while (item && !item->Done);
}

void TCore::WalkSubfolders(const TFolderListing& listing, const std::string& path, const TWalkScopes& scopes) {
  bool excludes = false;
  for (const TWalkScope& s : scopes) excludes = excludes || s.FolderExclude;
  // The subfolders to enter, in listing order, each with the scopes that go on into it: known
  // before the first is entered (what lies below one subfolder never changes the way into
  // another), so that the read-ahead can list them while the walk is busy with the first.
  std::vector<std::string> subs;
  std::vector<size_t> scopesOf;  // NONE: `scopes` itself; else an index into `narrowed`
  std::vector<TWalkScopes> narrowed;
  constexpr size_t NONE = static_cast<size_t>(-1);
  TWalkScopes kept;
  for (const TFolderEntry& e : listing.Entries) {
    if (!e.IsDirectory()) continue;
    std::string sub;
    sub.reserve(path.size() + e.Name.size() + 1);
    sub.append(path).append(e.Name).push_back('\\');
    bool narrow = false;
    if (excludes) {
      // A folder excluded from an item's masks is not excluded from the items of its own that
      // lie there (the IE cache inside the profiles folder that a drive scan leaves out).
      const std::string lower = LowerAZ(sub);
      kept.clear();
      for (const TWalkScope& s : scopes)
        if (!s.FolderExclude || !s.FolderExclude->MatchesAny(lower)) kept.push_back(s);
      narrow = kept.size() != scopes.size();
    }
    // A walk without masks finds nothing itself; it only has to reach the items below it.
    if ((narrow ? kept.empty() : scopes.empty()) && !LeadsToItem(sub)) continue;
    if (narrow) {
      narrowed.push_back(std::move(kept));
      kept = TWalkScopes();
    }
    scopesOf.push_back(narrow ? narrowed.size() - 1 : NONE);
    subs.push_back(std::move(sub));
  }
  TReadAheadFrame frame(readAhead_, subs);
  for (size_t k = 0; k < subs.size(); ++k) {
    if (IsStopped()) break;
    WalkFolder(subs[k], scopesOf[k] == NONE ? scopes : narrowed[scopesOf[k]]);
  }
}

void TCore::ScanFiles(TFolderListing& listing, const std::string& folder, const TWalkScope& scope) {
  const TMaskSet& masks = *scope.Include;
  const TMaskSet* excluded = scope.ExtExclude.get();
  const int32_t type = scope.Type;
  const bool checked = Init.Options.SelFoundObjs;
  const bool logFinds = Logs(LVL_DEBUG);
  // Mask by mask, each in listing order, as one system search per mask would give them; a name
  // that an earlier mask already matched is not taken a second time, nor one that another item
  // of the folder took.
  std::vector<TFolderEntry>& entries = listing.Entries;
  std::vector<bool> matched(entries.size(), false);
  for (size_t m = 0; m < masks.Count(); ++m) {
    if (IsStopped()) break;
    int64_t count = 0, size = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (matched[i]) continue;
      TFolderEntry& e = entries[i];
      if (e.Taken || !masks.Matches(m, e.Lower)) continue;
      if (IsStopped()) break;
      matched[i] = true;
      if (excluded && excluded->MatchesAny(e.Lower)) continue;
      std::string path;
      path.reserve(folder.size() + e.Name.size());
      path.append(folder).append(e.Name);
      if (!AcceptObject(type, path, e)) continue;
      e.Taken = true;
      auto rec = std::make_unique<TFileRec>();
      rec->Count = 1;
      rec->Checked = checked && !HeldByRunningProgram(type);
      rec->RemEmpty = scope.RemEmpty;
      rec->Type = type;
      rec->Path = std::move(path);
      rec->Root = scope.Root;
      rec->Size = e.Size;
      rec->Attributes = e.Attributes;
      rec->Created = misc::FileTimeToDateTime(e.Created);
      rec->Accessed = misc::FileTimeToDateTime(e.Accessed);
      rec->Written = misc::FileTimeToDateTime(e.Written);
      FillDetails(*rec);
      count += EffectiveCount(rec->Count);
      size += rec->Size;
      if (logFinds) Log(LVL_DEBUG, "FT " + std::to_string(type) + " FN " + rec->Path);
      FoundObjects.Add(rec.release());
    }
    if (count > 0) PostUpdate(WM_CORE_FOUND, "", false, size, count);
  }
}

double TCore::DaysSince(const FILETIME& ft) { return NowDateTime() - misc::FileTimeToDateTime(ft); }

bool TCore::AcceptObject(int32_t type, const std::string& path, const TFolderEntry& entry) {
  const bool dir = entry.IsDirectory();
  // Before the scripts' bit test: community ids may have bit 8 set.
  if (IsCommunityCategory(type)) return AcceptCommunity(type, path, entry);
  if (type > 0 && (type & CAT_CUSTOM)) return !dir;
  const TCoreOptions& o = Init.Options.Core;
  switch (type) {
    case CAT_COOKIES:
      if (ExtractFileName(path) == "index.dat") return true;
      // Erase all takes every cookie file but those that hold a cookie of the keep list (a file
      // of one site can only go whole); the definitions end with the keep list themselves.
      if (o.Cookies.EraseAll) return KeepCookieDomains.empty() || !misc::CookieFileMatches(path, KeepCookieDomains);
      return misc::CookieFileMatches(path, CookieDefs);
    case CAT_IECACHE:
    case CAT_FFCACHE:
    case CAT_FLOCKCACHE:
      return !dir;
    case CAT_RECENTS:
    case CAT_WINTEMP:
    case CAT_DBCACHE:
      return true;
    case CAT_USERTEMP:
      return !dir && DaysSince(entry.Accessed) > 1;
    case CAT_SYSJUNK:
      return !dir && (o.System.DaysOlder <= 0 || DaysSince(entry.Created) > o.System.DaysOlder);
    case CAT_PREFETCH:
      return o.PrefetchDays <= 0 || DaysSince(entry.Accessed) > o.PrefetchDays;
    case CAT_WINUPDATES:
    case CAT_IEUPDATES:
    case CAT_OEDELETED:
    case CAT_FFCOOKIES:
    case CAT_FLOCKCOOKIES:
    case CAT_WINUPDORPHAN:
      return AcceptSpecial(type, path, entry);
    default:
      return false;
  }
}

void TCore::FillDetails(TFileRec& rec) {
  switch (rec.Type) {
    case CAT_COOKIES:
    case CAT_IECACHE:
    case CAT_RECENTS:
      // "index.dat" is held open by the system; only the exact name counts.
      rec.Locked = ExtractFileName(rec.Path) == "index.dat";
      break;
    case CAT_WINUPDATES:
    case CAT_IEUPDATES:
    case CAT_OEDELETED:
    case CAT_FFCOOKIES:
    case CAT_FLOCKCOOKIES:
    case CAT_WINUPDORPHAN:
      FillSpecial(rec);
      break;
    default:
      break;
  }
}

}  // namespace tnx
