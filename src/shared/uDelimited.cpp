// Delimited lists: parsing and joining with quoted fields.
#include "uDelimited.h"

namespace tnx {

// Splits a list string into fields and writes fields back as such a string, quoting where the
// parser would otherwise split or alter a field. Parsing is one forward walk that stops at the
// terminating NUL, which IsBlank deliberately does not count as blank. Bytes are compared as
// unsigned, so UTF-8 bytes from 128 up are ordinary text and not control characters.
static bool IsBlank(unsigned char c) { return c >= 1 && c <= ' '; }

TStringList ParseDelimited(const std::string& text, char sep) {
  TStringList out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
  const unsigned char usep = static_cast<unsigned char>(sep);
  while (IsBlank(*p)) ++p;
  while (*p != 0) {
    std::string field;
    if (*p == static_cast<unsigned char>(LIST_QUOTE)) {
      ++p;
      for (;;) {
        if (*p == 0) break;  // no closing quote: the rest of the text
        if (*p == static_cast<unsigned char>(LIST_QUOTE)) {
          if (p[1] == static_cast<unsigned char>(LIST_QUOTE)) {
            field += LIST_QUOTE;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field += static_cast<char>(*p++);
      }
    } else {
      // Blanks also end an unquoted field, so "a b" gives two fields even without a separator.
      const unsigned char* start = p;
      while (*p > ' ' && *p != usep) ++p;
      field.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    }
    out.push_back(field);
    while (IsBlank(*p)) ++p;
    if (*p == usep) {
      // The outer loop stops at the NUL, so the empty field after a final separator must be added
      // here: "a|" gives "a" and "".
      if (p[1] == 0) out.emplace_back();
      do {
        ++p;
      } while (IsBlank(*p));
    }
  }
  return out;
}

std::string QuoteDelimitedField(const std::string& field, char sep) {
  bool quote = false;
  for (unsigned char c : field) {
    if (c == 0) break;
    // These characters would end or change an unquoted field when it is parsed again.
    if (c <= ' ' || c == static_cast<unsigned char>(LIST_QUOTE) || c == static_cast<unsigned char>(sep)) {
      quote = true;
      break;
    }
  }
  if (!quote) return field;
  std::string r(1, LIST_QUOTE);
  for (char c : field) {
    r += c;
    if (c == LIST_QUOTE) r += LIST_QUOTE;
  }
  r += LIST_QUOTE;
  return r;
}

std::string JoinDelimited(const TStringList& fields, char sep) {
  // Without the quotes this list would become an empty string, which parses to no fields at all.
  if (fields.size() == 1 && fields[0].empty()) return std::string(2, LIST_QUOTE);
  std::string r;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) r += sep;
    r += QuoteDelimitedField(fields[i], sep);
  }
  return r;
}

}  // namespace tnx
