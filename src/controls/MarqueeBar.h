// TMarqueeBar: the busy strip in which a train of seven shaded blocks runs from left to right
// while active; classic flat look, or a themed look with a rounded frame and glossy blocks.
#pragma once

#include "uControl.h"

namespace tnx {

enum TMarqueeBorderStyle { bsNone, bsFlat, bs3D };
enum TGradientStyle { gsNone, gsRightToLeft, gsCenter };

// Delphi-style rounding of num / den (den > 0): halves go to the even neighbour.
int RoundHalfEven(int num, int den);

class TMarqueeBar : public TControl {
 public:
  static constexpr int BLOCKS = 7;
  static constexpr int DEFAULT_WIDTH = 145;
  static constexpr int DEFAULT_HEIGHT = 17;

  TMarqueeBar();
  ~TMarqueeBar() override;
  bool Create(HWND parent, int id, const RECT& r) override;

  void SetActive(bool on);
  bool Active() const { return active_; }
  void SetAnimationSpeed(int ms);
  int AnimationSpeed() const { return speed_; }
  void SetBackColor(TColor c);
  TColor BackColor() const { return backColor_; }
  void SetBarColor(TColor c);
  TColor BarColor() const { return barColor_; }
  void SetBorderColor(TColor c);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderStyle(TMarqueeBorderStyle s);
  TMarqueeBorderStyle BorderStyle() const { return borderStyle_; }
  void SetDefaultStyled(bool on) { defaultStyled_ = on; }
  bool DefaultStyled() const { return defaultStyled_; }
  void SetGradientStyle(TGradientStyle s);
  TGradientStyle GradientStyle() const { return gradient_; }
  void SetParented(bool on);
  bool Parented() const { return parented_; }

  // Internal state, read by tests.
  int Position() const { return position_; }
  int BlockCount() const { return blockCount_; }
  int BlockWidth() const { return blockW_; }
  int BlockHeight() const { return blockH_; }
  COLORREF BlockColor(int i) const { return blockColor_[i]; }  // i = 0..6, 0 the leading block
  bool Themed() const { return themed_; }
  // Whether a paint now would use the themed mode.
  bool WantsThemed() const;
  // One animation step, as a timer tick makes it.
  void Step();
  // Builds the blocks for the current size and mode when they are out of date (and fixes the
  // width to whole slots), as each paint does first.
  void Prepare();

  void Paint(HDC dc, const RECT& client) override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void BuildBlocks(int width, int height, bool themed);
  void FillGlossy(HDC dc, int w, int h, COLORREF c);
  static const int kTimerId = 1;

  bool active_ = false;
  int speed_ = 60;
  TColor backColor_ = clBtnFace;
  TColor barColor_ = clActiveCaption;
  TColor borderColor_ = clDefault;
  TMarqueeBorderStyle borderStyle_ = bsFlat;
  bool defaultStyled_ = false;
  TGradientStyle gradient_ = gsRightToLeft;
  bool parented_ = false;

  int position_ = 0;
  int blockCount_ = 0;
  int blockW_ = 0, blockH_ = 0;
  TBitmap blocks_[BLOCKS];
  COLORREF blockColor_[BLOCKS] = {};
  TBufferCanvas buffer_;
  bool themed_ = false;
  // What the blocks were built for.
  int builtW_ = -1, builtH_ = -1;
  bool builtThemed_ = false;
  COLORREF builtBar_ = 0;
  TGradientStyle builtGradient_ = gsNone;
};

}  // namespace tnx
