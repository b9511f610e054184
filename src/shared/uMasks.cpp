// File masks: compilation and matching.
#include "uMasks.h"

#include "uStrUtils.h"

namespace tnx {

TMask::TMask(const std::string& mask) {
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    Token t{Literal, false, c, {}};
    if (c == '*') {
      if (!tokens_.empty() && tokens_.back().kind == AnyRun) continue;  // "**" is "*"
      t.kind = AnyRun;
    } else if (c == '?') {
      t.kind = AnyOne;
    } else if (c == '[') {
      size_t start = i;
      size_t j = i + 1;
      t.kind = Set;
      if (j < mask.size() && mask[j] == '!') {
        t.negate = true;
        ++j;
      }
      bool closed = false;
      while (j < mask.size()) {
        char m = mask[j];
        if (m == ']') {
          closed = true;
          break;
        }
        if (j + 2 < mask.size() && mask[j + 1] == '-' && mask[j + 2] != ']') {
          char lo = m, hi = mask[j + 2];
          if (static_cast<unsigned char>(lo) > static_cast<unsigned char>(hi)) std::swap(lo, hi);
          t.members += lo;
          t.members += hi;
          j += 3;
        } else {
          t.members += m;
          t.members += m;
          ++j;
        }
      }
      if (!closed)
        throw EMaskError("'" + mask + "' is an invalid mask at (" + std::to_string(start + 1) + ")");
      i = j;
    }
    tokens_.push_back(std::move(t));
  }
}

bool TMask::MatchesSet(const Token& t, unsigned char c) const {
  bool in = false;
  for (size_t k = 0; k + 1 < t.members.size(); k += 2) {
    if (c >= static_cast<unsigned char>(t.members[k]) && c <= static_cast<unsigned char>(t.members[k + 1])) {
      in = true;
      break;
    }
  }
  return in != t.negate;
}

bool TMask::Matches(const std::string& name) const {
  // Greedy match with one backtrack point (the last "*"): linear for the usual masks.
  size_t ti = 0, ni = 0;
  size_t starT = std::string::npos, starN = 0;
  const size_t tn = tokens_.size(), nn = name.size();
  while (ni < nn) {
    if (ti < tn) {
      const Token& t = tokens_[ti];
      unsigned char c = static_cast<unsigned char>(name[ni]);
      if (t.kind == AnyRun) {
        starT = ti++;
        starN = ni;
        continue;
      }
      bool ok = (t.kind == AnyOne) || (t.kind == Literal && static_cast<unsigned char>(t.ch) == c) ||
                (t.kind == Set && MatchesSet(t, c));
      if (ok) {
        ++ti;
        ++ni;
        continue;
      }
    }
    if (starT == std::string::npos) return false;
    ti = starT + 1;
    ni = ++starN;
  }
  while (ti < tn && tokens_[ti].kind == AnyRun) ++ti;
  return ti == tn;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  return TMask(LowerAZ(mask)).Matches(LowerAZ(name));
}

}  // namespace tnx
