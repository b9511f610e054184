// Every path and name is held as UTF-8 in a std::string; these helpers convert at the edge of
// the wide Windows calls, and between UTF-8 and the 8-bit code pages of the stored files. No
// conversion here is ever best-fit: a text that a code page cannot hold exactly is refused.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "uUtf8.h"

namespace tnx {

// UTF-8 -> UTF-16. Widen maps a byte that starts no character to U+FFFD; TryWiden refuses it.
std::wstring Widen(const std::string& utf8);
bool TryWiden(const std::string& utf8, std::wstring& out);
// UTF-16 -> UTF-8. Narrow maps a lone surrogate to U+FFFD; TryNarrow refuses it (a name that
// holds one has no UTF-8 form, and a replacement would name another file).
std::string Narrow(const wchar_t* w, size_t n);
inline std::string Narrow(const std::wstring& w) { return Narrow(w.data(), w.size()); }
inline std::string Narrow(const wchar_t* w) { return w ? Narrow(w, wcslen(w)) : std::string(); }
bool TryNarrow(const wchar_t* w, size_t n, std::string& out);

// Length (UTF-16 units) from which a path only works in the "\\?\" form: CreateDirectory's limit.
constexpr size_t CLASSIC_PATH_LIMIT = MAX_PATH - 12;
// Whether a full path is too long for the classic form (and so for the Recycle Bin).
bool NeedsLongPath(const std::string& utf8Path);
// The wide form of a path for the file calls: a full path past the classic limit gets "\\?\"
// ("\\?\UNC\" for a network path) with its slashes turned into backslashes; others stay as given.
std::wstring WidePath(const std::string& utf8Path);
// The "\\?\" form of a full path at any length, without a trailing backslash (a drive root keeps
// its own): no device name ("AUX.tmp") and no "." or ".." is interpreted on the way. Empty for
// anything but a full drive or network path.
std::wstring LongPath(const std::string& utf8Path);

// 8-bit text of a code page -> UTF-8.
std::string CodePageToUtf8(const std::string& text, UINT codePage = CP_ACP);
// UTF-8 -> 8-bit text of a code page, exactly or not at all.
bool Utf8ToCodePage(const std::string& utf8, UINT codePage, std::string& out);
// The bytes of a text file that may be UTF-8 (with or without its mark) or in the ANSI code
// page, as UTF-8 without the mark.
std::string TextFileToUtf8(const std::string& bytes);

// The process's command line as UTF-8 arguments, the program's own name first.
std::vector<std::string> CommandLineUtf8();

}  // namespace tnx
