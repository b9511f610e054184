// Conversions between UTF-8, UTF-16 and the 8-bit code pages.
#include "uUnicode.h"

#include <shellapi.h>

namespace tnx {

// Converts texts between UTF-8, UTF-16 and 8-bit code pages, mostly in two calls: one asks for the
// length, the next fills a buffer of that size. Widen and Narrow replace what has no valid form,
// while the Try functions report it; the code page functions are built on both kinds and go by way
// of UTF-16. WidePath and LongPath put the long-path prefix on a widened path, but differ on one
// that is not full: WidePath hands it back, LongPath returns an empty string.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
  return w;
}

bool TryWiden(const std::string& utf8, std::wstring& out) {
  out.clear();
  // The system call treats a length of 0 as an error, but an empty text is valid, so it is
  // answered here.
  if (utf8.empty()) return true;
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &out[0],
                               n) == n;
}

static std::string NarrowWith(const wchar_t* w, size_t len, DWORD flags, bool& ok) {
  ok = true;
  // As in TryWiden, an empty text would make the call fail, though it converts to an empty one.
  if (len == 0) return std::string();
  int n = ::WideCharToMultiByte(CP_UTF8, flags, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  if (n <= 0) {
    ok = false;
    return std::string();
  }
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, flags, w, static_cast<int>(len), &s[0], n, nullptr, nullptr);
  return s;
}

std::string Narrow(const wchar_t* w, size_t n) {
  bool ok;
  return NarrowWith(w, n, 0, ok);
}

bool TryNarrow(const wchar_t* w, size_t n, std::string& out) {
  // Most names of a disk are ASCII: those need no conversion call (the walk narrows every one).
  size_t ascii = 0;
  while (ascii < n && w[ascii] < 0x80) ++ascii;
  if (ascii == n) {
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(w[i]);
    return true;
  }
  // WC_ERR_INVALID_CHARS is not honoured everywhere: look for a lone surrogate ourselves.
  for (size_t i = 0; i < n; ++i) {
    wchar_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // The bounds test comes first so that w[i + 1] is never read past the end. Stepping over the
      // low half below keeps it from being taken for a lone one.
      if (i + 1 >= n || w[i + 1] < 0xDC00 || w[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  bool ok;
  // A failed conversion empties `out`, while a lone surrogate above leaves it untouched; only the
  // result tells whether it may be used.
  out = NarrowWith(w, n, 0, ok);
  return ok;
}

static bool IsDrivePath(const std::wstring& w) {
  return w.size() >= 3 && ((w[0] | 0x20) >= L'a' && (w[0] | 0x20) <= L'z') && w[1] == L':' &&
         (w[2] == L'\\' || w[2] == L'/');
}

static bool IsUncPath(const std::wstring& w) {
  // "\\?\" and "\\.\" are left out because they are already device forms and must not get a second
  // prefix.
  return w.size() >= 3 && (w[0] == L'\\' || w[0] == L'/') && (w[1] == L'\\' || w[1] == L'/') && w[2] != L'?' &&
         w[2] != L'.';
}

bool NeedsLongPath(const std::string& utf8Path) { return Widen(utf8Path).size() >= CLASSIC_PATH_LIMIT; }

std::wstring WidePath(const std::string& utf8Path) {
  std::wstring w = Widen(utf8Path);
  // Counted in UTF-16 units, not UTF-8 bytes: with MAX_PATH at 260 the limit is 248, so a path of
  // 247 units stays as given.
  if (w.size() < CLASSIC_PATH_LIMIT) return w;
  bool drive = IsDrivePath(w);
  if (!drive && !IsUncPath(w)) return w;  // relative, or already in a device form
  // Windows does not turn slashes into backslashes behind the "\\?\" prefix, so it must be done
  // here.
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  // The two leading backslashes of a network path give way to the prefix: "\\srv\data\x" becomes
  // "\\?\UNC\srv\data\x".
  return drive ? L"\\\\?\\" + w : L"\\\\?\\UNC\\" + w.substr(2);
}

std::wstring LongPath(const std::string& utf8Path) {
  std::wstring w = Widen(utf8Path);
  // A path already in this form comes back unchanged, a trailing backslash included.
  if (w.compare(0, 4, L"\\\\?\\") == 0) return w;
  const bool drive = IsDrivePath(w);
  if (!drive && !IsUncPath(w)) return std::wstring();
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  while (w.size() > 3 && w.back() == L'\\') w.pop_back();
  // "c:/a/" becomes "\\?\c:\a"; "c:\" has only three characters, so the loop above leaves its
  // backslash.
  return drive ? L"\\\\?\\" + w : L"\\\\?\\UNC\\" + w.substr(2);
}

std::string CodePageToUtf8(const std::string& text, UINT codePage) {
  if (text.empty()) return std::string();
  int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::string();
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &w[0], n);
  return Narrow(w);
}

bool Utf8ToCodePage(const std::string& utf8, UINT codePage, std::string& out) {
  out.clear();
  std::wstring w;
  if (!TryWiden(utf8, w)) return false;
  if (w.empty()) return true;
  // For CP_UTF8 the call below accepts neither the no-best-fit flag nor the used-default pointer
  // and would fail. TryWiden has already proved the text valid, so it is copied.
  if (codePage == CP_UTF8) {
    out = utf8;
    return true;
  }
  BOOL usedDefault = FALSE;
  int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return false;
  out.resize(static_cast<size_t>(n));
  ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr,
                        &usedDefault);
  if (usedDefault) return false;
  // WC_NO_BEST_FIT_CHARS still lets some characters through as look-alikes on some systems:
  // only a text that converts back to the very same characters is exact.
  if (CodePageToUtf8(out, codePage) != Narrow(w)) {
    out.clear();
    return false;
  }
  return true;
}

std::string TextFileToUtf8(const std::string& bytes) {
  // The order matters: the mark decides first, then validity, and only what is not UTF-8 is read
  // as ANSI. Plain ASCII is valid UTF-8 and comes back unchanged.
  if (HasUtf8Bom(bytes)) return bytes.substr(3);
  if (IsValidUtf8(bytes)) return bytes;
  return CodePageToUtf8(bytes, CP_ACP);
}

std::vector<std::string> CommandLineUtf8() {
  std::vector<std::string> args;
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  // When the command line cannot be split the list is empty, so even the program's own name may be
  // absent.
  if (!argv) return args;
  for (int i = 0; i < argc; ++i) args.push_back(Narrow(argv[i]));
  ::LocalFree(argv);
  return args;
}

}  // namespace tnx
