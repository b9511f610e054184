// The cleaning definitions the program ships ("defines\programs.def"): read with the community
// reader as a source of their own, on by their Default flags and chosen in lists of their own,
// and put before the community file's entries in the one list the scan and the pages use.
#pragma once

#include <memory>
#include <string>

#include "uCommunityDefs.h"
#include "uOptions.h"
#include "uTrace.h"

namespace tnx {

constexpr const char* SHIPPED_DEFS_FILE = "defines\\programs.def";

// The shipped file below the program folder.
std::string ShippedDefinitionsPath(const TOptions& o);

// Reads the shipped text: its first line is the version the update client compares
// ("[1.0.0]"), not an entry; the rest is read as a community file, every entry marked Shipped.
TCommunityDefs ReadShippedDefs(const std::string& text);

// Loads the shipped file with every skipped line traced; null when it is missing or unreadable
// (traced, never an error the user sees: the scan goes on with what else there is).
std::shared_ptr<const TCommunityDefs> LoadShippedDefinitions(const TOptions& o, TTrace* trace);

// The shipped entries, then the community file's: the list the scan, the report and the
// applications page use. The version and declared count are the community file's. Either may
// be null; null when both are.
std::shared_ptr<const TCommunityDefs> CombineDefinitions(const std::shared_ptr<const TCommunityDefs>& shipped,
                                                          const std::shared_ptr<const TCommunityDefs>& community);

}  // namespace tnx
