// The folder walk's own types: what a walk applies in the folders it enters (one scope per
// folder item), kept in one place so that a rule per item is one more field here.
#pragma once

#include <cstdint>
#include <memory>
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

  // The scope of an item; false (and `scope` untouched) for an item without masks, which finds
  // nothing and whose walk only reaches the items below it.
  static bool Of(const TFolderItem& item, TWalkScope& scope);
};

// The scopes a walk applies, in the order of their items. Empty: a plain walk, which takes
// nothing and enters only the folders on the way to items not done yet.
using TWalkScopes = std::vector<TWalkScope>;

}  // namespace tnx
