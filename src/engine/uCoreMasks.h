// The engine's mask tests: names and folder paths against lists of file masks, ignoring case.
// No Windows header.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "uDelimited.h"
#include "uMasks.h"

namespace tnx {

// True when `name` matches a mask of `list`, trying the masks in order; false for an absent
// list. A malformed mask raises EMaskError when it is reached.
bool MatchesAny(const std::string& name, const TStringList* list);

// A list of masks compiled once for many names. Names given to it must already be lower-cased
// (A to Z). A malformed mask raises its EMaskError only when a test reaches it, as compiling
// mask by mask would: the masks before it work.
class TMaskSet {
 public:
  explicit TMaskSet(const TStringList* list);
  bool Present() const { return present_; }
  size_t Count() const { return count_; }
  // Mask i against a lower-cased name.
  bool Matches(size_t i, const std::string& lowerName) const;
  // The masks in order against a lower-cased name; true at the first match.
  bool MatchesAny(const std::string& lowerName) const;

 private:
  bool present_ = false;
  size_t count_ = 0;
  std::vector<TMask> masks_;  // the masks before the first malformed one
  // For a mask of the common shape "*" + text without wildcards ("*.tmp"): that text, which a
  // plain comparison of the name's end decides; empty for every other mask.
  std::vector<std::string> suffixes_;
  std::exception_ptr error_;  // the error of mask masks_.size(), when there is one
};

}  // namespace tnx
