// The tooltip window of the hints.
#include "uToolTip.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "uUnicode.h"

namespace tnx {
namespace {
// The tooltips that wait for the mouse over one of their tools; GUI threads only, one at a time.
std::vector<TToolTip*>& Awaited() {
  static std::vector<TToolTip*> awaited;
  return awaited;
}
}  // namespace

// Leaves the waiting list before anything else, since MakeAwaited would otherwise find a pointer
// to a destroyed object there.
TToolTip::~TToolTip() {
  auto& awaited = Awaited();
  awaited.erase(std::remove(awaited.begin(), awaited.end(), this), awaited.end());
  DestroyHandle();
}

// Makes no window yet: it notes the owner, which lets SetHint take hints, and queues the object
// for MakeAwaited. A second call replaces the owner without queueing twice.
void TToolTip::CreateWhenNeeded(HWND owner) {
  if (Exists()) return;
  awaitedOwner_ = owner;
  auto& awaited = Awaited();
  if (std::find(awaited.begin(), awaited.end(), this) == awaited.end()) awaited.push_back(this);
}

void TToolTip::MakeAwaited(HWND underMouse) {
  auto& awaited = Awaited();
  if (awaited.empty() || !underMouse) return;
  // The matches leave the list before a window is made, so Create runs with no iterator open on
  // it.
  std::vector<TToolTip*> now;
  for (auto it = awaited.begin(); it != awaited.end();) {
    if ((*it)->hints_.count(underMouse)) {
      now.push_back(*it);
      it = awaited.erase(it);
    } else {
      ++it;
    }
  }
  // The owner may have been destroyed during the wait.
  for (TToolTip* t : now)
    if (t->awaitedOwner_ && ::IsWindow(t->awaitedOwner_)) t->Create(t->awaitedOwner_);
}

bool TToolTip::Create(HWND owner) {
  if (!CreateCommon(TOOLTIPS_CLASSW, owner, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, WS_EX_TOPMOST, 0,
                    RECT{0, 0, 0, 0}))
    return false;
  // A width makes the tooltip break its text at the line breaks it holds.
  ::SendMessageW(Handle(), TTM_SETMAXTIPWIDTH, 0, 600);
  // From here on Exists() alone tells SetHint that hints are welcome.
  awaitedOwner_ = nullptr;
  // The hints set while the window was awaited.
  for (auto it = hints_.begin(); it != hints_.end();) {
    // A tool destroyed during the wait loses its hint. The others are new to the control, hence
    // `known` is false.
    if (::IsWindow(it->first)) {
      AddTool(it->first, it->second, false);
      ++it;
    } else {
      it = hints_.erase(it);
    }
  }
  return true;
}

// `known` tells whether the control already holds the tool: it chooses between adding and
// updating. An empty text deletes a known tool and does nothing for an unknown one.
void TToolTip::AddTool(HWND tool, const std::string& text, bool known) {
  std::wstring w = Widen(text);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // The first flag makes uId a window handle; the second lets the tooltip watch the tool's mouse
  // messages itself.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(tool);
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  ti.lpszText = &w[0];
  if (text.empty()) {
    if (known) ::SendMessageW(Handle(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  ::SendMessageW(Handle(), known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void TToolTip::SetHint(const TWindow& tool, const std::string& text) {
  if ((!Exists() && !awaitedOwner_) || !tool.Exists()) return;
  const HWND h = tool.Handle();
  // Once the window exists, the keys of hints_ are the tools the control holds, so the map must
  // change together with it.
  const bool known = hints_.count(h) != 0;
  if (Exists()) AddTool(h, text, known);
  if (text.empty()) hints_.erase(h);
  else hints_[h] = text;
}

std::string TToolTip::Hint(const TWindow& tool) const {
  const auto it = hints_.find(tool.Handle());
  return it == hints_.end() ? std::string() : it->second;
}

}  // namespace tnx
