// The link label: drawing, mouse and keys.
#include "uLinkLabel.h"

#include <algorithm>

#include "uForm.h"
#include "uUnicode.h"

namespace tnx {
namespace {
// Draws a text as a link and leads mouse, keys, BM_CLICK and the accelerator into one Click, which
// fires OnClick only while the window exists and is enabled. Hover and focus decide the underline:
// their changes invalidate the label, and the next Paint asks DrawFont for the matching variant.
// That variant belongs to the TForm at the root of the label's window chain, which this function
// looks up; it gives null if the root is not a TForm.
TForm* FormOf(HWND hwnd) {
  return hwnd ? dynamic_cast<TForm*>(TWindow::FromHandle(::GetAncestor(hwnd, GA_ROOT))) : nullptr;
}
}  // namespace

TLinkLabel::~TLinkLabel() { DestroyHandle(); }

bool TLinkLabel::Create(HWND parent, int id, const RECT& r) {
  return CreateOwn(L"TnxLinkLabel", parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, id, r, InitialText());
}

void TLinkLabel::SetBold(bool on) {
  bold_ = on;
  Invalidate();
}

void TLinkLabel::SetFontColor(TColor c) {
  fontColor_ = c;
  Invalidate();
}

HFONT TLinkLabel::DrawFont() const {
  if (TForm* f = FormOf(Handle())) return f->FormFont(bold_, Underlined());
  // Without a form there are no variants, so the text shows neither bold nor underline of its own.
  return font_;
}

void TLinkLabel::Click() {
  if (!Exists() || !Enabled()) return;
  if (OnClick) OnClick();
}

bool TLinkLabel::Accelerate() {
  if (!Enabled() || !Showing()) return false;
  SetFocus();
  Click();
  return true;
}

void TLinkLabel::OnMouseEnter() {
  hot_ = true;
  Invalidate();
  if (OnMouseEnterEvent) OnMouseEnterEvent();
}

void TLinkLabel::OnMouseLeave() {
  hot_ = false;
  // Leaving cancels the press, so dragging out and back before releasing does not click.
  pressed_ = false;
  Invalidate();
  if (OnMouseLeaveEvent) OnMouseLeaveEvent();
}

void TLinkLabel::Paint(HDC dc, const RECT& client) {
  ::FillRect(dc, &client, BackgroundBrush());
  HFONT f = DrawFont();
  TSelect font(dc, f ? static_cast<HGDIOBJ>(f) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  const bool enabled = !Exists() || ::IsWindowEnabled(Handle());
  // A link reads as one in high contrast in the colour the system gives links.
  ::SetTextColor(dc, enabled ? ColorToRGB(ContrastColor(fontColor_, COLOR_HOTLIGHT)) : ::GetSysColor(COLOR_GRAYTEXT));
  const std::wstring text = Widen(Text());
  RECT tr = client;
  tr.left += 1;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (Focused() && FocusMarkShown()) {
    RECT m{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &m, DT_SINGLELINE | DT_CALCRECT);
    RECT fr{0, (client.bottom - (m.bottom - m.top)) / 2 - 1, 0, 0};
    fr.right = std::min<LONG>(client.right, m.right + 3);
    fr.bottom = std::min<LONG>(client.bottom, fr.top + (m.bottom - m.top) + 2);
    if (fr.top < 0) fr.top = 0;
    DrawFocusMark(dc, fr, ::GetSysColor(COLOR_WINDOWTEXT));
  }
}

LRESULT TLinkLabel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = true;
      if (Enabled()) SetFocus();
      return 0;
    case WM_LBUTTONUP: {
      const bool was = pressed_;
      pressed_ = false;
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      ::GetClientRect(Handle(), &rc);
      if (was && ::PtInRect(&rc, p)) Click();
      return 0;
    }
    case WM_GETDLGCODE: {
      // Enter follows the link instead of pressing the form's default button.
      const MSG* m = reinterpret_cast<const MSG*>(lp);
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return DLGC_BUTTON | DLGC_WANTMESSAGE;
      return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        Click();
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wp == VK_SPACE) {
        Click();
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_UPDATEUISTATE:
      Invalidate();
      break;
    case BM_CLICK:
      Click();
      return 0;
    default:
      break;
  }
  return TControl::HandleMessage(msg, wp, lp);
}

}  // namespace tnx
