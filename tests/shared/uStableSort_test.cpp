// The shared stable sort against std::stable_sort: the same order, equal records in their order.
#include "uStableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tnx {
namespace {

// A key that sorts and a tag that tells equal keys apart.
struct TRec {
  int Key;
  std::string Tag;
  bool operator==(const TRec& o) const { return Key == o.Key && Tag == o.Tag; }
};

std::vector<TRec> Recs(const std::vector<int>& keys) {
  std::vector<TRec> v;
  for (size_t i = 0; i < keys.size(); ++i) v.push_back({keys[i], "record " + std::to_string(i)});
  return v;
}

void ExpectSameAsStd(std::vector<TRec> v, bool descending) {
  auto less = [descending](const TRec& a, const TRec& b) { return descending ? b.Key < a.Key : a.Key < b.Key; };
  std::vector<TRec> expected = v;
  std::stable_sort(expected.begin(), expected.end(), less);
  StableSortBy(v, less);
  EXPECT_EQ(v, expected);
}

TEST(StableSortTest, SameOrderAsTheStandardStableSort) {
  const std::vector<std::vector<int>> cases = {
      {}, {7}, {2, 1}, {1, 1, 1, 1}, {5, 4, 3, 2, 1}, {3, 1, 2, 1, 3, 2, 1}, {0, -1, 0, -1, 2, -5, 2},
  };
  for (const auto& keys : cases) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    ExpectSameAsStd(Recs(keys), false);
    ExpectSameAsStd(Recs(keys), true);
  }
}

// Long enough for the merging paths of the algorithm, with many equal keys.
TEST(StableSortTest, LongSequencesWithManyEqualKeys) {
  std::mt19937 random(20240613);
  for (size_t n : {31u, 1000u, 20000u}) {
    std::vector<int> keys(n);
    for (int& k : keys) k = static_cast<int>(random() % 17);
    ExpectSameAsStd(Recs(keys), false);
    ExpectSameAsStd(Recs(keys), true);
  }
}

}  // namespace
}  // namespace tnx
