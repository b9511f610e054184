// UTF-8 validation and stepping.
#include "uUtf8.h"

namespace tnx {

namespace {

// Length and code point of a well-formed sequence at p[0..n), or 0.
size_t DecodeOne(const unsigned char* p, size_t n, uint32_t& cp) {
  // The first byte is read without a test, so n must be at least 1.
  unsigned char b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t len;
  uint32_t min;
  // The lead byte's top bits give the length and its low bits the start of the code point; min is
  // the smallest value that needs that length. A continuation byte (80 to BF) fits no case and
  // ends in 0.
  if ((b & 0xE0) == 0xC0) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // C0 80 decodes to 0, below its min of 0x80, and is refused as overlong; ED A0 80 gives 0xD800,
  // a surrogate.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool IsValidUtf8(const char* p, size_t n) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  size_t i = 0;
  while (i < n) {
    if (u[i] < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp;
    size_t len = DecodeOne(u + i, n - i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

uint32_t Utf8Decode(const std::string& s, size_t i, size_t& len) {
  if (i >= s.size()) {
    // A length of 0 comes only from an index at or past the end, so a loop that steps by len must
    // test the size itself.
    len = 0;
    return 0;
  }
  uint32_t cp;
  len = DecodeOne(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i, cp);
  if (len == 0) {
    // Decoding resumes at the very next byte, so a text that ends in a cut-off E2 82 yields two
    // U+FFFD.
    len = 1;
    return 0xFFFD;
  }
  return cp;
}

size_t Utf8CharLen(const std::string& s, size_t i) {
  size_t len;
  Utf8Decode(s, i, len);
  return len;
}

void Utf8Append(std::string& out, uint32_t cp) {
  // Replaced before the length is chosen, so U+D800 is written as EF BF BD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t Utf8CharCount(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += Utf8CharLen(s, i)) ++n;
  return n;
}

namespace {

bool IsWide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsCombining(uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

size_t Utf8Columns(const std::string& s) {
  size_t cols = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len;
    const uint32_t c = Utf8Decode(s, i, len);
    i += len;
    // An "e" followed by U+0301 takes 1 + 0 columns, while U+4E00 alone takes 2.
    cols += IsCombining(c) ? 0 : IsWide(c) ? 2 : 1;
  }
  return cols;
}

std::string Utf8Tail(const std::string& s, size_t chars) {
  const size_t total = Utf8CharCount(s);
  // Returning here keeps the unsigned total - chars from wrapping below.
  if (chars >= total) return s;
  size_t i = 0;
  // Skips with the same stepping that made the count, so the cut falls where a character starts:
  // of 5 characters with chars = 2, the first 3 are skipped.
  for (size_t skip = total - chars; skip > 0; --skip) i += Utf8CharLen(s, i);
  return s.substr(i);
}

bool HasUtf8Bom(const std::string& s) { return s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0; }

}  // namespace tnx
