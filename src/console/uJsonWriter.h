// A small JSON writer: objects, arrays, strings, integers and booleans into one UTF-8 text,
// with the escaping JSON requires. No Windows header; text arrives as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tnx {

// The JSON string literal of a UTF-8 text, quotes included: quote, backslash and every
// control character escaped; bytes that are no valid UTF-8 become U+FFFD.
std::string JsonQuote(const std::string& utf8);

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  // The name of the next member of the current object.
  TJsonWriter& Key(const std::string& utf8);
  TJsonWriter& String(const std::string& utf8);
  TJsonWriter& Int(int64_t value);
  TJsonWriter& Bool(bool value);

  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  std::string text_;
  // Per open object or array: whether it holds a member yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

}  // namespace tnx
