// An INI file held whole in memory: reads sections and keys, and rewrites single keys while
// every other byte of the file stays as it was read. No Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uDelimited.h"

namespace tnx {

// The lines of a text file as the definition files and the INI reader split them: a line ends
// at CR LF, at a lone LF or at a lone CR; a terminator at the very end adds no empty line.
TStringList SplitLines(const std::string& text);

// Rules of the reader:
// - a line is trimmed (characters of code 32 or less) before it is looked at;
// - "[name]" starts a section (the name runs to the first "]" and is trimmed);
// - "key=value" inside a section is a key (both sides trimmed, the value taken as it stands,
//   quotes included); lines starting with ";" or "#" are comments; anything else is kept
//   but carries no meaning;
// - section and key names compare without regard to case (letters A to Z); where a name occurs
//   twice, the first one counts for reading and writing;
// - a UTF-8 byte-order mark before the first line is ignored and kept.
class TIniText {
 public:
  TIniText() = default;
  explicit TIniText(const std::string& text);

  // The whole file: every line that no write touched exactly as read, with its own line end.
  std::string Text() const;

  // Section names in file order, each name once (its first spelling).
  TStringList Sections() const;
  bool SectionExists(const std::string& section) const;
  // Key names of a section in file order, each once.
  TStringList Keys(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything else gives `def`.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  // An integer: 0 false, anything else true; a value that is no integer gives `def`.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Replaces the value of an existing key in place, or adds the key at the end of its section,
  // or adds the section at the end of the file. Line breaks in `value` become blanks; a key or
  // section name that the file could not hold (empty, a line break, "=" in a key, "]" in a
  // section) raises std::invalid_argument.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // 1 or 0

 private:
  enum class TKind : unsigned char { Other, Section, Key };
  struct TLine {
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n", "\r" or empty for a last line without one
    TKind kind = TKind::Other;
    std::string name;  // section or key name, lower-cased (A to Z)
    std::string value; // Key: the trimmed value
  };

  void Parse(const std::string& text);
  static void Classify(TLine& line);
  // Index of the first section line of that name, or npos.
  size_t FindSection(const std::string& lowerName) const;
  // Index of the key line inside the section starting at `sectionLine`, or npos.
  size_t FindKey(size_t sectionLine, const std::string& lowerKey) const;
  // One past the last line that belongs to the section starting at `sectionLine`.
  size_t SectionEnd(size_t sectionLine) const;
  const TLine* FindValueLine(const std::string& section, const std::string& key) const;
  std::string LineEnd() const;

  std::string bom_;
  std::vector<TLine> lines_;
};

}  // namespace tnx
