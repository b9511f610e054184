// TLabeledEdit: an edit box with its caption label above it, which moves, shows and enables
// with the box and whose accelerator focuses it.
#pragma once

#include "uStdControls.h"

namespace tnx {

class TLabeledEdit : public TEdit {
 public:
  static constexpr int LABEL_HEIGHT = 15;  // at 96 DPI
  static constexpr int LABEL_GAP = 2;      // between the label and the box, at 96 DPI

  TLabeledEdit();
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetBounds(int x, int y, int width, int height) override;
  void SetFormDpi(int dpi) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void SetFont(HFONT font) override;

  void SetLabelText(const std::string& text) { EditLabel.SetText(text); }
  std::string LabelText() const { return EditLabel.Text(); }

  TLabel EditLabel;

 private:
  void PlaceLabel();
};

}  // namespace tnx
