// The scan and clean engine: its records, the category ids, the process-wide list of found
// objects, and TCore, which turns a copy of the options into that list and reports by posting.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "uCheckedOpen.h"
#include "uCoreMasks.h"
#include "uCorePoster.h"
#include "uDateTime.h"
#include "uDelimited.h"
#include "uExclusions.h"
#include "uHandles.h"
#include "uOptions.h"
#include "uProtected.h"
#include "uRecordFields.h"
#include "uTrace.h"

namespace tnx {

class TCustomDefine;
class TFolderPin;  // the clean's hold on the folder it removes objects from
class TReadAhead;
struct TWalkScope;
struct TWalkIndex;

// Operations of Run.
constexpr int32_t OPTYPE_SCAN = 1;
constexpr int32_t OPTYPE_CLEAN = 2;

// Engine messages, posted to TCoreInit::Wnd with a new TUpdateItem* as WPARAM and 0 as LPARAM;
// the receiver frees the record. The protocol (rate limit, merged sums, end message last) is
// written down in uCorePoster.h.
constexpr UINT WM_CORE_SCANEND = WM_USER + 1;
constexpr UINT WM_CORE_CLEANEND = WM_USER + 2;
constexpr UINT WM_CORE_PROGRESS = WM_USER + 3;
constexpr UINT WM_CORE_FOUND = WM_USER + 4;
constexpr UINT WM_CORE_CLEANED = WM_USER + 5;

// Category ids of found objects and folder items.
constexpr int32_t CAT_NONE = 0;  // only inside the folder walk
constexpr int32_t CAT_COOKIES = 1;
constexpr int32_t CAT_IECACHE = 2;
constexpr int32_t CAT_RECENTS = 3;
constexpr int32_t CAT_USERTEMP = 4;
constexpr int32_t CAT_WINUPDATES = 5;
constexpr int32_t CAT_WINTEMP = 6;
constexpr int32_t CAT_SYSJUNK = 7;
constexpr int32_t CAT_PREFETCH = 8;
constexpr int32_t CAT_IEUPDATES = 9;
constexpr int32_t CAT_OLDELETED = 10;
constexpr int32_t CAT_OLJUNK = 11;
constexpr int32_t CAT_OLSENT = 12;
constexpr int32_t CAT_OEDELETED = 13;
constexpr int32_t CAT_FFCACHE = 14;
constexpr int32_t CAT_FFCOOKIES = 15;
constexpr int32_t CAT_WINUPDORPHAN = 16;
constexpr int32_t CAT_IEHISTORY = 17;
constexpr int32_t CAT_IEADDRBAR = 18;
constexpr int32_t CAT_FLOCKCACHE = 19;
constexpr int32_t CAT_FLOCKCOOKIES = 20;
constexpr int32_t CAT_MRU = 21;
constexpr int32_t CAT_DBCACHE = 22;
constexpr int32_t CAT_CUSTOM = 256;  // + the application's position in the window's list
// Community entries have a block of their own far above these: uCommunityIds.h.

// A cookie definition line that keeps the cookies of its domain instead of listing them (the
// library's definition syntax, src/misc/uCookieDefs.h).
constexpr const char* COOKIE_KEEP_MARK = "!";
// The domains of the keep list (Cookies.KeepDomains) as the cookie definitions take them:
// lower-cased, without a leading dot, a scheme, a port or a path; "[" made literal; each once.
TStringList CookieKeepDomains(const std::string& keepList);

// The engine's own name of a category, for trace lines and progress texts.
std::string CategoryName(int32_t id);

// A count as totals use it: a negative count stands for one object.
inline int64_t EffectiveCount(int64_t count) { return count < 0 ? 1 : count; }

// What the window hands to the engine before each run.
struct TCoreInit {
  TTrace* Trace = nullptr;  // not owned
  HWND Wnd = nullptr;       // target of every engine message
  DWORD ThreadId = 0;       // without a window: the thread whose own queue takes them instead
  TOptions Options;         // a full copy, taken just before the run
};

// One entry of the folder list of a scan. The mask lists may be absent (null).
struct TFolderItem {
  bool Done = false;
  bool Nested = false;
  bool SubFolders = false;
  bool RemEmpty = false;
  std::string Root;    // the folder as first set; never changes
  std::string Folder;  // the folder the item is walked from
  int32_t Type = CAT_NONE;
  std::unique_ptr<TStringList> FolderExclude;  // masks of whole folder paths not to enter
  std::unique_ptr<TStringList> ExtInclude;     // masks of names to take; absent or empty: nothing
  std::unique_ptr<TStringList> ExtExclude;     // masks of names to skip
  // The separator FolderExclude was given with, for the folder-list dump.
  char FolderExcludeSep = LIST_SEP_FOLDERS;
};

// One found object. Objects that are not files have an empty Path and 0 in the three times. The
// fields are laid out for size (a scan may find millions): the path is the only text of its own
// that most records have; the texts only some records carry, the shared Root and the times take
// four bytes each (uRecordFields.h).
struct TFileRec {
  bool Checked = false;   // removed by the next clean
  bool Locked = false;    // an "index.dat", removed through delete.bin
  bool RemEmpty = false;  // remove the emptied folders of its folder after the removal
  bool Identified = false;  // Volume, FileIndex and WrittenLow were recorded from the listing
  int32_t Type = CAT_NONE;  // 32 bits: application and community ids lie above 0xFFFF
  uint32_t Attributes = 0;
  TPackedTime Created;
  TPackedTime Accessed;
  TPackedTime Written;
  // What tells the object shown apart from another that takes its place before the clean.
  uint32_t Volume = 0;
  uint32_t WrittenLow = 0;  // low half of the exact last-write time
  uint64_t FileIndex = 0;
  std::string Path;
  TRecText Name;         // display name of a non-file object, title of an update
  TRecText Extra;        // identifier of an update ("KB123456")
  TRecText ExtraFolder;  // hotfix backup folder of an update, when one exists
  TSharedText Root;      // Root of the folder item that found the object
  int64_t Size = 0;
  int64_t Count = 0;
  // The identity the clean checks before it removes the object.
  TObjectId Id() const {
    TObjectId id;
    id.Volume = Volume;
    id.WrittenLow = WrittenLow;
    id.Index = FileIndex;
    id.Size = Size;
    id.Known = Identified;
    return id;
  }
};
// The identity (volume, file index, exact write time) grew a found object from 80 to 96 bytes.
static_assert(sizeof(void*) != 4 || sizeof(TFileRec) == 96, "a found object stays at 96 bytes in 32-bit builds");

// The record that travels with every engine message; the receiver frees it.
struct TUpdateItem {
  int64_t Count = 0;
  int64_t Size = 0;
  bool Aborted = false;
  bool Failed = false;
  std::string Text;
};

// The list of found objects. It owns its records; an empty slot (null) is a record that a clean
// removed. Only one thread uses it at a time: the engine during a run, the window otherwise.
class TFileRecList {
 public:
  TFileRecList() = default;
  ~TFileRecList() { Clear(); }
  TFileRecList(const TFileRecList&) = delete;
  TFileRecList& operator=(const TFileRecList&) = delete;

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TFileRec* operator[](size_t i) const { return items_[i]; }
  // The slots, for a report that refers to them by index.
  const std::vector<TFileRec*>& Items() const { return items_; }
  // Takes ownership of `rec`.
  void Add(TFileRec* rec) { items_.push_back(rec); }
  // Frees the record at `i` and leaves its slot empty. While KeepRemoved is on, the record is
  // kept aside instead (Removed), for a caller that reports what a clean removed.
  void Free(size_t i) {
    if (keepRemoved_) {
      if (removed_.size() < items_.size()) removed_.resize(items_.size(), nullptr);
      delete removed_[i];
      removed_[i] = items_[i];
    } else {
      delete items_[i];
    }
    items_[i] = nullptr;
  }
  void KeepRemoved(bool keep) { keepRemoved_ = keep; }
  // The record freed from slot `i` while KeepRemoved was on; null otherwise.
  TFileRec* Removed(size_t i) const { return i < removed_.size() ? removed_[i] : nullptr; }
  bool HoldsRemoved() const { return !removed_.empty(); }
  // Frees every record, those kept aside too, and empties the list.
  void Clear() {
    for (TFileRec* r : items_) delete r;
    for (TFileRec* r : removed_) delete r;
    items_.clear();
    removed_.clear();
  }
  std::vector<TFileRec*>::const_iterator begin() const { return items_.begin(); }
  std::vector<TFileRec*>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<TFileRec*> items_;
  std::vector<TFileRec*> removed_;  // by slot, once the first record is kept aside
  bool keepRemoved_ = false;
};

// The one list of found objects of the process.
extern TFileRecList FoundObjects;

// One entry of a folder listing, as the walk keeps it.
struct TFolderEntry {
  std::string Name;
  std::string Lower;  // Name lower-cased (A to Z), for the masks
  uint32_t Attributes = 0;
  int64_t Size = 0;
  FILETIME Created{};
  FILETIME Accessed{};
  FILETIME Written{};
  // The identity the listing gives with the entry: the folder's volume and the entry's index.
  uint64_t FileIndex = 0;
  uint32_t Volume = 0;
  bool Identified = false;
  // An item of the folder took it: the other items and scopes that scan this listing leave it.
  bool Taken = false;
  bool IsDirectory() const { return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};
// A trace line that a folder's listing owes (a link or a name left out), written when the walk
// takes the listing, so that the trace keeps the walk's order whoever listed the folder.
struct TListingNote {
  int32_t Level = LVL_DEBUG;
  std::string Text;
};
// The volume serial of a folder, when it is known without asking the system: a subfolder that a
// listing through the folder's handle showed lies on that folder's volume, since the walk never
// enters a link and a volume mounted in a folder is one. Asking costs a round trip to the mount
// manager under Wine (about half a millisecond a folder).
struct TKnownVolume {
  bool Known = false;
  uint32_t Serial = 0;
};
struct TFolderListing {
  std::vector<TFolderEntry> Entries;
  std::vector<TListingNote> Notes;
  TKnownVolume Volume;  // the folder's own, when it was listed through a handle
};

class TCore {
 public:
  TCore();
  ~TCore();
  TCore(const TCore&) = delete;
  TCore& operator=(const TCore&) = delete;

  // Settings of the next run: set by the window's side only while no run is active.
  TCoreInit Init;
  int32_t Operation = 0;

  bool Failed = false;  // an exception ended a stage of the current run
  // The message of the first exception that ended a stage of the current run ("Cannot open file
  // ... windows.def ..."), for a caller that reports it after the end message; empty otherwise.
  std::string FailReason;
  std::vector<std::unique_ptr<TFolderItem>> Items;  // folder list of the current scan; null slots allowed
  TStringList Roots;
  TStringList CookieDefs;  // ends with the keep list, each domain after COOKIE_KEEP_MARK
  TStringList KeepCookieDomains;  // the keep list of the last stage 1, as masks
  std::string KeepFolder;  // the one folder the empty-folder removal never removes
  // The helper that removes a locked file; "delete.bin" in the program folder. Tests point it
  // at a missing or a hanging program.
  std::string LockedDeleter;
  // Every message of the engine leaves through it (PostUpdate).
  TCorePoster Poster;
  // Threads that list folders ahead of the walk: -1 as many as the machine has cores (a few at
  // most), 0 none (the walk lists every folder itself). Tests compare the two.
  int32_t ReadAheadWorkers = -1;

  // The core procedure, called by the worker thread.
  bool Run();
  void SetStop(bool stop);
  bool IsStopped();

  // Posts one engine message. Every message of the engine leaves through here; progress texts
  // and sums may be held for a moment as the protocol says.
  bool PostUpdate(UINT message, const std::string& text, bool aborted, int64_t size, int64_t count);
  // Posts what the protocol holds: at the end of every stage that posts.
  bool FlushUpdates();
  // Writes one trace line (levels LVL_EXCEPT to LVL_DEBUG) when a trace log is set.
  void Log(int32_t level, const std::string& text);

  // The stages of a scan, each true to go on.
  bool LoadCookieDefs();
  bool CompileFolders();
  bool CompileRoots();
  bool ProcessRoots();
  bool ProcessOthers();
  // The steps of a clean.
  bool CleanObjects();
  bool CleanOthers();
  // Removes the empty folders of a tree from the leaves up, `f` itself included unless it is
  // KeepFolder; never enters or removes a link. True when `f` holds no file (and no link) of its
  // own. Only a full path is walked.
  bool RemoveEmptyTree(const std::string& f);
  // Removes a file through the locked-file helper; true when the helper says it is gone.
  bool DeleteLocked(const std::string& path);

  void FreeItems();

  // Folder of an application-script entry and of one of its tokens; empty when invalid.
  std::string ResolveFolder(const std::string& folderInclude, const std::string& searchKey,
                            const std::string& searchExe);
  std::string ResolveToken(const std::string& token, const std::string& searchKey, const std::string& searchExe);

  // The walk's look-ups in the folder list.
  TFolderItem* FindItemByRoot(const std::string& folder);
  TFolderItem* NextItem(const TFolderItem* prev, bool& nested);

  // Acceptance test and completion of a candidate of the walk.
  bool AcceptObject(int32_t type, const std::string& path, const TFolderEntry& entry);
  void FillDetails(TFileRec& rec);

  // Community entries: the walk's test of a candidate (files only, the entry's exclusions), and
  // whether a record is one of the objects of stage 5 (a registry key or value, an emptied
  // folder) that the clean removes through RemoveCommunityObject.
  bool AcceptCommunity(int32_t type, const std::string& path, const TFolderEntry& entry);
  bool IsCommunityObject(const TFileRec& rec) const;
  bool RemoveCommunityObject(const TFileRec& rec);
  // The category as a progress text names it: a community entry by its name.
  std::string CategoryText(int32_t type);
  // Whether a record of this category belongs to an entry whose program ran at the last stage
  // 2: its objects are found but left unchecked, as cleaning a running program's files
  // halfway leaves it with a part of them.
  bool HeldByRunningProgram(int32_t type) const;
  // The entries of the last scan left alone because their program ran, by name, and the
  // program files that were seen running ("chrome.exe"), for the front ends to show.
  TStringList RunningEntries;
  TStringList RunningPrograms;
  // The entries of the last scan left out because they remove a cookie database while the
  // cookie keep list names domains.
  TStringList KeptCookieStores;

  // Tests and completions of updates, orphan hotfix folders and mail stores.
  bool IsSecurityUpdate(const std::string& id, const std::string& title);
  bool IsOrphanUpdate(const std::string& path);
  static std::string ReadInfVersion(const std::string& infFile, const std::string& value);

 private:
  bool Scan();
  bool Clean();
  // Failed := true; the first message of a run is kept in FailReason.
  void Fail(const std::string& message);
  // Whether a line of that level would be written (saves building lines that nobody reads).
  bool Logs(int32_t level);

  // Stage 2: the folder list and its builders, in the order they run.
  TFolderItem* NewItem(const std::string& folder, int32_t type);
  void BuildCookies();
  void BuildIECache();
  void BuildRecents();
  void BuildUserTemp();
  void BuildWinUpdates();
  void BuildWinTemps();
  void BuildWinUpdatesOrphan();
  void BuildIEUpdates();
  void BuildPrefetch();
  void BuildCustomDefines();
  void BuildCommunity();
  void BuildOutlookExpress();
  void BuildMozilla(const char* subPath, bool cache, bool cookies, int32_t cacheType, int32_t cookiesType);
  void BuildDbCache();
  void BuildSystemJunk();
  void DumpFolderList();
  void DumpRoots();

  // Stages 3 and 4.
  void AddRoot(const std::string& folder);
  void MarkNested(const std::string& root);
  void WalkFolder(const std::string& path, const std::vector<TWalkScope>& scopes, TKnownVolume volume = {});
  void WalkSubfolders(const TFolderListing& listing, const std::string& path, const std::vector<TWalkScope>& scopes);
  void ScanFiles(TFolderListing& listing, const std::string& folder, const TWalkScope& scope);
  // Walks the items below `folder` that its walk did not reach, each from its own folder.
  void WalkUnreached(const std::string& folder);
  // Whether some item of the folder list, done or not, has `folder` as its own.
  bool HasOwnItem(const std::string& folder);
  // One listing of a folder, links left out (each with its trace line); from the read-ahead when
  // it has one, else listed here.
  void ListFolder(const std::string& folder, TFolderListing& listing, TKnownVolume volume = {});
  void TakeListing(const std::string& folder, TFolderListing& listing, TKnownVolume volume);
  void LogNotes(const TFolderListing& listing);
  void LogItemLine(const TFolderItem* item);
  // Whether a walk without masks must enter `folder` to reach an item that is not done yet.
  bool LeadsToItem(const std::string& folder);
  double DaysSince(const FILETIME& ft);
  bool AcceptSpecial(int32_t type, const std::string& path, const TFolderEntry& entry);
  void FillSpecial(TFileRec& rec);

  // The clean of one object, and what it needs.
  // A found folder that waits in the clean for the checked records inside it: removed after the
  // record at `after`, deeper ones first.
  struct TFolderTurn {
    size_t after;
    size_t depth;
    size_t slot;
  };
  std::vector<TFolderTurn> PlanFolderObjects(std::vector<bool>& deferred);
  void CleanSlot(size_t i, int32_t& lastType, TFolderPin& pin);
  bool RemoveFolderObject(const TFileRec& rec, const std::string& path, bool recycle);
  // Opens a found object at `path` for its removal when it is still the object the scan showed;
  // writes "Changed since the scan, not removed: ..." for one that is not.
  // `pin`, when given, holds the object's folder: its volume is checked there once. `attr`: the
  // path's attributes as the caller has just read them, which are then not asked again.
  TCheck CheckShown(const TFileRec& rec, const std::string& path, bool folder, DWORD access, THandle& h,
                    TFolderPin* pin = nullptr, DWORD attr = INVALID_FILE_ATTRIBUTES);
  // Moves an object to the Recycle Bin, or leaves it where it is with a trace line: never a
  // removal for good in place of the move.
  bool Recycle(const std::string& path);
  // Removes `folder` once the clean emptied it, and the folders above it that it leaves empty, up
  // to `root` (included), never above it.
  void RemoveEmptiedFolders(const std::string& folder, const std::string& root);
  void RemoveEmptyFoldersBelow(const std::string& path);
  bool RemoveObject(const TFileRec& rec, TFolderPin& pin);
  bool RemoveUpdate(const TFileRec& rec);
  bool RemovePlain(const TFileRec& rec, TFolderPin& pin);
  // Whether a path may reach a removal; a trace line for one that may not.
  bool PlainPath(const std::string& path);
  bool LinkOnTheWay(const std::string& path, const std::string& root);

  // Stage 5.
  void ScanOutlook();
  void ScanHistories();
  void ScanCommunity();
  void AddOther(int32_t type, const std::string& name, int64_t count, int64_t size);

  std::string WindowsFolder();  // lower-cased, with its backslash; empty when unknown

  // The guards (uCoreGuards.cpp): the protected locations and the user's exclusion list, made
  // for each run; the items of the folder list that reach only protected or excluded places
  // refused as a whole; an object refused where the walk takes it and again before its
  // removal, and a community registry key before it becomes an object; the user's own folders
  // taken out of the junk-extension items from `firstItem` on.
  void PrepareGuards();
  void RefuseGuardedItems();
  bool GuardRefusesFind(const std::string& path, bool folder);
  bool GuardRefusesClean(const TFileRec& rec);
  bool GuardRefusesRegistryKey(const std::string& entry, bool machine, const std::string& key);
  // Whether an emptied folder stays because it is protected or excluded (asked by the removals
  // of empty folders).
  bool GuardKeepsFolder(const std::string& folder);
  // A found folder takes what it holds along: refused, with a trace line, when the exclusion
  // list names anything inside it (or inside an update's hotfix backup). An update then stays
  // whole; another folder is not taken whole, and what the walk finds in it is taken on its own.
  bool GuardRefusesFolderObject(const TFileRec& rec, bool clean);
  void LeaveUserFolders(size_t firstItem);
  std::unique_ptr<TProtectedLocations> protected_;
  TUserExclusions excluded_;
  std::unordered_set<std::string> guardNoted_;  // the folders whose refusal the trace has

  // Asked for every entry by every listing thread: a lock here made them queue for each other.
  std::atomic<bool> stopped_{false};
  // During a clean: the found folders (lower-cased, no trailing backslash) whose turn is still to
  // come; the empty-folder removal leaves them to that turn.
  std::unordered_set<std::string> pendingFolders_;
  // During a clean: the log files (lower-cased) that an update took with it. The same file is
  // also a found object of its own when the Windows logs are scanned; at its turn it is gone
  // already, and it was removed, not lost.
  std::unordered_set<std::string> takenWithUpdates_;
  // During a clean: the folders (as pendingFolders_ keys them) that held an object the clean
  // removed, or a folder it emptied. Only such a folder is emptied by this clean; one that was
  // empty before stays.
  std::unordered_set<std::string> emptied_;
  TReadAhead* readAhead_ = nullptr;  // during stage 4
  TWalkIndex* walkIndex_ = nullptr;  // during stage 4

  // The community entries of the current scan, as stage 2 resolved them (uCoreCommunity.cpp).
  struct TCommunityScan;
  std::shared_ptr<TCommunityScan> community_;
};

// Posts what the message protocol holds when a stage that posts ends, by return or by exception,
// so that its last progress text and its sums reach the window before the next stage.
// The lower-cased file names of the processes running now; empty when they cannot be listed.
// The scan asks it for the entries that name their programs, the window again while it waits
// for the user to close them.
std::unordered_set<std::string> RunningProcessNames();

class TStageFlush {
 public:
  explicit TStageFlush(TCore& core) : core_(core) {}
  ~TStageFlush();
  TStageFlush(const TStageFlush&) = delete;
  TStageFlush& operator=(const TStageFlush&) = delete;

 private:
  TCore& core_;
};

}  // namespace tnx
