// What the misc.dll tests share: the library loaded the way the cleaner loads it (full path in
// the program folder, table through GetIMisc), text results as strings, and small file and
// registry fixtures that clean up after themselves.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "IMisc.h"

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

void WriteTextFile(const std::string& path, const std::string& content);
std::string ReadTextFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDirs(const std::string& folder);
// Removes a test tree without entering links (a link that Win32 cannot remove stays).
void RemoveTree(const std::string& folder);

// A folder of its own for one test, below the user's temp folder, removed at the end.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& name);
  ~TTempFolder();
  const std::string& Path() const { return path_; }  // with trailing backslash
 private:
  std::string path_;
};

// A registry key made for one test and deleted with its subkeys at the end.
class TTempKey {
 public:
  TTempKey(HKEY root, const std::string& path);
  ~TTempKey();
  void SetString(const std::string& name, const std::string& value, DWORD type = REG_SZ);
  void SetDword(const std::string& name, DWORD value);
  void SetBinary(const std::string& name, const std::string& bytes);
  HKEY Key() const { return key_; }

 private:
  HKEY root_;
  std::string path_;
  HKEY key_ = nullptr;
};

void SetRegString(HKEY root, const std::string& key, const std::string& name, const std::string& value,
                  DWORD type = REG_SZ);
int CountValues(HKEY root, const std::string& key);  // -1 when the key is missing

std::string EnvVar(const char* name);

}  // namespace test
}  // namespace tnx
