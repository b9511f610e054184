// TFormMessage: the small wait window the main window shows while it saves a list or opens a
// folder: a borderless, always-on-top form centred on the main window, with a group, a text
// and an hourglass.
#pragma once

#include <string>

#include "GroupBoxEx.h"
#include "ImageEx.h"
#include "uForm.h"
#include "uStdControls.h"

namespace tnx {

class TFormMessage : public TForm {
 public:
  TGroupBoxEx gbMessage;
  TLabel lbMessage;
  TImageEx imgAction;

  // The hidden window, owned by `owner`; the hourglass from the program's resources.
  bool Make(HWND owner);
  // Shows `text` without taking the activation and paints at once (the caller then works
  // without pumping messages).
  void ShowText(const std::string& text);
  void HideText();
  bool Shown() const { return Showing(); }

 private:
  HWND owner_ = nullptr;
  TBitmap action_;
};

}  // namespace tnx
