// The folder walk's own types: what a walk applies in the folders it enters (one scope per
// folder item), kept in one place so that a rule per item is one more field here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uCore.h"
#include "uCoreMasks.h"

namespace tnx {

// The masks and rules of one folder item, as a walk carries them from a folder to its
// subfolders. The masks are compiled once per item walk; a malformed one still raises its error
// only when a test reaches it.
struct TWalkScope {
  TSharedText Root;
  std::shared_ptr<const TMaskSet> Include;        // never null in a scope: without masks there is none
  std::shared_ptr<const TMaskSet> ExtExclude;     // null when the item has no list
  std::shared_ptr<const TMaskSet> FolderExclude;  // null when the item has no list
  int32_t Type = CAT_NONE;
  bool RemEmpty = false;
  // Where the item's rule stands in the one order in which the rules of a folder take its
  // files: the built-in categories in the order of the folder list, then the application
  // scripts, then the community entries (in file order, as they are built).
  uint64_t Rank = 0;
  bool BuiltIn = false;  // a built-in category (not a script, not a community entry)
  bool SubFolders = false;  // goes on into the subfolders

  // The scope of an item; false (and `scope` untouched) for an item without masks, which finds
  // nothing and whose walk only reaches the items below it.
  static bool Of(const TFolderItem& item, TWalkScope& scope);
};

// A built-in category: neither an application script nor a community entry.
bool IsBuiltInCategory(int32_t type);

// The scopes a walk applies, in the order of their items. Empty: a plain walk, which takes
// nothing and enters only the folders on the way to items not done yet.
using TWalkScopes = std::vector<TWalkScope>;

// The folder list as the walk looks it up, made once per walk: the items by folder (lower-cased,
// no trailing backslash), each item's rank, and for every folder how many items not done yet lie
// in it or below it, so that a walk without masks knows in one look whether to go on.
struct TWalkIndex {
  std::unordered_map<std::string, std::vector<TFolderItem*>> ByFolder;
  std::unordered_map<const TFolderItem*, uint64_t> Rank;
  std::unordered_map<std::string, size_t> Pending;

  explicit TWalkIndex(const std::vector<std::unique_ptr<TFolderItem>>& items);
  static std::string Key(const std::string& folder);
  // Marks an item done and takes it off the counts of its folder and of every folder above.
  void Done(TFolderItem* item);
  // Items not done yet in `folder` or below it.
  size_t PendingAt(const std::string& folder) const;
};

}  // namespace tnx
