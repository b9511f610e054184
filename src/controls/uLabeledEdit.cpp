// The labelled edit box.
#include "uLabeledEdit.h"

#include "uForm.h"

namespace tnx {

// Joins an edit box to a label that is a sibling window under the same parent, not a child of the
// box. Create makes the box first and then the label, and the overridden setters pass each change
// on to both. Whenever the box moves, the label's place is worked out again from the box's bounds.
TLabeledEdit::TLabeledEdit() { EditLabel.SetFocusControl(this); }

bool TLabeledEdit::Create(HWND parent, int id, const RECT& r) {
  if (!TEdit::Create(parent, id, r)) return false;
  EditLabel.SetFont(Font());
  if (!Name().empty()) EditLabel.SetName(Name() + ".Label");
  if (!EditLabel.Create(parent, 0, RECT{0, 0, 0, 0})) return false;
  // The label comes before the box in the tab order, so that its accelerator lands on it.
  ::SetWindowPos(EditLabel.Handle(), Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(Handle(), EditLabel.Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  PlaceLabel();
  return true;
}

void TLabeledEdit::PlaceLabel() {
  if (!Exists() || !EditLabel.Exists()) return;
  const int dpi = ControlDpi();
  const int h = ::MulDiv(LABEL_HEIGHT, dpi, 96), gap = ::MulDiv(LABEL_GAP, dpi, 96);
  const RECT b = Bounds();
  EditLabel.SetBounds(b.left, b.top - gap - h, b.right - b.left, h);
}

void TLabeledEdit::SetFormDpi(int dpi) {
  TEdit::SetFormDpi(dpi);
  PlaceLabel();
}

void TLabeledEdit::SetBounds(int x, int y, int width, int height) {
  TEdit::SetBounds(x, y, width, height);
  PlaceLabel();
}

void TLabeledEdit::SetVisible(bool visible) {
  TEdit::SetVisible(visible);
  EditLabel.SetVisible(visible);
}

void TLabeledEdit::SetEnabled(bool enabled) {
  TEdit::SetEnabled(enabled);
  EditLabel.SetEnabled(enabled);
}

void TLabeledEdit::SetFont(HFONT font) {
  TEdit::SetFont(font);
  EditLabel.SetFont(font);
}

}  // namespace tnx
