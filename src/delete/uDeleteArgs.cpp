// The command line of delete.bin and the long-path form of its path.
#include "uDeleteArgs.h"

namespace tnx {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

size_t Length(const wchar_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// One token at `i`: a quoted run (quotes removed) or a run up to the next blank, into `out`
// when it is not null. False when there is none, when a quote is not closed, or when it does
// not fit.
bool Token(const wchar_t* s, size_t& i, wchar_t* out, size_t capacity, size_t& length) {
  while (s[i] && IsBlank(s[i])) ++i;
  if (!s[i]) return false;
  length = 0;
  const bool quoted = s[i] == L'"';
  if (quoted) ++i;
  for (; s[i] && (quoted ? s[i] != L'"' : !IsBlank(s[i])); ++i) {
    if (out) {
      if (length + 1 >= capacity) return false;
      out[length] = s[i];
    }
    ++length;
  }
  if (quoted) {
    if (s[i] != L'"') return false;
    ++i;
  }
  if (out) out[length] = 0;
  return true;
}

bool IsFullFilePath(const wchar_t* p, size_t n) {
  if (n == 0 || p[n - 1] == L'\\') return false;
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = p[i];
    if (c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|') return false;
  }
  const bool drive = n > 3 && IsLetter(p[0]) && p[1] == L':' && p[2] == L'\\';
  const bool unc = n > 4 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'\\' && p[2] != L'?' && p[2] != L'.';
  if (!drive && !unc) return false;
  // No ":" after the drive: an alternate stream is not the file.
  for (size_t i = drive ? 2 : 0; i < n; ++i)
    if (p[i] == L':') return false;
  return true;
}

}  // namespace

bool ParseDeleteCommandLine(const wchar_t* commandLine, wchar_t* path, size_t capacity) {
  if (!commandLine || !path || capacity == 0) return false;
  path[0] = 0;
  size_t i = 0, length = 0, ignored = 0;
  if (!Token(commandLine, i, nullptr, 0, ignored)) return false;  // the program's own name
  if (!Token(commandLine, i, path, capacity, length)) {
    path[0] = 0;
    return false;
  }
  if (Token(commandLine, i, nullptr, 0, ignored) || !IsFullFilePath(path, length)) {
    path[0] = 0;
    return false;
  }
  return true;
}

bool LongPathForm(const wchar_t* path, wchar_t* out, size_t capacity) {
  const size_t n = Length(path);
  const bool drive = n >= 3 && IsLetter(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  const bool unc = n >= 3 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/') &&
                   path[2] != L'?' && path[2] != L'.';
  const wchar_t* prefix = L"";
  size_t skip = 0;
  if (n >= DELETE_CLASSIC_PATH_LIMIT && drive) {
    prefix = L"\\\\?\\";
  } else if (n >= DELETE_CLASSIC_PATH_LIMIT && unc) {
    prefix = L"\\\\?\\UNC\\";
    skip = 2;  // "\\server" becomes "\\?\UNC\server"
  }
  const size_t p = Length(prefix);
  if (p + n - skip + 1 > capacity) return false;
  for (size_t i = 0; i < p; ++i) out[i] = prefix[i];
  const bool longForm = p > 0;
  for (size_t i = skip; i < n; ++i) out[p + i - skip] = longForm && path[i] == L'/' ? L'\\' : path[i];
  out[p + n - skip] = 0;
  return true;
}

}  // namespace tnx
