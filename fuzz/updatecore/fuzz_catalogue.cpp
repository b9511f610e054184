// Fuzz target: the update catalogue reader, the texts of its entries, and writing back what it read.
#include <cstdlib>
#include <vector>

#include "uCatalogue.h"
#include "uVersionStamp.h"

using namespace tnx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TUpdateRecordEx> entries;
  std::string stamp;
  size_t total = 0;
  TCatalogueResult r = ParseCatalogue(data, size, stamp, [&](TUpdateRecordEx&& e) {
    total += CATALOGUE_ENTRY_SIZE + e.Changes.size();
    try {
      VersionText(e.Version);
    } catch (const EUpdateError&) {
    }
    ReadTextVersion(FirstTextLine(e.Changes.data(), e.Changes.size()));
    entries.push_back(std::move(e));
  });
  if (r != TCatalogueResult::Ok) {
    if (!entries.empty() || !stamp.empty()) std::abort();  // a rejected catalogue hands over nothing
    return 0;
  }
  if (CATALOGUE_HEADER_SIZE + total > size || stamp.size() != 8) std::abort();

  // What was read writes back to bytes that read the same.
  uint8_t raw[4] = {data[12], data[13], data[14], data[15]};
  std::string again = BuildCatalogue(entries, raw);
  std::vector<TUpdateRecordEx> reread;
  std::string stamp2;
  if (ParseCatalogue(reinterpret_cast<const uint8_t*>(again.data()), again.size(), stamp2,
                     [&](TUpdateRecordEx&& e) { reread.push_back(std::move(e)); }) != TCatalogueResult::Ok ||
      stamp2 != stamp || reread.size() != entries.size())
    std::abort();
  for (size_t i = 0; i < entries.size(); ++i)
    if (reread[i].FileId != entries[i].FileId || reread[i].Version.Value != entries[i].Version.Value ||
        reread[i].Changes != entries[i].Changes || reread[i].Date != entries[i].Date)
      std::abort();
  return 0;
}
