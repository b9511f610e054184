// TTreeList: a virtual two-level tree list (groups and their items) for very long reports. The
// rows belong to a source behind a callback interface: the control asks for a cell's text when
// it paints it and keeps nothing per item, only a few fields per group. Columns in a header with
// sort glyphs (resizable, draggable, a double click on a divider fits the column), tri-state
// group checks passed down to the items and mixed up from them, the keyboard (arrows, pages,
// Home/End, Space, Left/Right fold, type-ahead), hit testing, a context-menu event and a double
// click on an item. Other processes (the window driver) read and set rows by the TLM_ messages.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uControl.h"

namespace tnx {

class TImageList;

// A row: a group (Item -1) or one of its items.
struct TTreeRow {
  int Group = -1;
  int Item = -1;
  bool Valid() const { return Group >= 0; }
  bool IsGroup() const { return Group >= 0 && Item < 0; }
  bool operator==(const TTreeRow& o) const { return Group == o.Group && Item == o.Item; }
  bool operator!=(const TTreeRow& o) const { return !(*this == o); }
};

enum TTreeCheck { tcUnchecked = 0, tcChecked = 1, tcMixed = 2 };

// What the rows are. Items have no state in the control: their check marks live in the source.
class ITreeListSource {
 public:
  virtual ~ITreeListSource() = default;
  virtual int GroupCount() = 0;
  virtual int ItemCount(int group) = 0;
  // UTF-8 text of a cell, produced when the row is painted or searched.
  virtual std::string CellText(const TTreeRow& row, int column) = 0;
  virtual bool ItemChecked(int group, int item) = 0;
  // A check mark the user set on an item, or that its group passes down.
  virtual void SetItemChecked(int group, int item, bool checked) = 0;
  // The check mark of a group without items (one with items shows theirs).
  virtual bool GroupChecked(int group) = 0;
  // The user set a group's check mark; called before the group passes it down to its items.
  virtual void SetGroupChecked(int group, bool checked) = 0;
  // A group passes its check mark down: every item of it set through the source's rule; returns
  // how many of them are checked afterwards. A source with many items overrides it with one
  // plain loop (a million items in a few milliseconds).
  // A group row's cell that shows its share of a total as a thin bar under its text (the
  // report's sizes); false for none. Items show none.
  virtual bool GroupShare(int group, int column, int64_t& part, int64_t& total) {
    (void)group;
    (void)column;
    (void)part;
    (void)total;
    return false;
  }
  virtual int SetItemsChecked(int group, int items, bool checked) {
    int count = 0;
    for (int i = 0; i < items; ++i) {
      if (ItemChecked(group, i) != checked) SetItemChecked(group, i, checked);
      if (ItemChecked(group, i)) ++count;
    }
    return count;
  }
};

struct TTreeColumn {
  std::string Caption;
  int Width = 100;         // at 96 DPI
  int Format = HDF_LEFT;   // HDF_LEFT, HDF_RIGHT or HDF_CENTER
};

enum class TTreePart { None, Button, Check, Cell };

struct TTreeHit {
  TTreeRow Row;
  int Column = -1;  // the column under the point (its index, not its place)
  TTreePart Part = TTreePart::None;
};

// Messages other processes send (like a list view's). Row numbers count the visible rows from 0.
constexpr UINT TLM_GETROWCOUNT = WM_USER + 0x100;  // -> visible rows
// WPARAM row, LPARAM a TTreeListText in the control's process; -> the text's length (it is cut
// to the buffer, NUL-terminated), -1 for no such row.
constexpr UINT TLM_GETROWTEXT = WM_USER + 0x101;
// WPARAM row -> TLS_ flags, -1 for no such row.
constexpr UINT TLM_GETROWSTATE = WM_USER + 0x102;
// WPARAM row, LPARAM 0 or 1: the check mark as a click sets it (the source's rules run); -> 1 done.
constexpr UINT TLM_SETROWCHECK = WM_USER + 0x103;
// WPARAM row, LPARAM 0 fold, 1 unfold (groups only); -> 1 done.
constexpr UINT TLM_EXPANDROW = WM_USER + 0x104;
// WPARAM row: selects it and scrolls it into view; -> 1 done.
constexpr UINT TLM_SELECTROW = WM_USER + 0x105;

struct TTreeListText {
  int Column;
  int Capacity;  // characters in Buffer, NUL included
  wchar_t* Buffer;
};

// Flags of TLM_GETROWSTATE: the check state in the low two bits (TTreeCheck).
constexpr LRESULT TLS_CHECKMASK = 0x3;
constexpr LRESULT TLS_GROUP = 0x4;
constexpr LRESULT TLS_EXPANDED = 0x8;
constexpr LRESULT TLS_SELECTED = 0x10;

// The share bar of a cell `cell` (its row's grid line excluded): `height` pixels high along
// its bottom, inside `margin` on each side, `part` of `total` of the room between the margins
// (at least a pixel for any part, the whole room at most). Empty (right == left) for none.
RECT ShareBarRect(const RECT& cell, int64_t part, int64_t total, int margin, int height);

class TTreeList : public TControl {
 public:
  TTreeList();
  ~TTreeList() override;

  // Settings; the columns and heights may change at any time.
  void SetSource(ITreeListSource* source) { source_ = source; }
  void SetColumns(const std::vector<TTreeColumn>& columns);
  void SetColumnCaption(int column, const std::string& caption);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  int ColumnWidth(int column) const;  // device pixels
  void SetColumnWidth(int column, int width);  // device pixels
  // Column indices in the order they are shown (the user may drag them).
  std::vector<int> ColumnOrder() const { return order_; }
  void SetColumnOrder(const std::vector<int>& order);
  // Heights at 96 DPI: group rows and item rows.
  void SetRowHeights(int group96, int item96);
  // Check images: 0 unchecked, 1 checked, 2 mixed, and optionally 3 to 5 the same under the
  // mouse. Without a list the system's check boxes are drawn.
  void SetCheckImages(const TImageList* images);
  void SetLineColor(TColor c) { lineColor_ = c; Invalidate(); }
  void SetGridColor(TColor c) { gridColor_ = c; Invalidate(); }
  // The share bars' colour; the highlight colour in high contrast.
  void SetShareColor(TColor c) { shareColor_ = c; Invalidate(); }
  // The sort glyph in the header; -1 shows none.
  void SetSortColumn(int column, bool descending);
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return sortDescending_; }

  bool Create(HWND parent, int id, const RECT& r) override;
  void SetFont(HFONT font) override;

  // Takes the source's rows anew: every group folded, nothing selected, scrolled to the top,
  // the groups' check marks counted from their items.
  void Reset();
  // The source reordered its groups: `order[newIndex]` is the old index. Folds, check counts and
  // the selection follow their groups.
  void GroupsMoved(const std::vector<int>& order);
  // The source changed the items' check marks or order behind the control: count again, repaint.
  void Refresh();

  // Rows as shown, and their state.
  int VisibleRowCount() const;
  TTreeRow RowAt(int visibleRow) const;  // invalid beyond the end
  int VisibleIndexOf(const TTreeRow& row) const;  // -1 when hidden in a folded group
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  int ItemCount(int group) const;
  bool Expanded(int group) const;
  void SetExpanded(int group, bool expanded);
  TTreeCheck CheckState(const TTreeRow& row) const;
  // As a click on the row's check box: the source's rules run, a group passes it down.
  void SetChecked(const TTreeRow& row, bool checked);
  TTreeRow Selected() const { return selected_; }
  void Select(const TTreeRow& row);  // and scrolls it into view
  void ScrollIntoView(const TTreeRow& row);
  int TopRow() const;  // the first visible row at the top of the client area
  int ScrollPos() const { return scrollY_; }
  void ScrollTo(int y);
  // Rows one page moves the selection by.
  int PageRows() const;

  // Memory the control keeps for its rows, in bytes: a few fields per group, nothing per item.
  size_t MemoryUsed() const { return groups_.capacity() * sizeof(TGroupState); }

  TTreeHit HitTest(int x, int y) const;  // client coordinates
  RECT RowRect(const TTreeRow& row) const;  // client coordinates; empty when not shown
  // Width that shows a cell's text whole (with its indent in column 0).
  int CellTextWidth(const TTreeRow& row, int column);
  // Fits a column to the widest text among the rows in view (the divider's double click).
  void FitColumn(int column);

  bool TakesWheel() const override { return true; }
  void Paint(HDC dc, const RECT& client) override;

  // A reader sees an outline whose parts are the rows shown (part n is visible row n-1): named
  // by the first column's text and then each other column as "caption: text", outline items
  // with their check, fold, focus and selection states, checked or unchecked by the default
  // action as by a click on their check box.
  int AccPartCount() override { return rows_; }
  bool AccDescribe(int part, TAccItem& item) override;
  bool AccDoDefault(int part) override;
  int AccFocusPart() override;
  int AccPartAt(POINT screen) override;

  // Events.
  std::function<void(int column)> OnHeaderClick;
  // A right click or the menu key: the row under the mouse (invalid for none), the screen point.
  std::function<void(const TTreeRow& row, POINT screen)> OnContextMenu;
  // A double click on an item row (a group's double click folds or unfolds it).
  std::function<void(const TTreeRow& row)> OnItemDblClick;
  std::function<void(const TTreeRow& row)> OnSelect;
  // A check mark changed through the control (after the source took it).
  std::function<void(const TTreeRow& row)> OnCheck;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool AccOwn() const override { return true; }

 private:
  struct TGroupState {
    int Items = 0;
    int CheckedItems = 0;
    bool OwnCheck = false;   // groups without items
    bool Expanded = false;
    int FirstRow = 0;        // visible index of the group row
    int Top = 0;             // y of the group row in the whole list
  };

  void Layout();           // header and scroll bars after a change of size, columns or rows
  void Recount();          // visible rows and tops of every group
  void UpdateScrollBars();
  int ContentHeight() const;
  int ContentWidth() const;
  int HeaderHeight() const;
  int Scale(int px96) const;
  int RowTop(const TTreeRow& row) const;  // in the whole list
  int RowHeight(const TTreeRow& row) const;
  TTreeRow RowAtY(int y) const;            // in the whole list
  int ColumnLeft(int column) const;        // in the whole list
  int Indent(const TTreeRow& row) const;   // text start in column 0, from the column's left edge
  RECT ButtonRect(const TTreeRow& row, int rowTop) const;
  RECT CheckRect(const TTreeRow& row, int rowTop) const;
  void PaintRow(HDC dc, const TTreeRow& row, int y, const RECT& client);
  void PaintCheck(HDC dc, const RECT& r, TTreeCheck state, bool hot);
  void PaintButton(HDC dc, const RECT& r, bool expanded);
  void ToggleCheck(const TTreeRow& row);
  void MoveSelection(int visibleRow);
  void TypeAhead(wchar_t ch);
  void SyncHeader();
  void CountChecks(int group);
  void InvalidateRow(const TTreeRow& row);
  void AccRowEvent(DWORD event, const TTreeRow& row) const;  // for a row that is shown
  void InvalidateGroup(int group);
  bool OnHeaderNotify(NMHDR* nm, LRESULT& result);
  LRESULT RemoteMessage(UINT msg, WPARAM wp, LPARAM lp);
  void OnMouseLeave() override;
  // The handlers HandleMessage dispatches to.
  bool OnHeaderMessage(NMHDR* nm, LRESULT& result);
  void ReadColumnOrder();
  void OnVScroll(WORD code);
  void OnHScroll(WORD code);
  void OnWheel(int delta);
  void OnMouseDown(int x, int y, bool doubleClick);
  void OnRightDown(int x, int y);
  void OnMenuKeyOrClick(LPARAM lp);  // WM_CONTEXTMENU: a right click, or -1 for the menu key
  void OnMouseMove(int x, int y);
  bool OnKeyDown(WPARAM key);  // false: a key the list leaves to the default handling
  void OnChar(wchar_t ch);
  HTHEME ButtonTheme();  // null without visual styles' button part
  void CloseButtonTheme();

  ITreeListSource* source_ = nullptr;
  std::vector<TTreeColumn> columns_;
  std::vector<int> widths_;  // device pixels
  std::vector<int> order_;
  std::vector<TGroupState> groups_;
  int rows_ = 0;
  int height_ = 0;
  int groupH96_ = 32, itemH96_ = 17;
  int groupH_ = 32, itemH_ = 17;
  const TImageList* checks_ = nullptr;
  TColor lineColor_ = clBtnShadow;
  TColor gridColor_ = clBtnFace;
  TColor shareColor_ = clHighlight;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
  HWND header_ = nullptr;
  int headerH_ = 0;
  int scrollY_ = 0, scrollX_ = 0;
  int wheelRest_ = 0;
  TTreeRow selected_;
  TTreeRow hot_;  // the row whose check box is under the mouse
  TTreeRow rightClicked_;
  bool fitting_ = false;  // a divider's double click is resizing a column
  std::wstring typed_;
  ULONGLONG typedAt_ = 0;
  TFont boldFont_;
  HFONT boldOf_ = nullptr;  // the font boldFont_ was made from
  TBrush background_;
  TThemeHandle buttonTheme_;
  bool themeAsked_ = false;
};

}  // namespace tnx
