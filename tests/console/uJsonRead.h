// For the console's tests: a strict JSON reader, so that the program's output is checked as
// JSON (any syntax error fails the test) and read back by member name.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tnx::test {

// One parsed value. Kind says which of the other fields counts; the rest keep their defaults, so a
// lookup by name on anything but an object finds no members.
struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
  bool Bool = false;
  int64_t Number = 0;  // the program writes integers only
  std::string String;  // UTF-8
  std::vector<TJson> Array;
  // A vector keeps the order and any duplicate names. Has and operator[] scan from the front, so
  // the first duplicate is the one read, while Keys lists both.
  std::vector<std::pair<std::string, TJson>> Members;  // in document order

  bool Has(const std::string& key) const {
    for (const auto& m : Members)
      if (m.first == key) return true;
    return false;
  }
  // The reference points into this value, so it lives only as long as the tree it came from. A
  // missing name throws, which fails a test at the lookup instead of handing back a default.
  const TJson& operator[](const std::string& key) const {
    for (const auto& m : Members)
      if (m.first == key) return m.second;
    throw std::runtime_error("no member " + key);
  }
  const TJson& operator[](size_t i) const { return Array.at(i); }
  std::vector<std::string> Keys() const {
    std::vector<std::string> k;
    for (const auto& m : Members) k.push_back(m.first);
    return k;
  }
};

// Recursive descent over one text with a single cursor, at_. Value dispatches on the first
// character and calls itself for elements and members; each helper leaves at_ just past what it
// consumed, and errors leave by exception through Fail.
class TJsonReader {
 public:
  // Throws std::runtime_error at the first syntax error; text after the value may only be blanks.
  static TJson Parse(const std::string& text) {
    TJsonReader r(text);
    TJson v = r.Value();
    r.Blanks();
    if (r.at_ != text.size()) r.Fail("text after the value");
    return v;
  }

 private:
  explicit TJsonReader(const std::string& t) : t_(t) {}

  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error("JSON: " + why + " at offset " + std::to_string(at_));
  }
  void Blanks() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t' || t_[at_] == '\n' || t_[at_] == '\r')) ++at_;
  }
  // Skips blanks even when it returns false, so it suits only the places between tokens, not the
  // inside of a string.
  bool Take(char c) {
    Blanks();
    if (at_ < t_.size() && t_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected ") + c);
  }
  // Matches at the cursor without skipping blanks and moves only on a full match. It doesn't look
  // at what follows: in "truex" the x is left for the caller to reject.
  bool Word(const char* w) {
    const std::string s(w);
    if (t_.compare(at_, s.size(), s) != 0) return false;
    at_ += s.size();
    return true;
  }

  TJson Value() {
    Blanks();
    if (at_ >= t_.size()) Fail("unexpected end");
    TJson v;
    const char c = t_[at_];
    if (c == '{') {
      ++at_;
      v.Kind = TJson::TKind::Object;
      if (Take('}')) return v;
      // The empty object has returned already, so a name must follow here and after each comma.
      // That is why {"a":1,} fails; in the array loop, [1,] fails because Value can't start with
      // ']'.
      do {
        Blanks();
        if (at_ >= t_.size() || t_[at_] != '"') Fail("expected a member name");
        std::string key = Str();
        Expect(':');
        v.Members.emplace_back(key, Value());
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at_;
      v.Kind = TJson::TKind::Array;
      if (Take(']')) return v;
      do v.Array.push_back(Value());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.Kind = TJson::TKind::String;
      v.String = Str();
    } else if (Word("true")) {
      v.Kind = TJson::TKind::Bool;
      v.Bool = true;
    } else if (Word("false")) {
      v.Kind = TJson::TKind::Bool;
    } else if (Word("null")) {
      v.Kind = TJson::TKind::Null;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v.Kind = TJson::TKind::Number;
      const size_t start = at_;
      if (t_[at_] == '-') ++at_;
      if (at_ >= t_.size() || t_[at_] < '0' || t_[at_] > '9') Fail("bad number");
      // Checked after the sign, so both 01 and -01 are refused while 0 and -0 pass.
      if (t_[at_] == '0' && at_ + 1 < t_.size() && t_[at_ + 1] >= '0' && t_[at_ + 1] <= '9') Fail("leading zero");
      while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
      // Only the sign and digits are consumed. For 1.5 the number read is 1, and the '.' then
      // fails in the caller, as no separator, closer or end of text.
      v.Number = std::stoll(t_.substr(start, at_ - start));
    } else {
      Fail("unexpected character");
    }
    return v;
  }

  // Appends one code point in one to four bytes, the lead byte carrying the top bits and each
  // later byte six more. 0x20AC becomes E2 82 AC.
  static void PutUtf8(std::string& out, uint32_t cp) {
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
  uint32_t Hex4() {
    if (at_ + 4 > t_.size()) Fail("short \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = t_[at_++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') v |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= static_cast<uint32_t>(h - 'A' + 10);
      else Fail("bad \\u escape");
    }
    return v;
  }
  std::string Str() {
    ++at_;  // the opening quote
    std::string out;
    for (;;) {
      if (at_ >= t_.size()) Fail("unterminated string");
      // Unsigned, because bytes of 0x80 and up would be negative in a signed char and fail the
      // control character test below. They are copied through unchanged.
      const unsigned char c = static_cast<unsigned char>(t_[at_++]);
      if (c == '"') return out;
      if (c < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= t_.size()) Fail("unterminated escape");
      const char e = t_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Word, not Take, as the second half must follow with no blanks between.
            if (!Word("\\u")) Fail("lone surrogate");
            const uint32_t lo = Hex4();
            if (lo < 0xDC00 || lo > 0xDFFF) Fail("bad surrogate pair");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          PutUtf8(out, cp);
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  // Not a copy: the text must outlive the reader, which holds within Parse. The result owns its
  // strings and doesn't depend on it.
  const std::string& t_;
  size_t at_ = 0;
};

}  // namespace tnx::test
