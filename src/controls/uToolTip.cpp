// The tooltip window of the hints.
#include "uToolTip.h"

#include <commctrl.h>

#include "uUnicode.h"

namespace tnx {

TToolTip::~TToolTip() { DestroyHandle(); }

bool TToolTip::Create(HWND owner) {
  if (!CreateCommon(TOOLTIPS_CLASSW, owner, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, WS_EX_TOPMOST, 0,
                    RECT{0, 0, 0, 0}))
    return false;
  // A width makes the tooltip break its text at the line breaks it holds.
  ::SendMessageW(Handle(), TTM_SETMAXTIPWIDTH, 0, 600);
  return true;
}

void TToolTip::SetHint(const TWindow& tool, const std::string& text) {
  if (!Exists() || !tool.Exists()) return;
  const HWND h = tool.Handle();
  std::wstring w = Widen(text);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(h);
  ti.uId = reinterpret_cast<UINT_PTR>(h);
  ti.lpszText = &w[0];
  const bool known = hints_.count(h) != 0;
  if (text.empty()) {
    if (known) ::SendMessageW(Handle(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    hints_.erase(h);
    return;
  }
  ::SendMessageW(Handle(), known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  hints_[h] = text;
}

std::string TToolTip::Hint(const TWindow& tool) const {
  const auto it = hints_.find(tool.Handle());
  return it == hints_.end() ? std::string() : it->second;
}

}  // namespace tnx
