// The message loop shared by programs, modal forms and window tests.
#include "uApplication.h"

#include <commctrl.h>

#include <mutex>

#include "uForm.h"
#include "uToolTip.h"

namespace tnx {
namespace app {

// Pumps the thread's messages. Run and ProcessMessages treat a message alike: PreTranslate sees it
// first and hands it to the form at the root of its window, and only an unused one is translated
// and dispatched. WaitUntil repeats ProcessMessages until its condition holds or time is up.
// InitControls stands apart and does its work once, whichever thread comes first.
void InitControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                             ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
  });
}

namespace {
const wchar_t* gProgramIcon = nullptr;
}  // namespace

// Only the pointer is kept, so the name must stay valid for as long as forms are created.
void SetProgramIcon(const wchar_t* resource) { gProgramIcon = resource; }
const wchar_t* ProgramIcon() { return gProgramIcon; }

bool PreTranslate(MSG& msg) {
  // Messages posted to the thread have no window and so no form to ask.
  if (!msg.hwnd) return false;
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) TToolTip::MakeAwaited(msg.hwnd);
  HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
  if (TForm* form = dynamic_cast<TForm*>(TWindow::FromHandle(root))) return form->PreTranslate(msg);
  return false;
}

int Run() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreTranslate(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has taken WM_QUIT off the queue; without the new post the loop outside would
    // not learn of it.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (PreTranslate(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (!ProcessMessages()) return done();
    // Tested after a pump, so even a timeout of 0 handles the waiting messages and asks once.
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    // Wakes for the next message, or to look again at least every 10 ms for state that
    // changes without one (another process's window, say).
    const DWORD left = static_cast<DWORD>(deadline - now);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_ALLINPUT);
  }
}

}  // namespace app
}  // namespace tnx
