// Small text helpers on UTF-8 strings (paths and names), shared by every binary; no Windows
// header. Case rules touch the letters A to Z only; every other byte is left as it is.
#pragma once

#include <cstdarg>
#include <string>

namespace tnx {

// Lower-/upper-cases the letters A to Z only, as the engine compares paths and names.
char LowerAZ(char c);
std::string LowerAZ(const std::string& s);
std::string UpperAZ(const std::string& s);
bool SameTextAZ(const std::string& a, const std::string& b);
// True when `text` contains `part`, comparing the letters A to Z without regard to case.
bool ContainsTextAZ(const std::string& text, const std::string& part);

bool StartsWith(const std::string& s, const std::string& prefix);
bool EndsWith(const std::string& s, const std::string& suffix);

// Folder paths end in a backslash; file paths do not.
std::string IncludeTrailingBackslash(const std::string& path);
std::string ExcludeTrailingBackslash(const std::string& path);
// The part after the last backslash, slash or colon ("c:\a\b.txt" -> "b.txt").
std::string ExtractFileName(const std::string& path);
// The part up to and including the last backslash, slash or colon ("c:\a\b.txt" -> "c:\a\").
std::string ExtractFilePath(const std::string& path);
// The extension from the last dot of the file name on (".txt"), or empty.
std::string ExtractFileExt(const std::string& path);
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// printf-style formatting into a std::string.
std::string StrFormat(const char* fmt, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string StrFormatV(const char* fmt, va_list args);

std::string Trim(const std::string& s);  // drops characters of code 32 or less at both ends

// A name Windows can hold: not empty, not "." or "..", no "\\", "/", ":", "*", "?", '"', "<", ">",
// "|" or control character, and no trailing dot or blank. Names made on other systems (Wine shows
// them) may break these rules; such a name is never taken apart or handed to a file call.
bool IsPlainName(const std::string& name);
// A full path of a drive ("c:\...") or of a network share ("\\server\share\..."), whose every
// component after the drive or share is a plain name: no wildcard, no stream (":"), no "." or
// "..". A trailing backslash is allowed.
bool IsPlainFullPath(const std::string& path);
// Whether Windows opens a device for this name in a plain path: CON, PRN, AUX, NUL, COM0-9,
// LPT0-9 (and the console's CONIN$ and CONOUT$), with or without an extension ("AUX.tmp").
bool NamesDevice(const std::string& name);
// A full path written plainly: "/" turned into "\\", empty and "." components dropped, each ".."
// taking away the component before it, the trailing backslash of a folder kept (a drive or share
// root always has one). False for a path that is not full, that climbs above its drive or share,
// or that holds a component that is not a plain name.
bool NormalizeFullPath(const std::string& path, std::string& out);

}  // namespace tnx
