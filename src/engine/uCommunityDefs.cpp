// The community definitions reader: lines, sections, numbered keys and their values.
#include "uCommunityDefs.h"

#include <algorithm>
#include <set>

#include "uCommunityIds.h"
#include "uIniFile.h"
#include "uStableSort.h"
#include "uStrUtils.h"
#include "uUtf8.h"

namespace tnx {

namespace {

// Numbered keys beyond this are taken for garbage rather than a real rule.
constexpr int32_t kMaxKeyNumber = 99999;

// Key converts the enumerator to int for the first half of a seen_ pair, so each kind needs its
// own value. Unknown is just the starting value there and appears in no kKeys row.
enum class TKey : uint8_t {
  Unknown, LangSecRef, Section, Detect, DetectFile, DetectOS, SpecialDetect, Default, Warning, FileKey,
  ExcludeKey, RegKey, Process, Layout, CookieStore
};

// The two flags are independent: Detect may come with or without a number, FileKey must have one,
// Default must not.
struct TKeyName {
  const char* base;  // lower-case
  TKey key;
  bool numbered;    // takes a number
  bool unnumbered;  // may go without one
};
// ParseKeyName searches this table with an already lower-cased base, so a row spelled with a
// capital would never match. A new key needs a row here, an enumerator in TKey and a case in
// TReader::Key.
const TKeyName kKeys[] = {
    {"langsecref", TKey::LangSecRef, false, true}, {"section", TKey::Section, false, true},
    {"detect", TKey::Detect, true, true},          {"detectfile", TKey::DetectFile, true, true},
    {"detectos", TKey::DetectOS, false, true},     {"specialdetect", TKey::SpecialDetect, false, true},
    {"default", TKey::Default, false, true},       {"warning", TKey::Warning, false, true},
    {"filekey", TKey::FileKey, true, false},       {"excludekey", TKey::ExcludeKey, true, false},
    {"regkey", TKey::RegKey, true, false},
    // Keys of our own shipped file; a community file has none of them.
    {"process", TKey::Process, true, true},        {"layout", TKey::Layout, false, true},
    {"cookiestore", TKey::CookieStore, false, true},
};

// Splits "FileKey12" into its kind and number; false for a name the format does not know.
bool ParseKeyName(const std::string& name, TKey& key, int32_t& number, std::string& why) {
  const std::string lower = LowerAZ(name);
  // Walks back over the trailing digits: "FileKey12" leaves digits at 7, which gives base
  // "filekey" and num "12". A name made of digits alone has an empty base and ends as an unknown
  // key.
  size_t digits = lower.size();
  while (digits > 0 && lower[digits - 1] >= '0' && lower[digits - 1] <= '9') --digits;
  const std::string base = lower.substr(0, digits), num = lower.substr(digits);
  for (const TKeyName& k : kKeys) {
    if (base != k.base) continue;
    if (num.empty()) {
      if (!k.unnumbered) {
        why = "key " + name + " needs a number";
        return false;
      }
      key = k.key;
      // An unnumbered key counts as number 0, so "Detect" and "Detect0" are the same key to
      // FirstTime, and the later of the two is reported as repeated.
      number = 0;
      return true;
    }
    // Leaves the loop for the "unknown key" answer below: "Default2" is treated as a name the
    // format does not have, not as Default.
    if (!k.numbered) break;
    // The length is tested first so that std::stol never sees a number too long for it, which
    // would throw. Leading zeros count towards the length: "FileKey00001" is number 1, while
    // "FileKey000001" is out of range.
    if (num.size() > 5 || std::stol(num) > kMaxKeyNumber) {
      why = "key number of " + name + " out of range";
      return false;
    }
    key = k.key;
    number = static_cast<int32_t>(std::stol(num));
    return true;
  }
  why = "unknown key " + name;
  return false;
}

// Splits at "|" keeping empty fields; each field trimmed.
std::vector<std::string> SplitBars(const std::string& s) {
  // The result has at least one field, even for empty text, which is why callers may read f[0]
  // before they check the size. "a||b" gives three fields, the middle one empty, and "a|" gives
  // two.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = s.find('|', start);
    out.push_back(Trim(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

// A ";"-separated list of masks, empty items dropped.
std::vector<std::string> SplitPatterns(const std::string& s) {
  // "*.log; ;*.tmp;" gives two masks. Text of nothing but separators and blanks gives an empty
  // list, which PatternsValid refuses and PATH exclusions read as the whole folder.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t semi = s.find(';', start);
    std::string p = Trim(s.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (!p.empty()) out.push_back(std::move(p));
    if (semi == std::string::npos) return out;
    start = semi + 1;
  }
}

// A mask names files of one folder; a path separator in it could never match a name.
bool PatternsValid(const std::vector<std::string>& patterns, std::string& why) {
  if (patterns.empty()) {
    why = "no file patterns";
    return false;
  }
  for (const std::string& p : patterns) {
    if (p.find_first_of("\\/") != std::string::npos) {
      why = "pattern " + p + " holds a path separator";
      return false;
    }
  }
  return true;
}

// Reads "HIVE\key" or, with allowValue, "HIVE\key|value". On failure `out` may already be partly
// filled (the value is stored before the hive is checked), so callers pass a fresh object and drop
// it when this returns false.
bool ParseRegPath(const std::string& text, bool allowValue, TCommunityRegPath& out, std::string& why) {
  std::string keyPart = text;
  const size_t bar = text.find('|');
  if (bar != std::string::npos) {
    if (!allowValue) {
      why = "a detection key takes no value";
      return false;
    }
    keyPart = Trim(text.substr(0, bar));
    out.Value = Trim(text.substr(bar + 1));
    // The split is at the first bar, so a second one ends up in the value: "HKCU\A|B|C" would give
    // the value name "B|C" and is refused, as is "HKCU\A|" with nothing after the bar.
    if (out.Value.empty() || out.Value.find('|') != std::string::npos) {
      why = "value name missing or malformed";
      return false;
    }
    out.HasValue = true;
  }
  const size_t slash = keyPart.find('\\');
  // Without a backslash substr takes the whole text as the hive. A bare "HKCU" is thus recognised
  // here and then refused below for its empty key.
  const std::string hive = UpperAZ(Trim(keyPart.substr(0, slash)));
  if (hive == "HKCU" || hive == "HKEY_CURRENT_USER") {
    out.Hive = TCommunityHive::CurrentUser;
  } else if (hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE") {
    out.Hive = TCommunityHive::LocalMachine;
  } else if (hive == "HKU" || hive == "HKEY_USERS") {
    out.Hive = TCommunityHive::Users;
  } else if (hive == "HKCR" || hive == "HKEY_CLASSES_ROOT") {
    out.Hive = TCommunityHive::ClassesRoot;
  } else {
    why = "registry hive " + hive + " not allowed";
    return false;
  }
  std::string key = slash == std::string::npos ? std::string() : keyPart.substr(slash + 1);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  // A whole hive is never a key to remove or to detect by, and an empty component would name
  // another key than the author wrote.
  if (key.empty()) {
    why = "registry key names a whole hive";
    return false;
  }
  // Trailing backslashes are gone by now, so this catches the leading and inner ones:
  // "HKCU\\Software" leaves "\Software" after the first backslash is cut, and "HKCU\A\\B" holds a
  // doubled one.
  if (key.front() == '\\' || key.find("\\\\") != std::string::npos) {
    why = "registry key has an empty component";
    return false;
  }
  out.Key = key;
  return true;
}

bool ParseVersion(const std::string& text, TWinVersion& v) {
  uint32_t parts[3] = {0, 0, 0};
  int n = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (n == 3) return false;
    size_t j = i;
    uint64_t value = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      value = value * 10 + static_cast<uint64_t>(text[j] - '0');
      // Tested after each digit: the value before it is at most 0xFFFFFFFF, so one more
      // multiplication by 10 cannot overflow the 64 bits, however long the run of digits is.
      if (value > 0xFFFFFFFFu) return false;
      ++j;
    }
    if (j == i) return false;
    parts[n++] = static_cast<uint32_t>(value);
    if (j == text.size()) break;
    if (text[j] != '.' || j + 1 == text.size()) return false;
    i = j + 1;
  }
  v.Major = parts[0];
  v.Minor = parts[1];
  v.Build = parts[2];
  v.Parts = n;
  return n > 0;
}

// Reads "min|max", where either side may be empty: "6.1|" sets a lower bound only, "|6.3" an upper
// one only. The bar itself is required, so a lone "6.1" is refused.
bool ParseDetectOS(const std::string& text, TCommunityDetectOS& out, std::string& why) {
  const std::vector<std::string> f = SplitBars(text);
  if (f.size() != 2) {
    why = "DetectOS needs min|max";
    return false;
  }
  // Filled apart from `out`, which here is the entry's own field and not a temporary: a bad upper
  // bound must not leave a half-read range behind in the entry.
  TCommunityDetectOS d;
  d.Present = true;
  if (!f[0].empty()) {
    if (!ParseVersion(f[0], d.Min)) {
      why = "DetectOS version " + f[0] + " malformed";
      return false;
    }
    d.HasMin = true;
  }
  if (!f[1].empty()) {
    if (!ParseVersion(f[1], d.Max)) {
      why = "DetectOS version " + f[1] + " malformed";
      return false;
    }
    d.HasMax = true;
  }
  out = d;
  return true;
}

// Reads path|patterns and any flags after them: "%AppData%\X|*.log;*.tmp|RECURSE" gives two
// patterns and Recurse. The flags may come in any order or letter case.
bool ParseFileKey(const std::string& value, TCommunityFileKey& out, std::string& why) {
  const std::vector<std::string> f = SplitBars(value);
  if (f.size() < 2 || f[0].empty()) {
    why = "FileKey needs path|patterns";
    return false;
  }
  out.Path = f[0];
  out.Patterns = SplitPatterns(f[1]);
  if (!PatternsValid(out.Patterns, why)) return false;
  // An empty field counts as a flag too, so a trailing bar as in "path|*.*|" makes the whole key
  // unreadable.
  for (size_t i = 2; i < f.size(); ++i) {
    const std::string flag = UpperAZ(f[i]);
    if (flag == "RECURSE") {
      out.Recurse = true;
    } else if (flag == "REMOVESELF") {
      out.Recurse = true;
      out.RemoveSelf = true;
    } else {
      // An unknown flag may widen what the key deletes in a way this reader cannot know.
      why = "unknown FileKey flag " + f[i];
      return false;
    }
  }
  return true;
}

// Reads the FILE and PATH forms; the REG form is taken out by TReader::Key before this is called.
// A false result costs more than this one key: through BadKey and Finish the whole entry is left
// out.
bool ParseExcludeKey(const std::string& value, TCommunityExcludeKey& out, std::string& why) {
  const std::vector<std::string> f = SplitBars(value);
  const std::string kind = UpperAZ(f[0]);
  if (f.size() < 2 || f[1].empty() || f.size() > 3) {
    why = "ExcludeKey needs FILE|path|names or PATH|path[|patterns]";
    return false;
  }
  out.Path = f[1];
  if (kind == "FILE") {
    out.Kind = TCommunityExcludeKind::Files;
    // A missing third field becomes an empty list, which PatternsValid refuses: FILE must name its
    // files, unlike PATH.
    out.Patterns = f.size() == 3 ? SplitPatterns(f[2]) : std::vector<std::string>();
    return PatternsValid(out.Patterns, why);
  }
  if (kind == "PATH") {
    // PATH with an empty pattern list keeps the whole folder: of the two readings, the one
    // that deletes less.
    out.Patterns = f.size() == 3 ? SplitPatterns(f[2]) : std::vector<std::string>();
    if (out.Patterns.empty()) {
      out.Kind = TCommunityExcludeKind::PathAll;
      return true;
    }
    out.Kind = TCommunityExcludeKind::PathPatterns;
    return PatternsValid(out.Patterns, why);
  }
  why = "unknown ExcludeKey kind " + f[0];
  return false;
}

// Orders by the parsed number, so FileKey10 comes after FileKey9 and not after FileKey1, wherever
// the lines stand in the file.
template <typename T>
void SortByNumber(std::vector<T>& v) {
  StableSortBy(v, [](const T& a, const T& b) { return a.Number < b.Number; });
}

// Takes the file line by line, with one entry (cur_) under construction at a time. A section line
// closes the entry before it through Finish and either opens a new one (open_) or marks the
// section as skipped (skipping_); key lines then add to cur_. An object serves a single Read: the
// definitions are moved out at the end, and names_ still holds that text's names.
class TReader {
 public:
  TCommunityDefs Read(const std::string& text) {
    std::string body = text;
    if (HasUtf8Bom(body)) body.erase(0, 3);
    const TStringList lines = SplitLines(body);
    for (size_t i = 0; i < lines.size(); ++i) Line(static_cast<int32_t>(i + 1), lines[i]);
    // No section line follows the last entry, so without this call it would be lost.
    Finish();
    return std::move(defs_);
  }

 private:
  void Diag(int32_t line, const std::string& text) { defs_.Diagnostics.push_back({line, text}); }

  void Line(int32_t no, const std::string& raw) {
    const std::string line = Trim(raw);
    if (line.empty()) return;
    // Comes before the line is interpreted, so the names, paths and diagnostic texts built from it
    // further on are valid UTF-8.
    if (!IsValidUtf8(line)) {
      Diag(no, "not UTF-8 text, line skipped");
      return;
    }
    if (line[0] == ';') {
      // Comments below the first section line are dropped without a diagnostic, so a "; Version:"
      // among the entries does not replace the one in the header.
      if (!seenSection_) Comment(line);
      return;
    }
    if (line[0] == '[') {
      SectionLine(no, line);
      return;
    }
    // The first "=" ends the key name; later ones belong to the value, so paths and warnings may
    // contain them.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      Diag(no, "malformed line skipped");
      return;
    }
    if (!open_) {
      // Keys outside a usable section: before the first one, or below a skipped one (which
      // has its own diagnostic already).
      if (!skipping_) Diag(no, "key outside an entry skipped");
      return;
    }
    Key(no, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }

  void Comment(const std::string& line) {
    const std::string body = Trim(line.substr(1));
    const std::string lower = LowerAZ(body);
    if (StartsWith(lower, "version:")) {
      // The prefix is matched in the lower-cased copy but the text is cut from `body`, which keeps
      // the case as written. 8 and 13 are the lengths of the two prefixes and must change with
      // them.
      defs_.Version = Trim(body.substr(8));
    } else if (StartsWith(lower, "# of entries:")) {
      const std::string n = Trim(body.substr(13));
      int64_t v = 0;
      bool any = false;
      // Commas and dots are taken as digit grouping: "2,345" and "2.345" both give 2345. Any other
      // character, or a count above the int32_t range, leaves DeclaredEntries as it was.
      // UpdateCommunityDefinitions compares this count with the entries read to recognise a file
      // that was cut short.
      for (char c : n) {
        if (c >= '0' && c <= '9') {
          v = v * 10 + (c - '0');
          any = true;
          if (v > 0x7FFFFFFF) return;
        } else if (c != ',' && c != '.') {
          return;
        }
      }
      if (any) defs_.DeclaredEntries = static_cast<int32_t>(v);
    }
  }

  void SectionLine(int32_t no, const std::string& line) {
    // Must come first: cur_ is reused for the new section, and the capacity check below counts the
    // entry that this call stores.
    Finish();
    seenSection_ = true;
    // Set before the checks, so that every early return leaves the section marked as skipped and
    // its keys pass without a diagnostic each.
    skipping_ = true;
    // Also guards the substr below: a lone "[" ends in "[" and is refused here, so the line is at
    // least two characters long from here on.
    if (line.back() != ']') {
      Diag(no, "malformed section line, entry skipped");
      return;
    }
    std::string name = Trim(line.substr(1, line.size() - 2));
    // "[Foo *]" becomes "Foo". The space is part of the mark: "[Foo*]" keeps its star.
    if (EndsWith(name, " *")) name = Trim(name.substr(0, name.size() - 2));
    if (name == "*") name.clear();  // "[ * ]": the mark alone
    if (name.empty()) {
      Diag(no, "entry without a name skipped");
      return;
    }
    // The name is what the options store to remember the user's choice and what the report
    // shows; a control character (a NUL above all) would end or break it there.
    for (unsigned char c : name) {
      // `c` is unsigned so that the bytes of non-ASCII UTF-8 characters, 128 and up, do not
      // compare as negative and get refused.
      if (c < 32) {
        Diag(no, "entry name holds a control character, skipped");
        return;
      }
    }
    // "[Foo *]" and "[foo]" count as the same name. The name stays taken even if Finish later
    // leaves its entry out, so a second section of that name is skipped as well.
    if (!names_.insert(LowerAZ(name)).second) {
      Diag(no, "entry " + name + " repeats an earlier name, skipped");
      return;
    }
    if (defs_.Entries.size() >= static_cast<size_t>(CAT_COMMUNITY_CAPACITY)) {
      Diag(no, "entry " + name + " beyond the " + std::to_string(CAT_COMMUNITY_CAPACITY) + " entries that can be used, skipped");
      return;
    }
    // cur_ may have been moved from by Finish, and seen_ and refusedLine_ still describe the entry
    // before; all three must be reset together, or the new entry would inherit its repeated keys
    // or its refused exclusion.
    cur_ = TCommunityEntry();
    cur_.Name = name;
    cur_.Line = no;
    seen_.clear();
    refusedLine_ = 0;
    open_ = true;
    skipping_ = false;
  }

  // False (with a diagnostic) when the key was given before in this entry.
  bool FirstTime(int32_t no, TKey key, int32_t number, const std::string& name) {
    // Key calls this before it looks at the value, so a key takes its number even when its value
    // proves unreadable. Numbers are compared as parsed: "FileKey1" and "FileKey01" collide, while
    // "Detect1" and "FileKey1" do not.
    if (seen_.insert({static_cast<int>(key), number}).second) return true;
    Diag(no, "key " + name + " repeated, skipped");
    return false;
  }

  void Key(int32_t no, const std::string& name, const std::string& value) {
    TKey key = TKey::Unknown;
    int32_t number = 0;
    std::string why;
    if (!ParseKeyName(name, key, number, why)) {
      Diag(no, why + ", skipped");
      return;
    }
    if (!FirstTime(no, key, number, name)) return;
    // An empty Warning or Section says the same as leaving the key out, so it is no error. For
    // other kinds it goes through BadKey, so that an empty Detect or ExcludeKey has the same
    // effect on the entry as an unreadable one.
    if (value.empty() && key != TKey::Warning && key != TKey::Section) {
      BadKey(no, key, "key " + name + " without a value");
      return;
    }
    switch (key) {
      case TKey::LangSecRef: {
        // Nine digits at most, 999999999, fit an int32_t, and with digits alone std::stol cannot
        // throw.
        if (value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
          BadKey(no, key, "LangSecRef " + value + " is no number");
          return;
        }
        cur_.LangSecRef = static_cast<int32_t>(std::stol(value));
        return;
      }
      case TKey::Section:
        cur_.Section = value;
        return;
      case TKey::Detect: {
        TCommunityRegPath p;
        if (!ParseRegPath(value, false, p, why)) return BadKey(no, key, why);
        p.Number = number;
        p.Line = no;
        cur_.Detects.push_back(std::move(p));
        return;
      }
      case TKey::DetectFile:
        cur_.DetectFiles.push_back({number, no, value});
        return;
      case TKey::DetectOS:
        if (!ParseDetectOS(value, cur_.DetectOS, why)) return BadKey(no, key, why);
        return;
      case TKey::SpecialDetect: {
        const std::string v = UpperAZ(value);
        if (v == "DET_CHROME") cur_.Special = TCommunitySpecial::Chrome;
        else if (v == "DET_MOZILLA") cur_.Special = TCommunitySpecial::Mozilla;
        else if (v == "DET_THUNDERBIRD") cur_.Special = TCommunitySpecial::Thunderbird;
        else if (v == "DET_OPERA") cur_.Special = TCommunitySpecial::Opera;
        else return BadKey(no, key, "unknown SpecialDetect " + value);
        return;
      }
      case TKey::Default: {
        const std::string v = LowerAZ(value);
        if (v == "true") cur_.Default = true;
        else if (v == "false") cur_.Default = false;
        else return BadKey(no, key, "Default " + value + " is neither True nor False");
        return;
      }
      case TKey::Warning:
        cur_.Warning = value;
        return;
      case TKey::FileKey: {
        TCommunityFileKey k;
        if (!ParseFileKey(value, k, why)) return BadKey(no, key, why);
        k.Number = number;
        k.Line = no;
        cur_.FileKeys.push_back(std::move(k));
        return;
      }
      case TKey::ExcludeKey: {
        // REG exclusions go into a list of their own, since they protect registry keys and not
        // files. The bar must follow REG directly: "REG |HKCU\X" falls through to ParseExcludeKey,
        // which refuses the kind, and the entry is left out.
        if (UpperAZ(value.substr(0, 4)) == "REG|") {
          // A registry key or value that the entry's RegKeys never remove.
          TCommunityRegPath p;
          if (!ParseRegPath(value.substr(4), true, p, why)) return BadKey(no, key, why);
          p.Number = number;
          p.Line = no;
          cur_.RegExcludes.push_back(std::move(p));
          return;
        }
        TCommunityExcludeKey k;
        if (!ParseExcludeKey(value, k, why)) return BadKey(no, key, why);
        k.Number = number;
        k.Line = no;
        cur_.ExcludeKeys.push_back(std::move(k));
        return;
      }
      case TKey::RegKey: {
        TCommunityRegPath p;
        if (!ParseRegPath(value, true, p, why)) return BadKey(no, key, why);
        p.Number = number;
        p.Line = no;
        cur_.RegKeys.push_back(std::move(p));
        return;
      }
      case TKey::Process:
        // A program file's name, compared with the names of the running processes.
        if (value.find_first_of("\\/:*?\"<>|") != std::string::npos)
          return BadKey(no, key, "Process " + value + " is no file name");
        // The number of a ProcessN key serves only to find repeats; the names stay in file order
        // and Finish does not sort them.
        cur_.Processes.push_back(value);
        return;
      case TKey::Layout:
        cur_.Layout = value;
        return;
      case TKey::CookieStore: {
        const std::string v = LowerAZ(value);
        if (v == "true") cur_.CookieStore = true;
        else if (v == "false") cur_.CookieStore = false;
        else return BadKey(no, key, "CookieStore " + value + " is neither True nor False");
        return;
      }
      // Not reached after a successful ParseKeyName; it is here so that the switch names every
      // enumerator.
      case TKey::Unknown:
        return;
    }
  }

  // A key that could not be read: skipped, and for detection and exclusions the entry takes
  // the reading that deletes less.
  void BadKey(int32_t no, TKey key, const std::string& why) {
    Diag(no, why + ", skipped");
    // The flag makes AppliesEverywhere answer false. Without it, an entry whose sole Detect was
    // unreadable would look like one with no detection at all and be offered on every machine.
    if (key == TKey::Detect || key == TKey::DetectFile || key == TKey::SpecialDetect || key == TKey::DetectOS)
      cur_.DetectionMalformed = true;
    // Only the first such line is kept, for the message in Finish. The entry stays open until
    // then, so its remaining keys are still read and get their own diagnostics.
    if (key == TKey::ExcludeKey && refusedLine_ == 0) refusedLine_ = no;
  }

  // Closes the current entry: stores it, or drops it over an unreadable exclusion. Called at each
  // section line and once at the end of the text; clearing open_ first makes a further call do
  // nothing.
  void Finish() {
    if (!open_) return;
    open_ = false;
    if (refusedLine_ != 0) {
      Diag(cur_.Line, "entry " + cur_.Name + " skipped: its exclusion on line " + std::to_string(refusedLine_) +
                          " cannot be read");
      return;
    }
    SortByNumber(cur_.Detects);
    SortByNumber(cur_.DetectFiles);
    SortByNumber(cur_.FileKeys);
    SortByNumber(cur_.ExcludeKeys);
    SortByNumber(cur_.RegKeys);
    SortByNumber(cur_.RegExcludes);
    // Leaves cur_ moved from. That is harmless while open_ is false, because Line passes no key on
    // until SectionLine has assigned a new entry.
    defs_.Entries.push_back(std::move(cur_));
  }

  TCommunityDefs defs_;
  TCommunityEntry cur_;
  bool open_ = false;         // cur_ is an entry being read
  bool skipping_ = false;     // inside a section that was skipped
  bool seenSection_ = false;  // header comments end at the first section
  int32_t refusedLine_ = 0;   // first unreadable exclusion of cur_
  // Lower-cased names of the sections so far, kept for the whole text and not cleared between
  // entries.
  std::set<std::string> names_;
  // Kind and number of each key given in the current entry; cleared when the next one opens.
  std::set<std::pair<int, int32_t>> seen_;
};

}  // namespace

TCommunityDefs ReadCommunityDefs(const std::string& text) { return TReader().Read(text); }

std::string CommunityDiagnosticLine(const TCommunityDiagnostic& d) {
  return "Community definitions line " + std::to_string(d.Line) + ": " + d.Text;
}

int32_t CommunityGroupOf(int32_t langSecRef) {
  return langSecRef >= COMMUNITY_GROUP_FIRST && langSecRef <= COMMUNITY_GROUP_LAST ? langSecRef
                                                                                   : COMMUNITY_GROUP_OTHER;
}

std::string CommunityGroupName(const TCommunityEntry& e) {
  if (!e.Section.empty()) return e.Section;
  // The order follows the numbers from COMMUNITY_GROUP_FIRST on: 3021 is index 0 and 3026 is index
  // 5, "Firefox". The table needs one name for each number up to COMMUNITY_GROUP_LAST, or the
  // index below runs past its end.
  static const char* const kNames[] = {"Applications", "Internet", "Multimedia", "Utilities",
                                       "Windows",      "Firefox",  "Opera",      "Safari",
                                       "Chrome",       "Thunderbird", "Windows Store apps"};
  const int32_t g = CommunityGroupOf(e.LangSecRef);
  return g == COMMUNITY_GROUP_OTHER ? "Other" : kNames[g - COMMUNITY_GROUP_FIRST];
}

std::string CommunityPatternToEngineMask(const std::string& pattern) {
  // "*.*" is every file, names without a dot too, as the system's own search reads it.
  if (pattern == "*.*") return "*";
  std::string out;
  out.reserve(pattern.size());
  for (char c : pattern) {
    // "[Content_Types].xml" becomes "[[]Content_Types].xml": only the opening bracket is replaced,
    // "]" and the wildcards pass unchanged.
    if (c == '[') out += "[[]";
    else out += c;
  }
  return out;
}

}  // namespace tnx
