// UTF-8, the one form in which every path and name is held: validation and stepping through
// characters. No Windows header: the fuzzers reach it natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tnx {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const char* p, size_t n);
inline bool IsValidUtf8(const std::string& s) { return IsValidUtf8(s.data(), s.size()); }

// Bytes of the character that starts at s[i]: 1 to 4, or 1 for a byte that starts no valid
// character (so a walk over any text always moves on).
size_t Utf8CharLen(const std::string& s, size_t i);
// The code point at s[i], its length in `len`; U+FFFD for a byte that starts no valid character.
uint32_t Utf8Decode(const std::string& s, size_t i, size_t& len);
// Appends the UTF-8 form of a code point (U+FFFD for one that has none).
void Utf8Append(std::string& out, uint32_t cp);

// Characters of a text (a byte that starts no valid character counts as one), as a column of a
// console counts them.
size_t Utf8CharCount(const std::string& s);
// Columns a text takes on a console: two for a wide character (CJK, Hangul, full-width forms,
// most emoji), none for a combining mark, one for every other character.
size_t Utf8Columns(const std::string& s);
// The last `chars` characters of a text, never cut inside one.
std::string Utf8Tail(const std::string& s, size_t chars);

// The UTF-8 byte-order mark "\xEF\xBB\xBF" at the start of a text.
bool HasUtf8Bom(const std::string& s);

}  // namespace tnx
