// A stable sort that every record type shares: the order is sorted once, as indices, by one
// compiled instance of the algorithm; each type adds only the loop that moves its records.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tnx {

// Whether position a comes before position b; context is what the caller passed along.
using TBeforeFn = bool (*)(const void* context, uint32_t a, uint32_t b);

// order holds positions of a sequence; sorts them stably (equal positions keep their order).
void StableSortOrder(std::vector<uint32_t>& order, TBeforeFn before, const void* context);

// std::stable_sort(v.begin(), v.end(), less), with the same result: equal records keep their order.
template <typename T, typename Less>
void StableSortBy(std::vector<T>& v, Less less) {
  if (v.size() < 2) return;
  struct TContext {
    const std::vector<T>* v;
    const Less* less;
  } context{&v, &less};
  std::vector<uint32_t> order(v.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  StableSortOrder(
      order,
      [](const void* c, uint32_t a, uint32_t b) {
        const TContext& x = *static_cast<const TContext*>(c);
        return static_cast<bool>((*x.less)((*x.v)[a], (*x.v)[b]));
      },
      &context);
  std::vector<T> sorted;
  sorted.reserve(v.size());
  for (uint32_t i : order) sorted.push_back(std::move(v[i]));
  v.swap(sorted);
}

}  // namespace tnx
