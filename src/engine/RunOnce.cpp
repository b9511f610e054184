// The single-instance guard over the two named mutexes.
#include "RunOnce.h"

#include <windows.h>

#include "uUnicode.h"

namespace tnx {

namespace {

std::wstring LocalName(const std::string& name) { return Widen(name + ".Running"); }
std::wstring GlobalName(const std::string& name) { return Widen("Global\\" + name + ".Running"); }

}  // namespace

bool MutexFree(const std::string& name) {
  // SYNCHRONIZE is all an open needs; the handle only proves that the mutex exists.
  THandle open(::OpenMutexW(SYNCHRONIZE, FALSE, Widen(name).c_str()));
  return !open;
}

THandle RunOnce(const std::string& name) {
  const std::wstring global = GlobalName(name), local = LocalName(name);
  for (const std::wstring* n : {&global, &local}) {
    THandle open(::OpenMutexW(SYNCHRONIZE, FALSE, n->c_str()));
    if (open) return THandle();
  }
  THandle mutex(::CreateMutexW(nullptr, FALSE, global.c_str()));
  if (!mutex) mutex.Reset(::CreateMutexW(nullptr, FALSE, local.c_str()));
  return mutex;
}

bool WindowRunning(const std::string& name) {
  return !MutexFree("Global\\" + name + ".Running") || !MutexFree(name + ".Running");
}

}  // namespace tnx
