// A small JSON writer: objects, arrays, strings, integers and booleans as UTF-8 text, with the
// escaping JSON requires, kept whole or handed on in pieces as it is produced. No Windows header;
// text arrives as UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tnx {

// The JSON string literal of a UTF-8 text, quotes included: quote, backslash and every
// control character escaped; bytes that are no valid UTF-8 become U+FFFD.
std::string JsonQuote(const std::string& utf8);

// Where a text goes piece by piece; false when a piece could not be written.
using TTextOut = std::function<bool(const std::string& piece)>;

class TJsonWriter {
 public:
  // The whole text is kept (Text).
  TJsonWriter() = default;
  // The text goes to `out` in pieces of about `piece` bytes, each ending between two values (never
  // inside a string or a UTF-8 sequence); Finish hands on the rest.
  explicit TJsonWriter(TTextOut out, size_t piece = 64 * 1024) : out_(std::move(out)), piece_(piece) {}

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
  // Hands on what is not written yet; true when every piece was written. Once a piece fails,
  // nothing more is handed on.
  bool Finish();

 private:
  void BeforeValue();
  void Hand();
  TTextOut out_;
  size_t piece_ = 0;
  bool ok_ = true;
  std::string text_;
  // Per open object or array: whether it holds a member yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

}  // namespace tnx
