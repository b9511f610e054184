// The walk's read-ahead: worker threads list the folders that the walk will enter next while the
// walk consumes the listings in its own order, so that what it finds, posts and traces is what a
// walk that lists every folder itself would give.
//
// How the walk uses it, all from one thread (the walk's):
// - Expect(folders) when it knows the subfolders it is about to enter, in the order it enters
//   them; this opens a frame on a stack that follows the walk's recursion. The frame ends with
//   EndFrame (TReadAheadFrame does both).
// - Take(folder) for the listing of each folder it enters: the one listed ahead when the top
//   frame expects it (waiting for the worker that lists it), else one listed on the walk's own
//   thread. A folder the top frame expected but the walk did not take is dropped.
// What the workers hold is bounded: at most MaxListings listings listed or being listed, and
// about MaxBytes of them; a worker lists only the first MaxListings folders of a frame that the
// walk has not taken yet, the deepest frame first (the next folders in the walk's order), and
// gives up a listing held for a shallower frame to list one the walk needs sooner.
// A stop (the `stopped` test) ends every listing within one folder entry; the destructor ends
// and joins every worker and frees what they held, so no listing outlives the walk.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uCore.h"
#include "uHandles.h"

namespace tnx {

// One listing of a folder as the walk reads it: every entry but "." and "..", links and names
// that cannot be part of a path left out, each with the trace line it owes. `stopped` is asked
// once per entry; a stop ends the listing where it is. A known `volume` is the folder's (its
// entries' identities); otherwise the folder's handle is asked.
void ListFolderEntries(const std::string& folder, TFolderListing& listing, const std::function<bool()>& stopped,
                       TKnownVolume volume = {});

// Listing workers for a machine with `cores` processors: one per core, at most MAX_LISTERS.
// Under Wine the server that answers every search is the limit beyond two; on Windows a few
// more searches side by side still gain, on one disk no more than that.
constexpr size_t MAX_LISTERS = 4;
size_t ListersFor(size_t cores);
// The processors this process may run on.
size_t ProcessCores();

class TReadAhead {
 public:
  static constexpr size_t MAX_LISTINGS = 256;
  static constexpr size_t MAX_BYTES = 4u << 20;

  // `workers` threads (0: every listing is made by Take itself), below normal priority when
  // `lowPriority`; `stopped` is called from every thread.
  TReadAhead(size_t workers, bool lowPriority, std::function<bool()> stopped, size_t maxListings = MAX_LISTINGS,
             size_t maxBytes = MAX_BYTES);
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // `volume`: the one of every folder of the frame, when known (the subfolders of one listing).
  void Expect(const std::vector<std::string>& folders, TKnownVolume volume = {});
  void EndFrame();
  void Take(const std::string& folder, TFolderListing& listing, TKnownVolume volume = {});

  size_t Workers() const { return threads_.size(); }
  // The priority of every worker thread, for the tests.
  std::vector<int> WorkerPriorities() const;
  // Figures of this read-ahead's life: listings the workers made, those the walk took from
  // them, those it made itself, and the most that were held at once.
  struct TStats {
    size_t Listed = 0;
    size_t TakenAhead = 0;
    size_t ListedByWalk = 0;
    size_t MostHeld = 0;
    size_t MostBytes = 0;
  };
  TStats Stats();

 private:
  struct TRequest;
  struct TFrame;
  static unsigned __stdcall Entry(void* self);
  void Work();
  bool Full() const;
  void Drop(TFrame& frame, TRequest& req);
  void ListHere(const std::string& folder, TFolderListing& listing, TKnownVolume volume);

  const std::function<bool()> stopped_;
  const size_t maxListings_;
  const size_t maxBytes_;
  mutable CRITICAL_SECTION lock_;
  CONDITION_VARIABLE work_;   // a worker may find something to do
  CONDITION_VARIABLE ready_;  // a listing the walk waits for is done
  bool shutdown_ = false;
  std::atomic<bool> abandon_{false};  // the destructor's word to a listing in progress
  std::vector<std::shared_ptr<TFrame>> frames_;
  size_t held_ = 0;  // listings listed or being listed by the workers and not taken
  size_t heldBytes_ = 0;
  TStats stats_;
  std::vector<THandle> threads_;
};

// A frame of the read-ahead for one folder's subfolders, ended when the walk leaves the folder
// (also by an exception). Without a read-ahead it does nothing.
class TReadAheadFrame {
 public:
  TReadAheadFrame(TReadAhead* ahead, const std::vector<std::string>& folders, TKnownVolume volume = {})
      : ahead_(ahead) {
    if (ahead_) ahead_->Expect(folders, volume);
  }
  ~TReadAheadFrame() {
    if (ahead_) ahead_->EndFrame();
  }
  TReadAheadFrame(const TReadAheadFrame&) = delete;
  TReadAheadFrame& operator=(const TReadAheadFrame&) = delete;

 private:
  TReadAhead* ahead_;
};

// Lowers the calling thread's priority for its lifetime when asked to, and puts it back.
class TLowPriority {
 public:
  explicit TLowPriority(bool lower);
  ~TLowPriority();
  TLowPriority(const TLowPriority&) = delete;
  TLowPriority& operator=(const TLowPriority&) = delete;

 private:
  int before_ = THREAD_PRIORITY_NORMAL;
  bool lowered_ = false;
};

// The priority every walk thread runs at when the scan is asked to run at low priority.
constexpr int LOW_SCAN_PRIORITY = THREAD_PRIORITY_LOWEST;

}  // namespace tnx
