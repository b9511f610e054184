// An INI file held whole in memory: parsing, lookups and in-place rewriting of single keys.
#include "uIniFile.h"

#include <limits>
#include <stdexcept>

#include "uStrUtils.h"

namespace tnx {

namespace {

// Keeps an INI text as a list of lines, each with its exact text, its own line end and a
// classification derived from the text. Parse splits the input and Classify labels each line;
// lookups then scan the labels, first for the section and then for the key up to the next section
// header. Text joins the stored pieces again, which is why an unmodified file comes back byte for
// byte. WriteString changes or adds lines in the same list and classifies them again, so later
// reads see the new value without another parse.
const char kBom[] = "\xEF\xBB\xBF";

// Calls `line(begin, length, eol)` for every line of `text`.
template <typename F>
void ForEachLine(const std::string& text, size_t from, F line) {
  size_t start = from;
  const size_t n = text.size();
  size_t i = from;
  while (i < n) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF must be taken as one end, or it would yield an extra empty line. "a\r\n\nb" gives
      // "a" with CR LF, an empty line with LF, and "b" with no end.
      size_t eolLen = (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
      line(start, i - start, text.substr(i, eolLen));
      i += eolLen;
      start = i;
    } else {
      ++i;
    }
  }
  // A text that ends in a terminator has start equal to n here, so no empty line is added.
  if (start < n) line(start, n - start, std::string());
}

// Returns false and leaves out untouched when the text is empty, has no digits, holds a foreign
// character or is out of range.
bool ParseInt(const std::string& s, int32_t& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  int base = 10;
  if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == '$') {
    base = 16;
    i += 1;
  }
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Hexadecimal may give the full 32-bit pattern ($FFFFFFFF is -1), decimal only the range.
    const int64_t limit = base == 16 ? int64_t(0xFFFFFFFF) : int64_t(std::numeric_limits<int32_t>::max()) + 1;
    // Testing after each digit keeps v below 2^32 before the next multiplication, so int64_t
    // cannot overflow however long the text is. The decimal limit is one above the largest int32_t
    // to let "-2147483648" through; the same digits without the minus are refused further down.
    if (v > limit) return false;
  }
  if (base == 16) {
    if (neg) v = -v;
    // Going through uint32_t keeps the low 32 bits: "$FFFFFFFF" becomes -1, and so does "-$1".
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

TStringList SplitLines(const std::string& text) {
  TStringList lines;
  ForEachLine(text, 0, [&](size_t b, size_t len, const std::string&) { lines.push_back(text.substr(b, len)); });
  return lines;
}

TIniText::TIniText(const std::string& text) { Parse(text); }

void TIniText::Parse(const std::string& text) {
  lines_.clear();
  bom_.clear();
  size_t from = 0;
  // For a text shorter than three bytes compare looks at what is there and reports a difference,
  // so no length test is needed.
  if (text.compare(0, 3, kBom) == 0) {
    bom_ = kBom;
    from = 3;
  }
  ForEachLine(text, from, [&](size_t b, size_t len, const std::string& eol) {
    TLine line;
    line.text = text.substr(b, len);
    line.eol = eol;
    Classify(line);
    lines_.push_back(std::move(line));
  });
}

// Derives kind, name and value from line.text alone and leaves text and eol as they are. It has to
// run again whenever text changes, or lookups would work with stale labels.
void TIniText::Classify(TLine& line) {
  line.kind = TKind::Other;
  line.name.clear();
  line.value.clear();
  std::string t = Trim(line.text);
  if (t.empty() || t[0] == ';' || t[0] == '#') return;
  if (t[0] == '[') {
    size_t close = t.find(']');
    // An unclosed header is not tried as a key, so "[a=b" carries no meaning.
    if (close == std::string::npos) return;
    line.kind = TKind::Section;
    line.name = LowerAZ(Trim(t.substr(1, close - 1)));
    return;
  }
  // The first "=" divides the line: "a=b=c" is key "a" with value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return;
  std::string key = Trim(t.substr(0, eq));
  if (key.empty()) return;
  line.kind = TKind::Key;
  line.name = LowerAZ(key);
  line.value = Trim(t.substr(eq + 1));
}

std::string TIniText::Text() const {
  std::string r = bom_;
  for (const TLine& l : lines_) {
    r += l.text;
    r += l.eol;
  }
  return r;
}

// The name must already be trimmed and lower-cased, since it is compared exactly with the stored
// form.
size_t TIniText::FindSection(const std::string& lowerName) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == TKind::Section && lines_[i].name == lowerName) return i;
  return std::string::npos;
}

// A header of the same name ends the section too, so keys under a repeated "[a]" are not reached
// through the first one.
size_t TIniText::SectionEnd(size_t sectionLine) const {
  size_t i = sectionLine + 1;
  while (i < lines_.size() && lines_[i].kind != TKind::Section) ++i;
  return i;
}

size_t TIniText::FindKey(size_t sectionLine, const std::string& lowerKey) const {
  const size_t end = SectionEnd(sectionLine);
  for (size_t i = sectionLine + 1; i < end; ++i)
    if (lines_[i].kind == TKind::Key && lines_[i].name == lowerKey) return i;
  return std::string::npos;
}

// Folds the names for the lookups. The pointer leads into lines_ and must not be kept across a
// write, which may move the lines.
const TIniText::TLine* TIniText::FindValueLine(const std::string& section, const std::string& key) const {
  size_t s = FindSection(LowerAZ(Trim(section)));
  if (s == std::string::npos) return nullptr;
  size_t k = FindKey(s, LowerAZ(Trim(key)));
  return k == std::string::npos ? nullptr : &lines_[k];
}

TStringList TIniText::Sections() const {
  TStringList names;
  std::vector<std::string> seen;
  for (const TLine& l : lines_) {
    if (l.kind != TKind::Section) continue;
    bool dup = false;
    for (const std::string& s : seen)
      if (s == l.name) dup = true;
    if (dup) continue;
    seen.push_back(l.name);
    // The stored name is lower-cased, so the original spelling is cut from the text again. The "]"
    // is certain to exist because Classify found it.
    std::string t = Trim(l.text);
    names.push_back(Trim(t.substr(1, t.find(']') - 1)));
  }
  return names;
}

bool TIniText::SectionExists(const std::string& section) const {
  return FindSection(LowerAZ(Trim(section))) != std::string::npos;
}

TStringList TIniText::Keys(const std::string& section) const {
  TStringList keys;
  size_t s = FindSection(LowerAZ(Trim(section)));
  if (s == std::string::npos) return keys;
  const size_t end = SectionEnd(s);
  std::vector<std::string> seen;
  for (size_t i = s + 1; i < end; ++i) {
    const TLine& l = lines_[i];
    if (l.kind != TKind::Key) continue;
    bool dup = false;
    for (const std::string& k : seen)
      if (k == l.name) dup = true;
    if (dup) continue;
    seen.push_back(l.name);
    // Duplicates are judged by the folded name, but the caller gets the spelling of the first
    // occurrence.
    std::string t = Trim(l.text);
    keys.push_back(Trim(t.substr(0, t.find('='))));
  }
  return keys;
}

bool TIniText::ValueExists(const std::string& section, const std::string& key) const {
  return FindValueLine(section, key) != nullptr;
}

std::string TIniText::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const TLine* l = FindValueLine(section, key);
  // A key that exists with nothing after "=" gives an empty string, not def.
  return l ? l->value : def;
}

int32_t TIniText::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  const TLine* l = FindValueLine(section, key);
  int32_t v;
  // v has no value until ParseInt succeeds; the && guarantees it is not read before that.
  return (l && ParseInt(l->value, v)) ? v : def;
}

bool TIniText::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Words such as "true" are no integers and therefore give def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Added lines take the first line end found in the file, or CR LF if there is none yet.
std::string TIniText::LineEnd() const {
  for (const TLine& l : lines_)
    if (!l.eol.empty()) return l.eol;
  return "\r\n";
}

// Both names are checked before lines_ is touched, so an exception leaves the content unchanged.
void TIniText::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string sec = Trim(section), k = Trim(key);
  if (sec.empty() || HasLineBreak(sec) || sec.find(']') != std::string::npos)
    throw std::invalid_argument("Invalid section name: " + section);
  // A key beginning with "[", ";" or "#" would be read back as a header or comment, and one
  // containing "=" would be cut short.
  if (k.empty() || HasLineBreak(k) || k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';' ||
      k[0] == '#')
    throw std::invalid_argument("Invalid key name: " + key);
  // A line break in the value would start a new line on the next parse. Each CR and LF becomes its
  // own blank, so CR LF leaves two.
  std::string v = value;
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';

  TLine line;
  line.text = k + "=" + v;
  // Provides the lower-cased key that FindKey expects below.
  Classify(line);

  size_t s = FindSection(LowerAZ(sec));
  if (s != std::string::npos) {
    size_t at = FindKey(s, line.name);
    if (at != std::string::npos) {
      // Keep the key's own spelling and indentation; only the value changes.
      TLine& old = lines_[at];
      // Everything up to and including "=" is kept, blanks after it are not: writing 20 over "
      // Size = 10" gives "  Size =20".
      size_t eq = old.text.find('=');
      line.text = old.text.substr(0, eq + 1) + v;
      line.eol = old.eol;
      Classify(line);
      old = std::move(line);
      return;
    }
    // After the section's last meaningful line, so that blank lines before the next section stay there.
    size_t end = SectionEnd(s);
    // With the header at 0, a key at 1, blank lines at 2 and 3 and the next header at 4, pos goes
    // from 4 to 2. In a section of blank lines it stops right below the header.
    size_t pos = end;
    while (pos > s + 1 && Trim(lines_[pos - 1].text).empty()) --pos;
    line.eol = LineEnd();
    // The file's last line may have no terminator; without this the new key would be glued to it
    // in Text.
    if (lines_[pos - 1].eol.empty()) lines_[pos - 1].eol = line.eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(line));
    return;
  }
  const std::string eol = LineEnd();
  if (!lines_.empty()) {
    if (lines_.back().eol.empty()) lines_.back().eol = eol;
    // An empty line sets the new section apart from what precedes it; an empty file starts
    // directly with the header.
    TLine blank;
    blank.eol = eol;
    lines_.push_back(blank);
  }
  TLine head;
  head.text = "[" + sec + "]";
  head.eol = eol;
  Classify(head);
  lines_.push_back(std::move(head));
  line.eol = eol;
  lines_.push_back(std::move(line));
}

void TIniText::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniText::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace tnx
