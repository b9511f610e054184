// The command line of delete.bin.
#include "uDeleteArgs.h"

namespace tnx {

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One token at `i`: a quoted run (quotes removed) or a run up to the next blank.
static bool Token(const std::string& s, size_t& i, std::string& out) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i >= s.size()) return false;
  out.clear();
  if (s[i] == '"') {
    size_t end = s.find('"', i + 1);
    if (end == std::string::npos) return false;
    out = s.substr(i + 1, end - i - 1);
    i = end + 1;
    return true;
  }
  while (i < s.size() && !IsBlank(s[i])) out += s[i++];
  return true;
}

static bool IsFullFilePath(const std::string& p) {
  if (p.empty() || p.find_first_of("*?\"<>|") != std::string::npos || p.back() == '\\') return false;
  if (p.find('\0') != std::string::npos) return false;
  bool drive = p.size() > 3 && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) && p[1] == ':' &&
               p[2] == '\\';
  bool unc = p.size() > 4 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\' && p[2] != '?' && p[2] != '.';
  if (!drive && !unc) return false;
  // No ":" after the drive: an alternate stream is not the file.
  if (p.find(':', drive ? 2 : 0) != std::string::npos) return false;
  return true;
}

bool ParseDeleteCommandLine(const std::string& commandLine, std::string& path) {
  size_t i = 0;
  std::string program, arg, rest;
  if (!Token(commandLine, i, program)) return false;
  if (!Token(commandLine, i, arg)) return false;
  if (Token(commandLine, i, rest)) return false;
  if (!IsFullFilePath(arg)) return false;
  path = arg;
  return true;
}

}  // namespace tnx
