// TGroupBoxEx: a group box with a coloured caption band (gradient, Vista-like and XP-like
// looks), and the earlier form the updater program carries (tnx::updater::TGroupBoxEx).
#pragma once

#include "uControl.h"

namespace tnx {

enum TGradientDirection { gdHorizontal, gdVertical };

// What both forms share: a container window, the caption height clamp and the plain looks.
class TGroupBoxBase : public TControl {
 public:
  // A reader reads its text (a picture: the name it was given for what it shows).
  bool AccDescribe(int part, TAccItem& item) override;
  bool Create(HWND parent, int id, const RECT& r) override;
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor c) { borderColor_ = c; }  // stores only
  TColor CaptionColor() const { return captionColor_; }
  void SetCaptionColor(TColor c);
  int CaptionHeight() const { return captionHeight_; }
  // At most a quarter of the height, rounded (halves to even); a value set before the window
  // exists is clamped when it is created. In a form the height is given at 96 DPI, as the form's
  // layout is, and follows the form's DPI.
  void SetCaptionHeight(int h);
  void SetFormDpi(int dpi) override;
  void SetCtl3D(bool on) { ctl3D_ = on; Invalidate(); }
  bool Ctl3D() const { return ctl3D_; }
  void SetFontColor(TColor c) { fontColor_ = c; Invalidate(); }
  void SetRightToLeft(bool on) { rtl_ = on; Invalidate(); }

 protected:
  bool AccOwn() const override { return true; }
  bool CaptionOnly() const override { return true; }
  COLORREF Background() const { return ColorToRGB(Color()); }
  int TextZeroHeight(HDC dc) const;
  void PaintNormal(HDC dc, const RECT& client);
  void PaintXP(HDC dc, const RECT& client);
  // In high contrast every style is one frame in the window text colour (under a caption band
  // of `captionHeight_` when `band`), the caption in the same colour; false when it is off.
  bool PaintContrast(HDC dc, const RECT& client, bool band);
  // The caption at x = 8 (right-to-left: from the right edge), top y, transparent or on Color.
  void DrawCaption(HDC dc, const RECT& client, int y, bool opaque, bool padded);

  TColor borderColor_ = clBtnShadow;
  TColor captionColor_ = clBtnHighlight;
  int captionHeight_ = 24;
  int askedCaption_ = 24;  // as given, before the scale and the clamp
  bool ctl3D_ = true;
  bool rtl_ = false;
  TColor fontColor_ = clWindowText;
};

enum TGroupBoxExStyle { gbsGradientCustom, gbsGradientVista, gbsNormal, gbsVista, gbsXP };

class TGroupBoxEx : public TGroupBoxBase {
 public:
  TColor CaptionFade() const { return captionFade_; }
  void SetCaptionFade(TColor c) { captionFade_ = c; Invalidate(); }
  TGradientDirection CaptionGradient() const { return gradient_; }
  void SetCaptionGradient(TGradientDirection d) { gradient_ = d; Invalidate(); }
  // Any value outside the enumeration paints as gbsNormal.
  TGroupBoxExStyle Style() const { return style_; }
  void SetStyle(TGroupBoxExStyle s) { style_ = s; Invalidate(); }

  void Paint(HDC dc, const RECT& client) override;

 private:
  void PaintBand(HDC dc, const RECT& client);
  TColor captionFade_ = clBtnFace;
  TGradientDirection gradient_ = gdHorizontal;
  TGroupBoxExStyle style_ = gbsGradientCustom;
};

// A linear fill between two colours over a rectangle: horizontal starts with `from` at the
// left, vertical at the top.
void GradientRect(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical);

namespace updater {

enum TCaptionGradient { cgHorizontal, cgVertical };
enum TGroupBoxExStyle { gbsNormal, gbsXP, gbsCustom };

// The updater's group box: no caption fade; its custom look fades to the control's own colour.
class TGroupBoxEx : public TGroupBoxBase {
 public:
  TCaptionGradient CaptionGradient() const { return gradient_; }
  void SetCaptionGradient(TCaptionGradient g) { gradient_ = g; }  // stores only
  TGroupBoxExStyle Style() const { return style_; }
  void SetStyle(TGroupBoxExStyle s) { style_ = s; Invalidate(); }
  // Only the caption-height and style setters repaint in this form.
  void SetCaptionColor(TColor c) { captionColor_ = c; }

  void Paint(HDC dc, const RECT& client) override;

 private:
  TCaptionGradient gradient_ = cgHorizontal;
  TGroupBoxExStyle style_ = gbsNormal;
};

}  // namespace updater
}  // namespace tnx
