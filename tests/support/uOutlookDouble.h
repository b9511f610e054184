// For the engine's tests: the Outlook stand-in of tests/misc registered as "Outlook.Application"
// for the machine (Wine's class lookup does not read the per-user classes) while the object
// lives, and its folders filled and read through the stand-in's own exports.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "uCoreFixture.h"

namespace tnx {
namespace test {

class TOutlookDouble {
 public:
  TOutlookDouble();   // registers outlook_double.dll of the program folder
  ~TOutlookDouble();  // unregisters it
  TOutlookDouble(const TOutlookDouble&) = delete;
  TOutlookDouble& operator=(const TOutlookDouble&) = delete;

  bool Ready() const { return fill_ && count_; }
  // Folder 3 deleted items, 23 junk: `count` items of `size` bytes.
  void Fill(LONG folder, LONG count, LONG size) { fill_(folder, count, size); }
  LONG Count(LONG folder) { return count_(folder); }

 private:
  std::vector<std::unique_ptr<TTempKey>> keys_;  // deleted in reverse order, subkeys first
  HMODULE module_ = nullptr;
  void(__stdcall* fill_)(LONG, LONG, LONG) = nullptr;
  LONG(__stdcall* count_)(LONG) = nullptr;
};

}  // namespace test
}  // namespace tnx
