// The application list as the window keeps it: every application section of
// "defines\applications.script" loaded into a TCustomDefine, registered with TypeId 256 +
// its position, so that Core.CustomDefines carries them to the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uCustomDefine.h"
#include "uOptions.h"
#include "uTrace.h"

namespace tnx {

class TApplicationList {
 public:
  TApplicationList() = default;
  TApplicationList(const TApplicationList&) = delete;
  TApplicationList& operator=(const TApplicationList&) = delete;

  // Loads the script of the program folder and registers its applications. False, with the
  // reason in `error` and in the trace log, when the script cannot be read: the list is then
  // empty and a scan goes on without applications.
  bool Load(const std::string& programFolder, TTrace* trace, std::string& error);
  // Frees every application; the list is empty afterwards.
  void Clear();

  // What Core.CustomDefines refers to.
  TCustomDefineList& List() { return list_; }
  // The name of the script's first section.
  const std::string& Version() const { return version_; }

 private:
  std::vector<std::unique_ptr<TCustomDefine>> owned_;
  TCustomDefineList list_;
  std::string version_;
};

}  // namespace tnx
