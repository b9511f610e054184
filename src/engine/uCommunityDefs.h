// The reader of the community definitions file (an INI dialect of cleaning rules for thousands
// of programs): text in, entries out, every line it cannot use named in a diagnostic. Pure: no
// Windows header, so the fuzzer reaches it natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tnx {

// The registry hives an entry may name; nothing else is ever read or removed. ClassesRoot is the
// merged view of HKCR: it is looked up, and removed, as HKCU and HKLM Software\Classes.
enum class TCommunityHive : uint8_t { CurrentUser, LocalMachine, Users, ClassesRoot };

// A registry key, or one value of it (HKCU\key|value).
struct TCommunityRegPath {
  int32_t Number = 0;  // the key's number (Detect3, RegKey3); 0 for an unnumbered Detect
  int32_t Line = 0;
  TCommunityHive Hive = TCommunityHive::CurrentUser;
  std::string Key;  // below the hive, no leading or trailing backslash, never empty
  bool HasValue = false;
  std::string Value;  // only with HasValue
};

// FileKeyN = path|patterns[|RECURSE|REMOVESELF]
struct TCommunityFileKey {
  int32_t Number = 0;
  int32_t Line = 0;
  std::string Path;                   // as written: variables and wildcards unresolved
  std::vector<std::string> Patterns;  // file masks, never empty
  bool Recurse = false;               // also in every folder below
  bool RemoveSelf = false;            // Recurse, and the emptied folders go too
};

enum class TCommunityExcludeKind : uint8_t {
  Files,         // FILE|path|names: those names directly in that folder
  PathPatterns,  // PATH|path|patterns: names matching anywhere below that folder
  PathAll,       // PATH|path: everything below that folder
};

struct TCommunityExcludeKey {
  int32_t Number = 0;
  int32_t Line = 0;
  TCommunityExcludeKind Kind = TCommunityExcludeKind::PathAll;
  std::string Path;
  std::vector<std::string> Patterns;  // empty for PathAll
};

struct TCommunityDetectFile {
  int32_t Number = 0;
  int32_t Line = 0;
  std::string Path;  // a file or folder; variables and wildcards unresolved
};

// A Windows version as DetectOS writes it: "6.1", "10.0", "6.3.9600".
struct TWinVersion {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  int Parts = 0;  // how many of the three were written; the comparison uses only those
};

struct TCommunityDetectOS {
  bool Present = false;
  bool HasMin = false;
  bool HasMax = false;
  TWinVersion Min;
  TWinVersion Max;
};

enum class TCommunitySpecial : uint8_t { None, Chrome, Mozilla, Thunderbird, Opera };

// Groups of LangSecRef as the applications page shows them; any other number is "other".
constexpr int32_t COMMUNITY_GROUP_OTHER = 0;
constexpr int32_t COMMUNITY_GROUP_FIRST = 3021;  // applications
constexpr int32_t COMMUNITY_GROUP_LAST = 3031;   // Windows Store apps

struct TCommunityEntry {
  std::string Name;  // without the file's trailing " *"
  int32_t Line = 0;  // of its section line
  int32_t LangSecRef = 0;
  std::string Section;  // a named group, shown instead of the LangSecRef group
  std::vector<TCommunityRegPath> Detects;
  std::vector<TCommunityDetectFile> DetectFiles;
  TCommunityDetectOS DetectOS;
  TCommunitySpecial Special = TCommunitySpecial::None;
  // A detection key of the entry could not be read. Its absence must not turn the entry into
  // one that applies to every machine: such an entry is detected only through a rule that
  // could be read.
  bool DetectionMalformed = false;
  bool Default = false;
  std::string Warning;
  std::vector<TCommunityFileKey> FileKeys;        // in numeric order
  std::vector<TCommunityExcludeKey> ExcludeKeys;  // in numeric order
  std::vector<TCommunityRegPath> RegKeys;         // in numeric order
  std::vector<TCommunityRegPath> RegExcludes;     // ExcludeKey=REG|key[|value]: never removed
  // Keys of the definitions the program ships (uShippedDefs.h); a community file leaves them
  // empty. ProcessN: the program files whose running process holds the entry's files (the
  // entry is not cleaned while one runs); Layout: the program layout its rules were written
  // for; CookieStore: its files are a cookie database, which cannot be filtered by the
  // cookie keep list and is left whole while that list names domains.
  std::vector<std::string> Processes;
  std::string Layout;
  bool CookieStore = false;
  // Set by the loader of the shipped file: the entry is on by its Default until the user
  // chooses otherwise, in a list of choices of its own.
  bool Shipped = false;

  // No Detect, DetectFile or SpecialDetect: the entry applies to every machine (DetectOS aside).
  bool AppliesEverywhere() const {
    return Detects.empty() && DetectFiles.empty() && Special == TCommunitySpecial::None && !DetectionMalformed;
  }
};

struct TCommunityDiagnostic {
  int32_t Line = 0;
  std::string Text;
};

struct TCommunityDefs {
  std::string Version;              // "; Version: NNNNNN", empty when the file has none
  int32_t DeclaredEntries = -1;     // "; # of entries: N", -1 when the file has none
  std::vector<TCommunityEntry> Entries;  // in file order
  std::vector<TCommunityDiagnostic> Diagnostics;
  // False when only the entries a run cleans hold their rules (read from the cache for that
  // run); the others have their name, line, groups and default flag alone.
  bool Complete = true;
};

// Reads the decoded text (UTF-8; a leading byte-order mark is ignored). Never throws for bad
// input: a malformed line or key is skipped and named in Diagnostics. An entry whose exclusion
// cannot be read is left out whole (its FileKeys would delete what the author meant to keep);
// so are entries beyond the category block's capacity and entries whose name repeats one
// before it.
TCommunityDefs ReadCommunityDefs(const std::string& text);

// The trace line of a diagnostic: "Community definitions line 12: ...".
std::string CommunityDiagnosticLine(const TCommunityDiagnostic& d);

// The group an entry is listed under: its Section when it has one, else the name of its
// LangSecRef group ("Applications", ..., "Other").
std::string CommunityGroupName(const TCommunityEntry& e);
// The LangSecRef group number (3021 to 3031) or COMMUNITY_GROUP_OTHER.
int32_t CommunityGroupOf(int32_t langSecRef);

// A pattern of the file as a mask for the engine's matcher: the format knows only "*" and "?",
// so a "[" (a literal in names such as "[Content_Types].xml") becomes the one-character set "[[]";
// "*.*" means every file, as the system's search reads it, names without a dot included.
std::string CommunityPatternToEngineMask(const std::string& pattern);

}  // namespace tnx
