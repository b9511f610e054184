// The Recycle Bin of all drives, and which old-system features are absent.
#pragma once

#include <cstdint>

namespace tnx {
namespace mlib {

bool QueryBin(int64_t& count, int64_t& size);
// Empties the bin; true when it is empty afterwards.
bool EmptyBin(bool confirm, bool progress, bool noSound);
// Opens the bin in a shell window.
bool OpenBin();
// True where the system keeps no update-uninstall folders of the old kind (rule in the .cpp).
bool LegacyUpdateFoldersAbsent();

}  // namespace mlib
}  // namespace tnx
