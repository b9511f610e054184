// Version stamps of updatable files: the comparable value the catalogue and the installed file
// give, the text version line "[a.b.c]" and the texts of the update list. No Windows header.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tnx {

enum TVersionKind : int32_t { vkFileTime = 0, vkBinary = 1, vkText = 2 };

// 16 bytes, the same in the catalogue and in memory.
struct TVersionStamp {
  int32_t Kind = vkFileTime;
  int32_t Padding = 0;
  int64_t Value = 0;
};
static_assert(sizeof(TVersionStamp) == 16, "TVersionStamp is stored as 16 bytes");

// Raised where the update code meets a value it cannot take (a FileId outside the table, a
// text version part that does not fit, a file that must be read and cannot be).
class EUpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of a version resource's fixed file version (most- and least-significant words).
int64_t BinaryVersionValue(uint32_t versionMS, uint32_t versionLS);
// The value of a text version [a.b.c].
int64_t TextVersionValue(uint32_t a, uint32_t b, uint32_t c);

// Whether the file carries a text version line: its extension, lower-cased, is ".lng", ".def"
// or ".script".
bool IsTextVersioned(const std::string& path);

// The value of a version line "[a.b.c]" or "[a.b]", or 0 when it does not parse. The "[" must
// be the line's first character: " [2.1.7]" and "2.1.7" give 0.
int64_t ReadTextVersion(const std::string& line);

// The first line of a text as a string list would load it: up to the first CR or LF, without a
// leading UTF-8 byte-order mark.
std::string FirstTextLine(const char* data, size_t size);

// The Version column: "a.b.c.d" for vkBinary, "a.b.c" for vkText, empty for any other kind.
// Raises EUpdateError for a vkText stamp whose low 32 bits are 2^31 or more.
std::string VersionText(const TVersionStamp& stamp);

// A FILETIME value (100 ns ticks since 1601) as days since 30 December 1899, and whether it
// falls exactly on midnight (the Date column then shows the date alone).
double FileDateDays(uint64_t fileTime);
bool IsMidnight(uint64_t fileTime);

}  // namespace tnx
