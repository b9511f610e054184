// The command line of delete.bin: the program name, then one path (quoted when it holds blanks),
// and the path in the form the wide calls take it. Wide text in fixed buffers, no Windows header
// and nothing of the C++ library: the program stays a few kilobytes.
#pragma once

#include <cstddef>

namespace tnx {

// The longest path the wide calls take, with its terminator.
constexpr size_t DELETE_PATH_CAPACITY = 32768;
// From this length on a path needs the long-path form (MAX_PATH less room for a file name).
constexpr size_t DELETE_CLASSIC_PATH_LIMIT = 260 - 12;

// The path of `commandLine` into `path` (`capacity` characters with the terminator); false when
// there is none, when more follows it, when it does not fit, or when it is no full path of one
// file ("c:\..." or "\\server\share\...", no wildcards, no stream, no trailing backslash).
bool ParseDeleteCommandLine(const wchar_t* commandLine, wchar_t* path, size_t capacity);

// `path` as the wide calls take it: a full path of DELETE_CLASSIC_PATH_LIMIT characters or more
// gets the long-path prefix ("\\?\" or "\\?\UNC\") and backslashes for slashes; a shorter one
// stays as it is. False when the result does not fit `capacity`.
bool LongPathForm(const wchar_t* path, wchar_t* out, size_t capacity);

}  // namespace tnx
