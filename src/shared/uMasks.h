// File masks: "*", "?" and "[set]" with ranges and "!" negation; everything else literal. Names
// and masks are UTF-8: "?" and a set stand for one character, whatever its length in bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tnx {

// Raised for a mask that cannot be compiled (an unclosed "[").
class EMaskError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A compiled mask. Matching is exact; callers that ignore case lower-case both sides first
// (MatchesMask does). A byte that starts no UTF-8 character (a name in an 8-bit code page)
// counts as one character of its own.
class TMask {
 public:
  explicit TMask(const std::string& mask);  // throws EMaskError
  bool Matches(const std::string& name) const;

 private:
  enum Kind : unsigned char { Literal, AnyOne, AnyRun, Set };
  struct Token {
    Kind kind;
    bool negate;
    std::string text;               // Literal: the character's bytes
    std::vector<uint32_t> members;  // Set: pairs lo,hi of inclusive code point ranges
  };
  static bool MatchesSet(const Token& t, uint32_t c);
  std::vector<Token> tokens_;
};

// The engine's mask test: both sides lower-cased (letters A to Z), then matched.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace tnx
