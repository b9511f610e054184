// The community definitions as the options name them: where the file is, loading it with its
// skipped lines traced, and which of its entries are on (the user's choice, else the file's
// Default=True, which only suggests an entry). The console, the window's start-up and the applications page go through here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uCommunityDefs.h"
#include "uOptions.h"
#include "uTrace.h"

namespace tnx {

// The file the options name: a full path ("C:\...", "\\server\share\...") as it is, anything
// else below the program folder.
std::string CommunityFilePath(const TOptions& o);

struct TCommunityLoad {
  std::shared_ptr<const TCommunityDefs> Defs;  // null when there is no usable file
  std::string File;                            // where it was looked for
  bool Missing = false;                        // no such file: nothing to report to the user
  std::string Error;                           // why an existing file could not be read
  bool FromCache = false;                      // read from the cache beside the file
};

// The cache of a community file: beside it, under its name with this ending.
constexpr const char* COMMUNITY_CACHE_SUFFIX = ".cache";

// Reads the file the options name (UTF-8 with or without its mark, or the ANSI code page).
// Every line the reader skipped is traced at LVL_WARNING with its line number; a missing file
// is traced at LVL_INFO and is no error.
// What the reader made of the file is kept beside it (COMMUNITY_CACHE_SUFFIX) and read from
// there while the file keeps its size, write time and digest; a cache that cannot be used is
// made again, and one that cannot be written leaves the load as it is. With `wanted`, only the
// entries whose names it takes are read whole from the cache (TCommunityDefs::Complete).
TCommunityLoad LoadCommunityDefinitions(const TOptions& o, TTrace* trace,
                                        const std::function<bool(const std::string&)>* wanted = nullptr);

// The entries this machine has, by their detection alone, in file order: what the applications
// page lists. It asks the disk and the registry (for 4,000 entries about half a second under
// Wine), so a page fills its list once rather than per paint.
std::vector<size_t> DetectedCommunityEntries(const TCommunityDefs& defs);

// Which entries are on. Built once from the options for a scan or for the applications page,
// which changes the choices through Set and writes them back with Store. Names compare as the
// file's names do: without regard to the case of A to Z. The shipped entries and the community
// file's have a list of choices each (`shipped`): a name of one never turns on the other.
class TCommunityChoice {
 public:
  explicit TCommunityChoice(const TCOCommunity& options);

  // Whether the entry is on: a community file's entry when the user turned it on by name (one
  // never chosen is off), a shipped one as the user chose or else by its Default flag.
  bool IsEnabled(const TCommunityEntry& e) const;
  // The same for a community file's entry known only by its name (the console's partial read
  // asks it before it reads the entry).
  bool IsEnabledName(const std::string& name) const;
  // Whether the file marks the entry Default=True: the applications page shows it as suggested.
  bool IsSuggested(const TCommunityEntry& e) const;
  // Whether the user chose this entry either way.
  bool IsChosen(const std::string& name, bool shipped = false) const;
  // Records the user's choice. A name that cannot be stored (a NUL would end the stored list)
  // is refused with false.
  bool Set(const std::string& name, bool enabled, bool shipped = false);
  // The choices into the four stored lists, in the order they were first made.
  void Store(TCOCommunity& options) const;

 private:
  struct TChoice {
    std::string name;
    bool enabled;
  };
  struct TList {
    std::vector<TChoice> choices;
    std::unordered_map<std::string, size_t> index;  // lower-cased name -> choices
  };
  TList lists_[2];  // the community file's, the shipped file's
  bool onlyEnabled_ = false;
};

}  // namespace tnx
