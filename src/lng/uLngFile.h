// The language file format: reads the bytes of one "*.lng" file into its header and texts.
// Pure text code (no Windows header): the library and the native fuzz target both build it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tnx {

// Files above this size are not language files; the shipped ones are about 20 KB.
constexpr size_t LNG_MAX_FILE_SIZE = 1024 * 1024;

// Windows primary language of a LANGID (the low ten bits), and the one English has.
constexpr uint16_t LNG_PRIMARY_MASK = 0x03FF;
constexpr uint16_t LNG_PRIMARY_ENGLISH = 0x09;

enum class TLngError {
  None,
  Empty,         // no bytes at all
  TooLarge,      // more than LNG_MAX_FILE_SIZE
  NulByte,       // a binary file, or one saved as UTF-16
  Utf8Bom,       // saved as UTF-8 with a byte-order mark: the version line no longer starts with "["
  BadVersion,    // the first line is not "[a.b]" or "[a.b.c]"
  NoName,        // [Language] lacks Name=
  NoFile,        // [Language] lacks File=
  BadLangId,     // LangId= is not a hexadecimal number of 1 to 4 digits
};

// Short English text of an error, for test messages and diagnostics.
const char* LngErrorText(TLngError e);

struct TLngFileData {
  std::string Version;   // the inner text of the version line: "1.0.4"
  std::string Name;      // display name in the language's own words: "Nederlands"
  std::string File;      // the name the configuration stores for it: "dutch.lng"
  uint16_t LangId = 0;   // the Windows language it serves (0: none in particular)
  // Texts by key, the key lower-cased (A to Z) as INI keys compare; line-break escapes resolved.
  std::map<std::string, std::string> Texts;
  std::vector<std::string> Keys;        // every key as written, in file order, first occurrence
  std::vector<std::string> Duplicates;  // keys written more than once (the first text wins)
};

// Parses a whole file. On failure `out` is left in an unspecified state.
TLngError ParseLngFile(const std::string& bytes, TLngFileData& out);

// The inner text of a version line "[a.b]" or "[a.b.c]" (trailing blanks allowed), or empty
// when the line is not one. The update client reads the same line and needs "[" first.
std::string ParseVersionLine(const std::string& line);

// Resolves the escapes of a text: "\n" a line break (CR LF), "\t" a tab, "\\" one backslash;
// any other backslash stands for itself.
std::string UnescapeLngText(const std::string& raw);

// The text of `key` (compared without regard to A-Z case), or nullptr.
const std::string* FindLngText(const TLngFileData& data, const std::string& key);

// Copies at most `capacity` bytes of `text` into `buffer` (no terminating NUL) and returns the
// number of bytes copied.
int32_t CopyLngText(const std::string& text, char* buffer, size_t capacity);

// Whether a language serving `fileLangId` is the default one for a user whose Windows UI
// language is `userLangId`, among the open languages `openLangIds` (this one included):
// an exact match wins; else a match of the primary language when no open language matches
// exactly; else English when no open language matches the user's primary language at all.
bool IsDefaultLanguage(uint16_t fileLangId, uint16_t userLangId, const std::vector<uint16_t>& openLangIds);

}  // namespace tnx
