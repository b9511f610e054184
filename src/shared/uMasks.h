// File masks: "*", "?" and "[set]" with ranges and "!" negation; everything else literal.
#pragma once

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
// (MatchesMask does).
class TMask {
 public:
  explicit TMask(const std::string& mask);  // throws EMaskError
  bool Matches(const std::string& name) const;

 private:
  enum Kind : unsigned char { Literal, AnyOne, AnyRun, Set };
  struct Token {
    Kind kind;
    bool negate;
    char ch;              // Literal
    std::string members;  // Set: pairs lo,hi of inclusive ranges
  };
  bool MatchesSet(const Token& t, unsigned char c) const;
  std::vector<Token> tokens_;
};

// The engine's mask test: both sides lower-cased (letters A to Z), then matched.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace tnx
