// The engine's message protocol: every engine message leaves through one TCorePoster, which
// rate-limits progress texts, merges found and cleaned sums, and retries posts that the queue
// refuses for lack of quota, so that no count and no end message is ever lost.
//
// The protocol, as the window (and the console front end) may rely on it:
//
// 1. Every message is posted to the engine's window with a new TUpdateItem* as WPARAM and 0 as
//    LPARAM; the receiver frees the record. Messages arrive in the order the poster posts them.
//    A front end without a window (the console) names a thread instead: the messages then go to
//    that thread's own queue (PostThreadMessage, hwnd null), with everything else the same.
// 2. WM_CORE_PROGRESS is a status text, not a count. At most one is posted per interval (50 ms);
//    one asked for within the interval is held, and a newer one replaces it (always the newest
//    text). A held text is posted at the first message of the engine after the interval has
//    passed, and at the end of every stage (TCore flushes there), so the last folder or category
//    of a stage is always shown before the stage moves on. Before a call that may take long (the
//    steps of stage 5, Outlook starting) the engine flushes right after the text.
// 3. WM_CORE_FOUND and WM_CORE_CLEANED carry exact sums. One asked for within the interval after
//    the last one of its kind is held, and the next ones are added to it (Count and Size summed)
//    until it is posted: at the first message of the engine after the interval, at the end of
//    every stage, and always before an end message. Whatever the window adds up from them
//    equals what it would add up from one message per mask or per object.
// 4. WM_CORE_SCANEND and WM_CORE_CLEANEND (and any other message) are never held: everything
//    held is posted first, then the end message. It is therefore the last message of its
//    operation.
// 5. Windows refuses a post with ERROR_NOT_ENOUGH_QUOTA when the window's thread has 10,000
//    posts queued (a modal dialog, a window being dragged). Such a post is retried after a short
//    wait, growing from 5 to 100 ms, for as long as the window (or thread) exists; it is given up only when
//    the window is gone or the poster was abandoned (the program is shutting down and its window
//    thread no longer pumps). A record that could not be posted is freed at once.
// 6. The flags of a held record: Aborted as asked for (records are merged only when Text and
//    Aborted agree), Failed the engine's flag of the latest request merged into it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tnx {

class TCorePoster {
 public:
  // Posts like PostMessageA: false on failure, with the reason in GetLastError.
  using TPostFunction = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;
  // Milliseconds of a clock that may wrap around (GetTickCount).
  using TClock = std::function<DWORD()>;

  static constexpr DWORD INTERVAL_MS = 50;
  static constexpr DWORD RETRY_FIRST_MS = 5;
  static constexpr DWORD RETRY_MAX_MS = 100;

  TCorePoster();
  ~TCorePoster();  // frees what is still held (nothing after Flush)
  TCorePoster(const TCorePoster&) = delete;
  TCorePoster& operator=(const TCorePoster&) = delete;

  // For tests: another post function or clock (null restores the system's), another interval
  // (0 posts every message at once).
  void SetPostFunction(TPostFunction post) { post_ = std::move(post); }
  void SetClock(TClock clock) { clock_ = std::move(clock); }
  void SetInterval(DWORD ms) { interval_ = ms; }
  // Stops every retry for good until Abandon(false): set when the program shuts down. Any thread.
  void Abandon(bool abandon) { abandoned_ = abandon; }
  // Posts with a null window go to this thread's queue (0: none). Set by the engine's thread.
  void SetThreadTarget(DWORD threadId) { threadId_ = threadId; }

  // One engine message, posted now or held as the protocol says. True when it was posted or
  // held; false when the post failed for good (its record is freed then).
  bool Post(HWND wnd, UINT message, const std::string& text, bool aborted, int64_t size, int64_t count, bool failed);
  // Posts everything held. False when one of those posts failed for good.
  bool Flush();

 private:
  // What a record carries.
  struct TRecord {
    int64_t count = 0;
    int64_t size = 0;
    bool aborted = false;
    bool failed = false;
    std::string text;
  };
  // One kind of message that may be held.
  struct TSlot {
    explicit TSlot(UINT m) : message(m) {}
    const UINT message;
    bool held = false;
    HWND wnd = nullptr;
    TRecord rec;
    bool posted = false;  // one of this kind has been posted: `last` holds its time
    DWORD last = 0;
  };
  TSlot* SlotOf(UINT message);
  DWORD Now() const;
  bool Due(const TSlot& slot, DWORD now) const;
  bool PostHeld(TSlot& slot, DWORD now);
  bool Deliver(HWND wnd, UINT message, const TRecord& rec);

  TPostFunction post_;
  TClock clock_;
  DWORD interval_ = INTERVAL_MS;
  std::atomic<bool> abandoned_{false};
  DWORD threadId_ = 0;
  TSlot progress_, found_, cleaned_;
};

}  // namespace tnx
