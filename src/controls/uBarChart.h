// TBarChart: a small horizontal bar chart of named byte figures (the space a clean freed by
// category), each bar with its name and its size as text beside it, largest first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uControl.h"

namespace tnx {

struct TBar {
  std::string Name;
  int64_t Bytes = 0;
};

// One row of the chart as it is drawn: the name's cell, the bar, the size's cell.
struct TBarRow {
  std::string Name;
  int64_t Bytes = 0;
  RECT NameRect{}, BarRect{}, SizeRect{};
};

// The rows of `bars` in `client`: those above nothing, largest first (equal ones in their
// order), one a `rowHeight`; when they do not all fit, the last row stands for the rest under
// `othersName`. The name cell is `nameWidth` wide, the size cell `sizeWidth` at the right, the bar
// between them `gap` from each; its length is its bytes of the largest bar's (at least a pixel).
std::vector<TBarRow> LayoutBars(std::vector<TBar> bars, const RECT& client, int rowHeight, int nameWidth,
                                int sizeWidth, int gap, const std::string& othersName);

class TBarChart : public TControl {
 public:
  TBarChart() { SetParentColor(true); }
  ~TBarChart() override;
  bool Create(HWND parent, int id, const RECT& r) override;

  void SetBars(std::vector<TBar> bars);
  const std::vector<TBar>& Bars() const { return bars_; }
  // The text of a size ("1.2 MB"); without one the bytes as a number.
  void SetSizeText(std::function<std::string(int64_t)> format);
  // The name of the row that stands for the bars without room.
  void SetOthersName(const std::string& name);
  // The bars' colour: the highlight colour in high contrast.
  void SetBarColor(TColor c) { barColor_ = c; Invalidate(); }
  // The rows as the control draws them now, at its size and in its font.
  std::vector<TBarRow> Rows();
  // What a reader reads: every bar's name and size, largest first, "Name: size; ..." (also
  // the bars the chart shows under the others' row).
  std::string Summary();

  void Paint(HDC dc, const RECT& client) override;
  bool AccDescribe(int part, TAccItem& item) override;
  int AccPartCount() override;

 protected:
  bool AccOwn() const override { return true; }

 private:
  int Scale(int px96) const;
  std::string SizeText(int64_t bytes) const;
  std::vector<TBarRow> RowsIn(HDC dc, const RECT& client);

  std::vector<TBar> bars_;
  std::function<std::string(int64_t)> format_;
  std::string othersName_ = "Others";
  TColor barColor_ = clHighlight;
};

}  // namespace tnx
