// TLinkLabel: a text that acts as a link button: underlined while the mouse is over it or it has
// the focus, a hand cursor, and a click, Space, Enter or its accelerator fires OnClick.
#pragma once

#include "uControl.h"

namespace tnx {

class TLinkLabel : public TControl {
 public:
  TLinkLabel() { SetParentColor(true); }
  ~TLinkLabel() override;
  bool Create(HWND parent, int id, const RECT& r) override;

  void SetBold(bool on);
  bool Bold() const { return bold_; }
  void SetFontColor(TColor c);
  TColor FontColor() const { return fontColor_; }
  // Underlined now: always when set so, else while the mouse is over it or it has the focus.
  bool Underlined() const { return alwaysUnderlined_ || hot_ || Focused(); }
  void SetAlwaysUnderlined(bool on) {
    alwaysUnderlined_ = on;
    Invalidate();
  }
  bool Hot() const { return hot_; }
  // The font the text is drawn in now (a variant of the form's font).
  HFONT DrawFont() const;
  void Click();
  bool Accelerate() override;

  std::function<void()> OnMouseEnterEvent;
  std::function<void()> OnMouseLeaveEvent;

  void Paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

 private:
  bool bold_ = false;
  bool alwaysUnderlined_ = false;
  bool hot_ = false;
  bool pressed_ = false;
  TColor fontColor_ = RGB(0x00, 0x58, 0xB8);
};

}  // namespace tnx
