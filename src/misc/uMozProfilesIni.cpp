// The profile list of a Mozilla browser, "profiles.ini".
#include "uMozProfilesIni.h"

#include "uStrUtils.h"

namespace tnx {

// Walks the text line by line and gathers one entry in cur, which flush appends to the result when
// the section ends and then resets. Lines outside a profile section, comments and lines without
// "=" are skipped, so malformed text yields fewer entries and no error. If a key is repeated
// within a section, the last one counts.
std::vector<TMozProfileEntry> ParseProfilesIni(const std::string& text) {
  std::vector<TMozProfileEntry> result;
  TMozProfileEntry cur;
  bool inProfile = false, hasPath = false;
  auto flush = [&] {
    if (inProfile && hasPath && !cur.path.empty()) result.push_back(cur);
    cur = TMozProfileEntry();
    inProfile = hasPath = false;
  };
  size_t i = 0;
  while (i <= text.size()) {
    size_t e = text.find_first_of("\r\n", i);
    if (e == std::string::npos) e = text.size();
    std::string line = Trim(text.substr(i, e - i));
    // One character is stepped over, so "\r\n" leaves an empty line between its two halves, which
    // the next test drops.
    i = e + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      flush();
      size_t close = line.find(']');
      std::string section = LowerAZ(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      // Digits must follow the 7 letters of "profile": "[Profile0]" counts, "[Profile]" and
      // "[Profiles1]" do not.
      inProfile = StartsWith(section, "profile") && section.size() > 7 &&
                  section.find_first_not_of("0123456789", 7) == std::string::npos;
      continue;
    }
    if (!inProfile) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = LowerAZ(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    if (key == "name") {
      cur.name = value;
    } else if (key == "isrelative") {
      cur.isRelative = value == "1";
    } else if (key == "path") {
      for (char& c : value)
        if (c == '/') c = '\\';
      cur.path = value;
      hasPath = true;
    }
  }
  // No header follows the last section, so it is stored here.
  flush();
  return result;
}

}  // namespace tnx
