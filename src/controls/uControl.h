// TControl: a child window that a layout table can create, and the layout table itself.
#pragma once

#include <string>
#include <vector>

#include "uWindow.h"

namespace tnx {

class TControl : public TWindow {
 public:
  // Creates the window in `parent` (the parent's container) at device pixels `r`.
  virtual bool Create(HWND parent, int id, const RECT& r) = 0;
  // The form's default button (Enter) shows it; other controls ignore it.
  virtual void SetDefault(bool on) { (void)on; }
  // The window children of this control are created in (a scroll box's scrolled area).
  virtual HWND ContainerHandle() const { return Handle(); }
  // The form's DPI, told after the control is created and again whenever the form moves to
  // another DPI: a control with pictures or 96-DPI sizes of its own takes those of that scale.
  virtual void SetFormDpi(int dpi) { formDpi_ = dpi; }
  // The DPI the control lays itself out for: its form's, else its window's.
  int ControlDpi() const;
  // The text set before creation is the window's first text.
  void SetText(const std::string& text) override {
    text_ = text;
    if (CaptionOnly() && Exists() && Text() == text) return;
    TWindow::SetText(text);
  }

 protected:
  // A control whose text only shows (a label, a button, a frame): the text it already shows is
  // not set again, since each WM_SETTEXT repaints it. A text box keeps the message: it moves
  // the caret and tells of a change.
  virtual bool CaptionOnly() const { return false; }
  const std::string& InitialText() const { return text_; }
  std::string text_;
  int formDpi_ = 0;  // 0: not in a form
};

// One row of a form's layout: where a control sits, in pixels at 96 DPI (the form scales them),
// its name (the interface-text key and the name tests and the driver find it by) and first text.
struct TLayoutItem {
  TControl* control;
  TControl* parent;  // null: the form itself
  int x, y, width, height;
  const char* name;
  const char* text = nullptr;
  int id = 0;        // 0: the form numbers its controls from 1001 in table order
};
using TLayout = std::vector<TLayoutItem>;

}  // namespace tnx
