// The user's exclusion list and its test.
#include "uExclusions.h"

#include <algorithm>

#include "uDelimited.h"
#include "uMasks.h"
#include "uStrUtils.h"

namespace tnx {

namespace {

std::string Canonical(const std::string& text) {
  std::string s = LowerAZ(Trim(text));
  std::replace(s.begin(), s.end(), '/', '\\');
  // Repeated backslashes name one folder, as they do for Windows (a share's "\\" aside).
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\\' && i > 1 && s[i - 1] == '\\')) out += s[i];
  while (out.size() > 1 && out.back() == '\\' && !(out.size() == 3 && out[1] == ':')) out.pop_back();
  if (out.size() == 3 && out[1] == ':' && out[2] == '\\') out.pop_back();  // "c:\" compares as "c:"
  return out;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

}  // namespace

TUserExclusions::TUserExclusions() = default;
TUserExclusions::~TUserExclusions() = default;
TUserExclusions::TUserExclusions(TUserExclusions&&) noexcept = default;
TUserExclusions& TUserExclusions::operator=(TUserExclusions&&) noexcept = default;

TUserExclusions::TUserExclusions(const std::string& delimited) {
  for (const std::string& field : ParseDelimited(delimited, LIST_SEP_FOLDERS)) {
    TEntry e;
    e.field = Trim(field);
    e.text = Canonical(field);
    if (e.text.empty()) continue;
    const bool path = e.text.find('\\') != std::string::npos || (e.text.size() == 2 && e.text[1] == ':');
    if (HasWildcard(e.text)) {
      try {
        e.mask = std::make_shared<const TMask>(e.text);
      } catch (const EMaskError&) {
        e.mask.reset();
      }
    }
    if (!e.mask) (path ? paths_ : nameMasks_).push_back(std::move(e));
    else (path ? pathMasks_ : nameMasks_).push_back(std::move(e));
  }
}

bool TUserExclusions::IsExcluded(const std::string& input, std::string* field) const {
  if (Empty()) return false;
  const std::string path = Canonical(input);
  auto hit = [field](const TEntry& e) {
    if (field) *field = e.field;
    return true;
  };
  for (const TEntry& e : paths_)
    if (path == e.text || (StartsWith(path, e.text) && path.size() > e.text.size() && path[e.text.size()] == '\\'))
      return hit(e);
  if (pathMasks_.empty() && nameMasks_.empty()) return false;
  // The path and each folder above it, and each name on the way: "c:\a\b.txt" is "c:\a\b.txt",
  // "c:\a"; "b.txt", "a".
  size_t end = path.size();
  while (end > 0) {
    const std::string prefix = path.substr(0, end);
    const size_t cut = prefix.rfind('\\');
    for (const TEntry& e : pathMasks_)
      if (e.mask->Matches(prefix)) return hit(e);
    if (cut == std::string::npos || (cut == 1 && prefix[0] == '\\')) break;  // the root: no name of its own
    const std::string name = prefix.substr(cut + 1);
    for (const TEntry& e : nameMasks_)
      if (e.mask ? e.mask->Matches(name) : name == e.text) return hit(e);
    end = cut;
  }
  return false;
}

}  // namespace tnx
