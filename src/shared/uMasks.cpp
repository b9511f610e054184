// File masks: compilation and matching, one UTF-8 character at a time.
#include "uMasks.h"

#include <utility>

#include "uStrUtils.h"
#include "uUtf8.h"

namespace tnx {

// Compiles a mask once into tokens and then tests names against them. A token stands for one
// literal character, any one character, one character from a set, or a run of any length; Matches
// walks tokens and name side by side and returns to the latest run when a comparison fails.
// Comparison is exact, so MatchesMask folds both sides first.
TMask::TMask(const std::string& mask) {
  size_t i = 0;
  while (i < mask.size()) {
    const char c = mask[i];
    Token t{Literal, false, {}, {}};
    if (c == '*') {
      ++i;
      if (!tokens_.empty() && tokens_.back().kind == AnyRun) continue;  // "**" is "*"
      t.kind = AnyRun;
    } else if (c == '?') {
      ++i;
      t.kind = AnyOne;
    } else if (c == '[') {
      const size_t start = i;
      size_t j = i + 1;
      t.kind = Set;
      if (j < mask.size() && mask[j] == '!') {
        t.negate = true;
        ++j;
      }
      bool closed = false;
      while (j < mask.size()) {
        // The first "]" closes the set even right after "[", so "[]" matches no character and
        // "[!]" matches any one.
        if (mask[j] == ']') {
          closed = true;
          break;
        }
        size_t len = 0;
        uint32_t lo = Utf8Decode(mask, j, len);
        const size_t after = j + len;
        // A "-" just before "]" is an ordinary member: "[a-]" holds "a" and "-".
        if (after + 1 < mask.size() && mask[after] == '-' && mask[after + 1] != ']') {
          size_t hiLen = 0;
          uint32_t hi = Utf8Decode(mask, after + 1, hiLen);
          // A reversed range is accepted: "[z-a]" equals "[a-z]".
          if (lo > hi) std::swap(lo, hi);
          t.members.push_back(lo);
          t.members.push_back(hi);
          j = after + 1 + hiLen;
        } else {
          t.members.push_back(lo);
          t.members.push_back(lo);
          j = after;
        }
      }
      if (!closed) throw EMaskError("'" + mask + "' is an invalid mask at (" + std::to_string(start + 1) + ")");
      i = j + 1;
    } else {
      const size_t len = Utf8CharLen(mask, i);
      t.text = mask.substr(i, len);
      i += len;
    }
    tokens_.push_back(std::move(t));
  }
}

bool TMask::MatchesSet(const Token& t, uint32_t c) {
  bool in = false;
  for (size_t k = 0; k + 1 < t.members.size(); k += 2) {
    if (c >= t.members[k] && c <= t.members[k + 1]) {
      in = true;
      break;
    }
  }
  return in != t.negate;
}

bool TMask::Matches(const std::string& name) const {
  // Greedy match with one backtrack point (the last "*"): linear for the usual masks. Positions
  // in the name are byte offsets that always sit at the start of a character.
  size_t ti = 0, ni = 0;
  // With "*ab" and "aab", "b" fails at offset 1; the run then takes one more character and
  // matching resumes there with "a", which succeeds.
  size_t starT = std::string::npos, starN = 0;
  const size_t tn = tokens_.size(), nn = name.size();
  while (ni < nn) {
    if (ti < tn) {
      const Token& t = tokens_[ti];
      if (t.kind == AnyRun) {
        starT = ti++;
        starN = ni;
        continue;
      }
      size_t len = 0;
      bool ok;
      if (t.kind == Literal) {
        len = t.text.size();
        // The length test stops a lone byte in the mask from matching the first byte of a longer
        // character.
        ok = name.compare(ni, len, t.text) == 0 && Utf8CharLen(name, ni) == len;
      } else {
        const uint32_t c = Utf8Decode(name, ni, len);
        ok = t.kind == AnyOne || MatchesSet(t, c);
      }
      if (ok) {
        ++ti;
        ni += len;
        continue;
      }
    }
    if (starT == std::string::npos) return false;
    ti = starT + 1;
    starN += Utf8CharLen(name, starN);
    ni = starN;
  }
  while (ti < tn && tokens_[ti].kind == AnyRun) ++ti;
  // Tokens left over mean the name was too short; an empty mask matches just the empty name.
  return ti == tn;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // The mask is compiled on each call, and an unclosed "[" throws from here. For many names, a
  // TMask kept by the caller saves that work.
  return TMask(LowerAZ(mask)).Matches(LowerAZ(name));
}

}  // namespace tnx
