// For the engine's tests: the bound misc.dll, a trace log whose lines the test reads back, and
// small file, folder, time and registry fixtures that remove themselves.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uMiscWrapper.h"
#include "uTrace.h"

namespace tnx {
namespace test {

// Binds the misc.dll beside the test program once; false when it cannot be bound.
bool BindMisc();

// A trace log of the test's own (level LVL_DEBUG), in the "traces" folder of the test program.
class TTestTrace {
 public:
  explicit TTestTrace(const std::string& suffix);
  ~TTestTrace();  // deletes the file
  TTrace* Get() { return trace_.get(); }

  struct TLine {
    int Level;
    std::string Text;
  };
  // The lines written so far, without their prefix.
  std::vector<TLine> Lines();
  std::vector<std::string> Texts();
  // Whether a line of this level and text was written.
  bool Has(int level, const std::string& text);
  bool HasText(const std::string& text);
  // Index of the first line with that text at or after `from`, or -1.
  int IndexOf(const std::string& text, int from = 0);

 private:
  std::unique_ptr<TTrace> trace_;
  std::string file_;
};

void MakeDirs(const std::string& folder);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
// Removes a tree; a link (reparse point) is removed itself, never entered.
void RemoveTree(const std::string& folder);
// Sets the last-access and last-write times to that many hours before now. Under Wine the
// creation time follows the write time.
void SetAgeHours(const std::string& path, double accessedHoursAgo, double writtenHoursAgo);

// A folder of its own for one test (C:\tnx-core\<name>-<pid>\), removed at the end.
class TTempDir {
 public:
  explicit TTempDir(const std::string& name);
  ~TTempDir();
  const std::string& Path() const { return path_; }  // lower case, with its backslash
  std::string operator/(const std::string& rel) const { return path_ + rel; }

 private:
  std::string path_;
};

// A registry key made for one test, deleted with its subkeys at the end.
class TTempKey {
 public:
  TTempKey(HKEY root, const std::string& path);
  ~TTempKey();
  void SetString(const std::string& name, const std::string& value);
  void SetDword(const std::string& name, DWORD value);

 private:
  void Set(const std::string& name, DWORD type, const void* data, DWORD size);
  HKEY root_;
  std::string path_;
};

// "<pid>", to make names unique among test programs running side by side.
std::string ProcessTag();

// A special folder of misc.dll as the engine's items hold it: lower-cased, with its backslash;
// empty when the system has none.
std::string Folder(TMiscFolder kind);
// The user's Internet Explorer history folder, with its backslash; empty when there is none.
std::string HistoryFolder();

}  // namespace test
}  // namespace tnx
