// Binding of the system-services library "misc.dll".
#include "uMiscLoad.h"

#include <windows.h>

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

const char* const MISC_ERR_NOT_LOADED = "Unable to load misc.dll library. Application will be closed.";
const char* const MISC_ERR_BAD_VERSION = "Invalid misc.dll interface library. Reinstall application.";
const char* const MISC_ERR_CAPTION = "Fatal error";

namespace {

TModule gModule;
const IMisc* gTable = nullptr;

bool IsFullPath(const std::string& p) {
  return (p.size() >= 3 && p[1] == ':' && p[2] == '\\') || StartsWith(p, "\\\\");
}

}  // namespace

TMiscLoadResult LoadMisc(const std::string& path) {
  UnloadMisc();
  // Only the copy in the program folder (or the full path given) is ever loaded: a bare name
  // would let the search path pick a "misc.dll" from anywhere.
  std::string file = path.empty() ? ProgramFolder() + "misc.dll" : path;
  if (!IsFullPath(file)) file = ProgramFolder() + file;
  // LOAD_WITH_ALTERED_SEARCH_PATH: the library's own dependencies are looked for beside it.
  TModule module(::LoadLibraryExW(WidePath(file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return TMiscLoadResult::NotLoaded;
  auto get = reinterpret_cast<TGetIMisc>(reinterpret_cast<void*>(::GetProcAddress(module.Get(), IMISC_EXPORT_NAME)));
  if (!get) return TMiscLoadResult::NotLoaded;
  const IMisc* table = get();
  if (!table || table->Version != IMISC_VERSION) return TMiscLoadResult::BadVersion;
  gModule = std::move(module);
  gTable = table;
  return TMiscLoadResult::Ok;
}

void UnloadMisc() {
  gTable = nullptr;
  gModule.Reset();
}

const IMisc* MiscTable() { return gTable; }

const char* MiscLoadFailureText(TMiscLoadResult result) {
  switch (result) {
    case TMiscLoadResult::NotLoaded: return MISC_ERR_NOT_LOADED;
    case TMiscLoadResult::BadVersion: return MISC_ERR_BAD_VERSION;
    default: return nullptr;
  }
}

}  // namespace tnx
