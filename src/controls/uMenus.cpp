// Popup menus.
#include "uMenus.h"

#include "uUnicode.h"

namespace tnx {

// Keeps a popup menu in two halves joined by an item id: the system menu holds caption and enabled
// state, while items_ holds name and click handler. Add fills both halves, and the setters change
// just the system's half. Popup gets the chosen id back from the system and passes it to Click,
// which looks up the handler.
TPopupMenu::TPopupMenu() : menu_(::CreatePopupMenu()) {}

int TPopupMenu::Add(const std::string& name, const std::string& caption, std::function<void()> onClick) {
  const int id = nextId_++;
  ::AppendMenuW(menu_.Get(), MF_STRING, static_cast<UINT_PTR>(id), Widen(caption).c_str());
  items_.push_back(TItem{id, name, std::move(onClick)});
  return id;
}

void TPopupMenu::AddSeparator() { ::AppendMenuW(menu_.Get(), MF_SEPARATOR, 0, nullptr); }

// ModifyMenuW replaces the item's state along with its text, so the grey state is read back and
// passed again; without it a disabled item would come back enabled.
void TPopupMenu::SetCaption(int id, const std::string& caption) {
  ::ModifyMenuW(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND | MF_STRING | (Enabled(id) ? 0 : MF_GRAYED),
                static_cast<UINT_PTR>(id), Widen(caption).c_str());
}

void TPopupMenu::SetEnabled(int id, bool on) {
  ::EnableMenuItem(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// An id the menu does not hold gives -1 and counts as disabled.
bool TPopupMenu::Enabled(int id) const {
  const UINT s = ::GetMenuState(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND);
  return s != static_cast<UINT>(-1) && !(s & (MF_GRAYED | MF_DISABLED));
}

int TPopupMenu::IdOf(const std::string& name) const {
  for (const TItem& i : items_)
    if (i.name == name) return i.id;
  return 0;
}

std::string TPopupMenu::Caption(int id) const {
  wchar_t buf[256] = {};
  const int n = ::GetMenuStringW(menu_.Get(), static_cast<UINT>(id), buf, 256, MF_BYCOMMAND);
  return Narrow(buf, static_cast<size_t>(n > 0 ? n : 0));
}

int TPopupMenu::Popup(HWND owner, int x, int y) {
  // The owner must be the foreground window, or the menu does not close when clicked beside.
  ::SetForegroundWindow(owner);
  // TPM_RETURNCMD makes the call return the id instead of posting WM_COMMAND, so the handler runs
  // below, after the menu has closed.
  const int id = static_cast<int>(
      ::TrackPopupMenuEx(menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, owner, nullptr));
  ::PostMessageW(owner, WM_NULL, 0, 0);
  if (id) Click(id);
  return id;
}

int TPopupMenu::PopupBelow(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  return Popup(::GetAncestor(control, GA_ROOT), r.left, r.bottom);
}

bool TPopupMenu::Click(int id) {
  if (!Enabled(id)) return false;
  for (const TItem& i : items_)
    if (i.id == id) {
      if (i.onClick) i.onClick();
      return true;
    }
  return false;
}

}  // namespace tnx
