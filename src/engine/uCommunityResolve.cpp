// Resolution of community entries into folders and exclusions.
#include "uCommunityResolve.h"

#include "uConfinedFolder.h"
#include "uStrUtils.h"

namespace tnx {

namespace {

// Turns an entry's written paths into existing folders in two passes, exclusions first. Each path
// goes through variable expansion, then wildcard expansion against the disk; FileKey paths are
// also checked for confinement before and after the listing. The passes treat failure differently:
// a lost exclusion could let too much be taken, so it ends the entry, while a lost FileKey only
// means that less is found.
std::string KeyLabel(const TCommunityEntry& e, const char* kind, int32_t number) {
  return e.Name + ": " + kind + std::to_string(number);
}

}  // namespace

TResolvedEntry ResolveCommunityEntry(const TCommunityEntry& e, const TCommunityEnvironment& env) {
  TResolvedEntry r;
  const std::vector<std::string> protectedFolders = env.Folders.ProtectedFolders();
  std::vector<TExpandedPath> expanded;
  std::string why;

  // Has to run before the FileKeys, whose folders are tested against the finished exclusions
  // below.
  for (const TCommunityExcludeKey& x : e.ExcludeKeys) {
    if (!ExpandCommunityVariables(x.Path, env.Folders, expanded, why)) {
      r.Messages.push_back(KeyLabel(e, "ExcludeKey", x.Number) + " cannot be resolved (" + why +
                           "), entry skipped");
      // Drops the exclusions gathered so far; as no folder has been added yet, the caller gets an
      // empty result with just the message.
      r.Exclusions = TCommunityExclusions();
      return r;
    }
    for (const TExpandedPath& p : expanded) {
      const TWildcardResult found = ExpandWildcards(p.Path, env.Files, false, env.Limits);
      // An exclusion cut at its limit would keep only part of what it names.
      if (found.Truncated) {
        r.Messages.push_back(KeyLabel(e, "ExcludeKey", x.Number) + " names too many folders, entry skipped");
        r.Exclusions = TCommunityExclusions();
        return r;
      }
      for (const std::string& folder : found.Paths) r.Exclusions.Add({x.Kind, folder, x.Patterns});
    }
  }

  for (const TCommunityFileKey& k : e.FileKeys) {
    if (!ExpandCommunityVariables(k.Path, env.Folders, expanded, why)) {
      r.Messages.push_back(KeyLabel(e, "FileKey", k.Number) + " cannot be resolved (" + why + ")");
      continue;
    }
    for (const TExpandedPath& p : expanded) {
      // The written path is checked before the disk is listed for it, and every folder found.
      const TConfinedVerdict before = CheckConfinedFolder(p.Path, p.VariableFolder, protectedFolders);
      if (before != TConfinedVerdict::Ok) {
        r.Messages.push_back(KeyLabel(e, "FileKey", k.Number) + " refused: " + p.Path + " is " +
                             ConfinedVerdictText(before));
        continue;
      }
      const TWildcardResult found = ExpandWildcards(p.Path, env.Files, false, env.Limits);
      // Unlike a cut exclusion, a cut FileKey can be used: the folders that were found are still
      // valid.
      if (found.Truncated)
        r.Messages.push_back(KeyLabel(e, "FileKey", k.Number) + " names too many folders, only the first " +
                             std::to_string(found.Paths.size()) + " are used");
      for (const std::string& folder : found.Paths) {
        // A wildcard can match what the written path does not name: "C:\Win*" may yield
        // "C:\Windows\". A refusal here drops that one folder and keeps its siblings.
        const TConfinedVerdict v = CheckConfinedFolder(folder, p.VariableFolder, protectedFolders);
        if (v != TConfinedVerdict::Ok) {
          r.Messages.push_back(KeyLabel(e, "FileKey", k.Number) + " refused: " + folder + " is " +
                               ConfinedVerdictText(v));
          continue;
        }
        // A folder that an exclusion keeps whole finds nothing.
        if (r.Exclusions.IsExcludedFolder(folder)) continue;
        // Folders are not merged: two FileKeys that name one folder give two records, each with
        // its own patterns and flags.
        r.Folders.push_back({k.Number, folder, k.Patterns, k.Recurse, k.RemoveSelf});
      }
    }
  }
  return r;
}

}  // namespace tnx
