// The engine's mask tests over lists of masks.
#include "uCoreMasks.h"

#include "uStrUtils.h"

namespace tnx {

bool MatchesAny(const std::string& name, const TStringList* list) {
  if (!list) return false;
  for (const std::string& mask : *list)
    if (MatchesMask(name, mask)) return true;
  return false;
}

TMaskSet::TMaskSet(const TStringList* list) {
  if (!list) return;
  present_ = true;
  count_ = list->size();
  masks_.reserve(list->size());
  for (const std::string& mask : *list) {
    const std::string lower = LowerAZ(mask);
    try {
      masks_.emplace_back(lower);
    } catch (const EMaskError&) {
      // A bad mask does not throw here. With the second of three bad, one mask is compiled, count_
      // is 3, and Matches rethrows on reaching index 1; a name the first mask takes never gets
      // there.
      error_ = std::current_exception();
      break;
    }
    // "*.tmp" is reduced to an ending test on ".tmp"; "*.t?p" and a lone "*" store an empty tail
    // and use the compiled mask.
    const bool plainTail = lower.size() > 1 && lower[0] == '*' && lower.find_first_of("*?[", 1) == std::string::npos;
    suffixes_.push_back(plainTail ? lower.substr(1) : std::string());
  }
}

bool TMaskSet::Matches(size_t i, const std::string& lowerName) const {
  if (i >= masks_.size()) std::rethrow_exception(error_);
  const std::string& tail = suffixes_[i];
  if (!tail.empty()) return EndsWith(lowerName, tail);
  return masks_[i].Matches(lowerName);
}

bool TMaskSet::MatchesAny(const std::string& lowerName) const {
  for (size_t i = 0; i < count_; ++i)
    if (Matches(i, lowerName)) return true;
  return false;
}

}  // namespace tnx
