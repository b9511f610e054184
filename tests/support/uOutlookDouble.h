// The one registration of the Outlook stand-in (outlook_double.dll, tests/misc) as
// "Outlook.Application" for the machine (Wine's class lookup does not read the per-user classes)
// while the object lives, with its folders filled and read through the stand-in's own exports.
// For the tests of misc.dll and of the engine; the test program needs the DLL beside it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "uTestFiles.h"

namespace tnx {
namespace test {

class TOutlookDouble {
 public:
  TOutlookDouble();   // registers outlook_double.dll of the program folder
  ~TOutlookDouble();  // unregisters it
  TOutlookDouble(const TOutlookDouble&) = delete;
  TOutlookDouble& operator=(const TOutlookDouble&) = delete;

  bool Ready() const { return fill_ && count_ && objects_; }
  // Folder 3 deleted items, 23 junk: `count` items of `size` bytes.
  void Fill(LONG folder, LONG count, LONG size) { fill_(folder, count, size); }
  LONG Count(LONG folder) { return count_(folder); }
  // The stand-in's automation objects still alive (0 once every caller released its own).
  LONG Objects() { return objects_(); }

 private:
  std::vector<std::unique_ptr<TTempKey>> keys_;  // deleted in reverse order, subkeys first
  HMODULE module_ = nullptr;
  void(__stdcall* fill_)(LONG, LONG, LONG) = nullptr;
  LONG(__stdcall* count_)(LONG) = nullptr;
  LONG(__stdcall* objects_)() = nullptr;
};

}  // namespace test
}  // namespace tnx
