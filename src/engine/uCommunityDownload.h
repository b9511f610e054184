// The community definitions kept up to date: the file fetched from the address the options
// name, read whole and checked before it replaces the old one in one rename, the previous copy
// kept beside it. The console's --update-community goes through here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "uDownloader.h"
#include "uOptions.h"
#include "uTrace.h"

namespace tnx {

// The largest community file taken; a current one is a few megabytes.
constexpr uint64_t COMMUNITY_DOWNLOAD_MAX_SIZE = 16ull * 1024 * 1024;
// Beside the file: the copy it replaced ("winapp2.ini.previous").
constexpr const char* COMMUNITY_PREVIOUS_SUFFIX = ".previous";

struct TCommunityUpdate {
  bool Ok = false;
  std::string Error;       // English, why nothing was replaced
  std::string File;        // the community file of the options
  std::string Previous;    // where the copy it replaced went; empty when there was none
  std::string Version;     // of the new file, "?" when it has none
  size_t Entries = 0;      // the entries read from it
};

// Splits the options' address into a base address and a file name: http or https as for the
// update server, a plain file name last. False with the reason for an empty or unusable one.
bool CommunityDownloadAddress(const std::string& url, std::string& base, std::string& name, std::string& why);

// Downloads the file the options' address names into a folder of its own beside the community
// file (at most `maxBytes`, stopped by `cancel`), reads it whole as the start does, and only
// when it holds entries (as many as it declares, when it declares a count) moves the old file
// to its ".previous" name and the new one into place. On any failure the old file stays as it
// was. Every step is traced.
TCommunityUpdate UpdateCommunityDefinitions(const TOptions& o, TDownloadCancel& cancel, TTrace* trace,
                                            uint64_t maxBytes = COMMUNITY_DOWNLOAD_MAX_SIZE,
                                            const TDownloadProgressFn& progress = nullptr);

}  // namespace tnx
