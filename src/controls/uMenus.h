// TPopupMenu: a context menu of command items and separators, each item with its own handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uGuiObjects.h"

namespace tnx {

class TPopupMenu {
 public:
  TPopupMenu();
  // Ids start at 1; an item's name is its interface-text key.
  int Add(const std::string& name, const std::string& caption, std::function<void()> onClick);
  void AddSeparator();
  void SetCaption(int id, const std::string& caption);
  void SetEnabled(int id, bool on);
  bool Enabled(int id) const;
  int IdOf(const std::string& name) const;
  std::string Caption(int id) const;
  int Count() const { return static_cast<int>(items_.size()); }
  HMENU Handle() const { return menu_.Get(); }

  // Shows the menu at screen point (x, y) for `owner`, runs the chosen item's handler and
  // returns its id (0 when dismissed).
  int Popup(HWND owner, int x, int y);
  // Under a control: its bottom-left corner.
  int PopupBelow(HWND control);
  // Runs an item as its choice in the menu does; false for a disabled or unknown item.
  bool Click(int id);

 private:
  struct TItem {
    int id;
    std::string name;
    std::function<void()> onClick;
  };
  TMenuHandle menu_;
  std::vector<TItem> items_;
  int nextId_ = 1;
};

}  // namespace tnx
