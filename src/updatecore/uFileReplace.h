// Putting an update file into place so that a failure at any point leaves the old file whole:
// the new content is copied beside the target under a temporary name and then renamed over it
// in one step.
#pragma once

#include <string>

namespace tnx {

// The temporary name beside `target` ("~english.lng.new"): its extension is never one a loader
// of the program folder looks for, so one left behind by a crash is never taken for the file.
std::string ReplacementTempPath(const std::string& target);

// Copies `source` over `target` (UTF-8 paths) through ReplacementTempPath(target), creating the
// target's folder when it is missing. False with the reason when any step fails; the temporary
// file is removed then and `target` is as it was (a target another program holds open cannot be
// renamed over, so it stays whole too).
bool ReplaceFileFrom(const std::string& source, const std::string& target, std::string& reason);

// Whether a UTF-8 path names a file (not a folder).
bool IsExistingFile(const std::string& path);

// DeleteFile of a UTF-8 path; true also when there was nothing to delete.
bool RemoveFileIfPresent(const std::string& path);

}  // namespace tnx
