// Helpers every unit of misc.dll uses: text results into caller buffers, the exception guard of
// the exported table, COM set-up per call, and the path checks that keep outside paths data.
// Every text that crosses the table is UTF-8; the library's own calls are the wide ones.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uComPtr.h"
#include "uDelimited.h"

namespace tnx {
namespace mlib {

// Copies `text` into (buf, bufLen) as the table's convention asks: at most bufLen - 1 characters
// and a NUL; returns the whole length, so a caller whose buffer was too small can ask again.
int CopyOut(const std::string& text, char* buf, int bufLen);

// Runs `body` so that no exception leaves the library: a throw becomes `failure`.
template <typename R, typename F>
R Guard(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

inline std::string Str(const char* s) { return s ? std::string(s) : std::string(); }
TStringList StrList(const char* const* items, int count);

// COM for the length of one operation comes from TComInit (uComPtr.h): the cleaner's worker thread
// does not initialise COM itself, and a thread that already did (in any mode) keeps its own.

// Attributes of a path without following it; INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD PathAttributes(const std::string& path);
bool PathExists(const std::string& path);
// A directory entry that is a link (junction, directory symlink, mount point): never entered.
inline bool IsLinkAttr(DWORD attr) {
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& data);
// Replaces a file's content so that a failure leaves the old file whole: the new bytes go into a
// temporary file beside it, which then replaces the original in one rename.
bool ReplaceFileContent(const std::string& path, const std::string& data);

// Expands %NAME% environment references; the text unchanged when it has none.
std::string ExpandEnv(const std::string& text);

// A name of a directory listing as UTF-8; false for one that has no UTF-8 form (a lone
// surrogate) or that is not a plain Windows name: such an entry is never taken apart.
bool ListedName(const wchar_t* name, std::string& out);
// "." or "..".
inline bool IsDots(const wchar_t* n) { return n[0] == L'.' && (!n[1] || (n[1] == L'.' && !n[2])); }

}  // namespace mlib
}  // namespace tnx
