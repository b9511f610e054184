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
  // The hint shown while the mouse rests on `tool`; an empty text removes it.
  void SetHint(const TWindow& tool, const std::string& text);
  // The hint as set (tests read it back).
  std::string Hint(const TWindow& tool) const;

 private:
  std::map<HWND, std::string> hints_;
};

}  // namespace tnx
