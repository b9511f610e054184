// One owner per kind of Windows handle: each closes what it holds, and none can be copied.
#pragma once

#include <windows.h>

#include <utility>

namespace tnx {

// Ties the lifetime of a Windows resource to a C++ object, so that it is released on each path out
// of a scope. The template holds the raw value, and a traits struct supplies what differs by kind:
// the empty value, the validity test and the closing call. Ownership moves through Release, which
// empties the source, and Reset, which closes the held value before storing another. The critical
// section and its guard apply the same idea to a lock, entered on construction and left on
// destruction.
template <typename T, typename Traits>
class TUniqueHandle {
 public:
  TUniqueHandle() noexcept : h_(Traits::Invalid()) {}
  explicit TUniqueHandle(T h) noexcept : h_(h) {}
  ~TUniqueHandle() { Reset(); }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  TUniqueHandle(TUniqueHandle&& o) noexcept : h_(o.Release()) {}
  // o is emptied before the handle held here is closed, so one owner remains.
  TUniqueHandle& operator=(TUniqueHandle&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }

  T Get() const noexcept { return h_; }
  bool Valid() const noexcept { return Traits::IsValid(h_); }
  explicit operator bool() const noexcept { return Valid(); }
  // The caller must close the returned handle from now on, as the destructor no longer will.
  T Release() noexcept { return std::exchange(h_, Traits::Invalid()); }
  void Reset(T h = Traits::Invalid()) noexcept {
    if (Traits::IsValid(h_)) Traits::Close(h_);
    h_ = h;
  }
  // For APIs that return the handle through an out parameter; the old handle is closed first.
  T* Put() noexcept {
    // The pointer leads into this object, so what the API writes there is owned at once. It must
    // not be used after the object is gone.
    Reset();
    return &h_;
  }

 private:
  T h_;
};

struct TKernelHandleTraits {  // CreateFile, CreateProcess, mutexes, events, mappings: 0 or -1 is none
  static HANDLE Invalid() { return nullptr; }
  // CreateFile fails with -1 but CreateMutex with null, so both count as empty. The pseudo handle
  // from GetCurrentProcess is also -1 and is therefore not closed.
  static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct TFindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::FindClose(h); }
};
struct TChangeNotificationTraits {  // FindFirstChangeNotification: closed by its own call, not CloseHandle
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::FindCloseChangeNotification(h); }
};
struct TRegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static bool IsValid(HKEY h) { return h != nullptr; }
  static void Close(HKEY h) { ::RegCloseKey(h); }
};
struct TModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static bool IsValid(HMODULE h) { return h != nullptr; }
  // Drops one reference, so a handle from GetModuleHandle, which adds none, does not belong in
  // this wrapper.
  static void Close(HMODULE h) { ::FreeLibrary(h); }
};
struct TGdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static bool IsValid(HGDIOBJ h) { return h != nullptr; }
  // DeleteObject fails while the object is still selected into a device context; select it out
  // first.
  static void Close(HGDIOBJ h) { ::DeleteObject(h); }
};
struct TViewTraits {
  static const void* Invalid() { return nullptr; }
  static bool IsValid(const void* p) { return p != nullptr; }
  // Needs the base address that MapViewOfFile returned, not a pointer further into the view.
  static void Close(const void* p) { ::UnmapViewOfFile(p); }
};

using THandle = TUniqueHandle<HANDLE, TKernelHandleTraits>;
using TFindHandle = TUniqueHandle<HANDLE, TFindHandleTraits>;
using TChangeNotification = TUniqueHandle<HANDLE, TChangeNotificationTraits>;
using TRegKey = TUniqueHandle<HKEY, TRegKeyTraits>;
using TModule = TUniqueHandle<HMODULE, TModuleTraits>;
using TGdiObject = TUniqueHandle<HGDIOBJ, TGdiObjectTraits>;
using TMappedView = TUniqueHandle<const void*, TViewTraits>;

// A critical section with scoped locking.
class TCriticalSection {
 public:
  TCriticalSection() { ::InitializeCriticalSection(&cs_); }
  ~TCriticalSection() { ::DeleteCriticalSection(&cs_); }
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;
  void Enter() { ::EnterCriticalSection(&cs_); }
  // Does not wait. After true the caller owes one Leave, also when the thread already owned the
  // section.
  bool TryEnter() { return ::TryEnterCriticalSection(&cs_) != FALSE; }
  void Leave() { ::LeaveCriticalSection(&cs_); }

 private:
  CRITICAL_SECTION cs_;
};

class TLockGuard {
 public:
  explicit TLockGuard(TCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~TLockGuard() { cs_.Leave(); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  // A reference, so the critical section must outlive the guard.
  TCriticalSection& cs_;
};

}  // namespace tnx
