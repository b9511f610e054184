// What the misc.dll tests share: the library loaded the way the cleaner loads it (full path in
// the program folder, table through GetIMisc), text results as strings, and registry values;
// their folders, files and keys are uTestFiles.h's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IMisc.h"
#include "uTestFiles.h"

namespace tnx {
namespace test {

// The table of the misc.dll beside the test program; the test fails when it cannot be bound.
const IMisc& Misc();

// The text of a text operation, or the failure marker "<failed>".
std::string TextOf(const std::function<int(char*, int)>& op);
constexpr const char* FAILED_TEXT = "<failed>";

// A string list as the table passes it.
struct TDefs {
  std::vector<std::string> lines;
  std::vector<const char*> ptrs;
  explicit TDefs(std::vector<std::string> l) : lines(std::move(l)) {
    for (const std::string& s : lines) ptrs.push_back(s.c_str());
  }
  const char* const* Data() const { return ptrs.data(); }
  int Count() const { return static_cast<int>(ptrs.size()); }
};

void SetRegString(HKEY root, const std::string& key, const std::string& name, const std::string& value,
                  DWORD type = REG_SZ);
int CountValues(HKEY root, const std::string& key);  // -1 when the key is missing

std::string EnvVar(const char* name);

}  // namespace test
}  // namespace tnx
