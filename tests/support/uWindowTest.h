// Helpers of the in-process window tests: a shown form to put controls on, painting a control
// into memory, mouse and key input through the real message loop, and screenshots.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "uApplication.h"
#include "uForm.h"
#include "uScreenshot.h"
#include "uSysUtils.h"

namespace tnx {
namespace test {

inline void Pump() { app::ProcessMessages(); }

// A shown form of the given client size at 96 DPI, at the top-left of the desktop.
class THostForm : public TForm {
 public:
  explicit THostForm(int w = 480, int h = 360, const std::string& caption = "Test form") {
    TFormStyle st;
    EXPECT_TRUE(CreateForm(nullptr, caption, w, h, st));
    ::SetWindowPos(Handle(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The real pointer stays off the test windows: the tests make the mouse states they need.
    ::SetCursorPos(1010, 750);
    Show();
    Pump();
  }
};

// Paints a control into a memory canvas of its client size, as its WM_PAINT would.
inline TPixels PaintControl(TWindow& w, TBufferCanvas& canvas) {
  const int cw = w.ClientWidth() > 0 ? w.ClientWidth() : 1, ch = w.ClientHeight() > 0 ? w.ClientHeight() : 1;
  canvas.Resize(cw, ch);
  const RECT rc{0, 0, cw, ch};
  HGDIOBJ old = ::SelectObject(canvas.DC(), w.Font() ? static_cast<HGDIOBJ>(w.Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
  w.Paint(canvas.DC(), rc);
  ::SelectObject(canvas.DC(), old);
  return DCPixels(canvas.DC(), cw, ch);
}
inline TPixels PaintControl(TWindow& w) {
  TBufferCanvas canvas;
  return PaintControl(w, canvas);
}

inline uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

inline void SendClick(HWND h, int x, int y) {
  const LPARAM pt = MAKELPARAM(x, y);
  ::SendMessageW(h, WM_MOUSEMOVE, 0, pt);
  ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, pt);
  ::SendMessageW(h, WM_LBUTTONUP, 0, pt);
  Pump();
}
inline void SendMouseMove(HWND h, int x, int y) {
  ::SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  Pump();
}
inline void SendMouseLeave(HWND h) {
  ::SendMessageW(h, WM_MOUSELEAVE, 0, 0);
  Pump();
}

// A key as the user types it: posted to the focused window and run through the loop, so that
// the form's dialog keys see it.
inline void PressKey(UINT vk) {
  HWND f = ::GetFocus();
  ASSERT_NE(f, nullptr) << "no window has the focus";
  ::PostMessageW(f, WM_KEYDOWN, vk, 1);
  if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE) {
    const UINT ch = ::MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR);
    if (ch) ::PostMessageW(f, WM_CHAR, ch, 1);
  }
  ::PostMessageW(f, WM_KEYUP, vk, 0xC0000001);
  Pump();
}
// A key with Shift held, as Shift+Tab: the dialog keys read Shift from the thread's key state.
inline void PressShiftKey(UINT vk) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  const BYTE was = keys[VK_SHIFT];
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  PressKey(vk);
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = was;
  ::SetKeyboardState(keys);
}
// The name of the control that has the focus (its layout name; a window of no control of ours
// is named by the nearest control it lies in), empty when none has it.
inline std::string FocusName() {
  for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
    if (TWindow* w = TWindow::FromHandle(h))
      if (!w->Name().empty()) return w->Name();
  return std::string();
}
// The focus's path from the focused control on, by Tab (Shift+Tab when `backwards`), until it
// comes back to where it started or after `limit` keys: the names in the order reached.
inline std::vector<std::string> TabTour(bool backwards, size_t limit = 120) {
  std::vector<std::string> seen;
  const HWND start = ::GetFocus();
  for (size_t i = 0; i < limit; ++i) {
    seen.push_back(FocusName());
    if (backwards) PressShiftKey(VK_TAB);
    else PressKey(VK_TAB);
    if (::GetFocus() == start) break;
  }
  return seen;
}
// Alt + a character key.
inline void PressAlt(wchar_t ch) {
  HWND f = ::GetFocus();
  ASSERT_NE(f, nullptr) << "no window has the focus";
  ::PostMessageW(f, WM_SYSCHAR, ch, 0x20000001);
  Pump();
}

inline std::string ShotDir() { return ProgramFolder() + "screenshots\\"; }
// Saves what the screen shows of a window as screenshots\<name>.png beside the test program.
inline void Shot(HWND hwnd, const std::string& name) {
  ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Pump();
  const std::string path = ShotDir() + name + ".png";
  EXPECT_TRUE(WritePng(CaptureWindow(hwnd), path)) << path;
  std::printf("screenshot: %s\n", path.c_str());
}

}  // namespace test
}  // namespace tnx
