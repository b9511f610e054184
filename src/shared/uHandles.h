// One owner per kind of Windows handle: each closes what it holds, and none can be copied.
#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

namespace tnx {

namespace handle_detail {
// A traits type with a static Counter() (an std::atomic<long>&) keeps a live count of the handles
// its owners hold: the window layer counts its GDI and USER objects so, as Wine's
// GetGuiResources answers 0.
template <typename Traits, typename = void>
struct TCounts : std::false_type {};
template <typename Traits>
struct TCounts<Traits, std::void_t<decltype(Traits::Counter())>> : std::true_type {};
}  // namespace handle_detail

template <typename T, typename Traits>
class TUniqueHandle {
 public:
  TUniqueHandle() noexcept : h_(Traits::Invalid()) {}
  explicit TUniqueHandle(T h) noexcept : h_(Traits::Invalid()) { Reset(h); }
  ~TUniqueHandle() { Reset(); }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  TUniqueHandle(TUniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  TUniqueHandle& operator=(TUniqueHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }

  T Get() const noexcept { return h_; }
  bool Valid() const noexcept { return Traits::IsValid(h_); }
  explicit operator bool() const noexcept { return Valid(); }
  // Gives the handle up without closing it; a counted handle leaves the count with it.
  T Release() noexcept {
    if (Traits::IsValid(h_)) Uncount();
    return std::exchange(h_, Traits::Invalid());
  }
  void Reset(T h = Traits::Invalid()) noexcept {
    if (Traits::IsValid(h_)) {
      Traits::Close(h_);
      Uncount();
    }
    h_ = h;
    if (Traits::IsValid(h_)) Count();
  }
  // For APIs that return the handle through an out parameter; the old handle is closed first.
  T* Put() noexcept {
    static_assert(!handle_detail::TCounts<Traits>::value, "a counted handle is taken through Reset");
    Reset();
    return &h_;
  }

 private:
  static void Count() noexcept {
    if constexpr (handle_detail::TCounts<Traits>::value) ++Traits::Counter();
  }
  static void Uncount() noexcept {
    if constexpr (handle_detail::TCounts<Traits>::value) --Traits::Counter();
  }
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

// A device context of a window from GetDC (the screen's for no window), released at the end of
// its scope.
class TWindowDC {
 public:
  explicit TWindowDC(HWND wnd = nullptr) : wnd_(wnd), dc_(::GetDC(wnd)) {}
  ~TWindowDC() {
    if (dc_) ::ReleaseDC(wnd_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND wnd_;
  HDC dc_;
};

// The process and thread handles CreateProcess gives back, both closed at the end of the scope.
class TProcessInfo {
 public:
  TProcessInfo() = default;
  ~TProcessInfo() { Close(); }
  TProcessInfo(const TProcessInfo&) = delete;
  TProcessInfo& operator=(const TProcessInfo&) = delete;
  // For CreateProcess's last argument; what was held before is closed first.
  PROCESS_INFORMATION* Put() noexcept {
    Close();
    return &info_;
  }
  HANDLE Process() const noexcept { return info_.hProcess; }
  HANDLE Thread() const noexcept { return info_.hThread; }
  DWORD ProcessId() const noexcept { return info_.dwProcessId; }

 private:
  void Close() noexcept {
    if (info_.hThread) ::CloseHandle(info_.hThread);
    if (info_.hProcess) ::CloseHandle(info_.hProcess);
    info_ = PROCESS_INFORMATION{};
  }
  PROCESS_INFORMATION info_{};
};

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
