// The common controls of the forms, each a thin TControl over its Windows class: label,
// buttons (plain, and with a 32x32 image list and hover image), check box, edit, combo box,
// list box and spin edit. Texts are UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uControl.h"

namespace tnx {

class TImageList;

class TLabel : public TControl {
 public:
  TLabel() { SetParentColor(true); }
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetFontColor(TColor c);
  void SetFontStyle(bool bold, bool underline);  // a variant of the form's font
  void SetAlignment(int ssAlign);                 // SS_LEFT, SS_CENTER or SS_RIGHT
  // The control an accelerator of the label focuses (else the next tab stop after it).
  void SetFocusControl(TControl* c) { focusControl_ = c; }
  bool Accelerate() override;
  bool AccDescribe(int part, TAccItem& item) override;
  std::function<void()> OnMouseEnterEvent;
  std::function<void()> OnMouseLeaveEvent;

 protected:
  bool CaptionOnly() const override { return true; }
  // Wine's standard object names a static control a plain client: ours says it is text.
  bool AccOwn() const override { return true; }
  bool OnCommand(WORD code) override;
  HBRUSH OnCtlColor(HDC dc) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void PaintOnParent(HDC dc, const RECT& bounds) override;

 private:
  COLORREF TextRgb() const;  // the font colour, grey while disabled
  TColor fontColor_ = clBtnText;
  int align_ = SS_LEFT;
  TControl* focusControl_ = nullptr;
};

// A push button. A modal result other than mrNone ends its form's modal showing when clicked.
class TButton : public TControl {
 public:
  bool Create(HWND parent, int id, const RECT& r) override;
  void Click();  // what a mouse click does
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResultValue() const { return modalResult_; }
  bool Accelerate() override;
  void SetDefault(bool on) override;
  // A reader sees a push button (an owner-drawn one too) pressed by the default action.
  bool AccDescribe(int part, TAccItem& item) override;
  bool AccDoDefault(int part) override;

 protected:
  bool CaptionOnly() const override { return true; }
  bool AccOwn() const override { return true; }
  bool OnCommand(WORD code) override;
  virtual DWORD ButtonStyle() const { return BS_PUSHBUTTON; }

 private:
  int modalResult_ = 0;
};

// A button drawn by us: an image of a 32x32 list (image 0, image 1 while the mouse is over it
// when the list has two), the caption beside it; or a drop-down arrow.
class TImageButton : public TButton {
 public:
  void SetImages(const TImageList* images) {
    images_ = images;
    Invalidate();
  }
  void SetDropDownArrow(bool on) {
    arrow_ = on;
    Invalidate();
  }
  void SetFlat(bool on) {
    flat_ = on;
    Invalidate();
  }
  // An image-only button keeps its caption as its name (and its hint) but draws none.
  void SetCaptionShown(bool on) {
    captionShown_ = on;
    Invalidate();
  }
  bool CaptionShown() const { return captionShown_; }
  // The image the button shows now: 1 while hot (when the list holds it), else 0; -1 for none.
  int CurrentImage() const;
  bool Hot() const { return MouseInside(); }
  std::function<void()> OnMouseEnterEvent;
  std::function<void()> OnMouseLeaveEvent;

 protected:
  DWORD ButtonStyle() const override { return BS_OWNERDRAW; }
  void SetDefault(bool) override {}  // an owner-drawn button keeps its style
  bool OnDrawItem(DRAWITEMSTRUCT* dis) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  HBRUSH OnCtlColor(HDC) override { return BackgroundBrush(); }

 private:
  const TImageList* images_ = nullptr;
  bool arrow_ = false;
  bool captionShown_ = true;
  bool flat_ = true;
};

// The system's check box (the forms mostly use TCheckBoxEx).
class TCheckBox : public TControl {
 public:
  TCheckBox() { SetParentColor(true); }
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetAllowGrayed(bool on) { allowGrayed_ = on; }
  bool Checked() const { return State() == BST_CHECKED; }
  void SetChecked(bool on) { SetState(on ? BST_CHECKED : BST_UNCHECKED); }
  int State() const;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
  void SetState(int state);
  bool Accelerate() override;
  bool AccDescribe(int part, TAccItem& item) override;
  bool AccDoDefault(int part) override;

 protected:
  bool CaptionOnly() const override { return true; }
  bool AccOwn() const override { return true; }
  bool OnCommand(WORD code) override;
  HBRUSH OnCtlColor(HDC dc) override;

 private:
  bool allowGrayed_ = false;
  int state_ = BST_UNCHECKED;
};

class TEdit : public TControl {
 public:
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetReadOnly(bool on);
  void SetNumbersOnly(bool on) { numbers_ = on; }
  void SetMaxLength(int n);
  void SelectAll();
  bool Accelerate() override;

 protected:
  bool OnCommand(WORD code) override;
  virtual DWORD EditStyle() const { return ES_AUTOHSCROLL; }

 private:
  bool readOnly_ = false;
  bool numbers_ = false;
};

// A drop-down list; the layout gives the height of its closed box.
class TComboBox : public TControl {
 public:
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetBounds(int x, int y, int width, int height) override;
  int Add(const std::string& item);
  void Clear();
  int Count() const;
  std::string Item(int index) const;
  int ItemIndex() const;
  // -1 selects nothing. Like a user's choice it fires OnChange only when `notify` is set.
  void SetItemIndex(int index, bool notify = false);
  bool Accelerate() override;
  bool TakesWheel() const override { return true; }

 protected:
  bool OnCommand(WORD code) override;

 private:
  int dropHeight_ = 200;
};

class TListBox : public TControl {
 public:
  // Entries in this many columns side by side, filled top to bottom (before Create); 0: one.
  void SetColumns(int columns) { columns_ = columns; }
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetBounds(int x, int y, int width, int height) override;
  int Add(const std::string& item);
  void Delete(int index);
  void Clear();
  int Count() const;
  std::string Item(int index) const;
  std::vector<std::string> Items() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool Accelerate() override;
  bool TakesWheel() const override { return true; }
  // The entry at a point of the client area, -1 where there is none.
  int ItemAt(int x, int y) const;
  // A left click in the box, with the entry it landed on (-1 for the empty part); after the
  // box's own handling of the click.
  std::function<void(int index)> OnClickAt;

 protected:
  bool OnCommand(WORD code) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void UpdateColumnWidth();
  int columns_ = 0;
};

// A number box with up and down arrows, its value kept in [Min, Max].
class TSpinEdit : public TControl {
 public:
  TSpinEdit();
  ~TSpinEdit() override;
  bool Create(HWND parent, int id, const RECT& r) override;
  void SetBounds(int x, int y, int width, int height) override;
  void SetRange(int minValue, int maxValue);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  // The text's value clamped to the range; the minimum when the text holds no number.
  int Value() const;
  // The text is a whole number inside the range (blanks around it allowed): its value.
  bool TryValue(int& value) const;
  void SetValue(int v);
  // Off: leaving the box keeps what was typed, for a form that refuses a value out of range
  // with a message instead of changing it behind the user's back. On by default.
  void SetClampOnExit(bool on) { clampOnExit_ = on; }
  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  HWND UpDownHandle() const;
  bool Accelerate() override;

 protected:
  bool OnCommand(WORD code) override;

 private:
  class TUpDown;
  std::unique_ptr<TUpDown> updown_;
  int min_ = 0, max_ = 100;
  bool clampOnExit_ = true;
};

}  // namespace tnx
