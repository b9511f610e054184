// Small text helpers on UTF-8 strings.
#include "uStrUtils.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace tnx {

// Compares, cuts, formats and checks paths and names held as byte strings. Case folding goes byte
// by byte over A to Z, so the bytes of a multi-byte UTF-8 character, all 0x80 or above, pass
// unchanged and a text keeps its length. The path helpers look only at the characters and touch no
// disk. IsPlainName is the rule for one path component; IsPlainFullPath, which only tests, and
// NormalizeFullPath, which rewrites, both hold every component they keep to it.
char LowerAZ(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAZ(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = LowerAZ(c);
  return r;
}

std::string UpperAZ(const std::string& s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool SameTextAZ(const std::string& a, const std::string& b) {
  // Folding never changes a length, so unequal sizes settle the answer, and b[i] below stays in
  // range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAZ(a[i]) != LowerAZ(b[i])) return false;
  return true;
}

bool ContainsTextAZ(const std::string& text, const std::string& part) {
  // An empty part is found at position 0, so it counts as contained in any text.
  return LowerAZ(text).find(LowerAZ(part)) != std::string::npos;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first: the unsigned subtraction would wrap for a suffix longer than
  // the text.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string IncludeTrailingBackslash(const std::string& path) {
  // An empty path has no last character to look at and becomes a lone backslash.
  if (!path.empty() && path.back() == '\\') return path;
  return path + '\\';
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  // Takes off one backslash at most, a drive root's included: "c:\" becomes "c:".
  if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
  return path;
}

static size_t LastDelimiter(const std::string& path) { return path.find_last_of("\\/:"); }

std::string ExtractFileName(const std::string& path) {
  size_t p = LastDelimiter(path);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFilePath(const std::string& path) {
  size_t p = LastDelimiter(path);
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileExt(const std::string& path) {
  // Searching for the dot and the delimiters together finds whichever comes last: in "c:\a.b\c"
  // that is a backslash, so the folder's dot is not taken for an extension.
  size_t p = path.find_last_of(".\\/:");
  if (p == std::string::npos || path[p] != '.') return std::string();
  return path.substr(p);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  size_t p = path.find_last_of(".\\/:");
  // The new extension brings its own dot: "a.txt" with ".bak" gives "a.bak", and "a" gives "a.bak"
  // too.
  if (p == std::string::npos || path[p] != '.') return path + ext;
  return path.substr(0, p) + ext;
}

std::string StrFormatV(const char* fmt, va_list args) {
  va_list copy;
  // Measuring uses up an argument list, so it runs on a copy and leaves `args` for the real
  // formatting.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A formatting error (negative) and an empty result both come back as an empty string.
  if (n <= 0) return std::string();
  // The extra byte takes the terminator that vsnprintf writes; the returned string leaves it out.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string StrFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string r = StrFormatV(fmt, args);
  va_end(args);
  return r;
}

std::string Trim(const std::string& s) {
  // The text kept is [b, e). The casts to unsigned matter: where char is signed, UTF-8 bytes from
  // 0x80 up would be negative and be trimmed as blanks.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Unsigned, so that UTF-8 bytes from 0x80 up do not fall under the control character test.
  for (unsigned char c : name)
    if (c < 32 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return false;
  const char last = name.back();
  return last != '.' && last != ' ';
}

bool IsPlainFullPath(const std::string& path) {
  size_t at;
  // Setting bit 0x20 turns an upper-case letter into its lower-case one ('C' 0x43 into 'c' 0x63),
  // so one range test covers both.
  if (path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' && path[2] == '\\') {
    at = 3;
  } else if (path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\' && path[2] != '?' &&
             path[2] != '.') {
    // \\server\share\: two plain names before the path proper.
    at = 2;
    // Round 0 reads the server, round 1 the share. The path may end after the share but not before
    // it: "\\srv" is refused, "\\srv\data" passes.
    for (int part = 0; part < 2; ++part) {
      const size_t end = path.find('\\', at);
      if (!IsPlainName(path.substr(at, end == std::string::npos ? std::string::npos : end - at))) return false;
      if (end == std::string::npos) return part == 1;
      at = end + 1;
    }
  } else {
    return false;
  }
  // A trailing backslash leaves `at` at the end, so no empty last component is tested; a doubled
  // backslash does give an empty one and is refused.
  while (at < path.size()) {
    const size_t end = path.find('\\', at);
    if (!IsPlainName(path.substr(at, end == std::string::npos ? std::string::npos : end - at))) return false;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return true;
}

bool NamesDevice(const std::string& name) {
  // Cuts at the first dot, not the last: "aux.tar.gz" leaves "aux". Blanks before the dot go next,
  // so "nul .txt" is still "nul".
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = LowerAZ(c);
  static const char* const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* d : devices)
    if (base == d) return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '0' &&
         base[3] <= '9';
}

bool NormalizeFullPath(const std::string& path, std::string& out) {
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  std::string prefix;
  size_t at;
  if (p.size() >= 3 && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z') && p[1] == ':' && p[2] == '\\') {
    prefix = p.substr(0, 3);
    at = 3;
  } else if (p.size() >= 3 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\' && p[2] != '?' && p[2] != '.') {
    const size_t server = p.find('\\', 2);
    if (server == std::string::npos) return false;
    const size_t share = p.find('\\', server + 1);
    const std::string serverName = p.substr(2, server - 2);
    const std::string shareName = p.substr(server + 1, share == std::string::npos ? std::string::npos : share - server - 1);
    if (!IsPlainName(serverName) || !IsPlainName(shareName)) return false;
    prefix = "\\\\" + serverName + "\\" + shareName + "\\";
    // A bare "\\srv\data" has nothing left to read and comes out as the share's root,
    // "\\srv\data\".
    at = share == std::string::npos ? p.size() : share + 1;
  } else {
    return false;
  }
  std::vector<std::string> parts;
  while (at < p.size()) {
    size_t end = p.find('\\', at);
    if (end == std::string::npos) end = p.size();
    const std::string part = p.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    if (!IsPlainName(part)) return false;
    parts.push_back(part);
  }
  // `out` is written only once every component has passed, so a refused path leaves the caller's
  // string as it was.
  out = prefix;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  // "c:/a/./b/../c/" leaves the parts a and c and gives "c:\a\c\". With no parts left, the prefix
  // already ends in a backslash.
  if (!parts.empty() && p.back() == '\\') out += '\\';
  return true;
}

}  // namespace tnx
