// The one compiled instance of the stable sort (see uStableSort.h).
#include "uStableSort.h"

#include <algorithm>

namespace tnx {

void StableSortOrder(std::vector<uint32_t>& order, TBeforeFn before, const void* context) {
  std::stable_sort(order.begin(), order.end(), [before, context](uint32_t a, uint32_t b) { return before(context, a, b); });
}

}  // namespace tnx
