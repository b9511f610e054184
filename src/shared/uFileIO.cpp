// Whole-file reading and the atomic writer.
#include "uFileIO.h"

#include <algorithm>
#include <atomic>

#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// Reads whole files into memory and replaces files through a temporary neighbour. TAtomicFile runs
// Open, Write and Commit in that order; file_ and temp_ describe the pending temporary file, and
// Discard, also run by the destructor, closes and deletes it unless Commit has cleared temp_. The
// hook below and the name counter are shared by all writers of the process, hence atomic.
std::atomic<TWriteFaultHook> gFaultHook{nullptr};
std::atomic<unsigned> gTempCounter{0};

// Repeats WriteFile until everything is written, since one call may take fewer bytes than asked.
// Pieces of at most 1 MiB keep the count within a DWORD.
bool WriteAll(HANDLE h, const char* data, size_t size, DWORD& error) {
  size_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 20));
    DWORD wrote = 0;
    if (!::WriteFile(h, data + done, want, &wrote, nullptr) || wrote == 0) {
      error = ::GetLastError();
      // A call that succeeds but writes nothing may leave no error code, and a failure must not be
      // reported as ERROR_SUCCESS.
      if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
      return false;
    }
    done += wrote;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, uint64_t limit, std::string& out, DWORD& error) {
  out.clear();
  error = ERROR_SUCCESS;
  THandle file(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    error = ::GetLastError();
    return false;
  }
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.Get(), &size)) {
    error = ::GetLastError();
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > limit) {
    error = ERROR_FILE_TOO_LARGE;
    return false;
  }
  out.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < out.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1u << 20));
    if (!::ReadFile(file.Get(), &out[done], want, &got, nullptr)) {
      error = ::GetLastError();
      out.clear();
      return false;
    }
    if (got == 0) break;  // the file shrank while it was read
    done += got;
  }
  // Cuts off the zero bytes left from the first resize when the file turned out shorter.
  out.resize(done);
  return true;
}

TAtomicFile::TAtomicFile(const std::string& path) : path_(path) {}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard() {
  // The file was opened without sharing, so it must be closed before it can be deleted.
  if (file_) file_.Reset();
  if (!temp_.empty()) ::DeleteFileW(WidePath(temp_).c_str());
  temp_.clear();
}

bool TAtomicFile::Open() {
  // Drops a pending temporary file, so Open may be called again on the same object.
  Discard();
  // A name of its own per writer: two processes saving at once never write into one temporary
  // file, and a file left by a process that was killed is never taken for a new one.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = path_ + StrFormat(".%lx-%x.tmp~", static_cast<unsigned long>(::GetCurrentProcessId()),
                                               gTempCounter.fetch_add(1));
    // CREATE_NEW fails if the name exists, so another writer's file is never opened or truncated.
    file_.Reset(::CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_) {
      temp_ = temp;
      error_ = ERROR_SUCCESS;
      return true;
    }
    error_ = ::GetLastError();
    // Only a taken name is worth another try with the next counter value; other errors would
    // recur.
    if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool TAtomicFile::Write(const std::string& bytes) {
  if (!file_) {
    // Keeps the code of a failed Open, and sets one only when Open was never called or the file is
    // already committed.
    if (error_ == ERROR_SUCCESS) error_ = ERROR_INVALID_HANDLE;
    return false;
  }
  const TWriteFaultHook hook = gFaultHook.load();
  // With a hook set, 5 bytes go out as 2, then the hook runs, then the other 3. Without one
  // everything goes out at once.
  const size_t half = hook ? bytes.size() / 2 : bytes.size();
  if (!WriteAll(file_.Get(), bytes.data(), half, error_)) return false;
  if (hook) {
    hook(path_);
    if (!WriteAll(file_.Get(), bytes.data() + half, bytes.size() - half, error_)) return false;
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (!file_) {
    if (error_ == ERROR_SUCCESS) error_ = ERROR_INVALID_HANDLE;
    return false;
  }
  // The data must reach the disk before the rename, or a power loss could leave the target's name
  // on incomplete content.
  if (!::FlushFileBuffers(file_.Get())) {
    error_ = ::GetLastError();
    Discard();
    return false;
  }
  // The move needs the handle closed, because it was opened without sharing.
  file_.Reset();
  const std::wstring target = WidePath(path_);
  // A read-only target would refuse the replacement: it is made writable for the step and gets
  // its attributes back afterwards, as does a hidden one.
  const DWORD attr = ::GetFileAttributesW(target.c_str());
  const bool existed = attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
  if (existed && (attr & FILE_ATTRIBUTE_READONLY)) ::SetFileAttributesW(target.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  if (!::MoveFileExW(WidePath(temp_).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error_ = ::GetLastError();
    if (existed && (attr & FILE_ATTRIBUTE_READONLY)) ::SetFileAttributesW(target.c_str(), attr);
    Discard();
    return false;
  }
  // The temporary name no longer belongs to this object, so the destructor must find nothing to
  // delete.
  temp_.clear();
  if (existed && (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
    ::SetFileAttributesW(target.c_str(), attr);
  error_ = ERROR_SUCCESS;
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, DWORD& error) {
  TAtomicFile file(path);
  // Stops at the first failing step, so Error gives that step's code. A leftover temporary file
  // goes when file leaves scope.
  const bool ok = file.Open() && file.Write(bytes) && file.Commit();
  error = file.Error();
  return ok;
}

void SetWriteFaultHook(TWriteFaultHook hook) { gFaultHook = hook; }

}  // namespace tnx
