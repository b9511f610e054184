// The strip-drawn check box: glyph choice, self-sizing text layout and the click rules.
#include "CheckBoxEx.h"

#include <oleacc.h>

#include <string>

#include "uForm.h"
#include "uImageList.h"
#include "uUnicode.h"

namespace tnx {

// Draws a check box from a bitmap strip and turns mouse, keyboard and BM_ messages into state
// changes. Setters and handlers record the new state and ask for a repaint; Paint then derives the
// frame from that state, cuts it out of the strip, lays out the text and fits the window to it.
// Clicks run through Click and Toggle, which raise the events, while SetState stays silent. The
// strip is loaded at creation and again when the style of an existing window changes.
const wchar_t* CheckBoxStripName(TCheckBoxStyle style) {
  static const wchar_t* const names[] = {L"ADVANCE", L"CROSS", L"FLAT", L"NORMAL", L"TICK", L"VISTA", L"XP"};
  const int i = static_cast<int>(style);
  // The names stand in the order of the enumeration; a value outside it falls back to the NORMAL
  // strip.
  return (i >= 0 && i < 7) ? names[i] : names[cbsNormal];
}

// The window goes first, while this class's members still exist and its overrides still apply; in
// the base destructor neither would hold.
TCheckBoxEx::~TCheckBoxEx() { DestroyHandle(); }

bool TCheckBoxEx::Create(HWND parent, int id, const RECT& r) {
  if (!CreateOwn(L"TnxCheckBoxEx", parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, id, r, InitialText())) return false;
  LoadStrip();
  return true;
}

void TCheckBoxEx::LoadStrip() {
  HMODULE m = module_ ? module_ : ::GetModuleHandleW(nullptr);
  const int scale = PictureScale(ControlDpi());
  strip_.Reset(LoadScaledBitmap(m, CheckBoxStripName(style_), scale));
  // The frames are square: the strip's height is the glyph's side (a module with only the 100 %
  // strip gives the small glyph).
  BITMAP bm{};
  glyphSize_ = (strip_ && ::GetObjectW(strip_.Get(), sizeof bm, &bm) && bm.bmHeight > 0) ? bm.bmHeight : GLYPH;
  glyphFrame_ = -1;
  glyph_.Reset();
}

void TCheckBoxEx::SetFormDpi(int dpi) {
  if (dpi == formDpi_) return;
  TControl::SetFormDpi(dpi);
  if (Exists()) {
    LoadStrip();
    Repaint();
  }
}

// Disabled wins over pressed, and pressed over hot. A grayed box uses the checked frames. An
// unchecked box held down gives 4 + 2 = 6.
int TCheckBoxEx::GlyphFrame() const {
  int frame = state_ == cbUnchecked ? 4 : 0;
  if (!IsWindowEnabled(Handle()))
    frame += 3;
  else if (pressed_)
    frame += 2;
  else if (hot_)
    frame += 1;
  return frame;
}

void TCheckBoxEx::SelectGlyph() {
  const int frame = GlyphFrame();
  if (frame == glyphFrame_ && glyph_) return;
  glyphFrame_ = frame;
  glyph_.Reset();
  if (!strip_) return;
  glyph_.Reset(::CreateCompatibleBitmap(TWindowDC().Get(), glyphSize_, glyphSize_));
  TMemoryDC src(::CreateCompatibleDC(nullptr)), dst(::CreateCompatibleDC(nullptr));
  TSelect s1(src.Get(), strip_.Get());
  TSelect s2(dst.Get(), glyph_.Get());
  ::BitBlt(dst.Get(), 0, 0, glyphSize_, glyphSize_, src.Get(), frame * glyphSize_, 0, SRCCOPY);
}

void TCheckBoxEx::Repaint() {
  ++paints_;
  Invalidate();
}

void TCheckBoxEx::SetChecked(bool on) {
  const TCheckBoxState s = on ? cbChecked : cbUnchecked;
  if (s != state_) {
    state_ = s;
    Repaint();
    AccEvent(EVENT_OBJECT_STATECHANGE);
  }
  if (OnChange) OnChange();
}

void TCheckBoxEx::SetState(TCheckBoxState s) {
  if (s == state_) return;
  state_ = s;
  Repaint();
  AccEvent(EVENT_OBJECT_STATECHANGE);
}

void TCheckBoxEx::SetStyle(TCheckBoxStyle s) {
  if (s == style_) return;
  style_ = s;
  if (Exists()) LoadStrip();
  Repaint();
}

void TCheckBoxEx::SetAlignment(TAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Repaint();
}

void TCheckBoxEx::SetDrawFocusRect(bool on) {
  if (on == drawFocusRect_) return;
  drawFocusRect_ = on;
  Repaint();
}

void TCheckBoxEx::SetCtl3D(bool on) {
  ctl3D_ = on;
  Repaint();
}

void TCheckBoxEx::SetFontColor(TColor c) {
  fontColor_ = c;
  Repaint();
}

void TCheckBoxEx::Toggle() {
  state_ = state_ == cbChecked ? cbUnchecked : cbChecked;  // grayed becomes checked
  Repaint();
  AccEvent(EVENT_OBJECT_STATECHANGE);
  if (OnChange) OnChange();
}

bool TCheckBoxEx::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName().empty() ? StripAccelerator(Text()) : AccessibleName();
  item.Role = ROLE_SYSTEM_CHECKBUTTON;
  item.State = STATE_SYSTEM_FOCUSABLE;
  if (state_ == cbChecked) item.State |= STATE_SYSTEM_CHECKED;
  if (state_ == cbGrayed) item.State |= STATE_SYSTEM_MIXED;
  item.DefaultAction = state_ == cbChecked ? "Uncheck" : "Check";
  return true;
}

bool TCheckBoxEx::AccDoDefault(int part) {
  if (part != 0 || !Showing() || !Enabled()) return false;
  Click();
  return true;
}

// OnChange fires before OnClick, and both see the new state. The window is tested after the
// handlers, since they may have hidden or disabled it.
void TCheckBoxEx::Click() {
  Toggle();
  if (OnClick) OnClick();
  if (Showing() && IsWindowEnabled(Handle())) ::SetFocus(Handle());
}

// Toggles only if the focus really arrived, and raises no OnClick. The result is true even when
// the focus went elsewhere; false means disabled or not showing.
bool TCheckBoxEx::Accelerate() {
  if (!IsWindowEnabled(Handle()) || !Showing()) return false;
  ::SetFocus(Handle());
  if (::GetFocus() == Handle()) Toggle();
  return true;
}

void TCheckBoxEx::OnMouseEnter() {
  hot_ = true;
  Repaint();
}

void TCheckBoxEx::OnMouseLeave() {
  hot_ = false;
  // Dropping the press here means a button release that follows makes no click.
  pressed_ = false;
  Repaint();
}

void TCheckBoxEx::Paint(HDC dc, const RECT& client) {
  SelectGlyph();
  const COLORREF bg = ColorToRGB(Color());
  {
    TBrush b(::CreateSolidBrush(bg));
    ::FillRect(dc, &client, b.Get());
  }
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring text = Widen(Text());
  const UINT flags = (wordBreak_ ? DT_WORDBREAK : DT_SINGLELINE) | DT_LEFT;
  const int left = (alignment_ == taLeftJustify ? 1 : glyphSize_) + 2;
  RECT tr{left, 0, 0, 0};
  if (!wordBreak_) {
    // The caption's width as typed, "&" included; the rectangle loses the "&" below.
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    tr.right = tr.left + sz.cx;
  } else {
    tr.right = tr.left + client.right;
  }
  RECT measured = tr;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, flags | DT_CALCRECT);
  int height = measured.bottom - measured.top;
  if (height < glyphSize_) height = glyphSize_;
  tr.bottom = tr.top + (measured.bottom - measured.top);
  // The control sizes itself to its text: the width without word break, the height always.
  if (Exists() && !sizing_) {
    const RECT b = Bounds();
    // Text left of the glyph: room for the glyph after the text, which it would cover else.
    const int glyphRoom = alignment_ == taLeftJustify ? glyphSize_ + 2 : 0;
    const int w = wordBreak_ ? b.right - b.left : (tr.right - tr.left) + (left - 2) + 2 + glyphRoom;
    if (w != b.right - b.left || height != b.bottom - b.top) {
      sizing_ = true;
      ::SetWindowPos(Handle(), nullptr, 0, 0, w, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      sizing_ = false;
    }
  }
  if (text.find(L'&') != std::wstring::npos) {
    SIZE amp{};
    ::GetTextExtentPoint32W(dc, L"&", 1, &amp);
    tr.right -= amp.cx;
  }
  RECT cl{0, 0, ClientWidth(), ClientHeight()};
  if (!Exists()) cl = client;
  ::IntersectRect(&tr, &tr, &cl);
  textRect_ = tr;
  ::SetBkMode(dc, TRANSPARENT);
  const bool enabled = !Exists() || IsWindowEnabled(Handle());
  const bool contrast = HighContrastOn();
  if (enabled) {
    ::SetTextColor(dc, ColorToRGB(ContrastColor(fontColor_, COLOR_WINDOWTEXT)));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
  } else {
    if (ctl3D_ && !contrast) {
      RECT o = tr;
      ::OffsetRect(&o, 1, 1);
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &o, flags);
    }
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
  }
  if (Focused() && drawFocusRect_ && FocusMarkShown()) {
    RECT f = tr;
    f.left -= 2;
    DrawFocusMark(dc, f, ::GetSysColor(COLOR_WINDOWTEXT));
  }
  if (contrast) {
    // The strip's pictures are in colours of their own: the box in the system's.
    const int gx = alignment_ == taRightJustify ? 0 : client.right - glyphSize_;
    const RECT box{gx + 1, (client.bottom - glyphSize_) / 2 + 1, gx + glyphSize_ - 1, (client.bottom - glyphSize_) / 2 + glyphSize_ - 1};
    DrawContrastCheck(dc, box,
                      state_ == cbChecked ? TContrastCheck::Checked
                                          : state_ == cbGrayed ? TContrastCheck::Mixed : TContrastCheck::Unchecked,
                      enabled);
  } else if (glyph_) {
    const int gx = alignment_ == taRightJustify ? 0 : client.right - glyphSize_;
    const int gy = (client.bottom - glyphSize_) / 2;
    TMemoryDC src(::CreateCompatibleDC(dc));
    TSelect sel(src.Get(), glyph_.Get());
    // The strip's key colour is its bottom-left pixel (magenta): it shows the control's colour.
    const COLORREF key = ::GetPixel(src.Get(), 0, glyphSize_ - 1);
    ::TransparentBlt(dc, gx, gy, glyphSize_, glyphSize_, src.Get(), 0, 0, glyphSize_, glyphSize_, key);
  }
}

LRESULT TCheckBoxEx::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = true;
      ::SetCapture(Handle());
      Repaint();
      return 0;
    case WM_LBUTTONUP: {
      const bool was = pressed_;
      pressed_ = false;
      if (::GetCapture() == Handle()) ::ReleaseCapture();
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      ::GetClientRect(Handle(), &rc);
      Repaint();
      if (was && ::PtInRect(&rc, p)) Click();
      return 0;
    }
    case WM_KEYUP:
      if (wp == VK_SPACE) {
        Click();
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_BUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
    case WM_UPDATEUISTATE:
      Repaint();
      break;
    case BM_GETCHECK:
      return state_ == cbChecked ? BST_CHECKED : state_ == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
    case BM_SETCHECK:
      SetState(wp == BST_CHECKED ? cbChecked : wp == BST_INDETERMINATE ? cbGrayed : cbUnchecked);
      return 0;
    case BM_CLICK:
      Click();
      return 0;
    default:
      break;
  }
  return TControl::HandleMessage(msg, wp, lp);
}

}  // namespace tnx
