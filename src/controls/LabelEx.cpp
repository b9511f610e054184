// The heading label and its rule.
#include "LabelEx.h"

#include <oleacc.h>

#include <string>

#include "uUnicode.h"

namespace tnx {

TLabelEx::~TLabelEx() { DestroyHandle(); }

bool TLabelEx::Create(HWND parent, int id, const RECT& r) {
  if (!CreateOwn(L"TnxLabelEx", parent, WS_CHILD | WS_VISIBLE, 0, id, r, InitialText())) return false;
  if (fitToParent_) Fit();
  return true;
}

void TLabelEx::SetFitToParent(bool on) {
  fitToParent_ = on;
  if (on) Fit();
}

void TLabelEx::Fit() {
  if (!Exists()) return;
  RECT pr{};
  ::GetClientRect(ParentHandle(), &pr);
  const RECT b = Bounds();
  const int w = pr.right - 16;
  if (b.left != 8 || b.right - b.left != w) SetBounds(8, b.top, w, b.bottom - b.top);
}

void TLabelEx::Paint(HDC dc, const RECT& clientIn) {
  if (fitToParent_) Fit();
  RECT client = clientIn;
  if (HasWindow()) ::GetClientRect(Handle(), &client);
  // The buffer is never left with old pixels: a transparent label shows its parent's colour.
  TBrush bg(::CreateSolidBrush(transparent_ ? ParentRgb() : ColorToRGB(Color())));
  ::FillRect(dc, &client, bg.Get());
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColorToRGB(ContrastColor(fontColor_, COLOR_WINDOWTEXT)));
  const std::wstring text = Widen(Text());
  UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0);
  flags |= alignment_ == alRight ? DT_RIGHT : alignment_ == alCenter ? DT_CENTER : DT_LEFT;
  if (rtl_) flags |= DT_RTLREADING;
  RECT tr = client;
  if (layout_ != tlTop) {
    RECT m = client;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &m, flags | DT_CALCRECT);
    const int shift = client.bottom - m.bottom;
    ::OffsetRect(&tr, 0, layout_ == tlBottom ? shift : shift / 2);
  }
  SIZE ext{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
  const int w = ext.cx;
  const int cw = client.right;
  TTextAlignment a = alignment_;
  if (rtl_ && a != alCenter) a = a == alLeft ? alRight : alLeft;
  if (showLine_) {
    // The text takes its own width where the alignment puts it, and the rules the rest: a
    // text box [0, w] for every alignment would draw a centred or right rule through the text.
    tr.left = a == alLeft ? 0 : a == alRight ? cw - w : (cw - w) / 2;
    tr.right = tr.left + w;
  }
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
  if (!showLine_) return;
  TPen pen(::CreatePen(PS_SOLID, lineWidth_, ColorToRGB(ContrastColor(lineColor_, COLOR_WINDOWTEXT))));
  TSelect sp(dc, pen.Get());
  const int y = client.bottom / 2;
  auto rule = [&](int x1, int x2) {
    ::MoveToEx(dc, x1, y, nullptr);
    ::LineTo(dc, x2, y);
  };
  switch (a) {
    case alLeft:
      rule(w + 4, cw);
      break;
    case alRight:
      rule(0, cw - w - 4);
      break;
    case alCenter:
      rule(0, (cw - w) / 2 - 4);
      rule(cw - (cw - w) / 2 + 4, cw);
      break;
  }
}

bool TLabelEx::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName().empty() ? StripAccelerator(Text()) : AccessibleName();
  item.Role = ROLE_SYSTEM_STATICTEXT;
  item.State = STATE_SYSTEM_READONLY;
  return true;
}

}  // namespace tnx
