// The bar chart: its layout, its painting in the window's colours (the system's in high
// contrast) and what a reader reads of it.
#include "uBarChart.h"

#include <oleacc.h>

#include <algorithm>

#include "uForm.h"
#include "uUnicode.h"

namespace tnx {

// Turns named byte figures into sorted rows of rectangles and uses the same layout for painting
// and for what a screen reader is told. The setters only store their value and ask for a repaint;
// no layout is kept, so Paint, Rows and the accessibility calls each work it out afresh from the
// stored bars. RowsIn measures the texts in the device context it is given and passes the column
// widths to LayoutBars, which drops, sorts, folds and places the bars. Its callers must therefore
// select the font first, or the columns will not match the drawn text.
std::vector<TBarRow> LayoutBars(std::vector<TBar> bars, const RECT& client, int rowHeight, int nameWidth,
                                int sizeWidth, int gap, const std::string& othersName) {
  std::vector<TBarRow> rows;
  if (rowHeight <= 0) return rows;
  bars.erase(std::remove_if(bars.begin(), bars.end(), [](const TBar& b) { return b.Bytes <= 0; }), bars.end());
  std::stable_sort(bars.begin(), bars.end(), [](const TBar& a, const TBar& b) { return a.Bytes > b.Bytes; });
  // Only whole rows count: 50 pixels at 14 a row give room for 3. A client area of negative height
  // counts as 0.
  const size_t room = static_cast<size_t>(std::max<LONG>(client.bottom - client.top, 0) / rowHeight);
  if (room == 0 || bars.empty()) return rows;
  if (bars.size() > room) {
    // The rows without room go into the last one, which may then be the largest of all.
    TBar rest{othersName, 0};
    // With room for 3 and bars of 50, 40, 30 and 20, the last row gets 30 + 20 = 50 and the chart
    // shows 50, 40, 50.
    for (size_t i = room - 1; i < bars.size(); ++i) rest.Bytes += bars[i].Bytes;
    bars.resize(room - 1);
    bars.push_back(rest);
  }
  // Searched again after the folding, since the first bar need not be the largest any more. Empty
  // bars are gone by now, so this divisor ends up at least 1.
  int64_t largest = 0;
  for (const TBar& b : bars) largest = std::max(largest, b.Bytes);
  const int barLeft = client.left + nameWidth + gap, barRight = client.right - sizeWidth - gap;
  const int length = std::max(barRight - barLeft, 0);
  int y = client.top;
  for (const TBar& b : bars) {
    TBarRow row;
    row.Name = b.Name;
    row.Bytes = b.Bytes;
    row.NameRect = RECT{client.left, y, client.left + nameWidth, y + rowHeight};
    row.SizeRect = RECT{client.right - sizeWidth, y, client.right, y + rowHeight};
    // Rounded to the nearest pixel: 333 of 1000 on a length of 200 gives (66600 + 500) / 1000 =
    // 67. When the two text columns leave no length, the bar is empty but the row keeps its texts.
    const int w = length == 0 ? 0 : std::max(1, static_cast<int>((b.Bytes * length + largest / 2) / largest));
    // A bar a little thinner than its row: the rows stand apart.
    const int inset = rowHeight / 5;
    row.BarRect = RECT{barLeft, y + inset, barLeft + w, y + rowHeight - inset};
    rows.push_back(row);
    y += rowHeight;
  }
  return rows;
}

// The window goes here, while the members still exist and virtual calls still reach this class.
TBarChart::~TBarChart() { DestroyHandle(); }

bool TBarChart::Create(HWND parent, int id, const RECT& r) {
  return CreateOwn(L"TnxBarChart", parent, WS_CHILD | WS_VISIBLE, 0, id, r, InitialText());
}

int TBarChart::Scale(int px96) const { return ::MulDiv(px96, Exists() ? WindowDpi(Handle()) : 96, 96); }

void TBarChart::SetBars(std::vector<TBar> bars) {
  bars_ = std::move(bars);
  Invalidate();
  // The bars are part of the accessible name that AccDescribe gives for the whole chart, so new
  // bars mean a new name.
  AccEvent(EVENT_OBJECT_NAMECHANGE);
}

void TBarChart::SetSizeText(std::function<std::string(int64_t)> format) {
  format_ = std::move(format);
  Invalidate();
}

void TBarChart::SetOthersName(const std::string& name) {
  othersName_ = name;
  Invalidate();
}

std::string TBarChart::SizeText(int64_t bytes) const {
  return format_ ? format_(bytes) : std::to_string(static_cast<long long>(bytes));
}

std::vector<TBarRow> TBarChart::RowsIn(HDC dc, const RECT& client) {
  // The name column as wide as the widest name, up to half the chart; the size column
  // as the widest size. The texts are measured in the control's font.
  int nameW = 0, sizeW = 0;
  auto width = [dc](const std::string& s) {
    const std::wstring w = Widen(s);
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &sz);
    return static_cast<int>(sz.cx);
  };
  int64_t all = 0;
  for (const TBar& b : bars_) {
    // The same test as in LayoutBars: a bar that gets no row must not widen a column.
    if (b.Bytes <= 0) continue;
    nameW = std::max(nameW, width(b.Name));
    sizeW = std::max(sizeW, width(SizeText(b.Bytes)));
    all += b.Bytes;
  }
  nameW = std::max(nameW, width(othersName_));
  // The row of the rest may carry the sum of them all.
  sizeW = std::max(sizeW, width(SizeText(all))) + Scale(2);
  nameW = std::min<int>(nameW + Scale(2), (client.right - client.left) / 2);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  // The floor also keeps the row height above 0 if the metrics could not be read and tm is still
  // all zeros.
  const int rowH = std::max<int>(tm.tmHeight + Scale(4), Scale(14));
  return LayoutBars(bars_, client, rowH, nameW, sizeW, Scale(8), othersName_);
}

std::vector<TBarRow> TBarChart::Rows() {
  if (!HasWindow()) return {};
  RECT client;
  ::GetClientRect(Handle(), &client);
  HDC dc = ::GetDC(Handle());
  std::vector<TBarRow> rows;
  {
    // The inner block ends the font selection before the device context is released.
    TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
    rows = RowsIn(dc, client);
  }
  ::ReleaseDC(Handle(), dc);
  return rows;
}

std::string TBarChart::Summary() {
  // A reader hears every bar, also those the chart has no room for.
  std::string out;
  // Rows one pixel high in a height of 1 << 20 leave room for 1,048,576 bars, so none are folded
  // below that number. The rectangles are ignored; only the order, names and sizes are used.
  for (const TBarRow& r : LayoutBars(bars_, RECT{0, 0, 1, 1 << 20}, 1, 0, 0, 0, othersName_)) {
    if (!out.empty()) out += "; ";
    out += r.Name + ": " + SizeText(r.Bytes);
  }
  return out;
}

void TBarChart::Paint(HDC dc, const RECT& client) {
  TBrush bg(::CreateSolidBrush(ColorToRGB(Color())));
  ::FillRect(dc, &client, bg.Get());
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ColorToRGB(ContrastColor(clWindowText, COLOR_WINDOWTEXT)));
  TBrush bar(::CreateSolidBrush(ColorToRGB(ContrastColor(barColor_, COLOR_HIGHLIGHT))));
  for (const TBarRow& r : RowsIn(dc, client)) {
    const std::wstring name = Widen(r.Name), size = Widen(SizeText(r.Bytes));
    // Copies, because DrawTextW takes a rectangle it may write to and the row is const.
    RECT nr = r.NameRect, sr = r.SizeRect;
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &nr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::DrawTextW(dc, size.c_str(), static_cast<int>(size.size()), &sr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::FillRect(dc, &r.BarRect, bar.Get());
  }
}

int TBarChart::AccPartCount() { return static_cast<int>(Rows().size()); }

bool TBarChart::AccDescribe(int part, TAccItem& item) {
  if (part == 0) {
    item.Name = AccessibleName().empty() ? Summary() : AccessibleName() + ": " + Summary();
    item.Role = ROLE_SYSTEM_CHART;
    item.State = STATE_SYSTEM_READONLY;
    return true;
  }
  const std::vector<TBarRow> rows = Rows();
  // Parts count from 1 in drawn order. The rows are laid out anew, so a number taken before the
  // chart shrank can be past the end now.
  if (part < 1 || part > static_cast<int>(rows.size())) return false;
  const TBarRow& r = rows[static_cast<size_t>(part - 1)];
  item.Name = r.Name + ": " + SizeText(r.Bytes);
  item.Role = ROLE_SYSTEM_STATICTEXT;
  item.State = STATE_SYSTEM_READONLY;
  // The whole row, from the name's left edge to the size's right edge. It is mapped as two points,
  // and the null target window means screen coordinates.
  RECT s{r.NameRect.left, r.NameRect.top, r.SizeRect.right, r.SizeRect.bottom};
  ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&s), 2);
  item.Screen = s;
  return true;
}

}  // namespace tnx
