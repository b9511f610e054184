// Removal of emptied folders for cleaning rules that ask for their folder to go once emptied:
// the folder itself and every folder below it that holds no file, never above it, never
// through a link.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tnx {

struct TEmptyFolderResult {
  size_t Removed = 0;
  std::vector<std::string> Failed;  // empty folders that could not be removed
};

// Removes `folder` (full path, trailing backslash optional) and every folder below it that
// holds no file, leaves first. A link or junction is neither entered nor removed, and a folder
// holding one is not empty. A folder for which `keep` answers true stays, and so does every
// folder above it. `stopped`, when given, is asked before each folder; a stop leaves the rest.
// `emptied`, when given, narrows the folders below `folder` to those a clean emptied: one goes
// only when `emptied` answers true for it or a folder below it went in this same pass, so that a
// folder that was empty all along stays (`folder` itself goes once empty either way).
TEmptyFolderResult RemoveEmptyFolders(const std::string& folder, const std::function<bool(const std::string&)>& keep,
                                      const std::function<bool()>& stopped = {},
                                      const std::function<bool(const std::string&)>& emptied = {});

}  // namespace tnx
