// The walk's read-ahead: folder listings made by worker threads in the walk's order, bounded,
// taken by the walk one by one; and the one listing function that both use.
#include "uReadAhead.h"

#include <process.h>

#include <algorithm>
#include <cwchar>
#include <exception>
#include <memory>

#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

size_t ListingBytes(const TFolderListing& listing) {
  size_t bytes = sizeof(TFolderListing) + listing.Entries.capacity() * sizeof(TFolderEntry);
  // A short name lives inside its string; a longer one has a block of its own.
  for (const TFolderEntry& e : listing.Entries) {
    if (e.Name.size() > 15) bytes += e.Name.capacity() + 1;
    if (e.Lower.size() > 15) bytes += e.Lower.capacity() + 1;
  }
  for (const TListingNote& n : listing.Notes) bytes += sizeof n + n.Text.capacity();
  return bytes;
}

constexpr size_t NONE = static_cast<size_t>(-1);

}  // namespace

namespace {

// Takes one listed entry into the listing, or leaves it out with the trace line it owes; true
// when it was taken.
bool AddEntry(const std::string& folder, const wchar_t* name, size_t len, DWORD attr, TFolderListing& listing) {
  if ((len == 1 && name[0] == L'.') || (len == 2 && name[0] == L'.' && name[1] == L'.')) return false;
  // A junction, directory symlink or mount point may lead anywhere, back up the tree
  // included: it is neither entered nor taken.
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) {
    listing.Notes.push_back({LVL_DEBUG, "Link skipped: " + folder + Narrow(name, len)});
    return false;
  }
  listing.Entries.emplace_back();
  TFolderEntry& e = listing.Entries.back();
  // A name that has no UTF-8 form (a lone surrogate), or one that Windows could not hold
  // (made on another system: "a:b" names a stream, "x?" a pattern), would name another file
  // once it is part of a path: it is never taken apart, entered or taken.
  if (!TryNarrow(name, len, e.Name)) {
    listing.Entries.pop_back();
    listing.Notes.push_back({LVL_WARNING, "Name skipped, it has no Unicode form: " + folder + Narrow(name, len)});
    return false;
  }
  if (!IsPlainName(e.Name)) {
    listing.Notes.push_back({LVL_WARNING, "Name skipped, it is not a Windows name: " + folder + e.Name});
    listing.Entries.pop_back();
    return false;
  }
  e.Lower = LowerAZ(e.Name);
  e.Attributes = attr;
  return true;
}

FILETIME AsFileTime(const LARGE_INTEGER& t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t.QuadPart & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t.QuadPart) >> 32);
  return ft;
}

// The listing without identities, through the system's search: where a folder cannot be listed
// through a handle of its own.
void ListBySearch(const std::string& folder, TFolderListing& listing, const std::function<bool()>& stopped) {
  listing.Entries.reserve(64);
  WIN32_FIND_DATAW fd;
  // The basic information level skips the short names, which nothing here reads. The wide call
  // and the long form: every name as it is, at any depth.
  TFindHandle find(::FindFirstFileExW(WidePath(folder + "*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                      nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return;  // missing or not readable: nothing to find here
  do {
    if (stopped()) break;
    if (!AddEntry(folder, fd.cFileName, wcslen(fd.cFileName), fd.dwFileAttributes, listing)) continue;
    TFolderEntry& e = listing.Entries.back();
    e.Size = static_cast<int64_t>((static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    e.Created = fd.ftCreationTime;
    e.Accessed = fd.ftLastAccessTime;
    e.Written = fd.ftLastWriteTime;
  } while (::FindNextFileW(find.Get(), &fd));
}

}  // namespace

void ListFolderEntries(const std::string& folder, TFolderListing& listing, const std::function<bool()>& stopped,
                       TKnownVolume volume) {
  listing.Entries.clear();
  listing.Notes.clear();
  listing.Volume = TKnownVolume();
  // Listed through a handle of the folder: each entry comes with its file index, and the
  // folder's volume is the entries' own, so that the clean can tell the object it shows from one
  // put in its place, without a file being opened here. Opened as the folder itself, never
  // through a link, in the long form (no device name on the way).
  const std::wstring wide = LongPath(folder);
  THandle dir(wide.empty() ? nullptr
                           : ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                           nullptr));
  if (!dir) return ListBySearch(folder, listing, stopped);
  if (!volume.Known) {
    BY_HANDLE_FILE_INFORMATION self;
    if (!::GetFileInformationByHandle(dir.Get(), &self)) return ListBySearch(folder, listing, stopped);
    volume.Known = true;
    volume.Serial = self.dwVolumeSerialNumber;
  }
  // On the stack: a block of this size from the process heap for every folder, by every listing
  // thread at once, was a good part of what the walk spent in the heap. A folder of a hundred
  // short names comes in one call.
  constexpr size_t kBuffer = 32 * 1024;
  uint64_t buffer[kBuffer / sizeof(uint64_t)];
  bool first = true;
  for (;;) {
    if (!::GetFileInformationByHandleEx(dir.Get(), FileIdBothDirectoryInfo, buffer, kBuffer)) {
      // A file system that lists no identities: the search, which gives the same entries.
      if (first && ::GetLastError() != ERROR_NO_MORE_FILES) return ListBySearch(folder, listing, stopped);
      return;
    }
    first = false;
    listing.Volume = volume;
    const auto* at = reinterpret_cast<const unsigned char*>(buffer);
    // Room for every entry of this call at once, rather than growing (and moving) the list.
    size_t count = 1;
    for (const unsigned char* p = at; reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p)->NextEntryOffset;
         p += reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p)->NextEntryOffset)
      ++count;
    const size_t need = listing.Entries.size() + count;
    if (need > listing.Entries.capacity()) listing.Entries.reserve(std::max(need, 2 * listing.Entries.capacity()));
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (stopped()) return;
      if (AddEntry(folder, info->FileName, info->FileNameLength / sizeof(wchar_t), info->FileAttributes, listing)) {
        TFolderEntry& e = listing.Entries.back();
        e.Size = e.IsDirectory() ? 0 : static_cast<int64_t>(info->EndOfFile.QuadPart);
        e.Created = AsFileTime(info->CreationTime);
        e.Accessed = AsFileTime(info->LastAccessTime);
        e.Written = AsFileTime(info->LastWriteTime);
        e.FileIndex = static_cast<uint64_t>(info->FileId.QuadPart);
        e.Volume = volume.Serial;
        e.Identified = true;
      }
      if (!info->NextEntryOffset) break;
      at += info->NextEntryOffset;
    }
  }
}

size_t ListersFor(size_t cores) { return std::max<size_t>(1, std::min(cores, MAX_LISTERS)); }

size_t ProcessCores() {
  DWORD_PTR process = 0, system = 0;
  size_t n = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++n;
  if (n) return n;
  SYSTEM_INFO si{};
  ::GetSystemInfo(&si);
  return si.dwNumberOfProcessors ? si.dwNumberOfProcessors : 1;
}

struct TReadAhead::TRequest {
  enum TState { PENDING, LISTING, READY, FAILED, GONE };
  std::string Folder;
  TState State = PENDING;
  TFolderListing Listing;
  size_t Bytes = 0;
};

struct TReadAhead::TFrame {
  std::vector<TRequest> Requests;  // never resized once the frame is made: workers keep indexes
  size_t Cursor = 0;               // the next request the walk takes
  size_t Next = 0;                 // no request from Cursor up to it is pending
  size_t Ready = 0;
  TKnownVolume Volume;             // of every folder of the frame, when known
};

TReadAhead::TReadAhead(size_t workers, bool lowPriority, std::function<bool()> stopped, size_t maxListings,
                       size_t maxBytes)
    : stopped_(std::move(stopped)), maxListings_(std::max<size_t>(1, maxListings)), maxBytes_(maxBytes) {
  ::InitializeCriticalSection(&lock_);
  ::InitializeConditionVariable(&work_);
  ::InitializeConditionVariable(&ready_);
  for (size_t i = 0; i < workers; ++i) {
    const uintptr_t h = ::_beginthreadex(nullptr, 0, &TReadAhead::Entry, this, CREATE_SUSPENDED, nullptr);
    if (!h) break;  // fewer workers: the walk lists what they do not
    THandle thread(reinterpret_cast<HANDLE>(h));
    if (lowPriority) ::SetThreadPriority(thread.Get(), LOW_SCAN_PRIORITY);
    ::ResumeThread(thread.Get());
    threads_.push_back(std::move(thread));
  }
}

TReadAhead::~TReadAhead() {
  abandon_ = true;
  ::EnterCriticalSection(&lock_);
  shutdown_ = true;
  ::WakeAllConditionVariable(&work_);
  ::WakeAllConditionVariable(&ready_);
  ::LeaveCriticalSection(&lock_);
  // A worker in the middle of a listing ends it at its next entry.
  for (const THandle& t : threads_) ::WaitForSingleObject(t.Get(), INFINITE);
  threads_.clear();
  frames_.clear();
  ::DeleteCriticalSection(&lock_);
}

unsigned __stdcall TReadAhead::Entry(void* self) {
  static_cast<TReadAhead*>(self)->Work();
  return 0;
}

bool TReadAhead::Full() const { return held_ >= maxListings_ || heldBytes_ >= maxBytes_; }

void TReadAhead::Drop(TFrame& frame, TRequest& req) {
  if (req.State == TRequest::READY) {
    --frame.Ready;
    --held_;
    heldBytes_ -= req.Bytes;
    req.Bytes = 0;
    req.Listing = TFolderListing();
  }
  // A listing that a worker is still making is given up when the worker is done with it.
  req.State = TRequest::GONE;
}

void TReadAhead::Work() {
  ::EnterCriticalSection(&lock_);
  while (!shutdown_) {
    // The deepest frame first: its folders come next in the walk's order.
    std::shared_ptr<TFrame> frame;
    size_t at = NONE;
    for (size_t f = frames_.size(); f-- > 0 && at == NONE;) {
      TFrame& fr = *frames_[f];
      const size_t end = std::min(fr.Requests.size(), fr.Cursor + maxListings_);
      fr.Next = std::max(fr.Next, fr.Cursor);
      while (fr.Next < end && fr.Requests[fr.Next].State != TRequest::PENDING) ++fr.Next;
      if (fr.Next >= end) continue;
      // At the bounds, a listing held for later in the walk's order makes room: the last one of
      // the shallowest frame that holds one, if it comes after this one.
      for (size_t g = 0; g <= f && Full(); ++g) {
        TFrame& low = *frames_[g];
        if (!low.Ready) continue;
        const size_t stop = g == f ? fr.Next + 1 : low.Cursor;
        for (size_t k = std::min(low.Requests.size(), low.Cursor + maxListings_); k-- > stop && Full();) {
          TRequest& victim = low.Requests[k];
          if (victim.State != TRequest::READY) continue;
          Drop(low, victim);
          victim.State = TRequest::PENDING;
          low.Next = std::min(low.Next, k);
        }
      }
      if (Full()) break;
      frame = frames_[f];
      at = fr.Next++;
    }
    if (at == NONE || stopped_()) {
      ::SleepConditionVariableCS(&work_, &lock_, INFINITE);
      continue;
    }
    TRequest& req = frame->Requests[at];
    req.State = TRequest::LISTING;
    ++held_;
    stats_.MostHeld = std::max(stats_.MostHeld, held_);
    const std::string folder = req.Folder;
    const TKnownVolume volume = frame->Volume;
    ::LeaveCriticalSection(&lock_);

    TFolderListing listing;
    bool ok = true;
    try {
      ListFolderEntries(folder, listing, [this] { return abandon_ || stopped_(); }, volume);
    } catch (const std::exception&) {
      ok = false;  // out of memory, say: the walk lists this folder itself
    }
    const size_t bytes = ok ? ListingBytes(listing) : 0;

    ::EnterCriticalSection(&lock_);
    ++stats_.Listed;
    if (req.State == TRequest::LISTING && ok) {
      req.Listing = std::move(listing);
      req.Bytes = bytes;
      req.State = TRequest::READY;
      heldBytes_ += bytes;
      stats_.MostBytes = std::max(stats_.MostBytes, heldBytes_);
      ++frame->Ready;
    } else {
      --held_;  // given up while it was made, or failed
      if (req.State == TRequest::LISTING) req.State = TRequest::FAILED;
    }
    ::WakeAllConditionVariable(&ready_);
    if (!Full()) ::WakeConditionVariable(&work_);
  }
  ::LeaveCriticalSection(&lock_);
}

void TReadAhead::Expect(const std::vector<std::string>& folders, TKnownVolume volume) {
  if (threads_.empty()) return;
  auto frame = std::make_shared<TFrame>();
  frame->Volume = volume;
  frame->Requests.resize(folders.size());
  for (size_t i = 0; i < folders.size(); ++i) frame->Requests[i].Folder = folders[i];
  ::EnterCriticalSection(&lock_);
  frames_.push_back(std::move(frame));
  // A folder without subfolders (most of a tree) opens a frame with nothing to list: waking
  // every worker for it cost a round of thread switches per folder.
  if (!folders.empty()) ::WakeAllConditionVariable(&work_);
  ::LeaveCriticalSection(&lock_);
}

void TReadAhead::EndFrame() {
  if (threads_.empty()) return;
  std::shared_ptr<TFrame> frame;
  ::EnterCriticalSection(&lock_);
  if (!frames_.empty()) {
    frame = std::move(frames_.back());
    frames_.pop_back();
    for (size_t k = frame->Cursor; k < frame->Requests.size(); ++k) Drop(*frame, frame->Requests[k]);
    // Room made, or the frames above are the deepest now; an empty frame changes neither.
    if (!frame->Requests.empty()) ::WakeAllConditionVariable(&work_);
  }
  ::LeaveCriticalSection(&lock_);
}

void TReadAhead::Take(const std::string& folder, TFolderListing& listing, TKnownVolume volume) {
  if (!threads_.empty()) {
    ::EnterCriticalSection(&lock_);
    TFrame* fr = frames_.empty() ? nullptr : frames_.back().get();
    size_t at = NONE;
    if (fr) {
      for (size_t k = fr->Cursor; k < fr->Requests.size(); ++k)
        if (fr->Requests[k].Folder == folder) {
          at = k;
          break;
        }
    }
    if (at != NONE) {
      // Folders expected before this one that the walk passed by are dropped.
      for (size_t k = fr->Cursor; k < at; ++k) Drop(*fr, fr->Requests[k]);
      fr->Cursor = at + 1;
      TRequest& req = fr->Requests[at];
      while (req.State == TRequest::LISTING) ::SleepConditionVariableCS(&ready_, &lock_, INFINITE);
      const bool ahead = req.State == TRequest::READY;
      if (ahead) {
        listing = std::move(req.Listing);
        req.Listing = TFolderListing();
        --fr->Ready;
        --held_;
        heldBytes_ -= req.Bytes;
        req.Bytes = 0;
        ++stats_.TakenAhead;
      }
      req.State = TRequest::GONE;
      ::WakeAllConditionVariable(&work_);  // room, and the frame's window moved on
      ::LeaveCriticalSection(&lock_);
      if (ahead) return;
    } else {
      ::LeaveCriticalSection(&lock_);
    }
  }
  ListHere(folder, listing, volume);
}

void TReadAhead::ListHere(const std::string& folder, TFolderListing& listing, TKnownVolume volume) {
  ListFolderEntries(folder, listing, stopped_, volume);
  ::EnterCriticalSection(&lock_);
  ++stats_.ListedByWalk;
  ::LeaveCriticalSection(&lock_);
}

std::vector<int> TReadAhead::WorkerPriorities() const {
  std::vector<int> p;
  for (const THandle& t : threads_) p.push_back(::GetThreadPriority(t.Get()));
  return p;
}

TReadAhead::TStats TReadAhead::Stats() {
  ::EnterCriticalSection(&lock_);
  const TStats s = stats_;
  ::LeaveCriticalSection(&lock_);
  return s;
}

TLowPriority::TLowPriority(bool lower) {
  if (!lower) return;
  before_ = ::GetThreadPriority(::GetCurrentThread());
  lowered_ = before_ != THREAD_PRIORITY_ERROR_RETURN && ::SetThreadPriority(::GetCurrentThread(), LOW_SCAN_PRIORITY);
}

TLowPriority::~TLowPriority() {
  if (lowered_) ::SetThreadPriority(::GetCurrentThread(), before_);
}

}  // namespace tnx
