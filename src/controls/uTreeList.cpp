// The virtual tree list: group bookkeeping, scrolling, painting, input and the driver messages.
#include "uTreeList.h"

#include <oleacc.h>

#include <uxtheme.h>
#include <vsstyle.h>
#include <windowsx.h>

#include <algorithm>
#include <cwctype>

#include "uForm.h"
#include "uImageList.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Shows a two-level tree of groups and items without storing their texts: `groups_` keeps counts,
// fold state and positions for the groups, while captions and item check marks are asked from
// `source_` when needed. A row is named either by group and item or by its number among the
// unfolded rows, and `RowAt` and `VisibleIndexOf` translate between the two. Windows, header and
// driver messages enter through `HandleMessage`, change that state and request a repaint, and
// `Paint` then draws the rows in view. After a change of counts, folding or row heights, `Recount`
// has to run before `UpdateScrollBars`, which clamps the scroll position against the new height.
const wchar_t kClass[] = L"TnxTreeList";
// Posted to itself after a column drag: the header has its new order only once the drag's
// notification returns.
const UINT kReadOrder = WM_APP + 0x51;
// Typed characters within this time form one search text.
const ULONGLONG kTypeAheadMs = 1000;

// An alpha of 255 gives `a` and 0 gives `b`. With alpha 0x50 (80), channels 200 and 100 mix to
// (200 * 80 + 100 * 175) / 255 = 131.
COLORREF Blend(COLORREF a, COLORREF b, int alpha /* 0..255 of a */) {
  auto mix = [&](int x, int y) { return (x * alpha + y * (255 - alpha)) / 255; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// An opaque text output of no characters fills the rectangle with the background colour, so no
// brush has to be made and freed. The previous background colour is put back for the caller.
void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  const COLORREF old = ::SetBkColor(dc, c);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// Dotted lines as the tree view draws them: every other pixel.
void DotsV(HDC dc, int x, int y0, int y1, COLORREF c) {
  // `y0 | 1` moves an even start to the next odd pixel. A line from 20 to 25 gets dots at 21 and
  // 23, and the next row's line from 25 goes on at 25, so pieces drawn row by row join without a
  // break in the pattern.
  for (int y = y0 | 1; y < y1; y += 2) ::SetPixelV(dc, x, y, c);
}
void DotsH(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0 | 1; x < x1; x += 2) ::SetPixelV(dc, x, y, c);
}

// Folds unit by unit, so the length stays the same. `TypeAhead` folds its typed letters with the
// same function, which makes the two sides comparable.
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

}  // namespace

TTreeList::TTreeList() { SetColor(clWindow); }

// The bar sits `margin / 2` above the cell's bottom: with bottom 20, margin 4 and height 3 it
// covers 15 to 18. When there is nothing to show it comes back with `right == left`, which
// `PaintRow` tests before filling.
RECT ShareBarRect(const RECT& cell, int64_t part, int64_t total, int margin, int height) {
  RECT bar{cell.left + margin, cell.bottom - margin / 2 - height, cell.left + margin, cell.bottom - margin / 2};
  const int room = static_cast<int>(cell.right - cell.left) - 2 * margin;
  if (total <= 0 || part <= 0 || room <= 0) return bar;
  // A part of anything is at least a pixel wide; a part above the total (a figure that changed
  // meanwhile) fills the room and no more.
  const int64_t p = std::min(part, total);
  // Half the total is added to round to the nearest pixel, in 64 bits because the parts are 64-bit
  // figures. With 100 pixels of room, 1 of 3 gives 101 / 3 = 33, while 1 of 1000 gives 0 and is
  // raised to 1.
  const int width = std::max(1, static_cast<int>((p * room + total / 2) / total));
  bar.right = bar.left + width;
  return bar;
}

// The window goes while this class is still whole: WM_DESTROY is handled by the `HandleMessage`
// override here, which closes the theme. Once a base destructor runs, a virtual call no longer
// reaches this override.
TTreeList::~TTreeList() { DestroyHandle(); }

// Before there is a window or a form DPI the size is returned unscaled, so `Create` has to compute
// widths and heights again. `MulDiv` rounds: 9 at 144 DPI is 13.5 and becomes 14.
int TTreeList::Scale(int px96) const { return ::MulDiv(px96, Exists() || formDpi_ ? ControlDpi() : 96, 96); }

bool TTreeList::Create(HWND parent, int id, const RECT& r) {
  if (!CreateOwn(kClass, parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN,
                 WS_EX_CLIENTEDGE, id, r, InitialText()))
    return false;
  // The header starts without a size; `Layout` asks it for its height and places it. HDS_DRAGDROP
  // lets the user move columns, which is what later leads to HDN_ENDDRAG and `kReadOrder`.
  header_ = ::CreateWindowExW(0, WC_HEADERW, nullptr,
                              WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HORZ | HDS_DRAGDROP | HDS_FULLDRAG, 0, 0, 0,
                              0, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!header_) return false;
  if (HighContrastOn()) ApplyContrastLook(header_);
  if (font_) ::SendMessageW(header_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Columns and row heights may have been set before the window existed. Applying them again fills
  // the new header and scales the sizes with the control's real DPI.
  SetColumns(columns_);
  SetRowHeights(groupH96_, itemH96_);
  return true;
}

void TTreeList::SetFont(HFONT font) {
  TControl::SetFont(font);
  if (header_) ::SendMessageW(header_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  Layout();
}

// Starts the columns over: widths return to the scaled widths of the definitions and the order to
// 0, 1, 2 and so on, so a width or order the user chose is lost unless the caller sets it again.
// The sort column is kept, and `SyncHeader` puts its arrow back.
void TTreeList::SetColumns(const std::vector<TTreeColumn>& columns) {
  columns_ = columns;
  widths_.clear();
  order_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    widths_.push_back(Scale(columns_[i].Width));
    order_.push_back(static_cast<int>(i));
  }
  if (header_) {
    // Deletes item 0 until the header reports failure, which is when it is empty.
    while (::SendMessageW(header_, HDM_DELETEITEM, 0, 0)) {
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
      std::wstring text = Widen(columns_[i].Caption);
      HDITEMW hi{};
      hi.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      // The header's structure takes a non-const pointer, hence the local copy of the text. For an
      // empty caption `&text[0]` still points at the terminating null.
      hi.pszText = &text[0];
      hi.cxy = widths_[i];
      hi.fmt = columns_[i].Format | HDF_STRING;
      ::SendMessageW(header_, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&hi));
    }
    SyncHeader();
  }
  Layout();
}

void TTreeList::SetColumnCaption(int column, const std::string& caption) {
  if (column < 0 || column >= ColumnCount()) return;
  columns_[static_cast<size_t>(column)].Caption = caption;
  SyncHeader();
}

int TTreeList::ColumnWidth(int column) const {
  return column >= 0 && column < ColumnCount() ? widths_[static_cast<size_t>(column)] : 0;
}

// The width is in device pixels, unlike the widths in the column definitions, which are scaled.
// The header answers HDM_SETITEMW with a change notification that stores the same width again
// through `OnHeaderNotify`; writing it here first also covers the time before the header exists.
void TTreeList::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= ColumnCount()) return;
  widths_[static_cast<size_t>(column)] = std::max(width, 0);
  if (header_) {
    HDITEMW hi{};
    hi.mask = HDI_WIDTH;
    hi.cxy = widths_[static_cast<size_t>(column)];
    ::SendMessageW(header_, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hi));
  }
  UpdateScrollBars();
  Invalidate();
}

// Entry i is the column shown at place i: {2, 0, 1} puts column 2 leftmost. The sorted copy must
// read 0, 1, 2 and so on, otherwise the call is ignored. {0, 0, 1} would lose a column, and a
// number out of range would index past `widths_` in `ColumnLeft`.
void TTreeList::SetColumnOrder(const std::vector<int>& order) {
  if (order.size() != columns_.size()) return;
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != static_cast<int>(i)) return;
  order_ = order;
  if (header_)
    ::SendMessageW(header_, HDM_SETORDERARRAY, order_.size(), reinterpret_cast<LPARAM>(order_.data()));
  Invalidate();
}

// The captions and the sort glyph of every header item.
void TTreeList::SyncHeader() {
  if (!header_) return;
  for (size_t i = 0; i < columns_.size(); ++i) {
    std::wstring text = Widen(columns_[i].Caption);
    HDITEMW hi{};
    hi.mask = HDI_TEXT | HDI_FORMAT;
    hi.pszText = &text[0];
    // The format is built from the column definition and not read back from the header, so an
    // arrow on the previous sort column disappears by itself.
    hi.fmt = columns_[i].Format | HDF_STRING;
    if (static_cast<int>(i) == sortColumn_) hi.fmt |= sortDescending_ ? HDF_SORTDOWN : HDF_SORTUP;
    ::SendMessageW(header_, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&hi));
  }
}

// Only marks the header; the rows keep their order until the source changes it. A column such as
// -1 matches no item and so removes the arrow.
void TTreeList::SetSortColumn(int column, bool descending) {
  sortColumn_ = column;
  sortDescending_ = descending;
  SyncHeader();
}

// The heights are kept at 96 DPI so that `Layout` can scale them again. The minimum of 1 matters
// because `RowAtY` divides by the item height.
void TTreeList::SetRowHeights(int group96, int item96) {
  groupH96_ = std::max(group96, 1);
  itemH96_ = std::max(item96, 1);
  groupH_ = Scale(groupH96_);
  itemH_ = Scale(itemH96_);
  // `Layout` returns at once without a window, so the positions are counted here for that case
  // too.
  Recount();
  Layout();
}

void TTreeList::SetCheckImages(const TImageList* images) {
  checks_ = images;
  Invalidate();
}

int TTreeList::HeaderHeight() const { return headerH_; }

// Works in order of dependence: the scaled row heights, the header's height, the row positions,
// then the scroll bars, which need both the height of the rows and the room the header leaves. It
// runs on each WM_SIZE and after changes of font, columns or row heights.
void TTreeList::Layout() {
  if (!Exists()) return;
  groupH_ = Scale(groupH96_);
  itemH_ = Scale(itemH96_);
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  if (header_) {
    WINDOWPOS wp{};
    RECT bounds = rc;
    HDLAYOUT hl{&bounds, &wp};
    ::SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&hl));
    // HDM_LAYOUT fills in the place the header wants within the client area. Its height is taken
    // from there; the left edge and width are computed here, because the header has to move
    // sideways with the columns.
    headerH_ = wp.cy;
    ::SetWindowPos(header_, nullptr, -scrollX_, 0, std::max<int>(ContentWidth() + scrollX_, rc.right + scrollX_),
                   headerH_, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Recount();
  UpdateScrollBars();
  Invalidate();
}

// Stores running sums, so a row can be found by binary search and a scroll needs no walk through
// the items. With group rows of 20 pixels and items of 16, an unfolded group of 3 items followed
// by a folded group gives the second one `FirstRow` 4 and `Top` 68, with 5 rows and 88 pixels in
// total. A folded group adds just its own row. These sums are stale after a change of `Items`,
// `Expanded` or a row height until this runs again.
void TTreeList::Recount() {
  int row = 0, top = 0;
  for (TGroupState& g : groups_) {
    g.FirstRow = row;
    g.Top = top;
    row += 1;
    top += groupH_;
    if (g.Expanded) {
      row += g.Items;
      top += g.Items * itemH_;
    }
  }
  rows_ = row;
  height_ = top;
}

int TTreeList::ContentHeight() const { return height_; }

int TTreeList::ContentWidth() const {
  int w = 0;
  for (int x : widths_) w += x;
  return w;
}

void TTreeList::UpdateScrollBars() {
  if (!Exists()) return;
  // Showing a bar changes the client area, which changes the other bar: settle in a few rounds.
  for (int round = 0; round < 3; ++round) {
    RECT rc;
    ::GetClientRect(Handle(), &rc);
    const int pageY = std::max<int>(rc.bottom - headerH_, 0), pageX = rc.right;
    // Folding rows or enlarging the window can leave the old position beyond the end, so both
    // positions are pulled back into range here. `OnHScroll` relies on this and stores its
    // position unchecked.
    scrollY_ = std::max(0, std::min(scrollY_, std::max(ContentHeight() - pageY, 0)));
    scrollX_ = std::max(0, std::min(scrollX_, std::max(ContentWidth() - pageX, 0)));
    // The range is inclusive, hence the - 1. With 500 pixels of content and a page of 200 the bar
    // runs from 0 to 499, and its furthest position is 300, the same limit as the clamp above.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(ContentHeight() - 1, 0),
                  static_cast<UINT>(pageY), scrollY_, 0};
    ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    SCROLLINFO sh{sizeof sh, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(ContentWidth() - 1, 0),
                  static_cast<UINT>(pageX), scrollX_, 0};
    ::SetScrollInfo(Handle(), SB_HORZ, &sh, TRUE);
    RECT after;
    ::GetClientRect(Handle(), &after);
    if (after.right == rc.right && after.bottom == rc.bottom) break;
  }
  // The header's left edge goes to `-scrollX_` and its width grows by the same amount. Scrolled by
  // 50 with 600 pixels of columns in a client area of 400, it is 650 wide and spans -50 to 600, so
  // its captions stay above their cells.
  if (header_) {
    RECT rc;
    ::GetClientRect(Handle(), &rc);
    ::SetWindowPos(header_, nullptr, -scrollX_, 0, std::max<int>(ContentWidth(), rc.right) + scrollX_, headerH_,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// For a source whose groups are new: fold states, selection and scroll position are dropped, and
// `OnSelect` is not called for the lost selection. Negative counts from the source are taken as 0.
// `Refresh` is the variant that keeps the user's place.
void TTreeList::Reset() {
  groups_.clear();
  if (source_) {
    const int n = source_->GroupCount();
    groups_.resize(static_cast<size_t>(std::max(n, 0)));
    for (int g = 0; g < n; ++g) {
      TGroupState& s = groups_[static_cast<size_t>(g)];
      s.Items = std::max(source_->ItemCount(g), 0);
      // Needs `Items` set first, since it asks the source about that many items.
      CountChecks(g);
    }
  }
  selected_ = TTreeRow();
  hot_ = TTreeRow();
  scrollY_ = scrollX_ = 0;
  Recount();
  UpdateScrollBars();
  Invalidate();
}

// A group with items derives its mark from the count, and an empty one has a mark of its own.
// Keeping the count lets `CheckState` answer for a group without asking about its items at each
// paint.
void TTreeList::CountChecks(int group) {
  TGroupState& s = groups_[static_cast<size_t>(group)];
  s.CheckedItems = 0;
  s.OwnCheck = false;
  if (!source_) return;
  if (s.Items == 0) {
    s.OwnCheck = source_->GroupChecked(group);
    return;
  }
  for (int i = 0; i < s.Items; ++i)
    if (source_->ItemChecked(group, i)) ++s.CheckedItems;
}

// Reads the item counts and marks again but not the number of groups; a source that gained or lost
// groups needs `Reset`. Fold states stay, as does the scroll position as far as the new height
// allows.
void TTreeList::Refresh() {
  for (int g = 0; g < GroupCount(); ++g) {
    groups_[static_cast<size_t>(g)].Items = source_ ? std::max(source_->ItemCount(g), 0) : 0;
    CountChecks(g);
  }
  // A selected group row has item -1 and passes the second test; a selected item beyond the new
  // count is deselected, without `OnSelect`.
  if (selected_.Valid() && (selected_.Group >= GroupCount() || selected_.Item >= ItemCount(selected_.Group)))
    selected_ = TTreeRow();
  Recount();
  UpdateScrollBars();
  Invalidate();
}

// `order[i]` is the old index of the group now at place i. With {2, 0, 1}, old group 2 comes first
// and a selection in old group 0 moves to group 1. Fold states and counts travel with their
// groups, but texts are fetched by the new index, so the source has to be in the same order by the
// next paint.
void TTreeList::GroupsMoved(const std::vector<int>& order) {
  if (order.size() != groups_.size()) return;
  std::vector<TGroupState> moved(groups_.size());
  int selectedTo = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    const int from = order[i];
    if (from < 0 || from >= GroupCount()) return;
    moved[i] = groups_[static_cast<size_t>(from)];
    if (from == selected_.Group) selectedTo = static_cast<int>(i);
  }
  // The list is built aside and swapped in at the end, so an index out of range met on the way
  // leaves the old state untouched.
  groups_.swap(moved);
  if (selected_.Valid()) selected_.Group = selectedTo;
  hot_ = TTreeRow();
  Recount();
  UpdateScrollBars();
  Invalidate();
}

int TTreeList::VisibleRowCount() const { return rows_; }

// Turns a row number into group and item by a search over `FirstRow`. With groups starting at rows
// 0 and 4, row 2 finds the group at 4 as the first beyond it, steps back to group 0 and yields
// item 2 - 0 - 1 = 1. A number out of range gives an invalid row, which callers test with
// `Valid()`.
TTreeRow TTreeList::RowAt(int visibleRow) const {
  if (visibleRow < 0 || visibleRow >= rows_) return TTreeRow();
  // The last group whose row comes at or before it.
  auto it = std::upper_bound(groups_.begin(), groups_.end(), visibleRow,
                             [](int r, const TGroupState& g) { return r < g.FirstRow; });
  const int g = static_cast<int>(it - groups_.begin()) - 1;
  const TGroupState& s = groups_[static_cast<size_t>(g)];
  return TTreeRow{g, visibleRow == s.FirstRow ? -1 : visibleRow - s.FirstRow - 1};
}

// The inverse of `RowAt`. An item in a folded group has no row number and gives -1, and callers
// use that as the test for having no place in the list. Being scrolled out of view does not matter
// here.
int TTreeList::VisibleIndexOf(const TTreeRow& row) const {
  if (!row.Valid() || row.Group >= GroupCount()) return -1;
  const TGroupState& s = groups_[static_cast<size_t>(row.Group)];
  if (row.IsGroup()) return s.FirstRow;
  if (!s.Expanded || row.Item >= s.Items) return -1;
  return s.FirstRow + 1 + row.Item;
}

int TTreeList::ItemCount(int group) const {
  return group >= 0 && group < GroupCount() ? groups_[static_cast<size_t>(group)].Items : 0;
}

bool TTreeList::Expanded(int group) const {
  return group >= 0 && group < GroupCount() && groups_[static_cast<size_t>(group)].Expanded;
}

void TTreeList::SetExpanded(int group, bool expanded) {
  if (group < 0 || group >= GroupCount()) return;
  TGroupState& s = groups_[static_cast<size_t>(group)];
  if (s.Expanded == expanded) return;
  // The rows below the group keep their place on the screen relative to it.
  s.Expanded = expanded;
  // A selected item that is about to be folded away hands the selection to its group, so the
  // selection keeps a row the keys can move from. `OnSelect` is not called for this.
  if (!expanded && selected_.Group == group && !selected_.IsGroup()) selected_ = TTreeRow{group, -1};
  Recount();
  UpdateScrollBars();
  Invalidate();
  // Sent after `Recount`, because row events carry the row's number and folding shifts the numbers
  // of the rows below.
  AccEvent(EVENT_OBJECT_REORDER);
  AccRowEvent(EVENT_OBJECT_STATECHANGE, TTreeRow{group, -1});
}

// Items are asked from the source at each call, groups answered from the cached count: 2 of 3
// items checked is mixed, 3 of 3 checked.
TTreeCheck TTreeList::CheckState(const TTreeRow& row) const {
  if (!row.Valid() || row.Group >= GroupCount()) return tcUnchecked;
  const TGroupState& s = groups_[static_cast<size_t>(row.Group)];
  if (!row.IsGroup()) return source_ && source_->ItemChecked(row.Group, row.Item) ? tcChecked : tcUnchecked;
  if (s.Items == 0) return s.OwnCheck ? tcChecked : tcUnchecked;
  if (s.CheckedItems == 0) return tcUnchecked;
  return s.CheckedItems == s.Items ? tcChecked : tcMixed;
}

void TTreeList::SetChecked(const TTreeRow& row, bool checked) {
  if (!source_ || !row.Valid() || row.Group >= GroupCount()) return;
  TGroupState& s = groups_[static_cast<size_t>(row.Group)];
  if (!row.IsGroup()) {
    if (row.Item >= s.Items) return;
    // The source may decline the change, or the mark may already be as wanted. Reading it before
    // and after changes the count just when the mark really changed; adding 1 blindly would let
    // the group's mark drift from its items.
    const bool was = source_->ItemChecked(row.Group, row.Item);
    source_->SetItemChecked(row.Group, row.Item, checked);
    const bool now = source_->ItemChecked(row.Group, row.Item);
    if (was != now) s.CheckedItems += now ? 1 : -1;
    InvalidateRow(row);
    InvalidateRow(TTreeRow{row.Group, -1});
  } else {
    source_->SetGroupChecked(row.Group, checked);
    if (s.Items == 0) {
      s.OwnCheck = checked;
    } else {
      // Each item through the source's rule.
      s.CheckedItems = source_->SetItemsChecked(row.Group, s.Items, checked);
    }
    InvalidateGroup(row.Group);
  }
  AccRowEvent(EVENT_OBJECT_STATECHANGE, row);
  if (!row.IsGroup()) AccRowEvent(EVENT_OBJECT_STATECHANGE, TTreeRow{row.Group, -1});
  // Called last, when the counts are updated and the repaint is requested, so a handler reading
  // `CheckState` sees the new state. It is called even if the source left the mark as it was.
  if (OnCheck) OnCheck(row);
}

// Accessible parts are numbered from 1, since 0 is the control itself: row 4 is part 5. A row
// inside a folded group has no part, and no event is sent for it.
void TTreeList::AccRowEvent(DWORD event, const TTreeRow& row) const {
  const int v = VisibleIndexOf(row);
  if (v >= 0 && HasWindow()) AccEvent(event, v + 1);
}

bool TTreeList::AccDescribe(int part, TAccItem& item) {
  if (part == 0) {
    item.Name = AccessibleName();
    item.Role = ROLE_SYSTEM_OUTLINE;
    return true;
  }
  const TTreeRow row = RowAt(part - 1);
  if (!row.Valid() || !source_) return false;
  // Columns are read in the order shown, but the text of column 0 is put in front wherever the
  // user has dragged it. With order {1, 0}, a caption "Size" and cells "Docs" and "3 MB", the name
  // grows from ", Size: 3 MB" to "Docs, Size: 3 MB". Empty cells are left out.
  for (size_t i = 0; i < order_.size(); ++i) {
    const int c = order_[i];
    const std::string text = source_->CellText(row, c);
    if (c == 0) {
      item.Name = text + item.Name;
    } else if (!text.empty()) {
      item.Name += ", ";
      if (!columns_[static_cast<size_t>(c)].Caption.empty()) item.Name += columns_[static_cast<size_t>(c)].Caption + ": ";
      item.Name += text;
    }
  }
  item.Role = ROLE_SYSTEM_OUTLINEITEM;
  item.Value = row.IsGroup() ? "0" : "1";  // the level, as the system's tree view gives it
  item.State = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
  const TTreeCheck check = CheckState(row);
  if (check == tcChecked) item.State |= STATE_SYSTEM_CHECKED;
  if (check == tcMixed) item.State |= STATE_SYSTEM_MIXED;
  if (row.IsGroup() && ItemCount(row.Group) > 0)
    item.State |= Expanded(row.Group) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
  if (row == selected_) {
    item.State |= STATE_SYSTEM_SELECTED;
    if (Focused()) item.State |= STATE_SYSTEM_FOCUSED;
  }
  RECT r = RowRect(row);
  if (::IsRectEmpty(&r)) {
    item.State |= STATE_SYSTEM_OFFSCREEN;
  } else {
    ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    item.Screen = r;
  }
  // Named after what `ToggleCheck` will do: a mixed group is checked first, not unchecked.
  item.DefaultAction = check == tcChecked ? "Uncheck" : "Check";
  return true;
}

bool TTreeList::AccDoDefault(int part) {
  const TTreeRow row = RowAt(part - 1);
  if (part == 0 || !row.Valid() || !Enabled()) return false;
  ToggleCheck(row);
  return true;
}

// -1 means the focus is elsewhere, 0 the control itself when it has the focus but no visible
// selected row, and above that the selected row's part.
int TTreeList::AccFocusPart() {
  if (!Focused()) return -1;
  const int v = VisibleIndexOf(selected_);
  return v >= 0 ? v + 1 : 0;
}

// The header and the empty area below the rows belong to the control itself, part 0; -1 is kept
// for points outside the client area.
int TTreeList::AccPartAt(POINT screen) {
  POINT p = screen;
  ::ScreenToClient(Handle(), &p);
  RECT client;
  ::GetClientRect(Handle(), &client);
  if (!::PtInRect(&client, p)) return -1;
  const TTreeHit hit = HitTest(p.x, p.y);
  const int v = VisibleIndexOf(hit.Row);
  return v >= 0 ? v + 1 : 0;
}

// Unchecked and mixed both become checked, so a mixed group takes two toggles to be cleared.
void TTreeList::ToggleCheck(const TTreeRow& row) { SetChecked(row, CheckState(row) != tcChecked); }

// The one way the keys, mouse, type-ahead and driver messages change the selection. A row that
// does not exist becomes no selection, and the group of an item is unfolded first, as a folded
// item has no place to scroll to. Selecting the current row again just scrolls to it, without
// events or `OnSelect`.
void TTreeList::Select(const TTreeRow& row) {
  TTreeRow target = row;
  if (target.Valid() && (target.Group >= GroupCount() || target.Item >= ItemCount(target.Group))) target = TTreeRow();
  if (target.Valid() && !target.IsGroup()) SetExpanded(target.Group, true);
  if (target == selected_) {
    ScrollIntoView(target);
    return;
  }
  // The old row is marked for repainting before `selected_` changes and the new one after,
  // otherwise the old highlight would stay on the screen.
  InvalidateRow(selected_);
  selected_ = target;
  InvalidateRow(selected_);
  ScrollIntoView(selected_);
  AccRowEvent(EVENT_OBJECT_SELECTION, selected_);
  if (Focused()) AccRowEvent(EVENT_OBJECT_FOCUS, selected_);
  if (OnSelect) OnSelect(selected_);
}

// In content pixels, before scrolling and without the header. With groups of 20 and items of 16
// pixels, item 2 of a group at 68 starts at 68 + 20 + 32 = 120. The group index is not checked, so
// the row has to be valid.
int TTreeList::RowTop(const TTreeRow& row) const {
  const TGroupState& s = groups_[static_cast<size_t>(row.Group)];
  return row.IsGroup() ? s.Top : s.Top + groupH_ + row.Item * itemH_;
}

int TTreeList::RowHeight(const TTreeRow& row) const { return row.IsGroup() ? groupH_ : itemH_; }

// Takes content pixels, as `RowTop` returns them. With the same heights, y 40 in a group at 0 is
// item (40 - 0 - 20) / 16 = 1.
TTreeRow TTreeList::RowAtY(int y) const {
  if (y < 0 || y >= height_ || groups_.empty()) return TTreeRow();
  auto it = std::upper_bound(groups_.begin(), groups_.end(), y, [](int v, const TGroupState& g) { return v < g.Top; });
  const int g = static_cast<int>(it - groups_.begin()) - 1;
  const TGroupState& s = groups_[static_cast<size_t>(g)];
  if (y < s.Top + groupH_) return TTreeRow{g, -1};
  const int item = (y - s.Top - groupH_) / itemH_;
  if (!s.Expanded || item >= s.Items) return TTreeRow();
  return TTreeRow{g, item};
}

// Scrolls by as little as needed: with a page of 100 at position 0, a row from 120 to 136 moves
// the position to 36. A row already in full view changes nothing.
void TTreeList::ScrollIntoView(const TTreeRow& row) {
  if (!row.Valid() || VisibleIndexOf(row) < 0) return;
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  const int page = std::max<int>(rc.bottom - headerH_, 0);
  const int top = RowTop(row), bottom = top + RowHeight(row);
  int y = scrollY_;
  if (top < y) y = top;
  else if (bottom > y + page) y = bottom - page;
  ScrollTo(y);
}

// Clamps the position, so callers may pass values past either end; with 500 pixels of content and
// a page of 200, 500 becomes 300. An unchanged position causes no repaint.
void TTreeList::ScrollTo(int y) {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  const int page = std::max<int>(rc.bottom - headerH_, 0);
  y = std::max(0, std::min(y, std::max(ContentHeight() - page, 0)));
  if (y == scrollY_) return;
  scrollY_ = y;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, scrollY_, 0};
  ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  Invalidate();
}

int TTreeList::TopRow() const { return VisibleIndexOf(RowAtY(scrollY_)); }

// Measured in item rows, and at least 1 so that the page keys still move in a window too low for a
// whole row.
int TTreeList::PageRows() const {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  return std::max(1, static_cast<int>(rc.bottom - headerH_) / std::max(itemH_, 1));
}

// Adds up the widths in display order, in content pixels. With widths {200, 80, 60} and order {2,
// 0, 1}, column 1 starts at 60 + 200 = 260.
int TTreeList::ColumnLeft(int column) const {
  int x = 0;
  for (int c : order_) {
    if (c == column) return x;
    x += widths_[static_cast<size_t>(c)];
  }
  return x;
}

// At 96 DPI this is 38 pixels for a group and 54 for an item, 2 more than the right edge of
// `CheckRect`. The same steps of 4 and 16 are repeated in `ButtonRect`, `CheckRect` and the lines
// of `PaintRow`, so they have to change together.
int TTreeList::Indent(const TTreeRow& row) const {
  // [button][check] for a group; [one level][check] for an item; then a gap.
  return Scale(4) + Scale(16) + (row.IsGroup() ? 0 : Scale(16)) + Scale(18);
}

// The x is in content pixels, the y follows whatever `rowTop` is given in: `HitTest` passes a
// content position, while `PaintRow` passes a client one and then shifts the result by
// `-scrollX_`. `CheckRect` works the same way.
RECT TTreeList::ButtonRect(const TTreeRow& row, int rowTop) const {
  const int size = Scale(9);
  const int cx = ColumnLeft(0) + Scale(4) + Scale(8);
  const int cy = rowTop + RowHeight(row) / 2;
  return RECT{cx - size / 2, cy - size / 2, cx - size / 2 + size, cy - size / 2 + size};
}

RECT TTreeList::CheckRect(const TTreeRow& row, int rowTop) const {
  const int size = Scale(16);
  const int x = ColumnLeft(0) + Scale(4) + Scale(16) + (row.IsGroup() ? 0 : Scale(16));
  const int y = rowTop + (RowHeight(row) - size) / 2;
  return RECT{x, y, x + size, y + size};
}

TTreeHit TTreeList::HitTest(int x, int y) const {
  TTreeHit hit;
  if (y < headerH_) return hit;
  // Client pixels become content pixels: y 50 under a header of 24, scrolled by 100, is 126.
  const int cy = y - headerH_ + scrollY_, cx = x + scrollX_;
  hit.Row = RowAtY(cy);
  if (!hit.Row.Valid()) return hit;
  int left = 0;
  for (int c : order_) {
    const int w = widths_[static_cast<size_t>(c)];
    if (cx >= left && cx < left + w) hit.Column = c;
    left += w;
  }
  // Right of the last column the row is still reported but no part, so a click there selects the
  // row.
  if (hit.Column < 0) return hit;
  hit.Part = TTreePart::Cell;
  if (hit.Column == 0) {
    const int top = RowTop(hit.Row);
    const POINT p{cx, cy};
    RECT button = ButtonRect(hit.Row, top);
    ::InflateRect(&button, Scale(3), Scale(3));
    if (hit.Row.IsGroup() && ItemCount(hit.Row.Group) > 0 && ::PtInRect(&button, p)) hit.Part = TTreePart::Button;
    const RECT check = CheckRect(hit.Row, top);
    if (::PtInRect(&check, p)) hit.Part = TTreePart::Check;
  }
  return hit;
}

RECT TTreeList::RowRect(const TTreeRow& row) const {
  if (!Exists() || VisibleIndexOf(row) < 0) return RECT{0, 0, 0, 0};
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  const int top = RowTop(row) - scrollY_ + headerH_;
  return RECT{0, top, rc.right, top + RowHeight(row)};
}

void TTreeList::InvalidateRow(const TTreeRow& row) {
  if (!Exists() || !row.Valid()) return;
  const RECT r = RowRect(row);
  if (r.bottom > r.top) ::InvalidateRect(Handle(), &r, FALSE);
}

void TTreeList::InvalidateGroup(int group) {
  if (!Exists()) return;
  // The group's row and, when unfolded, everything below it on the screen.
  const RECT first = RowRect(TTreeRow{group, -1});
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  if (Expanded(group)) {
    // A group row scrolled above the view has a top over the header's lower edge; the area then
    // starts below the header, at 24 rather than -40 for a header of 24.
    RECT below{0, std::max<LONG>(first.top, headerH_), rc.right, rc.bottom};
    ::InvalidateRect(Handle(), &below, FALSE);
  } else if (first.bottom > first.top) {
    ::InvalidateRect(Handle(), &first, FALSE);
  }
}

// Has to match `PaintRow`: the same bold font for a group's first column, 4 pixels of margin at
// each side, and the indent in column 0. Otherwise a fitted column would cut its texts with an
// ellipsis.
int TTreeList::CellTextWidth(const TTreeRow& row, int column) {
  if (!source_ || !Exists()) return 0;
  TWindowDC own(Handle());
  const HDC dc = own.Get();
  const bool bold = row.IsGroup() && column == 0 && boldFont_;
  HGDIOBJ old = ::SelectObject(dc, bold ? boldFont_.Get() : (font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT)));
  const std::wstring text = Widen(source_->CellText(row, column));
  SIZE sz{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  ::SelectObject(dc, old);
  return sz.cx + Scale(8) + (column == 0 ? Indent(row) : 0);
}

// Measures from the top row to the lower edge of the window, so the work depends on the window's
// height and not on the length of the list. Longer texts further down do not count, and the result
// is at least 24 pixels at 96 DPI.
void TTreeList::FitColumn(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  int widest = Scale(24);
  for (int r = std::max(TopRow(), 0); r < rows_; ++r) {
    const TTreeRow row = RowAt(r);
    if (RowTop(row) - scrollY_ > rc.bottom) break;
    widest = std::max(widest, CellTextWidth(row, column));
  }
  SetColumnWidth(column, widest);
}

void TTreeList::PaintCheck(HDC dc, const RECT& r, TTreeCheck state, bool hot) {
  if (HighContrastOn()) {
    // The pictures and the theme's boxes are in colours of their own.
    RECT box = r;
    ::InflateRect(&box, -Scale(1), -Scale(1));
    DrawContrastCheck(dc, box,
                      state == tcChecked ? TContrastCheck::Checked
                                         : state == tcMixed ? TContrastCheck::Mixed : TContrastCheck::Unchecked,
                      IsWindowEnabled(Handle()) != FALSE);
    return;
  }
  if (checks_ && checks_->Count() >= 3) {
    // The hot pictures follow the three plain ones in the same order: state 1 under the mouse uses
    // picture 4. A list with fewer than six shows the plain picture.
    const int index = static_cast<int>(state) + (hot && checks_->Count() >= 6 ? 3 : 0);
    checks_->Draw(dc, index, r.left + (r.right - r.left - checks_->ImageWidth()) / 2,
                  r.top + (r.bottom - r.top - checks_->ImageHeight()) / 2, !IsWindowEnabled(Handle()));
    return;
  }
  if (VisualStylesOn()) {
    if (HTHEME theme = ButtonTheme()) {
      int part = state == tcChecked ? CBS_CHECKEDNORMAL : state == tcMixed ? CBS_MIXEDNORMAL : CBS_UNCHECKEDNORMAL;
      // In the theme's check box states the hot one directly follows the normal one of the same
      // mark.
      if (hot) part += 1;
      ::DrawThemeBackground(theme, dc, BP_CHECKBOX, part, &r, nullptr);
      return;
    }
  }
  RECT box = r;
  ::InflateRect(&box, -Scale(1), -Scale(1));
  UINT flags = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (state == tcChecked) flags |= DFCS_CHECKED;
  // Replaces the flags instead of adding to them, so the hot flag has to come afterwards.
  if (state == tcMixed) flags = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
  if (hot) flags |= DFCS_HOT;
  ::DrawFrameControl(dc, &box, DFC_BUTTON, flags);
}

void TTreeList::PaintButton(HDC dc, const RECT& r, bool expanded) {
  TBrush frame(::CreateSolidBrush(ColorToRGB(ContrastColor(clBtnShadow, COLOR_WINDOWTEXT))));
  TBrush face(::CreateSolidBrush(ColorToRGB(OwnColor(RGB(0xFF, 0xFF, 0xFF), COLOR_WINDOW))));
  ::FillRect(dc, &r, face.Get());
  ::FrameRect(dc, &r, frame.Get());
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // At 96 DPI a button of 9 pixels gives arms of 9 / 2 - 2 = 2, a sign 5 pixels wide around the
  // centre.
  const int arm = (r.right - r.left) / 2 - Scale(2);
  TBrush sign(::CreateSolidBrush(ColorToRGB(clWindowText)));
  RECT h{cx - arm, cy, cx + arm + 1, cy + 1};
  ::FillRect(dc, &h, sign.Get());
  if (!expanded) {
    RECT v{cx, cy - arm, cx + 1, cy + arm + 1};
    ::FillRect(dc, &v, sign.Get());
  }
}

// `y` is the row's top in client pixels. The selection goes down first, then the grid line, then
// the cells on top of them. Both stop at `contentRight`, the edge of the last column, and the
// selection leaves the bottom pixel to the grid line.
void TTreeList::PaintRow(HDC dc, const TTreeRow& row, int y, const RECT& client) {
  const int h = RowHeight(row);
  const COLORREF bg = ColorToRGB(Color());
  const int contentRight = std::max<int>(ContentWidth() - scrollX_, 0);
  const bool contrast = HighContrastOn();
  const bool focused = row == selected_ && ::GetFocus() == Handle();
  // In high contrast the focused selection is the highlight with its text colour.
  const bool inverted = contrast && focused;
  COLORREF textRgb = ColorToRGB(IsWindowEnabled(Handle()) ? clWindowText : clGrayText);
  if (row == selected_) {
    const COLORREF hl = ColorToRGB(focused ? clHighlight : ContrastColor(clBtnShadow, COLOR_HIGHLIGHT));
    RECT sel{0, y, contentRight, y + h - 1};
    // The highlight is mixed into the background at 80 of 255 with the focus and 56 of 255
    // without, so the normal text colour stays readable. In high contrast nothing is mixed: an
    // unfocused selection is just framed.
    FillSolid(dc, sel, contrast ? (inverted ? hl : bg) : Blend(hl, bg, focused ? 0x50 : 0x38));
    TBrush frame(::CreateSolidBrush(hl));
    ::FrameRect(dc, &sel, frame.Get());
    if (inverted) textRgb = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (focused && FocusMarkShown()) {
      RECT fr = sel;
      ::InflateRect(&fr, -1, -1);
      ::SetTextColor(dc, RGB(0, 0, 0));
      DrawFocusMark(dc, fr, textRgb);
    }
  }
  // The horizontal grid line under the row.
  RECT grid{0, y + h - 1, contentRight, y + h};
  FillSolid(dc, grid, ColorToRGB(ContrastColor(gridColor_, COLOR_GRAYTEXT)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, textRgb);
  const COLORREF lines = inverted ? textRgb : ColorToRGB(ContrastColor(lineColor_, COLOR_GRAYTEXT));
  // Has to equal the middle of `ButtonRect`, 12 pixels into the column at 96 DPI, or the lines
  // would miss the buttons.
  const int levelX = ColumnLeft(0) - scrollX_ + Scale(4) + Scale(8);  // centre of the button column
  for (int c : order_) {
    const int left = ColumnLeft(c) - scrollX_, w = widths_[static_cast<size_t>(c)];
    if (left >= client.right || left + w <= 0) continue;
    const RECT cell{left, y, left + w, y + h};
    // Clipping keeps the lines, check mark and text of a narrow column out of its neighbour.
    // `RestoreDC` undoes it before the next cell.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    RECT text{left + Scale(4), y, left + w - Scale(4), y + h - 1};
    UINT align = DT_LEFT;
    if (c == 0) {
      const int mid = y + h / 2;
      const TGroupState& s = groups_[static_cast<size_t>(row.Group)];
      const bool lastGroup = row.Group == GroupCount() - 1;
      // Root lines join the groups' buttons; the items hang from their group's line.
      if (row.IsGroup()) {
        // The root line starts at the middle of the first group and ends at the middle of the last
        // one; the groups between draw it over their full height. Items carry it on past
        // themselves unless their group is the last.
        DotsV(dc, levelX, row.Group == 0 ? mid : y, lastGroup ? mid : y + h, lines);
        if (s.Items > 0) {
          RECT b = ButtonRect(row, y);
          ::OffsetRect(&b, -scrollX_, 0);
          DotsH(dc, b.right, left + Scale(4) + Scale(16), mid, lines);
          PaintButton(dc, b, s.Expanded);
        } else {
          DotsH(dc, levelX, left + Scale(4) + Scale(16), mid, lines);
        }
      } else {
        if (!lastGroup) DotsV(dc, levelX, y, y + h, lines);
        const int itemX = levelX + Scale(16);
        DotsV(dc, itemX, y, row.Item == s.Items - 1 ? mid : y + h, lines);
        DotsH(dc, itemX, left + Scale(4) + Scale(32), mid, lines);
      }
      RECT check = CheckRect(row, y);
      ::OffsetRect(&check, -scrollX_, 0);
      PaintCheck(dc, check, CheckState(row), row == hot_);
      text.left = left + Indent(row);
    } else {
      // Cells follow the alignment of their header caption. Column 0 is drawn from the left,
      // because the tree parts stand in front of its text.
      const int fmt = columns_[static_cast<size_t>(c)].Format & HDF_JUSTIFYMASK;
      align = fmt == HDF_RIGHT ? DT_RIGHT : fmt == HDF_CENTER ? DT_CENTER : DT_LEFT;
    }
    int64_t part = 0, total = 0;
    if (source_ && row.IsGroup() && source_->GroupShare(row.Group, c, part, total)) {
      const RECT bar = ShareBarRect(RECT{left, y, left + w, y + h - 1}, part, total, Scale(4), Scale(3));
      if (bar.right > bar.left) {
        // Under the size text, which keeps the row's middle: the figure stays readable.
        const COLORREF barRgb = inverted ? textRgb : ColorToRGB(ContrastColor(shareColor_, COLOR_HIGHLIGHT));
        FillSolid(dc, bar, barRgb);
      }
    }
    if (source_) {
      const std::wstring t = Widen(source_->CellText(row, c));
      const bool bold = c == 0 && row.IsGroup() && boldFont_;
      TSelect f(dc, bold ? boldFont_.Get() : nullptr);
      ::DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::RestoreDC(dc, saved);
  }
}

void TTreeList::Paint(HDC dc, const RECT& client) {
  FillSolid(dc, client, ColorToRGB(Color()));
  if (!source_ || groups_.empty()) return;
  // The bold form of the control's font, made again when the font changes.
  if (font_ != boldOf_ || !boldFont_) {
    LOGFONTW lf{};
    if (::GetObjectW(font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf)) {
      lf.lfWeight = FW_BOLD;
      boldFont_.Reset(::CreateFontIndirectW(&lf));
    }
    // Remembers which font the bold one was made from, so a later paint with the same font does
    // not make it again.
    boldOf_ = font_;
  }
  // The top row may be partly scrolled out and then starts above the header's lower edge; the clip
  // keeps it off the header.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, client.left, client.top + headerH_, client.right, client.bottom);
  // From the top row to the first one below the window, so a paint costs as much as the rows in
  // view, however long the list is.
  for (int r = std::max(TopRow(), 0); r < rows_; ++r) {
    const TTreeRow row = RowAt(r);
    const int y = RowTop(row) - scrollY_ + headerH_;
    if (y >= client.bottom) break;
    PaintRow(dc, row, y, client);
  }
  ::RestoreDC(dc, saved);
}

// Clamps the number, so the keys can pass -1 or a row past the end and land on the first or last
// row.
void TTreeList::MoveSelection(int visibleRow) {
  if (rows_ == 0) return;
  Select(RowAt(std::max(0, std::min(visibleRow, rows_ - 1))));
}

void TTreeList::TypeAhead(wchar_t ch) {
  // Leaves out control characters such as Enter, Escape and Backspace, which also arrive as
  // WM_CHAR.
  if (!source_ || rows_ == 0 || ch < L' ') return;
  const ULONGLONG now = ::GetTickCount64();
  if (now - typedAt_ > kTypeAheadMs) typed_.clear();
  typedAt_ = now;
  // The same letter again moves on to the next row that starts with it.
  const bool repeat = typed_.size() == 1 && typed_[0] == static_cast<wchar_t>(std::towlower(ch));
  if (!repeat) typed_ += static_cast<wchar_t>(std::towlower(ch));
  const int start = std::max(VisibleIndexOf(selected_), 0);
  // A single letter starts behind the selected row so that it moves on; a longer text starts at
  // the selected row, which may still match. Typing "d" and "o" quickly looks for "do", while "d"
  // twice stays "d" and goes to the next match. The search wraps round and covers unfolded rows,
  // not folded items.
  const int first = (typed_.size() == 1) ? start + 1 : start;
  for (int k = 0; k < rows_; ++k) {
    const int r = (first + k) % rows_;
    const TTreeRow row = RowAt(r);
    const std::wstring text = Lower(Widen(source_->CellText(row, 0)));
    if (text.compare(0, typed_.size(), typed_) == 0) {
      Select(row);
      return;
    }
  }
}

void TTreeList::OnMouseLeave() {
  if (hot_.Valid()) {
    InvalidateRow(hot_);
    hot_ = TTreeRow();
  }
}

bool TTreeList::OnHeaderNotify(NMHDR* nm, LRESULT& result) {
  // The A and W forms differ in the type of their text, which is not read here, so one cast serves
  // both.
  const NMHEADERW* h = reinterpret_cast<const NMHEADERW*>(nm);
  switch (nm->code) {
    case HDN_ITEMCHANGEDW:
    case HDN_ITEMCHANGEDA:
      // Changes of caption or format from `SyncHeader` are notified too; the mask lets just the
      // width changes through.
      if (h->pitem && (h->pitem->mask & HDI_WIDTH) && h->iItem >= 0 && h->iItem < ColumnCount()) {
        widths_[static_cast<size_t>(h->iItem)] = h->pitem->cxy;
        UpdateScrollBars();
        Invalidate();
      }
      return true;
    case HDN_ITEMCLICKW:
    case HDN_ITEMCLICKA:
      if (OnHeaderClick && h->iItem >= 0 && h->iItem < ColumnCount()) OnHeaderClick(h->iItem);
      return true;
    case HDN_DIVIDERDBLCLICKW:
    case HDN_DIVIDERDBLCLICKA:
      FitColumn(h->iItem);
      return true;
    case HDN_ENDDRAG:
      ::PostMessageW(Handle(), kReadOrder, 0, 0);
      result = FALSE;  // let the header move the column
      return true;
    default:
      return false;
  }
}

// `wp` is a visible row number, which shifts whenever a group is folded or unfolded. The reading
// messages answer -1 for a row that does not exist, the acting ones 0.
LRESULT TTreeList::RemoteMessage(UINT msg, WPARAM wp, LPARAM lp) {
  const TTreeRow row = RowAt(static_cast<int>(wp));
  switch (msg) {
    case TLM_GETROWCOUNT:
      return rows_;
    case TLM_GETROWTEXT: {
      TTreeListText* t = reinterpret_cast<TTreeListText*>(lp);
      if (!row.Valid() || !t || !t->Buffer || t->Capacity <= 0 || !source_) return -1;
      const std::wstring text = Widen(source_->CellText(row, t->Column));
      // One place is kept for the terminating null: a capacity of 10 takes at most 9 characters.
      // The number copied is returned, so a cut text is not reported as such.
      const size_t n = std::min(text.size(), static_cast<size_t>(t->Capacity - 1));
      std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), t->Buffer);
      t->Buffer[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case TLM_GETROWSTATE: {
      if (!row.Valid()) return -1;
      LRESULT s = CheckState(row);
      if (row.IsGroup()) s |= TLS_GROUP;
      if (row.IsGroup() && Expanded(row.Group)) s |= TLS_EXPANDED;
      if (row == selected_) s |= TLS_SELECTED;
      return s;
    }
    case TLM_SETROWCHECK:
      if (!row.Valid()) return 0;
      SetChecked(row, lp != 0);
      return 1;
    case TLM_EXPANDROW:
      if (!row.IsGroup()) return 0;
      SetExpanded(row.Group, lp != 0);
      return 1;
    case TLM_SELECTROW:
      if (!row.Valid()) return 0;
      Select(row);
      return 1;
    default:
      return 0;
  }
}

LRESULT TTreeList::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The driver messages are recognised as one range, so a new one has to be numbered between these
  // two.
  if (msg >= TLM_GETROWCOUNT && msg <= TLM_SELECTROW) return RemoteMessage(msg, wp, lp);
  // A case that breaks also passes the message to `TControl`; one that returns keeps it from
  // there.
  switch (msg) {
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (OnHeaderMessage(reinterpret_cast<NMHDR*>(lp), result)) return result;
      break;
    }
    case kReadOrder:
      ReadColumnOrder();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog handling to leave arrow keys and characters to the list. Tab is not asked
      // for and still moves between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      InvalidateRow(selected_);
      AccRowEvent(EVENT_OBJECT_FOCUS, selected_);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRow(selected_);
      return 0;
    case WM_UPDATEUISTATE:
      InvalidateRow(selected_);
      break;
    case WM_THEMECHANGED:
    case WM_DESTROY:
      CloseButtonTheme();
      break;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wp));
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wp));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wp));
      return 0;
    // The second press of a double click arrives as its own message in place of a button-down.
    // Handling both alike makes quick clicks on a check box or fold button count one by one.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnMouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONDOWN:
      OnRightDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_CONTEXTMENU:
      OnMenuKeyOrClick(lp);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      break;
    case WM_KEYDOWN:
      if (OnKeyDown(wp)) return 0;
      break;
    case WM_CHAR:
      OnChar(static_cast<wchar_t>(wp));
      return 0;
    default:
      break;
  }
  return TControl::HandleMessage(msg, wp, lp);
}

bool TTreeList::OnHeaderMessage(NMHDR* nm, LRESULT& result) {
  return nm && nm->hwndFrom == header_ && OnHeaderNotify(nm, result);
}

void TTreeList::ReadColumnOrder() {
  if (!header_ || order_.empty()) return;
  std::vector<int> order(order_.size());
  // If the header does not answer, the old order is kept.
  if (::SendMessageW(header_, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data())))
    order_ = order;
  Invalidate();
}

void TTreeList::OnVScroll(WORD code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(Handle(), SB_VERT, &si);
  int y = scrollY_;
  switch (code) {
    case SB_LINEUP: y -= itemH_; break;
    case SB_LINEDOWN: y += itemH_; break;
    case SB_PAGEUP: y -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: y += static_cast<int>(si.nPage); break;
    case SB_TOP: y = 0; break;
    case SB_BOTTOM: y = ContentHeight(); break;
    case SB_THUMBTRACK:
    // The position comes from the 32-bit track position, because the one packed into the message
    // has 16 bits and would wrap beyond 65535 pixels.
    case SB_THUMBPOSITION: y = si.nTrackPos; break;
    default: break;
  }
  ScrollTo(y);
}

void TTreeList::OnHScroll(WORD code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(Handle(), SB_HORZ, &si);
  int x = scrollX_;
  switch (code) {
    case SB_LINELEFT: x -= Scale(16); break;
    case SB_LINERIGHT: x += Scale(16); break;
    case SB_PAGELEFT: x -= static_cast<int>(si.nPage); break;
    case SB_PAGERIGHT: x += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = si.nTrackPos; break;
    default: break;
  }
  // Stored as it is; `UpdateScrollBars` clamps it and moves the header along.
  scrollX_ = x;
  UpdateScrollBars();
  Invalidate();
}

void TTreeList::OnWheel(int delta) {
  // A fine-grained wheel sends parts of a notch: they add up until a whole one scrolls.
  wheelRest_ += delta;
  // Three messages of 50 add up to 150: one notch of 120 scrolls and 30 remain. The division cuts
  // towards zero, so turning the other way works the same with negative rests.
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  // Stays at 3 if the system setting cannot be read.
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const int step = lines == WHEEL_PAGESCROLL ? PageRows() * itemH_ : static_cast<int>(lines) * itemH_;
  ScrollTo(scrollY_ - notches * step);
}

void TTreeList::OnMouseDown(int x, int y, bool doubleClick) {
  ::SetFocus(Handle());
  const TTreeHit hit = HitTest(x, y);
  if (!hit.Row.Valid()) return;
  // Folding by the button leaves the selection alone unless it lies inside the group, in which
  // case `SetExpanded` moves it.
  if (hit.Part == TTreePart::Button) {
    SetExpanded(hit.Row.Group, !Expanded(hit.Row.Group));
    return;
  }
  if (hit.Part == TTreePart::Check) {
    Select(hit.Row);
    ToggleCheck(hit.Row);
    return;
  }
  Select(hit.Row);
  if (doubleClick) {
    if (hit.Row.IsGroup()) SetExpanded(hit.Row.Group, !Expanded(hit.Row.Group));
    else if (OnItemDblClick) OnItemDblClick(hit.Row);
  }
}

void TTreeList::OnRightDown(int x, int y) {
  // A right click does not select: the menu is about the row under the mouse.
  ::SetFocus(Handle());
  rightClicked_ = HitTest(x, y).Row;
}

void TTreeList::OnMenuKeyOrClick(LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  TTreeRow row;
  // The menu key sends -1 in place of a position; a mouse click sends screen coordinates. Without
  // a selected row `RowRect` is empty, so the menu opens near the top left corner and the handler
  // gets an invalid row.
  if (lp == -1) {
    // The menu key: the selected row, the menu at its left end.
    row = selected_;
    const RECT r = RowRect(row);
    pt = POINT{r.left + Scale(24), r.bottom};
    ::ClientToScreen(Handle(), &pt);
  } else {
    POINT client = pt;
    ::ScreenToClient(Handle(), &client);
    row = HitTest(client.x, client.y).Row;
  }
  if (OnContextMenu) OnContextMenu(row, pt);
}

void TTreeList::OnMouseMove(int x, int y) {
  const TTreeHit hit = HitTest(x, y);
  // A row is hot just while the mouse is over its check box, and repainting happens when that
  // changes, not at each mouse move.
  const TTreeRow hot = hit.Part == TTreePart::Check ? hit.Row : TTreeRow();
  if (hot != hot_) {
    InvalidateRow(hot_);
    hot_ = hot;
    InvalidateRow(hot_);
  }
}

// Returns true for the keys the tree uses, even when they change nothing, so they do not go on to
// `TControl`. Without a selection `current` is -1, and Up and Down then start at the first row.
bool TTreeList::OnKeyDown(WPARAM key) {
  const int current = VisibleIndexOf(selected_);
  switch (key) {
    case VK_UP: MoveSelection(current < 0 ? 0 : current - 1); return true;
    case VK_DOWN: MoveSelection(current < 0 ? 0 : current + 1); return true;
    case VK_PRIOR: MoveSelection(current - PageRows()); return true;
    case VK_NEXT: MoveSelection(current < 0 ? PageRows() : current + PageRows()); return true;
    case VK_HOME: MoveSelection(0); return true;
    case VK_END: MoveSelection(rows_ - 1); return true;
    case VK_SPACE:
      if (selected_.Valid()) ToggleCheck(selected_);
      return true;
    case VK_LEFT:
      if (!selected_.Valid()) return true;
      // Left folds a selected group, while on an item it goes up to the group; a second press then
      // folds it.
      if (selected_.IsGroup()) SetExpanded(selected_.Group, false);
      else Select(TTreeRow{selected_.Group, -1});
      return true;
    case VK_RIGHT:
      if (!selected_.IsGroup()) return true;
      if (!Expanded(selected_.Group)) SetExpanded(selected_.Group, true);
      else if (ItemCount(selected_.Group) > 0) Select(TTreeRow{selected_.Group, 0});
      return true;
    case VK_ADD:
      if (selected_.IsGroup()) SetExpanded(selected_.Group, true);
      return true;
    case VK_SUBTRACT:
      if (selected_.Valid()) SetExpanded(selected_.Group, false);
      return true;
    default:
      return false;
  }
}

void TTreeList::OnChar(wchar_t ch) {
  // Space toggles the check mark (on its key); every other character searches.
  if (ch != L' ') TypeAhead(ch);
}

HTHEME TTreeList::ButtonTheme() {
  // Opened once for the window, not for every check box a paint draws; a theme change closes it.
  if (!themeAsked_) {
    // Set even when no theme is found, so a system without one is not asked again for each check
    // box.
    themeAsked_ = true;
    buttonTheme_.Reset(::OpenThemeData(Handle(), L"BUTTON"));
  }
  return buttonTheme_.Get();
}

void TTreeList::CloseButtonTheme() {
  buttonTheme_.Reset();
  themeAsked_ = false;
}

}  // namespace tnx
