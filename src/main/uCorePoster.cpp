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
    const BOOL ok = post_ ? post_(wnd, message, wp, 0) : ::PostMessageA(wnd, message, wp, 0);
    if (ok) return true;
    // A full queue is the only failure that passes: the window is there and will pump again.
    // Nothing signals when it has room, so the wait is a short pause that grows.
    if (::GetLastError() != ERROR_NOT_ENOUGH_QUOTA || abandoned_ || !::IsWindow(wnd)) break;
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

bool TCorePoster::PostDue(DWORD now) {
  bool ok = true;
  for (TSlot* slot : {&found_, &cleaned_, &progress_})
    if (slot->held && Due(*slot, now)) ok = PostHeld(*slot, now) && ok;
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
    TRecord rec{count, size, aborted, failed, text};
    return Deliver(wnd, message, rec);
  }
  PostDue(now);
  const bool sums = message != WM_CORE_PROGRESS;
  if (slot->held) {
    const bool sameKind = slot->wnd == wnd && slot->rec.aborted == aborted && (!sums || slot->rec.text == text);
    if (!sameKind) {
      PostHeld(*slot, now);
    } else {
      if (sums) {
        slot->rec.count += count;
        slot->rec.size += size;
      } else {
        slot->rec = TRecord{count, size, aborted, failed, text};  // the newest text wins
      }
      slot->rec.failed = failed;
      return true;
    }
  }
  if (Due(*slot, now)) {
    slot->posted = true;
    slot->last = now;
    return Deliver(wnd, message, TRecord{count, size, aborted, failed, text});
  }
  slot->held = true;
  slot->wnd = wnd;
  slot->rec = TRecord{count, size, aborted, failed, text};
  return true;
}

}  // namespace tnx
