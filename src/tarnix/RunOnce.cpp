// The single-instance mutexes.
#include "RunOnce.h"

#include <windows.h>

#include "uUnicode.h"

namespace tnx {

// Uses named mutexes as a sign of a running copy: RunOnce probes both names first, because its own
// mutex would make the probe fail, and creates one only when neither opens.
bool MutexFree(const std::string& name) {
  THandle h(::OpenMutexW(SYNCHRONIZE, FALSE, Widen(name).c_str()));
  return !h;
}

THandle RunOnce(const std::string& name) {
  const std::string local = name + ".Running";
  const std::string global = "Global\\" + local;
  if (!MutexFree(global) || !MutexFree(local)) return THandle();
  THandle h(::CreateMutexW(nullptr, FALSE, Widen(global).c_str()));
  if (!h) h.Reset(::CreateMutexW(nullptr, FALSE, Widen(local).c_str()));
  return h;
}

}  // namespace tnx
