// For tests: the message-only window that collects the engine's messages.
#include "uMessageSink.h"

#include <memory>

namespace tnx {
namespace test {

namespace {

// Creates a hidden window whose queued messages are taken by peeking, so engine messages are
// recorded without reaching the window procedure. Each one hands over a heap record, which is
// copied into a list in arrival order and freed. The sums, counts and texts read that list alone,
// so a test has to drain or wait before asking. Pumping must happen on the thread that created the
// window, since Windows queues its messages there.
const char kClassName[] = "TnxTestMessageSink";

ATOM RegisterSinkClass() {
  // A class name can be registered once per module, so the static keeps a second sink from trying
  // again.
  static ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    return ::RegisterClassA(&wc);
  }();
  return atom;
}

// A range test: it relies on the engine's message numbers lying between these two, both included.
bool IsEngineMessage(UINT m) { return m >= WM_CORE_SCANEND && m <= WM_CORE_CLEANED; }

}  // namespace

TMessageSink::TMessageSink() {
  RegisterSinkClass();
  wnd_ = ::CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleA(nullptr),
                           nullptr);
}

TMessageSink::~TMessageSink() {
  // Destroying the window discards its queue, and the records carried by those messages would
  // leak.
  Drain();
  if (wnd_) ::DestroyWindow(wnd_);
}

void TMessageSink::Take(const MSG& msg) {
  if (!IsEngineMessage(msg.message)) {
    ::DispatchMessageA(&msg);
    return;
  }
  // Ownership passes here and the record is freed on return; a null one leaves the default item in
  // the copy.
  std::unique_ptr<TUpdateItem> item(reinterpret_cast<TUpdateItem*>(msg.wParam));
  TSinkMessage m;
  m.Message = msg.message;
  if (item) m.Item = *item;
  messages_.push_back(std::move(m));
}

void TMessageSink::Drain() {
  MSG msg;
  while (::PeekMessageA(&msg, wnd_, 0, 0, PM_REMOVE)) Take(msg);
}

bool TMessageSink::WaitFor(UINT message, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageA(&msg, wnd_, 0, 0, PM_REMOVE)) {
      Take(msg);
      // Messages behind the awaited one stay queued for the next Drain or WaitFor.
      if (msg.message == message) return true;
    }
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= timeoutMs) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_POSTMESSAGE | QS_ALLINPUT);
  }
}

size_t TMessageSink::CountOf(UINT message) const {
  size_t n = 0;
  for (const TSinkMessage& m : messages_)
    if (m.Message == message) ++n;
  return n;
}

int64_t TMessageSink::SumCount(UINT message) const {
  int64_t n = 0;
  for (const TSinkMessage& m : messages_)
    if (m.Message == message) n += m.Item.Count;
  return n;
}

int64_t TMessageSink::SumSize(UINT message) const {
  int64_t n = 0;
  for (const TSinkMessage& m : messages_)
    if (m.Message == message) n += m.Item.Size;
  return n;
}

std::vector<std::string> TMessageSink::Texts(UINT message) const {
  std::vector<std::string> r;
  for (const TSinkMessage& m : messages_)
    if (m.Message == message) r.push_back(m.Item.Text);
  return r;
}

TSinkMessage TMessageSink::Last() const { return messages_.empty() ? TSinkMessage() : messages_.back(); }

}  // namespace test
}  // namespace tnx
