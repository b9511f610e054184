// Whole files by UTF-8 path: the one reader, with a size limit, and the one writer of every file the
// program stores (options, scripts, saved lists, the console's result), which never leaves a
// half-written file behind: the bytes go into a temporary file in the same folder, are flushed,
// and the temporary file then replaces the target in one step.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "uHandles.h"

namespace tnx {

// Files the program reads whole (options, definitions, scripts, lists) are small; anything near
// the address space is none of them.
constexpr uint64_t MAX_READ_FILE_BYTES = 256ull * 1024 * 1024;

// The one reader of whole files: the bytes of `path` into `out`; false with the system's error
// code in `error` (ERROR_FILE_TOO_LARGE for a file larger than `limit` bytes), `out` then empty.
// Others may hold the file open, also for writing or deleting it; a file that grows while it is
// read gives the bytes it had when it was opened, never more than `limit`.
bool ReadWholeFile(const std::string& path, uint64_t limit, std::string& out, DWORD& error);

// One file written through a temporary file beside it. Open creates the temporary file (so a
// folder that cannot be written to shows before any work is done), Write appends, Commit makes
// the bytes durable and replaces the target. Whatever is not committed is removed again, and the
// target stays as it was.
class TAtomicFile {
 public:
  explicit TAtomicFile(const std::string& path);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool Open();
  bool Write(const std::string& bytes);
  bool Commit();
  // The system's error code of the step that failed.
  DWORD Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  void Discard();
  std::string path_;
  std::string temp_;
  THandle file_;
  DWORD error_ = ERROR_SUCCESS;
};

// Open, Write and Commit in one call.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, DWORD& error);

// For the tests that stop a process in the middle of a save: called once half of the bytes of a
// file are in its temporary file, before the rest. Never set by the program itself.
using TWriteFaultHook = void (*)(const std::string& path);
void SetWriteFaultHook(TWriteFaultHook hook);

}  // namespace tnx
