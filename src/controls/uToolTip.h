// TToolTip: the hints of a form's controls, one tooltip window for them all; a hint may hold
// several lines ("\r\n").
#pragma once

#include <map>
#include <string>

#include "uWindow.h"

namespace tnx {

class TToolTip : public TWindow {
 public:
  ~TToolTip() override;
  // The tooltip window of `owner` (a form).
  bool Create(HWND owner);
  // The same, made when the mouse first moves over a window that has one of its hints (the
  // message loop calls MakeAwaited with the window under the mouse): a window the start does
  // not need, and one of the dearest to make. The hints set meanwhile are kept and given to it
  // then, before that mouse move reaches the window.
  void CreateWhenNeeded(HWND owner);
  static void MakeAwaited(HWND underMouse);
  // The hint shown while the mouse rests on `tool`; an empty text removes it.
  void SetHint(const TWindow& tool, const std::string& text);
  // The hint as set (tests read it back).
  std::string Hint(const TWindow& tool) const;

 private:
  void AddTool(HWND tool, const std::string& text, bool known);

  std::map<HWND, std::string> hints_;
  HWND awaitedOwner_ = nullptr;
};

}  // namespace tnx
