// Containers: the page panel and the scroll box whose scrolled area follows the mouse wheel.
#pragma once

#include "uControl.h"

namespace tnx {

// A plain panel in its background colour; pages are panels at the same place, and showing a
// page brings its panel to the front.
class TPanel : public TControl {
 public:
  bool Create(HWND parent, int id, const RECT& r) override;
  void ShowPage();  // visible and in front of its siblings
  void SetBorder(bool on);  // a one-pixel shadow frame

  void Paint(HDC dc, const RECT& client) override;

 private:
  bool border_ = false;
};

// A scroll box: a vertical scroll bar over a taller area that holds the controls. The range is
// the area's height at 96 DPI; the mouse wheel over any control inside scrolls it.
class TScrollBox : public TControl {
 public:
  bool Create(HWND parent, int id, const RECT& r) override;
  HWND ContainerHandle() const override { return area_.Handle(); }
  void SetRange(int height96);
  int Range() const { return range_; }  // device pixels
  void ScrollTo(int pos);  // OnChange follows a change of the position
  int Position() const { return pos_; }
  // Pixels one wheel notch moves (device pixels); 0 for the system's wheel-scroll lines.
  void SetWheelStep(int px) { wheelStep_ = px; }
  // A line of the scroll bar's arrows (SB_LINEUP, SB_LINEDOWN), at 96 DPI; 8 unless set.
  void SetLineStep(int px96) { lineStep96_ = px96; }
  int LineStep() const;  // device pixels
  // Off: the box ignores the wheel, for a form that routes the wheel itself.
  void SetWheelScrolls(bool on) { wheelScrolls_ = on; }
  void SetBounds(int x, int y, int width, int height) override;
  // The range follows the form's DPI.
  void SetFormDpi(int dpi) override;
  void SetColor(TColor c) override;
  bool TakesWheel() const override { return wheelScrolls_; }
  // Scrolls as little as needed for a window inside the area to show whole (its top when it is
  // taller than the box).
  void ScrollIntoView(HWND inside);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // A control reached by the keyboard comes into view.
  void OnDescendantFocus(HWND descendant) override { ScrollIntoView(descendant); }

 private:
  void UpdateBar();
  int Page() const { return ClientHeight(); }
  TPanel area_;
  int range96_ = 0;
  int range_ = 0;
  int pos_ = 0;
  int wheelStep_ = 0;
  int wheelRest_ = 0;
  int lineStep96_ = 8;
  bool wheelScrolls_ = true;
};

}  // namespace tnx
