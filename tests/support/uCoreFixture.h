// For the engine's tests: the bound misc.dll, a trace log whose lines the test reads back, files
// with their folders and their times; the folders and keys of a test are uTestFiles.h's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uMiscWrapper.h"
#include "uTestFiles.h"
#include "uTrace.h"

namespace tnx {
namespace test {

// Binds the misc.dll beside the test program once; false when it cannot be bound.
bool BindMisc();

// One line of a trace file, without its prefix.
struct TTraceLine {
  int Level;
  std::string Text;
};
// The lines of a trace file ("[06] 134502.123   [00000A1C] text"), in file order; the header,
// the footer and raw lines left out.
std::vector<TTraceLine> TraceLinesOf(const std::string& file);

// A trace log of the test's own (level LVL_DEBUG), in the "traces" folder of the test program.
class TTestTrace {
 public:
  explicit TTestTrace(const std::string& suffix);
  ~TTestTrace();  // deletes the file
  TTrace* Get() { return trace_.get(); }

  using TLine = TTraceLine;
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

// Creates the file with its missing folders; a file that cannot be made fails the test.
void WriteFile(const std::string& path, const std::string& content);
// Sets the last-access and last-write times to that many hours before now. Under Wine the
// creation time follows the write time.
void SetAgeHours(const std::string& path, double accessedHoursAgo, double writtenHoursAgo);

// "<pid>", to make names unique among test programs running side by side.
std::string ProcessTag();

// A special folder of misc.dll as the engine's items hold it: lower-cased, with its backslash;
// empty when the system has none.
std::string Folder(TMiscFolder kind);
// The user's Internet Explorer history folder, with its backslash; empty when there is none.
std::string HistoryFolder();

}  // namespace test
}  // namespace tnx
