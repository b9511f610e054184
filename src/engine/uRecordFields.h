// The small field types that keep a found object compact: a text many records share, a text few
// records have, and a date-time in four bytes. Each reads like the value it stands for. No
// Windows header.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "uDateTime.h"

namespace tnx {

namespace detail {
inline const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}
}  // namespace detail

// Text that many records share (the Root of the item that found them): one copy per item, one
// pointer per record. Copies share the text; the count of holders is atomic, so records may be
// made on one thread and freed on another.
class TSharedText {
 public:
  TSharedText() = default;
  TSharedText(const std::string& s) { Assign(s); }  // NOLINT: converts like a string
  TSharedText(const TSharedText& o) : p_(o.p_) {
    if (p_) ++p_->refs;
  }
  TSharedText(TSharedText&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~TSharedText() { Release(); }
  TSharedText& operator=(const TSharedText& o) {
    if (o.p_) ++o.p_->refs;
    Release();
    p_ = o.p_;
    return *this;
  }
  TSharedText& operator=(TSharedText&& o) noexcept {
    if (this != &o) {
      Release();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  TSharedText& operator=(const std::string& s) {
    Release();
    Assign(s);
    return *this;
  }
  const std::string& str() const { return p_ ? p_->text : detail::EmptyText(); }
  operator const std::string&() const { return str(); }  // NOLINT
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return !p_ || p_->text.empty(); }
  size_t size() const { return str().size(); }

 private:
  struct TBlock {
    explicit TBlock(const std::string& s) : text(s) {}
    std::atomic<long> refs{1};
    const std::string text;
  };
  void Assign(const std::string& s) { p_ = s.empty() ? nullptr : new TBlock(s); }
  void Release() {
    if (p_ && --p_->refs == 0) delete p_;
    p_ = nullptr;
  }
  TBlock* p_ = nullptr;
};

// Text that only some records carry (the name of an object that is no file, an update's
// identifier and backup folder): one pointer, and a block of its own only when not empty.
class TRecText {
 public:
  TRecText() = default;
  TRecText(const std::string& s) { Assign(s); }  // NOLINT: converts like a string
  TRecText(const char* s) { Assign(s); }         // NOLINT
  TRecText(const TRecText& o) { Assign(o.str()); }
  TRecText(TRecText&&) noexcept = default;
  TRecText& operator=(const TRecText& o) {
    if (this != &o) Assign(o.str());
    return *this;
  }
  TRecText& operator=(TRecText&&) noexcept = default;
  TRecText& operator=(const std::string& s) {
    Assign(s);
    return *this;
  }
  TRecText& operator=(const char* s) {
    Assign(s);
    return *this;
  }
  const std::string& str() const { return p_ ? *p_ : detail::EmptyText(); }
  operator const std::string&() const { return str(); }  // NOLINT
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return !p_; }
  size_t size() const { return str().size(); }
  void clear() { p_.reset(); }

 private:
  void Assign(const std::string& s) {
    if (s.empty()) p_.reset();
    else p_ = std::make_unique<std::string>(s);
  }
  std::unique_ptr<std::string> p_;
};

// The texts compare and join like the strings they hold.
template <class T>
using IfRecordText = std::enable_if_t<std::is_same_v<T, TSharedText> || std::is_same_v<T, TRecText>, int>;
template <class T, IfRecordText<T> = 0>
bool operator==(const T& a, const std::string& b) { return a.str() == b; }
template <class T, IfRecordText<T> = 0>
bool operator==(const std::string& a, const T& b) { return a == b.str(); }
template <class T, IfRecordText<T> = 0>
bool operator==(const T& a, const char* b) { return a.str() == b; }
template <class T, IfRecordText<T> = 0>
bool operator!=(const T& a, const std::string& b) { return a.str() != b; }
template <class T, IfRecordText<T> = 0>
bool operator!=(const std::string& a, const T& b) { return a != b.str(); }
template <class T, IfRecordText<T> = 0>
bool operator!=(const T& a, const char* b) { return a.str() != b; }
template <class T, IfRecordText<T> = 0>
std::string operator+(const std::string& a, const T& b) { return a + b.str(); }
template <class T, IfRecordText<T> = 0>
std::string operator+(const char* a, const T& b) { return a + b.str(); }
template <class T, IfRecordText<T> = 0>
std::string operator+(const T& a, const std::string& b) { return a.str() + b; }
template <class T, IfRecordText<T> = 0>
std::string operator+(const T& a, const char* b) { return a.str() + b; }
template <class T, IfRecordText<T> = 0>
std::ostream& operator<<(std::ostream& os, const T& t) { return os << t.str(); }

// A date-time as a record keeps it: whole seconds from 1 January 1970 to 2106 in four bytes,
// 0 for none (the objects that are no files). Earlier times read as the first second of 1970,
// later ones as the last second that fits; what the walk decides by age it decides before, from
// the file's own times.
class TPackedTime {
 public:
  TPackedTime() = default;
  TPackedTime(TDateTime t) { *this = t; }  // NOLINT: converts like a date-time
  TPackedTime& operator=(TDateTime t) {
    if (t == 0) {
      v_ = 0;
      return *this;
    }
    const double secs = (t - kUnixEpochDays) * 86400.0 + 0.5;
    v_ = secs < 0 ? 1 : secs >= kMaxSeconds ? UINT32_MAX : static_cast<uint32_t>(secs) + 1;
    return *this;
  }
  operator TDateTime() const {  // NOLINT
    return v_ ? kUnixEpochDays + static_cast<double>(v_ - 1) / 86400.0 : 0;
  }

 private:
  static constexpr double kUnixEpochDays = 25569.0;  // 1 January 1970 as a date-time
  static constexpr double kMaxSeconds = 4294967294.0;
  uint32_t v_ = 0;
};

}  // namespace tnx
