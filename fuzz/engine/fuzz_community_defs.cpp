// Fuzzes the community definitions reader: any text reads without a crash, every entry holds
// only what the reader promises (names, numeric order, never-empty patterns and keys), each
// diagnostic names a line of the text, every name survives the options' stored list of chosen
// entries, and reading the same text twice gives the same result.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uCommunityDefs.h"
#include "uCommunityIds.h"
#include "uCommunityMatch.h"
#include "uConfinedFolder.h"
#include "uDelimited.h"

namespace {

template <typename T>
void CheckOrder(const std::vector<T>& v) {
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i - 1].Number > v[i].Number) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tnx::TCommunityDefs d = tnx::ReadCommunityDefs(text);
  size_t lines = 1;
  for (char c : text) lines += (c == '\n' || c == '\r');
  if (d.Entries.size() > static_cast<size_t>(tnx::CAT_COMMUNITY_CAPACITY)) std::abort();
  for (const auto& x : d.Diagnostics)
    if (x.Line < 1 || static_cast<size_t>(x.Line) > lines) std::abort();
  tnx::TStringList names;
  for (const auto& e : d.Entries) {
    if (e.Name.empty() || e.Line < 1) std::abort();
    for (unsigned char c : e.Name)
      if (c < 32) std::abort();
    names.push_back(e.Name);
    CheckOrder(e.FileKeys);
    CheckOrder(e.ExcludeKeys);
    CheckOrder(e.RegKeys);
    CheckOrder(e.Detects);
    for (const auto& k : e.FileKeys) {
      if (k.Path.empty() || k.Patterns.empty() || (k.RemoveSelf && !k.Recurse)) std::abort();
      for (const auto& p : k.Patterns) {
        if (p.empty() || p.find('\\') != std::string::npos) std::abort();
        tnx::CommunityMaskMatches(k.Path, p);
      }
      tnx::CheckConfinedFolder(k.Path, "", {"c:\\windows"});
    }
    for (const auto& r : e.RegKeys)
      if (r.Key.empty() || r.Key.front() == '\\' || r.Key.back() == '\\' || (r.HasValue && r.Value.empty())) std::abort();
    for (const auto& x : e.ExcludeKeys)
      if (x.Path.empty() || (x.Kind != tnx::TCommunityExcludeKind::PathAll && x.Patterns.empty())) std::abort();
    tnx::CommunityGroupName(e);
  }
  if (!names.empty() && tnx::ParseDelimited(tnx::JoinDelimited(names, '|'), '|') != names) std::abort();
  const tnx::TCommunityDefs again = tnx::ReadCommunityDefs(text);
  if (again.Entries.size() != d.Entries.size() || again.Diagnostics.size() != d.Diagnostics.size()) std::abort();
  return 0;
}
