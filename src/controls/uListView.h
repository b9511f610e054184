// TListView: the system's list view in report style, with check boxes, grid lines, a small
// image list and item data; or virtual (owner data), asking for each row's text as it paints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uControl.h"

namespace tnx {

class TImageList;

struct TListColumn {
  std::string caption;
  int width;  // 96-DPI pixels
  int format = LVCFMT_LEFT;
  int minWidth = 0;
};

class TListView : public TControl {
 public:
  // Settings that shape the window; set them before Create.
  void SetCheckBoxes(bool on) { checkBoxes_ = on; }
  void SetGridLines(bool on) { gridLines_ = on; }
  void SetRowSelect(bool on) { rowSelect_ = on; }
  void SetHeaderClicks(bool on) { headerClicks_ = on; }
  // Virtual rows: `text(row, column)` gives a row's text when it is painted.
  void SetVirtual(std::function<std::string(int row, int column)> text) { virtualText_ = std::move(text); }

  bool Create(HWND parent, int id, const RECT& r) override;
  void AddColumn(const TListColumn& column);
  void SetColumnCaption(int column, const std::string& caption);
  int ColumnCount() const;
  // The last column takes the rest of the list's width (never less than it has), so no empty
  // header cell stands at the right.
  void FillLastColumn();
  void SetSmallImages(const TImageList* images);

  int AddItem(const std::string& caption, LPARAM data = 0);
  void SetItemText(int row, int column, const std::string& text);
  std::string ItemText(int row, int column) const;
  void SetItemImage(int row, int image);  // -1: none
  int ItemImage(int row) const;
  LPARAM ItemData(int row) const;
  bool Checked(int row) const;
  void SetChecked(int row, bool on);
  void DeleteItem(int row);
  void Clear();
  int Count() const;
  void SetVirtualCount(int count);
  int ItemIndex() const;  // the selected row, -1 for none
  void SetItemIndex(int row);

  bool TakesWheel() const override { return true; }

  std::function<void(int row)> OnItemChecked;  // the user or SetChecked changed a check mark
  std::function<void(int row)> OnSelect;       // the selected row changed

  // The columns' widths follow the form's DPI.
  void SetFormDpi(int dpi) override;

 protected:
  bool OnNotify(NMHDR* nm, LRESULT& result) override;

 private:
  bool checkBoxes_ = false, gridLines_ = false, rowSelect_ = true, headerClicks_ = true;
  std::function<std::string(int, int)> virtualText_;
  std::wstring dispBuffer_;
  bool filling_ = false;  // inserting: the check-box state of a new row is no user's change
};

}  // namespace tnx
