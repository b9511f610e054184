// The steps of a clean. Removing objects is not built yet: a clean removes nothing, says so in
// the trace log, and still ends with its end message.
#include "uCore.h"

namespace tnx {

bool TCore::CleanObjects() {
  Log(LVL_ERROR, "Cleaning is not available in this build");
  return false;
}

bool TCore::CleanOthers() { return false; }

}  // namespace tnx
