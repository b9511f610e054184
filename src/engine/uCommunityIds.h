// Category ids of community definition entries and their mapping to entry indexes. No Windows
// header: the report rows and the options pages include it as well as the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tnx {

// The built-in categories are 1 to 22 and the application scripts 256 + an 8-bit index (256 to
// 511). Community entries take a block of their own far above both: entry i finds its files
// as CAT_COMMUNITY_FILES + i and its registry keys and values as CAT_COMMUNITY_REGISTRY + i, so
// the clean tells a registry object from a file by its id alone.
//
// Beware: every block of 10,000 ids above 511 holds ids with bit 8 set, so the scripts' test
// "type & 256" also answers true for some community ids. Code that maps ids to rows or actions
// asks IsCommunityCategory first and IsScriptCategory instead of testing the bit.
constexpr int32_t CAT_COMMUNITY_FIRST = 0x10000;
constexpr int32_t CAT_COMMUNITY_CAPACITY = 0x4000;  // 16,384 entries
constexpr int32_t CAT_COMMUNITY_FILES = CAT_COMMUNITY_FIRST;
constexpr int32_t CAT_COMMUNITY_REGISTRY = CAT_COMMUNITY_FIRST + CAT_COMMUNITY_CAPACITY;
constexpr int32_t CAT_COMMUNITY_LAST = CAT_COMMUNITY_REGISTRY + CAT_COMMUNITY_CAPACITY - 1;

constexpr int32_t CAT_SCRIPT_FIRST = 256;
constexpr int32_t CAT_SCRIPT_LAST = 511;

constexpr bool IsScriptCategory(int32_t id) { return id >= CAT_SCRIPT_FIRST && id <= CAT_SCRIPT_LAST; }
constexpr bool IsCommunityCategory(int32_t id) { return id >= CAT_COMMUNITY_FIRST && id <= CAT_COMMUNITY_LAST; }
constexpr bool IsCommunityRegistryCategory(int32_t id) {
  return id >= CAT_COMMUNITY_REGISTRY && id <= CAT_COMMUNITY_LAST;
}

// The ids of entry `index`; false when the index lies beyond the block.
constexpr bool CommunityFilesCategory(size_t index, int32_t& id) {
  if (index >= static_cast<size_t>(CAT_COMMUNITY_CAPACITY)) return false;
  id = CAT_COMMUNITY_FILES + static_cast<int32_t>(index);
  return true;
}
constexpr bool CommunityRegistryCategory(size_t index, int32_t& id) {
  if (index >= static_cast<size_t>(CAT_COMMUNITY_CAPACITY)) return false;
  id = CAT_COMMUNITY_REGISTRY + static_cast<int32_t>(index);
  return true;
}

// The entry index behind a community id (files or registry); false for any other id.
constexpr bool CommunityEntryIndex(int32_t id, size_t& index) {
  if (!IsCommunityCategory(id)) return false;
  index = static_cast<size_t>((id - CAT_COMMUNITY_FIRST) % CAT_COMMUNITY_CAPACITY);
  return true;
}

}  // namespace tnx
