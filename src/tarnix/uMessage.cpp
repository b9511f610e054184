// The wait window.
#include "uMessage.h"

#include "uImageList.h"

namespace tnx {

// Creates the window once, hidden, then shows and hides it with a new text each time. Make has to
// succeed first, since ShowText and HideText do nothing while the form does not exist, and the
// owner it stores is the window that each showing is centred on.
bool TFormMessage::Make(HWND owner) {
  owner_ = owner;
  TFormStyle st;
  st.border = TFormBorder::None;
  st.topMost = true;
  st.toolWindow = true;
  if (!CreateForm(owner, "", 228, 88, st)) return false;
  // The custom gradient caption of the updater's wait window of the same layout, in the
  // colours the main window gives it.
  gbMessage.SetStyle(gbsGradientCustom);
  gbMessage.SetCaptionGradient(gdVertical);
  gbMessage.SetBorderColor(OwnColor(RGB(0xA0, 0xA0, 0x96), COLOR_WINDOWTEXT));
  gbMessage.SetCaptionColor(OwnColor(RGB(0xE8, 0xE7, 0xE3), COLOR_WINDOW));
  gbMessage.SetCaptionFade(OwnColor(RGB(0xC8, 0xC6, 0xBE), COLOR_WINDOW));
  gbMessage.SetCaptionHeight(22);
  gbMessage.SetColor(OwnColor(RGB(0xF4, 0xF3, 0xEF), COLOR_WINDOW));
  // A failure here is only remembered: the picture is still set below, and the caller learns of it
  // from the return value.
  const bool ok = Build({
      {&gbMessage, nullptr, 0, 0, 228, 88, "gbMessage", ""},
      {&imgAction, &gbMessage, 12, 36, 32, 32, "imgAction"},
      {&lbMessage, &gbMessage, 52, 38, 166, 42, "lbMessage", ""},
  });
  action_.Reset(LoadScaledBitmap(::GetModuleHandleW(nullptr), L"WAITACTION", PictureScale(Dpi())));
  imgAction.SetTransparent(true);
  imgAction.SetPicture(action_.Get());
  return ok;
}

void TFormMessage::ShowText(const std::string& text) {
  if (!Exists()) return;
  lbMessage.SetText(text);
  // Centred anew each time, as the owner may have moved since; SWP_NOMOVE below then keeps this
  // position.
  CenterOn(owner_);
  ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TFormMessage::HideText() {
  if (Exists()) ::ShowWindow(Handle(), SW_HIDE);
}

}  // namespace tnx
