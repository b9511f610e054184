// The engine's message protocol (see uCorePoster.h): rate limit, merging, flushing and the
// quota retry behind TCore::PostUpdate.
#include "uCorePoster.h"

#include "uCore.h"

namespace tnx {

TCorePoster::TCorePoster() : progress_(WM_CORE_PROGRESS), found_(WM_CORE_FOUND), cleaned_(WM_CORE_CLEANED) {}

// Nothing is held once an operation has ended; what a test left held goes without a post.
TCorePoster::~TCorePoster() = default;

TCorePoster::TSlot* TCorePoster::SlotOf(UINT message) {
  switch (message) {
    case WM_CORE_PROGRESS: return &progress_;
    case WM_CORE_FOUND: return &found_;
    case WM_CORE_CLEANED: return &cleaned_;
    default: return nullptr;
  }
}

DWORD TCorePoster::Now() const { return clock_ ? clock_() : ::GetTickCount(); }

// Unsigned subtraction keeps the test right across the wrap of the tick count.
bool TCorePoster::Due(const TSlot& slot, DWORD now) const {
  return !slot.posted || now - slot.last >= interval_;
}

bool TCorePoster::Deliver(HWND wnd, UINT message, const TRecord& rec) {
  auto* item = new TUpdateItem;
  item->Count = rec.count;
  item->Size = rec.size;
  item->Aborted = rec.aborted;
  item->Failed = rec.failed;
  item->Text = rec.text;
  const WPARAM wp = reinterpret_cast<WPARAM>(item);
  DWORD wait = RETRY_FIRST_MS;
  for (;;) {
    const bool toThread = !wnd && threadId_;
    const BOOL ok = post_      ? post_(wnd, message, wp, 0)
                    : toThread ? ::PostThreadMessageW(threadId_, message, wp, 0)
                               : ::PostMessageW(wnd, message, wp, 0);
    if (ok) return true;
    // A full queue is the only failure that passes: the window is there and will pump again. A
    // thread that is gone fails with another error.
    // Nothing signals when it has room, so the wait is a short pause that grows.
    if (::GetLastError() != ERROR_NOT_ENOUGH_QUOTA || abandoned_ || (!toThread && !::IsWindow(wnd))) break;
    ::Sleep(wait);
    wait = wait * 2 > RETRY_MAX_MS ? RETRY_MAX_MS : wait * 2;
  }
  delete item;
  return false;
}

bool TCorePoster::PostHeld(TSlot& slot, DWORD now) {
  slot.held = false;
  slot.posted = true;
  slot.last = now;
  const bool ok = Deliver(slot.wnd, slot.message, slot.rec);
  slot.rec = TRecord();
  return ok;
}

bool TCorePoster::Flush() {
  const DWORD now = Now();
  bool ok = true;
  for (TSlot* slot : {&found_, &cleaned_, &progress_})
    if (slot->held) ok = PostHeld(*slot, now) && ok;
  return ok;
}

bool TCorePoster::Post(HWND wnd, UINT message, const std::string& text, bool aborted, int64_t size, int64_t count,
                       bool failed) {
  const DWORD now = Now();
  TSlot* slot = SlotOf(message);
  if (!slot) {
    // End messages and anything else: after everything held, never held themselves.
    Flush();
    return Deliver(wnd, message, TRecord{count, size, aborted, failed, text});
  }
  // The other kinds' held records whose time has come go first.
  for (TSlot* other : {&found_, &cleaned_, &progress_})
    if (other != slot && other->held && Due(*other, now)) PostHeld(*other, now);

  const bool sums = message != WM_CORE_PROGRESS;
  bool ok = true;
  // A held record that this one cannot be merged into goes first: sums are only added up for
  // the same window, text and flags.
  if (slot->held && (slot->wnd != wnd || slot->rec.aborted != aborted || (sums && slot->rec.text != text)))
    ok = PostHeld(*slot, now);
  if (slot->held && sums) {
    slot->rec.count += count;
    slot->rec.size += size;
    slot->rec.failed = failed;
  } else {
    // A progress text replaces the one held: always the newest.
    slot->held = true;
    slot->wnd = wnd;
    slot->rec = TRecord{count, size, aborted, failed, text};
  }
  if (Due(*slot, now)) return PostHeld(*slot, now) && ok;
  return ok;
}

}  // namespace tnx
