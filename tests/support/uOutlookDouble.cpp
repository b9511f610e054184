// Registration of the Outlook stand-in.
#include "uOutlookDouble.h"

#include "uSysUtils.h"

namespace tnx {
namespace test {

namespace {
// Registers a DLL beside the program as the COM server of "Outlook.Application", then loads it and
// looks up three exports that tests call directly. The constructor does all of this, and the
// destructor deletes the keys before it frees the module.
const char kClsid[] = "{5441524E-4958-4F4C-8B00-444F55424C45}";
}

TOutlookDouble::TOutlookDouble() {
  const std::string dll = ProgramFolder() + "outlook_double.dll";
  const std::string clsid = std::string("Software\\Classes\\CLSID\\") + kClsid;
  // TTempKey deletes the tree at its path before creating it, so a parent must come before its
  // subkey; the other order would wipe the subkey just made.
  keys_.emplace_back(new TTempKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\Outlook.Application"));
  keys_.emplace_back(new TTempKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\Outlook.Application\\CLSID"));
  keys_.back()->SetString("", kClsid);
  keys_.emplace_back(new TTempKey(HKEY_LOCAL_MACHINE, clsid));
  keys_.emplace_back(new TTempKey(HKEY_LOCAL_MACHINE, clsid + "\\InprocServer32"));
  keys_.back()->SetString("", dll);
  keys_.back()->SetString("ThreadingModel", "Apartment");
  module_ = ::LoadLibraryA(dll.c_str());
  // Without the DLL the three pointers stay null and Ready() is false.
  if (!module_) return;
  fill_ = reinterpret_cast<void(__stdcall*)(LONG, LONG, LONG)>(
      reinterpret_cast<void*>(::GetProcAddress(module_, "OutlookDoubleFill")));
  count_ = reinterpret_cast<LONG(__stdcall*)(LONG)>(
      reinterpret_cast<void*>(::GetProcAddress(module_, "OutlookDoubleCount")));
  objects_ = reinterpret_cast<LONG(__stdcall*)()>(
      reinterpret_cast<void*>(::GetProcAddress(module_, "OutlookDoubleObjects")));
}

TOutlookDouble::~TOutlookDouble() {
  while (!keys_.empty()) keys_.pop_back();
  if (module_) ::FreeLibrary(module_);
}

}  // namespace test
}  // namespace tnx
