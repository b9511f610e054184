// Stages 3 and 4 of a scan: the reduction of the folder list to roots, the folder walk with one
// listing per folder and every rule that applies there (src/engine/README.md says which takes a
// file), the matching of names against the items' masks, the generic acceptance tests and
// completions, and the link rule (no reparse point is entered or taken).
#include <windows.h>

#include <algorithm>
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
  scope.SubFolders = item.SubFolders;
  scope.BuiltIn = IsBuiltInCategory(item.Type);
  return true;
}

bool IsBuiltInCategory(int32_t type) { return type < CAT_CUSTOM && !IsCommunityCategory(type); }

std::string TWalkIndex::Key(const std::string& folder) {
  std::string k = LowerAZ(folder);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return k;
}

TWalkIndex::TWalkIndex(const std::vector<std::unique_ptr<TFolderItem>>& items) {
  // Built-in categories first, then the scripts, then the community entries; within each, the
  // order of the folder list (the builders' order, the scripts' order, the file's order).
  for (size_t i = 0; i < items.size(); ++i) {
    TFolderItem* item = items[i].get();
    if (!item) continue;
    const uint64_t group = IsCommunityCategory(item->Type) ? 2 : IsBuiltInCategory(item->Type) ? 0 : 1;
    Rank[item] = (group << 32) | i;
    if (item->Root.empty()) continue;
    std::string key = Key(item->Root);
    ByFolder[key].push_back(item);
    if (item->Done) continue;
    for (;;) {
      ++Pending[key];
      const size_t cut = key.rfind('\\');
      if (cut == std::string::npos) break;
      key.resize(cut);
    }
  }
}

void TWalkIndex::Done(TFolderItem* item) {
  if (item->Done) return;
  item->Done = true;
  if (item->Root.empty()) return;
  std::string key = Key(item->Root);
  for (;;) {
    const auto it = Pending.find(key);
    if (it != Pending.end() && it->second > 0) --it->second;
    const size_t cut = key.rfind('\\');
    if (cut == std::string::npos) break;
    key.resize(cut);
  }
}

size_t TWalkIndex::PendingAt(const std::string& folder) const {
  const auto it = Pending.find(Key(folder));
  return it == Pending.end() ? 0 : it->second;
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
  TWalkIndex index(Items);
  // The walk reaches the read-ahead and the index through these only while they exist.
  readAhead_ = &ahead;
  walkIndex_ = &index;
  struct TUse {
    TCore& core;
    ~TUse() {
      core.readAhead_ = nullptr;
      core.walkIndex_ = nullptr;
    }
  } use{*this};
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
  if (walkIndex_) return walkIndex_->ByFolder.count(TWalkIndex::Key(folder)) != 0;
  for (const auto& slot : Items)
    if (slot && SameFolderAZ(slot->Root, folder)) return true;
  return false;
}

bool TCore::LeadsToItem(const std::string& folder) {
  if (walkIndex_) return walkIndex_->PendingAt(folder) > 0;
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

void TCore::ListFolder(const std::string& folder, TFolderListing& listing, TKnownVolume volume) {
  ListFolderEntries(folder, listing, [this] { return IsStopped(); }, volume);
  LogNotes(listing);
}

void TCore::TakeListing(const std::string& folder, TFolderListing& listing, TKnownVolume volume) {
  if (!readAhead_) return ListFolder(folder, listing, volume);
  readAhead_->Take(folder, listing, volume);
  LogNotes(listing);
}

void TCore::WalkFolder(const std::string& path, const TWalkScopes& scopes, TKnownVolume volume) {
  if (Logs(LVL_DEBUG)) Log(LVL_DEBUG, path);
  PostUpdate(WM_CORE_PROGRESS, path, false, 0, 0);

  // One listing serves every rule of this folder, its masks and its subfolders.
  TFolderListing listing;
  bool listed = false;
  auto here = [&]() -> TFolderListing& {
    if (!listed) {
      TakeListing(path, listing, volume);
      listed = true;
    }
    return listing;
  };

  // The items of this folder, in list order.
  std::vector<TFolderItem*> own;
  bool anyOwn = false, builtInOwn = false;
  if (walkIndex_) {
    const auto it = walkIndex_->ByFolder.find(TWalkIndex::Key(path));
    if (it != walkIndex_->ByFolder.end()) {
      for (TFolderItem* item : it->second) {
        anyOwn = true;
        builtInOwn = builtInOwn || IsBuiltInCategory(item->Type);
        if (!item->Done) own.push_back(item);
      }
    }
  }
  LogItemLine(own.empty() ? nullptr : own.front());
  if (own.empty() && anyOwn) {
    // Its items were done from their own folder already: only the way on to the items below.
    WalkSubfolders(here(), path, TWalkScopes());
    WalkUnreached(path);
    return;
  }

  // The rules of this folder: its own items' and the recursive ones of every folder above,
  // whatever their source. A built-in category's own folder is left to the built-in categories
  // of that folder: the built-in rules above it (the drive's junk-extension sweep among them) do
  // not go on into it, so a script or a community entry never changes what they find.
  TWalkScopes rules;
  rules.reserve(scopes.size() + own.size());
  for (const TWalkScope& s : scopes)
    if (!(builtInOwn && s.BuiltIn)) rules.push_back(s);
  for (TFolderItem* item : own) {
    if (item != own.front()) LogItemLine(item);
    walkIndex_->Done(item);
    TWalkScope scope;
    if (!TWalkScope::Of(*item, scope)) continue;
    scope.Rank = walkIndex_->Rank[item];
    rules.push_back(std::move(scope));
  }
  // Each file goes to the first rule that takes it, in the one fixed order.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const TWalkScope& a, const TWalkScope& b) { return a.Rank < b.Rank; });
  // A folder with an item of its own is named as the item names it (lower-cased), in its
  // objects and in the paths below it.
  const std::string& folder = own.empty() ? path : own.front()->Folder;
  for (const TWalkScope& s : rules) ScanFiles(here(), folder, s);
  TWalkScopes below;
  below.reserve(rules.size());
  for (TWalkScope& s : rules)
    if (s.SubFolders) below.push_back(std::move(s));
  WalkSubfolders(here(), folder, below);
  WalkUnreached(folder);
}

void TCore::WalkUnreached(const std::string& path) {
  // Items below this folder that its walk did not reach: a folder that no listing shows (the
  // 64-bit system folder through "Sysnative", which a 32-bit process can open but never sees
  // listed), or one behind a folder the walk did not enter. Each is walked from its own folder,
  // the shallowest first, unless a link lies on the way there.
  if (!walkIndex_ || walkIndex_->PendingAt(path) == 0) return;
  const std::string base = TWalkIndex::Key(path);
  while (!IsStopped()) {
    TFolderItem* next = nullptr;
    for (const auto& slot : Items) {
      TFolderItem* item = slot.get();
      if (!item || item->Done || item->Root.empty()) continue;
      if (IsSubFolder(path, item->Root) != FOLDER_B_IN_A) continue;
      if (!next || IsSubFolder(item->Root, next->Root) == FOLDER_B_IN_A) next = item;
    }
    if (!next) break;
    LogItemLine(next);
    const std::string key = TWalkIndex::Key(next->Root);
    bool link = false;
    for (size_t p = base.size() + 1; p <= key.size() && !link; ++p) {
      if (p != key.size() && key[p] != '\\') continue;
      const std::string step = next->Root.substr(0, p) + "\\";
      if (PathIsReparsePoint(step)) {
        Log(LVL_DEBUG, "Link skipped: " + step);
        link = true;
      }
    }
    if (link || !DirectoryExists(next->Root)) {
      walkIndex_->Done(next);
      continue;
    }
    WalkFolder(IncludeTrailingBackslash(next->Root), TWalkScopes());
    walkIndex_->Done(next);
  }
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
  // Every subfolder entered lies on this folder's volume: none is a link.
  TReadAheadFrame frame(readAhead_, subs, listing.Volume);
  for (size_t k = 0; k < subs.size(); ++k) {
    if (IsStopped()) break;
    WalkFolder(subs[k], scopesOf[k] == NONE ? scopes : narrowed[scopesOf[k]], listing.Volume);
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
      rec->Identified = e.Identified;
      rec->Volume = e.Volume;
      rec->FileIndex = e.FileIndex;
      rec->WrittenLow = e.Written.dwLowDateTime;
      FillDetails(*rec);
      if (e.IsDirectory() && GuardRefusesFolderObject(*rec, false)) continue;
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
  if (GuardRefusesFind(path, dir)) return false;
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
