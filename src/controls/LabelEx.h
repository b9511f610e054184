// TLabelEx: a heading label drawn by us, with an optional horizontal rule beside its text.
#pragma once

#include "uControl.h"

namespace tnx {

// Holds the settings of a label that paints its own caption and rule. The setters for alignment,
// layout, wrapping, transparency, direction and font colour store a value and call Invalidate, so
// the next Paint draws with it; the rule's colour, width and visibility are stored without that
// and show at whatever paint comes next.
enum TTextAlignment { alLeft, alRight, alCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabelEx : public TControl {
 public:
  // A reader reads its text (a picture: the name it was given for what it shows).
  bool AccDescribe(int part, TAccItem& item) override;
  static constexpr int DEFAULT_WIDTH = 65;
  static constexpr int DEFAULT_HEIGHT = 17;

  TLabelEx() { SetParentColor(true); }
  ~TLabelEx() override;
  bool Create(HWND parent, int id, const RECT& r) override;

  // Left edge 8 and width of the parent's client width - 16, at once.
  void SetFitToParent(bool on);
  bool FitToParent() const { return fitToParent_; }
  void SetLineColor(TColor c) { lineColor_ = c; }  // the next paint shows it
  TColor LineColor() const { return lineColor_; }
  void SetLineWidth(int w) { lineWidth_ = w; }
  int LineWidth() const { return lineWidth_; }
  void SetShowLine(bool on) { showLine_ = on; }
  bool ShowLine() const { return showLine_; }

  void SetAlignment(TTextAlignment a) { alignment_ = a; Invalidate(); }
  TTextAlignment Alignment() const { return alignment_; }
  void SetLayout(TTextLayout l) { layout_ = l; Invalidate(); }
  void SetWordWrap(bool on) { wordWrap_ = on; Invalidate(); }
  void SetTransparent(bool on) { transparent_ = on; Invalidate(); }
  void SetRightToLeft(bool on) { rtl_ = on; Invalidate(); }
  void SetFontColor(TColor c) { fontColor_ = c; Invalidate(); }

  void Paint(HDC dc, const RECT& client) override;

 protected:
  bool AccOwn() const override { return true; }
  bool CaptionOnly() const override { return true; }

 private:
  void Fit();
  bool fitToParent_ = false;
  // A system colour is an index, not an RGB value: clBtnShadow is 0xFF000010 and must go through
  // ColorToRGB before GDI can use it.
  TColor lineColor_ = clBtnShadow;
  int lineWidth_ = 1;
  bool showLine_ = false;
  TTextAlignment alignment_ = alLeft;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool rtl_ = false;
  TColor fontColor_ = clWindowText;
};

}  // namespace tnx
