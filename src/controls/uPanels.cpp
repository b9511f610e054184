// Page panels and the scroll box.
#include "uPanels.h"

#include <algorithm>

#include "uForm.h"

namespace tnx {

// Provides plain painted panels and a scroll box that slides one tall panel behind its client
// area. Scroll bar, wheel and callers meet in ScrollTo, which clamps the position; UpdateBar then
// sets the bar and places the area at minus that position. Heights arrive at 96 DPI and become
// device pixels in SetRange, which needs a window: an earlier call is remembered and applied by
// Create.
bool TPanel::Create(HWND parent, int id, const RECT& r) {
  return CreateOwn(L"TnxPanel", parent, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                   WS_EX_CONTROLPARENT, id, r, InitialText());
}

void TPanel::ShowPage() {
  SetVisible(true);
  BringToFront();
  // The page shown in place of the one that held the focus takes it: a focus left on a hidden
  // window reaches nothing by the keys, and Wine's dialog keys then search for an accelerator
  // from it for ever (Enter on a page's link hung the window). So it does when the active
  // window has lost its focus (the button pressed was disabled by its own click).
  const HWND focus = ::GetFocus(), root = ::GetAncestor(Handle(), GA_ROOT);
  const bool lost = focus ? ::GetAncestor(focus, GA_ROOT) == root && !::IsWindowVisible(focus)
                          : ::GetActiveWindow() == root;
  if (lost) {
    HWND first = ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
    if (!first || !::IsChild(Handle(), first) || !::IsWindowVisible(first)) first = Handle();
    ::SetFocus(first);
  }
}

void TPanel::SetBorder(bool on) {
  border_ = on;
  Invalidate();
}

void TPanel::Paint(HDC dc, const RECT& client) {
  ::FillRect(dc, &client, BackgroundBrush());
  if (border_) {
    TBrush b(::CreateSolidBrush(ColorToRGB(ContrastColor(clBtnShadow, COLOR_WINDOWTEXT))));
    ::FrameRect(dc, &client, b.Get());
  }
}

bool TScrollBox::Create(HWND parent, int id, const RECT& r) {
  if (!CreateOwn(L"TnxScrollBox", parent, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN | WS_TABSTOP,
                 WS_EX_CONTROLPARENT, id, r, InitialText()))
    return false;
  area_.SetParentColor(true);
  RECT a{0, 0, ClientWidth(), std::max(range_, ClientHeight())};
  if (!area_.Create(Handle(), 1, a)) return false;
  if (range96_) SetRange(range96_);
  UpdateBar();
  return true;
}

// The area takes its colour from the box, so it has to be repainted too.
void TScrollBox::SetColor(TColor c) {
  TControl::SetColor(c);
  area_.Invalidate();
}

void TScrollBox::SetRange(int height96) {
  range96_ = height96;
  if (!Exists()) return;
  range_ = ::MulDiv(height96, ControlDpi(), 96);
  area_.SetBounds(0, -pos_, ClientWidth(), std::max(range_, ClientHeight()));
  UpdateBar();
}

void TScrollBox::SetFormDpi(int dpi) {
  TControl::SetFormDpi(dpi);
  if (range96_) SetRange(range96_);
}

void TScrollBox::SetBounds(int x, int y, int width, int height) {
  TControl::SetBounds(x, y, width, height);
  if (range96_) SetRange(range96_);
  UpdateBar();
}

void TScrollBox::UpdateBar() {
  if (!Exists()) return;
  // The bar's maximum is inclusive. With range 1000 and page 300 it is 999, and the furthest thumb
  // position is 999 - 300 + 1 = 700, the same limit ScrollTo uses.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(range_ - 1, 0),
                static_cast<UINT>(Page()), pos_, 0};
  ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  area_.SetBounds(0, -pos_, ClientWidth(), std::max(range_, ClientHeight()));
}

void TScrollBox::ScrollIntoView(HWND inside) {
  if (!Exists() || !inside || !::IsChild(area_.Handle(), inside)) return;
  RECT r;
  ::GetWindowRect(inside, &r);
  ::MapWindowPoints(HWND_DESKTOP, area_.Handle(), reinterpret_cast<POINT*>(&r), 2);
  // A little room above and below, so that a focus frame drawn around a text shows too.
  const int margin = ::MulDiv(4, ControlDpi(), 96);
  const int top = r.top - margin, bottom = r.bottom + margin;
  if (top < pos_) ScrollTo(top);
  else if (bottom > pos_ + Page()) ScrollTo(std::min(top, bottom - Page()));
}

int TScrollBox::LineStep() const { return ::MulDiv(lineStep96_, ControlDpi(), 96); }

void TScrollBox::ScrollTo(int pos) {
  pos = std::min(pos, std::max(range_ - Page(), 0));
  pos = std::max(pos, 0);
  if (pos == pos_) return;
  pos_ = pos;
  UpdateBar();
  // Wine copies the moved area's bits and does not repaint the controls in it that lay clipped
  // below the visible part before the move (a number box came out blank or without its
  // arrows): everything now in view paints again.
  if (area_.HasWindow())
    ::RedrawWindow(area_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (OnChange) OnChange();
}

LRESULT TScrollBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_VSCROLL: {
      const int line = LineStep();
      switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollTo(pos_ - line); break;
        case SB_LINEDOWN: ScrollTo(pos_ + line); break;
        case SB_PAGEUP: ScrollTo(pos_ - Page()); break;
        case SB_PAGEDOWN: ScrollTo(pos_ + Page()); break;
        case SB_TOP: ScrollTo(0); break;
        // ScrollTo cuts this down to the range less one page.
        case SB_BOTTOM: ScrollTo(range_); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          // The message carries just 16 bits of the thumb position; GetScrollInfo gives all 32.
          SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
          ::GetScrollInfo(Handle(), SB_VERT, &si);
          ScrollTo(si.nTrackPos);
          break;
        }
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      if (!wheelScrolls_) break;
      // Notches may come in parts (precision wheels): keep the rest for the next message.
      wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
      // With a notch of 120, three messages of 50 add up to 150: one notch is scrolled and 30
      // stays. Division truncates toward zero, so both directions behave alike.
      const int notches = wheelRest_ / WHEEL_DELTA;
      wheelRest_ -= notches * WHEEL_DELTA;
      int step = wheelStep_;
      if (!step) {
        UINT lines = 3;
        ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // The page setting is a marker value, not a line count, so it is tested before the
        // multiplication. Otherwise 3 lines of 8 at 144 DPI make 3 * 12 = 36 pixels a notch.
        step = lines == WHEEL_PAGESCROLL ? Page() : static_cast<int>(lines) * LineStep();
      }
      ScrollTo(pos_ - notches * step);
      return 0;
    }
    case WM_SIZE:
      UpdateBar();
      break;
    default:
      break;
  }
  return TControl::HandleMessage(msg, wp, lp);
}

}  // namespace tnx
