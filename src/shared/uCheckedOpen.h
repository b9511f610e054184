// Opening an object for its removal: without following a link, and only when it is the object
// that was shown (its final path, no reparse point, the identity a listing recorded). Plain Win32
// over wide buffers only, so that delete.bin can use it without the C++ library.
#pragma once

#include <windows.h>

#include <cstdint>

#include "uHandles.h"

namespace tnx {

// What tells an object on disk apart from another one that took its name: the volume and the
// file index, and for a file its size and the low half of its last-write time (a rewrite changes
// one of them). Known is false for a record that no listing made.
struct TObjectId {
  uint32_t Volume = 0;
  uint32_t WrittenLow = 0;
  uint64_t Index = 0;
  int64_t Size = 0;
  bool Known = false;
};

enum class TCheck {
  Same,     // the object shown; the handle is open
  Gone,     // nothing there any more
  Changed,  // something else is there now, or it lies behind a link
  Refused,  // it cannot be opened for removal (held, no right)
};

namespace checked_detail {

inline bool IsLong(const wchar_t* p) { return p[0] == L'\\' && p[1] == L'\\' && p[2] == L'?' && p[3] == L'\\'; }

inline size_t Len(const wchar_t* p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

// Path comparison as the file system makes it: without regard to case, one trailing backslash
// aside (a drive root keeps its own).
inline bool SamePath(const wchar_t* a, size_t na, const wchar_t* b, size_t nb) {
  if (na > 7 && a[na - 1] == L'\\') --na;
  if (nb > 7 && b[nb - 1] == L'\\') --nb;
  if (na != nb || na > 0x7FFFFFFF) return false;
  return ::CompareStringOrdinal(a, static_cast<int>(na), b, static_cast<int>(nb), TRUE) == CSTR_EQUAL;
}

// Whether `name` (a final path) is `path` with its "\Sysnative" component read as "\System32":
// a 32-bit process reaches the 64-bit system folder through that alias, and the final path of
// what it opens there names the folder itself.
inline bool SameThroughSysnative(const wchar_t* name, size_t n, const wchar_t* path, size_t len) {
  static const wchar_t kAlias[] = L"\\sysnative";
  static const wchar_t kReal[] = L"\\system32";
  constexpr size_t kAliasLen = 10, kRealLen = 9;
  for (size_t i = 0; i + kAliasLen <= len; ++i) {
    if (path[i] != L'\\' || (i + kAliasLen < len && path[i + kAliasLen] != L'\\')) continue;
    if (::CompareStringOrdinal(path + i, kAliasLen, kAlias, kAliasLen, TRUE) != CSTR_EQUAL) continue;
    if (n < i + kRealLen || ::CompareStringOrdinal(name, static_cast<int>(i), path, static_cast<int>(i), TRUE) != CSTR_EQUAL ||
        ::CompareStringOrdinal(name + i, kRealLen, kReal, kRealLen, TRUE) != CSTR_EQUAL)
      return false;
    return SamePath(name + i + kRealLen, n - i - kRealLen, path + i + kAliasLen, len - i - kAliasLen);
  }
  return false;
}

inline bool NotFound(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

// A buffer from the process heap, for the final path (up to 32767 characters).
class THeapBuffer {
 public:
  explicit THeapBuffer(size_t bytes) : p_(::HeapAlloc(::GetProcessHeap(), 0, bytes)) {}
  ~THeapBuffer() {
    if (p_) ::HeapFree(::GetProcessHeap(), 0, p_);
  }
  THeapBuffer(const THeapBuffer&) = delete;
  THeapBuffer& operator=(const THeapBuffer&) = delete;
  void* Get() const { return p_; }

 private:
  void* p_;
};

// Whether the handle's final path is `path` (long form). Under Wine GetFinalPathNameByHandleW
// fails with ERROR_MORE_DATA once the path passes MAX_PATH, whatever the buffer; the name of the
// file within its volume (FileNameInfo), which resolves links the same way at any length, is
// then compared with the path after its drive ("\\?\C:") or "\\?\UNC".
inline bool FinalPathIs(HANDLE h, const wchar_t* path) {
  constexpr DWORD kChars = 32768;
  const size_t len = Len(path);
  {
    // Most paths fit here; the heap's large block below is for the rest.
    constexpr DWORD kShort = 2 * MAX_PATH;
    wchar_t name[kShort];
    const DWORD n = ::GetFinalPathNameByHandleW(h, name, kShort, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n > 0 && n < kShort) return SamePath(name, n, path, len) || SameThroughSysnative(name, n, path, len);
    if (n == 0 && ::GetLastError() != ERROR_MORE_DATA && ::GetLastError() != ERROR_NOT_ENOUGH_MEMORY) return false;
  }
  THeapBuffer buffer(sizeof(FILE_NAME_INFO) + kChars * sizeof(wchar_t));
  if (!buffer.Get()) return false;
  auto* name = static_cast<wchar_t*>(buffer.Get());
  const DWORD n = ::GetFinalPathNameByHandleW(h, name, kChars, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n > 0 && n < kChars) return SamePath(name, n, path, len) || SameThroughSysnative(name, n, path, len);
  if (n != 0 || ::GetLastError() != ERROR_MORE_DATA) return false;
  auto* info = static_cast<FILE_NAME_INFO*>(buffer.Get());
  if (!::GetFileInformationByHandleEx(h, FileNameInfo, info, sizeof(FILE_NAME_INFO) + kChars * sizeof(wchar_t)))
    return false;
  const bool unc = len > 8 && (path[4] | 0x20) == L'u' && (path[5] | 0x20) == L'n' && (path[6] | 0x20) == L'c' &&
                   path[7] == L'\\';
  const size_t skip = unc ? 7 : 6;
  if (len <= skip || (!unc && path[5] != L':')) return false;
  return SamePath(info->FileName, info->FileNameLength / sizeof(wchar_t), path + skip, len - skip);
}

}  // namespace checked_detail

// NtQueryInformationFile, for the file index without the volume query that
// GetFileInformationByHandle makes (under Wine that query costs more than the whole removal).
using TNtQueryInformationFile = LONG(NTAPI*)(HANDLE, void*, void*, ULONG, int);
inline TNtQueryInformationFile ntQueryInformationFile = nullptr;  // looked up once; every thread finds the same

// One class of NtQueryInformationFile into `out`; false when the system does not give it.
inline bool QueryFile(HANDLE h, void* out, ULONG size, int infoClass) {
  if (!ntQueryInformationFile) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    ntQueryInformationFile =
        reinterpret_cast<TNtQueryInformationFile>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryInformationFile")));
    if (!ntQueryInformationFile) return false;
  }
  struct {
    void* status;
    ULONG_PTR information;
  } io{};
  return ntQueryInformationFile(h, &io, out, size, infoClass) >= 0;
}

// Whether an open handle is the object `id` describes: its index, for a file its size and
// last-write time, and with `volume` the volume serial as well. Under Wine the index query
// fetches the handle's descriptor from the server once; the basic and standard classes then
// read it without another request, where the network-open class asks the server for the
// handle's name and reads the file by its path.
inline bool SameIdentity(HANDLE h, const TObjectId& id, bool folder, bool volume) {
  constexpr int kFileBasicInformation = 4;
  constexpr int kFileStandardInformation = 5;
  constexpr int kFileInternalInformation = 6;
  LARGE_INTEGER internal{};
  if (!QueryFile(h, &internal, sizeof internal, kFileInternalInformation) ||
      static_cast<uint64_t>(internal.QuadPart) != id.Index)
    return false;
  if (!folder) {
    struct {
      LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime;
      ULONG FileAttributes;
    } basic{};
    struct {
      LARGE_INTEGER AllocationSize, EndOfFile;
      ULONG NumberOfLinks;
      BOOLEAN DeletePending, Directory;
    } standard{};
    if (!QueryFile(h, &basic, sizeof basic, kFileBasicInformation) ||
        static_cast<uint32_t>(basic.LastWriteTime.QuadPart & 0xFFFFFFFFu) != id.WrittenLow ||
        !QueryFile(h, &standard, sizeof standard, kFileStandardInformation) || standard.EndOfFile.QuadPart != id.Size)
      return false;
  }
  if (volume) {
    BY_HANDLE_FILE_INFORMATION bi;
    if (!::GetFileInformationByHandle(h, &bi) || bi.dwVolumeSerialNumber != id.Volume) return false;
  }
  return true;
}

// Opens `path` (the long form, "\\?\C:\..." or "\\?\UNC\...", as the object was shown) with
// `access`, never through a link, and checks that it is still that object:
// - the attributes of the path (not of the handle, which shows a link's target under Wine) carry
//   no reparse bit, and say folder exactly when `folder`;
// - the handle's final path is `path`, compared without regard to case: a link, junction, mount
//   point or short name anywhere on the way (above where a walk began too) leads elsewhere, and
//   under Wine a file link made from the Unix side is told apart by nothing else (FinalPathIs);
// - when `id` is known, the handle's volume and index, and for a file its size and last-write
//   time, are the ones recorded. A folder's time changes as its content goes: not compared.
// `out` holds the open handle when the answer is Same.
// `volume` false leaves the volume to a caller that checked it for the object's folder (the
// volume query is the dearest part of the check under Wine). `knownAttr`: the attributes of
// `path` the caller has just read, not asked again (the handle's own checks follow all the same).
inline TCheck OpenChecked(const wchar_t* path, const TObjectId* id, bool folder, DWORD access, THandle& out,
                          bool volume = true, DWORD knownAttr = INVALID_FILE_ATTRIBUTES) {
  using namespace checked_detail;
  out.Reset();
  if (!IsLong(path)) return TCheck::Refused;  // a plain path may name a device ("AUX.tmp")
  const DWORD attr = knownAttr != INVALID_FILE_ATTRIBUTES ? knownAttr : ::GetFileAttributesW(path);
  if (attr == INVALID_FILE_ATTRIBUTES) return NotFound(::GetLastError()) ? TCheck::Gone : TCheck::Refused;
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) return TCheck::Changed;
  if (((attr & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return TCheck::Changed;
  THandle h(::CreateFileW(path, access | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) return NotFound(::GetLastError()) ? TCheck::Gone : TCheck::Refused;
  if (!FinalPathIs(h.Get(), path)) return TCheck::Changed;
  if (id && id->Known && !SameIdentity(h.Get(), *id, folder, volume)) return TCheck::Changed;
  out = static_cast<THandle&&>(h);
  return TCheck::Same;
}

// Removes the object of a handle opened with DELETE (and FILE_WRITE_ATTRIBUTES for a read-only
// file): the removal takes effect when the last handle closes. The extended disposition class
// (which ignores the read-only bit) fails under Wine; a read-only file has the bit cleared
// through the same handle first, and set again should the removal still fail. A folder must be
// empty.
inline bool RemoveThrough(HANDLE h) {
  FILE_DISPOSITION_INFO d{TRUE};
  if (::SetFileInformationByHandle(h, FileDispositionInfo, &d, sizeof d)) return true;
  FILE_BASIC_INFO b{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &b, sizeof b) || !(b.FileAttributes & FILE_ATTRIBUTE_READONLY))
    return false;
  const DWORD before = b.FileAttributes;
  b.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!b.FileAttributes) b.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(h, FileBasicInfo, &b, sizeof b)) return false;
  if (::SetFileInformationByHandle(h, FileDispositionInfo, &d, sizeof d)) return true;
  b.FileAttributes = before;
  ::SetFileInformationByHandle(h, FileBasicInfo, &b, sizeof b);
  return false;
}

// The access OpenChecked needs for RemoveThrough.
constexpr DWORD REMOVE_ACCESS = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

}  // namespace tnx
