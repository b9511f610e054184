// The report-style list view.
#include "uListView.h"

#include <commctrl.h>

#include "uForm.h"
#include "uImageList.h"
#include "uUnicode.h"

namespace tnx {

// Wraps the common-controls report list in calls by row and column. It works in two modes: with
// virtualText_ set, the control stores no text and asks for each cell through LVN_GETDISPINFOW;
// otherwise AddItem and SetItemText store the rows in the control. Create turns the option fields,
// as they stand at that moment, into window styles, and LVS_OWNERDATA cannot be switched on later,
// so virtualText_ has to be set first. OnNotify turns the control's state changes into
// OnItemChecked and OnSelect.
bool TListView::Create(HWND parent, int id, const RECT& r) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL;
  if (virtualText_) style |= LVS_OWNERDATA;
  if (!headerClicks_) style |= LVS_NOSORTHEADER;
  if (!CreateCommon(WC_LISTVIEWW, parent, style, WS_EX_CLIENTEDGE, id, r)) return false;
  DWORD ex = LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
  if (checkBoxes_) ex |= LVS_EX_CHECKBOXES;
  if (gridLines_) ex |= LVS_EX_GRIDLINES;
  if (rowSelect_) ex |= LVS_EX_FULLROWSELECT;
  ListView_SetExtendedListViewStyle(Handle(), ex);
  return true;
}

void TListView::AddColumn(const TListColumn& column) {
  std::wstring caption = Widen(column.caption);
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.fmt = column.format;
  c.cx = ::MulDiv(column.width, ControlDpi(), 96);
  c.pszText = &caption[0];
  if (column.minWidth) {
    c.mask |= LVCF_MINWIDTH;
    c.cxMin = ::MulDiv(column.minWidth, ControlDpi(), 96);
  }
  ::SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(ColumnCount()), reinterpret_cast<LPARAM>(&c));
}

void TListView::SetFormDpi(int dpi) {
  const int before = ControlDpi();
  TControl::SetFormDpi(dpi);
  if (!Exists() || dpi == before) return;
  // Each column keeps its share: widths the user dragged too.
  for (int c = 0; c < ColumnCount(); ++c) {
    const int w = static_cast<int>(::SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, c, 0));
    ::SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, c, MAKELPARAM(::MulDiv(w, dpi, before), 0));
  }
}

void TListView::FillLastColumn() {
  const int n = ColumnCount();
  if (n == 0) return;
  RECT client;
  ::GetClientRect(Handle(), &client);
  int others = 0;
  for (int c = 0; c < n - 1; ++c) others += static_cast<int>(::SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, c, 0));
  const int last = static_cast<int>(::SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, n - 1, 0));
  const int rest = static_cast<int>(client.right - client.left) - others;
  if (rest > last) ::SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, n - 1, MAKELPARAM(rest, 0));
}

void TListView::SetColumnCaption(int column, const std::string& caption) {
  std::wstring w = Widen(caption);
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = &w[0];
  ::SendMessageW(Handle(), LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
}

int TListView::ColumnCount() const {
  HWND header = ListView_GetHeader(Handle());
  return header ? Header_GetItemCount(header) : 0;
}

void TListView::SetSmallImages(const TImageList* images) {
  ListView_SetImageList(Handle(), images ? images->Handle() : nullptr, LVSIL_SMALL);
}

int TListView::AddItem(const std::string& caption, LPARAM data) {
  std::wstring w = Widen(caption);
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  // The current count as index appends the row at the end.
  it.iItem = Count();
  it.pszText = &w[0];
  it.lParam = data;
  it.iImage = I_IMAGENONE;
  // The control sends LVN_ITEMCHANGED from inside the insert, so the flag keeps a new row's first
  // check state from reaching OnItemChecked.
  filling_ = true;
  const int row = static_cast<int>(::SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  filling_ = false;
  return row;
}

void TListView::SetItemText(int row, int column, const std::string& text) {
  std::wstring w = Widen(text);
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = &w[0];
  ::SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

std::string TListView::ItemText(int row, int column) const {
  // In virtual mode the text comes straight from the callback, without a round trip through the
  // control.
  if (virtualText_) return virtualText_(row, column);
  // Text beyond 1023 characters is cut off, as the last place holds the terminator.
  wchar_t buf[1024] = {};
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = buf;
  it.cchTextMax = 1024;
  const LRESULT n = ::SendMessageW(Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
  return Narrow(buf, static_cast<size_t>(n > 0 ? n : 0));
}

void TListView::SetItemImage(int row, int image) {
  LVITEMW it{};
  it.mask = LVIF_IMAGE;
  it.iItem = row;
  // Any negative index means no image; ItemImage turns the stored I_IMAGENONE back into -1.
  it.iImage = image < 0 ? I_IMAGENONE : image;
  ::SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

int TListView::ItemImage(int row) const {
  LVITEMW it{};
  it.mask = LVIF_IMAGE;
  it.iItem = row;
  ::SendMessageW(Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return it.iImage < 0 ? -1 : it.iImage;
}

LPARAM TListView::ItemData(int row) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  ::SendMessageW(Handle(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return it.lParam;
}

bool TListView::Checked(int row) const { return ListView_GetCheckState(Handle(), row) != 0; }
void TListView::SetChecked(int row, bool on) { ListView_SetCheckState(Handle(), row, on ? TRUE : FALSE); }
void TListView::DeleteItem(int row) { ListView_DeleteItem(Handle(), row); }
void TListView::Clear() { ListView_DeleteAllItems(Handle()); }
int TListView::Count() const { return ListView_GetItemCount(Handle()); }
// LVSICF_NOSCROLL keeps the scroll position when the count changes.
void TListView::SetVirtualCount(int count) { ListView_SetItemCountEx(Handle(), count, LVSICF_NOSCROLL); }
// LVS_SINGLESEL allows one selected row at most, so the first found is the answer; -1 means none.
int TListView::ItemIndex() const { return ListView_GetNextItem(Handle(), -1, LVNI_SELECTED); }

void TListView::SetItemIndex(int row) {
  // Item -1 addresses all rows, so this clears the old selection and a negative row leaves nothing
  // selected. Selecting a row from code also reaches OnSelect, through the same notification as a
  // user's click.
  ListView_SetItemState(Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) {
    ListView_SetItemState(Handle(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(Handle(), row, FALSE);
  }
}

bool TListView::OnNotify(NMHDR* nm, LRESULT& result) {
  result = 0;
  switch (nm->code) {
    case LVN_GETDISPINFOW: {
      NMLVDISPINFOW* di = reinterpret_cast<NMLVDISPINFOW*>(nm);
      if (virtualText_ && (di->item.mask & LVIF_TEXT)) {
        dispBuffer_ = Widen(virtualText_(di->item.iItem, di->item.iSubItem));
        // The copy goes into the control's own buffer and is cut to cchTextMax, terminator
        // included.
        lstrcpynW(di->item.pszText, dispBuffer_.c_str(), di->item.cchTextMax);
      }
      return true;
    }
    case LVN_ITEMCHANGED: {
      const NMLISTVIEW* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
      // An index of -1 speaks of all rows at once, so there is no single row to report.
      if (!(lv->uChanged & LVIF_STATE) || lv->iItem < 0) return true;
      // The check mark is kept as a state image number: 1 is unchecked, 2 is checked, 0 is none
      // yet. Ticking a row goes from 1 to 2 and is reported; 0 to 1 is not.
      const UINT oldCheck = lv->uOldState & LVIS_STATEIMAGEMASK, newCheck = lv->uNewState & LVIS_STATEIMAGEMASK;
      // The first state image a new row gets is not a change of its check mark.
      if (oldCheck != newCheck && oldCheck != 0 && !filling_ && OnItemChecked) OnItemChecked(lv->iItem);
      // Moving the selection from row 2 to row 5 notifies for both, but only row 5, which gains
      // it, reaches OnSelect.
      if ((lv->uOldState ^ lv->uNewState) & LVIS_SELECTED)
        if ((lv->uNewState & LVIS_SELECTED) && OnSelect) OnSelect(lv->iItem);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tnx
