// History lists of the user: Internet Explorer's history, the typed address-bar URLs and the
// MRU lists of Windows. Count is the number of entries, size the bytes they hold.
#pragma once

#include <cstdint>

namespace tnx {
namespace mlib {

bool IEHistoryStats(int64_t& count, int64_t& size);
bool ClearIEHistory();
bool TypedUrlStats(int64_t& count, int64_t& size);
bool ClearTypedUrls();
bool MruStats(int64_t& count, int64_t& size);
bool ClearMrus();

}  // namespace mlib
}  // namespace tnx
