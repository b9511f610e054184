// The relation of two folder paths.
#include "uFolderRel.h"

#include <vector>

#include "uStrUtils.h"

namespace tnx {

static std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    c = LowerAZ(c == '/' ? '\\' : c);
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Compares the first parts of x with every part of y: 0 when all equal, 2 at the first
// difference, 255 when y has no parts.
static int CompareParts(const std::vector<std::string>& x, const std::vector<std::string>& y) {
  int result = FOLDER_UNDECIDABLE;
  for (size_t i = 0; i < y.size(); ++i) {
    if (x[i] == y[i]) {
      result = FOLDER_SAME;
    } else {
      return FOLDER_UNRELATED;
    }
  }
  return result;
}

int IsSubFolder(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return (a.empty() && b.empty()) ? FOLDER_SAME : FOLDER_UNRELATED;
  std::vector<std::string> pa = SplitParts(a), pb = SplitParts(b);
  if (pb.size() < pa.size()) {
    int r = CompareParts(pa, pb);
    return r == FOLDER_SAME ? FOLDER_A_IN_B : r;
  }
  if (pb.size() == pa.size()) return CompareParts(pa, pb);
  int r = CompareParts(pb, pa);
  return r == FOLDER_SAME ? FOLDER_B_IN_A : r;
}

}  // namespace tnx
