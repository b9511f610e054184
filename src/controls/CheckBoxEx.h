// TCheckBoxEx: a check box drawn from a 128x16 picture strip of eight 16x16 frames (checked,
// hot, pressed, disabled, then the same unchecked), one strip per style, loaded by name from a
// module's bitmap resources: the program's own unless another module is given.
#pragma once

#include "uControl.h"

namespace tnx {

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TCheckBoxStyle { cbsAdvance, cbsCross, cbsFlat, cbsNormal, cbsTick, cbsVista, cbsXp };
enum TAlignment { taLeftJustify, taRightJustify };

// The resource name of a style's strip ("ADVANCE" ... "XP").
const wchar_t* CheckBoxStripName(TCheckBoxStyle style);

class TCheckBoxEx : public TControl {
 public:
  static constexpr int GLYPH = 16;  // the glyph's side at 96 DPI
  static constexpr int DEFAULT_WIDTH = 97;
  static constexpr int DEFAULT_HEIGHT = 17;

  TCheckBoxEx() { SetParentColor(true); }
  ~TCheckBoxEx() override;
  bool Create(HWND parent, int id, const RECT& r) override;

  // The module whose resources hold the strips (before Create or a style change); the default is
  // the program's own.
  void SetStripModule(HMODULE module) { module_ = module; }

  bool Checked() const { return state_ == cbChecked; }
  // Always fires OnChange, also when the state was already that.
  void SetChecked(bool on);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState s);  // repaints on a change, no OnChange
  TCheckBoxStyle Style() const { return style_; }
  void SetStyle(TCheckBoxStyle s);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool DrawFocusRect() const { return drawFocusRect_; }
  void SetDrawFocusRect(bool on);
  bool WordBreak() const { return wordBreak_; }
  void SetWordBreak(bool on) { wordBreak_ = on; }  // stores only
  void SetCtl3D(bool on);
  bool Ctl3D() const { return ctl3D_; }
  void SetFontColor(TColor c);

  // The state change of a click, then OnChange.
  void Toggle();
  // A mouse click: Toggle, OnClick, then the focus.
  void Click();
  bool Accelerate() override;

  bool Pressed() const { return pressed_; }
  bool Hot() const { return hot_; }
  // The strip frame the next paint draws (0..7).
  int GlyphFrame() const;
  bool StripLoaded() const { return static_cast<bool>(strip_); }
  // The glyph's side in device pixels: GLYPH at 100 %, 24 at 150 %, 32 at 200 %, as the strip of
  // the form's DPI holds it.
  int GlyphSize() const { return glyphSize_; }
  void SetFormDpi(int dpi) override;
  // The text rectangle of the last paint (for tests of the layout).
  RECT TextRect() const { return textRect_; }
  // Repaints done so far (tests count them).
  int PaintCount() const { return paints_; }

  void Paint(HDC dc, const RECT& client) override;

  // A reader sees a check button named by the caption without its accelerator mark; its
  // default action is the click.
  bool AccDescribe(int part, TAccItem& item) override;
  bool AccDoDefault(int part) override;

 protected:
  bool CaptionOnly() const override { return true; }
  bool AccOwn() const override { return true; }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

 private:
  void LoadStrip();
  void SelectGlyph();
  void Repaint();

  HMODULE module_ = nullptr;
  int glyphSize_ = GLYPH;
  TCheckBoxState state_ = cbUnchecked;
  TCheckBoxStyle style_ = cbsNormal;
  TAlignment alignment_ = taRightJustify;
  bool drawFocusRect_ = true;
  bool wordBreak_ = false;
  bool ctl3D_ = true;
  TColor fontColor_ = clWindowText;
  bool pressed_ = false;
  bool hot_ = false;
  TBitmap strip_;
  TBitmap glyph_;
  int glyphFrame_ = -1;
  RECT textRect_{};
  int paints_ = 0;
  bool sizing_ = false;
};

}  // namespace tnx
