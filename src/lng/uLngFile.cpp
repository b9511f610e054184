// The language file format: version line, [Language] header and [Texts] body (see english.lng).
#include "uLngFile.h"

#include <algorithm>
#include <cstring>

#include "uStrUtils.h"

namespace tnx {

namespace {

// Plain range tests keep this independent of the locale, and a negative char is simply not a
// digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything but a hexadecimal digit, so the caller must test the sign before it adds
// the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0409", "0x0409", "409": at most four hexadecimal digits after an optional "0x".
bool ParseLangId(const std::string& text, uint16_t& id) {
  std::string s = text;
  // The prefix goes only when something follows it: "0x409" becomes "409", while a bare "0x" stays
  // whole and then fails at the "x".
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
  // Four digits at most keep the value within 0xFFFF, so the cast to 16 bits below loses nothing.
  if (s.empty() || s.size() > 4) return false;
  unsigned v = 0;
  for (char c : s) {
    int h = HexValue(c);
    if (h < 0) return false;
    // For "409" v runs 4, 64, 1033, which is 0x0409.
    v = v * 16 + static_cast<unsigned>(h);
  }
  id = static_cast<uint16_t>(v);
  return true;
}

// Splits the bytes into lines at CR LF, LF or a lone CR.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(bytes.substr(start, i - start));
      // CR LF counts as one break; without this skip it would add an empty line after each such
      // line.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A break at the very end adds no empty last line, whereas blank lines in between are kept as
  // empty strings.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

enum class TSection { None, Language, Texts, Other };

}  // namespace

const char* LngErrorText(TLngError e) {
  switch (e) {
    case TLngError::None: return "no error";
    case TLngError::Empty: return "empty file";
    case TLngError::TooLarge: return "file too large";
    case TLngError::NulByte: return "binary file (NUL byte)";
    case TLngError::Utf8Bom: return "UTF-8 byte-order mark (save the file as ANSI)";
    case TLngError::BadVersion: return "first line is not a version line [a.b.c]";
    case TLngError::NoName: return "no Name= in [Language]";
    case TLngError::NoFile: return "no File= in [Language]";
    case TLngError::BadLangId: return "LangId= is not a hexadecimal language id";
  }
  return "unknown error";
}

std::string ParseVersionLine(const std::string& line) {
  std::string s = line;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  // The shortest version line, "[1.2]", has five characters. Only trailing blanks were removed, so
  // a line indented before the "[" is refused.
  if (s.size() < 5 || s.front() != '[' || s.back() != ']') return std::string();
  std::string inner = s.substr(1, s.size() - 2);
  // Two or three decimal parts, each of 1 to 9 digits so that it fits the update client's integers.
  int parts = 1;
  // Counts the digits of the current part; each dot sets it back to zero.
  size_t run = 0;
  for (char c : inner) {
    if (IsDigit(c)) {
      if (++run > 9) return std::string();
    } else if (c == '.') {
      // A dot needs digits before it, which refuses "[.1]" and "[1..2]".
      if (run == 0) return std::string();
      run = 0;
      ++parts;
    } else {
      return std::string();
    }
  }
  // The last part has no dot after it to check it, so "[1.2.]" is caught here by run being zero.
  if (run == 0 || parts < 2 || parts > 3) return std::string();
  return inner;
}

std::string UnescapeLngText(const std::string& raw) {
  std::string r;
  r.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // A backslash that is the last character has nothing to escape and is copied as it is.
    if (c == '\\' && i + 1 < raw.size()) {
      char n = raw[i + 1];
      if (n == 'n') {
        r += "\r\n";
        ++i;
        continue;
      }
      if (n == 't') {
        r += '\t';
        ++i;
        continue;
      }
      // The pair is consumed as a unit, so two backslashes followed by "n" give one backslash and
      // a plain "n", not a line break.
      if (n == '\\') {
        r += '\\';
        ++i;
        continue;
      }
    }
    r += c;
  }
  return r;
}

TLngError ParseLngFile(const std::string& bytes, TLngFileData& out) {
  // Starting from an empty result matters beyond tidiness: the first-one-wins tests below rely on
  // empty fields and an empty map.
  out = TLngFileData();
  if (bytes.empty()) return TLngError::Empty;
  if (bytes.size() > LNG_MAX_FILE_SIZE) return TLngError::TooLarge;
  if (bytes.find('\0') != std::string::npos) return TLngError::NulByte;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return TLngError::Utf8Bom;

  std::vector<std::string> lines = SplitLines(bytes);
  // The first line is passed untrimmed, and the loop below starts at 1 so that it is not read
  // again as a section header.
  out.Version = ParseVersionLine(lines.empty() ? std::string() : lines[0]);
  if (out.Version.empty()) return TLngError::BadVersion;

  TSection section = TSection::None;
  bool haveLangId = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    // This test comes before the search for "=", so a line such as "[a=b]" is a section header
    // even within [Texts].
    if (line[0] == '[' && line.back() == ']') {
      std::string name = LowerAZ(Trim(line.substr(1, line.size() - 2)));
      // An unknown section must change the state too, or its keys would be added to the section
      // before it.
      section = name == "language" ? TSection::Language : name == "texts" ? TSection::Texts : TSection::Other;
      continue;
    }
    // Only the first "=" separates, so "a=b=c" gives the key "a" and the text "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;  // not a key line: ignored, as INI readers do
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (key.empty()) continue;
    if (section == TSection::Language) {
      std::string k = LowerAZ(key);
      // An empty "Name=" does not take the place: a later one with a value still fills it. The
      // same holds for File.
      if (k == "name" && out.Name.empty()) out.Name = value;
      else if (k == "file" && out.File.empty()) out.File = value;
      else if (k == "langid" && !haveLangId) {
        // LangId needs its own flag because 0 is a valid value. A missing line leaves 0, but an
        // empty "LangId=" fails the whole file.
        if (!ParseLangId(value, out.LangId)) return TLngError::BadLangId;
        haveLangId = true;
      }
    } else if (section == TSection::Texts) {
      std::string k = LowerAZ(key);
      // The lower-cased key decides what is a duplicate, while the lists keep the spelling of the
      // file. A key written three times is listed twice in Duplicates.
      if (out.Texts.count(k)) {
        out.Duplicates.push_back(key);
        continue;
      }
      // Escapes are resolved after trimming, so a tab or line break written as an escape at either
      // end of the text survives.
      out.Texts.emplace(k, UnescapeLngText(value));
      out.Keys.push_back(key);
    }
  }
  // Checked only after the last line, since [Language] may follow [Texts] or appear in several
  // pieces.
  if (out.Name.empty()) return TLngError::NoName;
  if (out.File.empty()) return TLngError::NoFile;
  return TLngError::None;
}

// The pointer refers into data.Texts, so it must not be used after data is destroyed or parsed
// into again.
const std::string* FindLngText(const TLngFileData& data, const std::string& key) {
  auto it = data.Texts.find(LowerAZ(key));
  return it == data.Texts.end() ? nullptr : &it->second;
}

// A result equal to capacity may mean an exact fit or a cut text; the caller can't tell which from
// the number alone.
int32_t CopyLngText(const std::string& text, char* buffer, size_t capacity) {
  if (!buffer) return 0;
  size_t n = std::min(text.size(), capacity);
  if (n) std::memcpy(buffer, text.data(), n);
  return static_cast<int32_t>(n);
}

// With user 0x0813 and open languages 0x0413 and 0x0409, nothing matches exactly. The primary part
// of both 0x0813 and 0x0413 is 0x13, so 0x0413 is the default and 0x0409 is not. Two open
// languages that share the user's primary language can both get true.
bool IsDefaultLanguage(uint16_t fileLangId, uint16_t userLangId, const std::vector<uint16_t>& openLangIds) {
  if (fileLangId == 0) return false;
  auto primary = [](uint16_t id) { return static_cast<uint16_t>(id & LNG_PRIMARY_MASK); };
  if (fileLangId == userLangId) return true;
  bool exactOpen = std::find(openLangIds.begin(), openLangIds.end(), userLangId) != openLangIds.end();
  if (exactOpen) return false;
  if (primary(fileLangId) == primary(userLangId)) return true;
  bool primaryOpen = std::any_of(openLangIds.begin(), openLangIds.end(),
                                 [&](uint16_t id) { return id != 0 && primary(id) == primary(userLangId); });
  if (primaryOpen) return false;
  return primary(fileLangId) == LNG_PRIMARY_ENGLISH;
}

}  // namespace tnx
