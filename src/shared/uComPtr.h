// COM for the programs and misc.dll: one owned interface pointer, one owned BSTR, and the
// calling thread's COM initialisation for the length of a scope.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <string>
#include <utility>

#include "uUnicode.h"

namespace tnx {

// Owns one COM interface pointer.
template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  // Takes over a reference the caller holds (no AddRef).
  explicit TComPtr(T* p) : p_(p) {}
  ~TComPtr() { Reset(); }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  TComPtr(TComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TComPtr& operator=(TComPtr&& o) noexcept {
    if (this != &o) {
      Reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For APIs that return an interface through an out parameter; the old one is released first.
  T** Put() {
    Reset();
    return &p_;
  }
  // The same for the APIs that take a void** (QueryInterface, CoCreateInstance).
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// Owns one BSTR, made from UTF-8 or wide text (an empty text gives an empty BSTR, not a null one).
class TBstr {
 public:
  TBstr() = default;
  explicit TBstr(const std::wstring& w) : b_(::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()))) {}
  explicit TBstr(const std::string& utf8) : TBstr(Widen(utf8)) {}
  ~TBstr() { ::SysFreeString(b_); }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  BSTR Get() const { return b_; }
  // For APIs that return a BSTR through an out parameter; the old one is freed first.
  BSTR* Put() {
    ::SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  std::string Utf8() const { return b_ ? Narrow(b_, ::SysStringLen(b_)) : std::string(); }

 private:
  BSTR b_ = nullptr;
};

// The apartment every TComInit of this module joins: single-threaded unless the program chose
// the multithreaded one at its start (the console: under Wine an STA starts the desktop process,
// which a scheduled run has no use for). Set it before the first TComInit.
inline std::atomic<DWORD>& ComApartment() {
  static std::atomic<DWORD> apartment{COINIT_APARTMENTTHREADED};
  return apartment;
}

// COM for the calling thread, in the apartment of ComApartment(), until the end of the scope.
class TComInit {
 public:
  TComInit() : hr_(::CoInitializeEx(nullptr, ComApartment().load())) {}
  ~TComInit() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  TComInit(const TComInit&) = delete;
  TComInit& operator=(const TComInit&) = delete;
  // The thread is in the chosen apartment (joined here or before), which this object leaves.
  bool Joined() const { return SUCCEEDED(hr_); }
  // COM can be used: joined, or the thread runs COM in another mode already and keeps it.
  bool Ok() const { return Joined() || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

}  // namespace tnx
