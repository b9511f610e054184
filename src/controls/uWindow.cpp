// The window base: binding, message dispatch, reflected notifications and buffered painting.
#include "uWindow.h"

#include <oleacc.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

#include "uUnicode.h"

namespace tnx {
namespace {
// The windows bound to objects. Kept in the process rather than in a window property: under
// Wine every property read is a round trip to the window server (about 0.1 ms), and each
// message passes through a lookup, often several. Never freed: a window object destroyed
// at the process's end still finds it.
SRWLOCK gBoundLock = SRWLOCK_INIT;
std::unordered_map<HWND, TWindow*>& BoundWindows() {
  static auto* bound = new std::unordered_map<HWND, TWindow*>();
  return *bound;
}
}  // namespace

void ApplyContrastLook(HWND hwnd) {
  const bool on = HighContrastOn();
  ::SetWindowTheme(hwnd, on ? L" " : nullptr, on ? L" " : nullptr);
  // A list view's header is a window of its own that the list made with itself.
  wchar_t cls[32] = {};
  if (::GetClassNameW(hwnd, cls, 32) && lstrcmpiW(cls, WC_LISTVIEWW) == 0)
    if (HWND header = reinterpret_cast<HWND>(::SendMessageW(hwnd, LVM_GETHEADER, 0, 0)))
      ::SetWindowTheme(header, on ? L" " : nullptr, on ? L" " : nullptr);
}

std::string WindowTextUtf8(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  if (n <= 0) return std::string();
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, &w[0], n + 1);
  w.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Narrow(w);
}

void SetWindowTextUtf8(HWND hwnd, const std::string& text) { ::SetWindowTextW(hwnd, Widen(text).c_str()); }

namespace {
bool gClassicLook = false;

std::function<void(const std::string&)>& ExceptionHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}

void ReportException(const char* what) {
  if (ExceptionHandler())
    ExceptionHandler()(what);
  else
    ::OutputDebugStringA((std::string("window exception: ") + what + "\n").c_str());
}

}  // namespace

void SetWindowExceptionHandler(std::function<void(const std::string& message)> handler) {
  ExceptionHandler() = std::move(handler);
}

void ReportWindowException(const char* message) { ReportException(message); }

bool VisualStylesOn() { return !gClassicLook && ::IsThemeActive() && ::IsAppThemed(); }
void SetClassicLook(bool on) { gClassicLook = on; }

TWindow::~TWindow() { DestroyHandle(); }

TWindow* TWindow::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  ::AcquireSRWLockShared(&gBoundLock);
  const auto& bound = BoundWindows();
  const auto it = bound.find(hwnd);
  TWindow* w = it == bound.end() ? nullptr : it->second;
  ::ReleaseSRWLockShared(&gBoundLock);
  return w;
}

HWND TWindow::Handle() const {
  if (!hwnd_ && pending_) const_cast<TWindow*>(this)->Realize();
  return hwnd_;
}

HWND TWindow::ParentHandle() const {
  if (hwnd_) return ::GetParent(hwnd_);
  return pending_ ? pending_->parent : nullptr;
}

bool TWindow::Defer(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, int id, const RECT& r,
                    const std::string& text) {
  if (!drawnByParent_ || realizing_ || !(style & WS_CHILD) || !CanDrawChildren(parent)) return false;
  pending_.reset(new TPending{className, parent, style, exStyle, id, r, text, (style & WS_DISABLED) == 0});
  drawnParent_ = FromHandle(parent);
  drawnParent_->drawn_.push_back(this);
  Invalidate();
  return true;
}

void TWindow::Realize() {
  std::unique_ptr<TPending> p = std::move(pending_);
  LeaveDrawingParent();
  const DWORD style = (p->style & ~WS_DISABLED) | (p->enabled ? 0 : WS_DISABLED);
  realizing_ = true;
  if (own_)
    CreateOwn(p->className.c_str(), p->parent, style, p->exStyle, p->id, p->bounds, p->text);
  else
    CreateCommon(p->className.c_str(), p->parent, style, p->exStyle, p->id, p->bounds, p->text);
  realizing_ = false;
}

void TWindow::LeaveDrawingParent() {
  if (!drawnParent_) return;
  auto& d = drawnParent_->drawn_;
  d.erase(std::remove(d.begin(), d.end(), this), d.end());
  drawnParent_ = nullptr;
}

void TWindow::DestroyHandle() {
  if (pending_) {
    Invalidate();
    pending_.reset();
    LeaveDrawingParent();
  }
  if (hwnd_) ::DestroyWindow(hwnd_);
  // A window of another thread, or one already gone: forget it all the same.
  if (hwnd_) Unbind();
}

void TWindow::Bind(HWND hwnd) {
  hwnd_ = hwnd;
  ::AcquireSRWLockExclusive(&gBoundLock);
  BoundWindows()[hwnd] = this;
  ::ReleaseSRWLockExclusive(&gBoundLock);
  ++gui_detail::gWindows;
  if (drawnByParent_) {
    drawnParent_ = FromHandle(::GetParent(hwnd));
    if (drawnParent_) drawnParent_->drawn_.push_back(this);
  }
}

DWORD TWindow::DrawnStyle(HWND parent, DWORD style) {
  if (!drawnByParent_) return style;
  if (!(style & WS_CHILD) || !CanDrawChildren(parent)) {
    drawnByParent_ = false;
    return style;
  }
  return style & ~WS_VISIBLE;
}

void TWindow::PaintOnParent(HDC dc, const RECT& bounds) {
  if (!own_) return;
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  ::OffsetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
  Paint(dc, RECT{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top});
  ::RestoreDC(dc, saved);
}

bool TWindow::CanDrawChildren(HWND parent) {
  const TWindow* p = FromHandle(parent);
  return p && p->own_;
}

void TWindow::PaintDrawnChildren(HDC dc) {
  for (TWindow* c : drawn_) {
    if (!c->Exists() || !c->drawnShown_) continue;
    const RECT b = c->Bounds();
    TSelect font(dc, c->font_ ? c->font_ : ::GetStockObject(DEFAULT_GUI_FONT));
    c->PaintOnParent(dc, b);
  }
}

void TWindow::Unbind() {
  if (!hwnd_) return;
  ::AcquireSRWLockExclusive(&gBoundLock);
  auto& bound = BoundWindows();
  const auto it = bound.find(hwnd_);
  if (it != bound.end() && it->second == this) bound.erase(it);
  ::ReleaseSRWLockExclusive(&gBoundLock);
  AccDisconnect(acc_);
  LeaveDrawingParent();
  // The controls it drew go with it, as child windows go with their parent.
  for (TWindow* c : drawn_) {
    c->drawnParent_ = nullptr;
    c->pending_.reset();
  }
  drawn_.clear();
  // The control's own procedure back, unless a later subclass sits on top of ours (it calls
  // ours, which then passes everything to the class's procedure).
  if (!own_ && prevProc_ &&
      ::GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TWindow::SubclassProc))
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevProc_));
  prevProc_ = nullptr;
  hwnd_ = nullptr;
  mouseInside_ = false;
  --gui_detail::gWindows;
}

bool TWindow::CreateOwn(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, int id,
                        const RECT& r, const std::string& text, UINT classStyle, const wchar_t* icon) {
  DestroyHandle();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  if (!::GetClassInfoExW(inst, className, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = OwnProc;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = className;
    if (icon) {
      // The class's icons, drawn for each size (never scaled from one): kept for the process.
      wc.hIcon = static_cast<HICON>(::LoadImageW(inst, icon, IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                 ::GetSystemMetrics(SM_CYICON), 0));
      wc.hIconSm = static_cast<HICON>(::LoadImageW(inst, icon, IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), 0));
    }
    // Another thread may have registered it meanwhile.
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  own_ = true;
  if (Defer(className, parent, style, exStyle, id, r, text)) return true;
  style = DrawnStyle(parent, style);
  HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr;
  HWND h = ::CreateWindowExW(exStyle, className, Widen(text).c_str(), style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, menuOrId, inst, this);
  return h != nullptr && hwnd_ == h;
}

bool TWindow::CreateCommon(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, int id,
                           const RECT& r, const std::string& text) {
  DestroyHandle();
  own_ = false;
  if (Defer(className, parent, style, exStyle, id, r, text)) return true;
  style = DrawnStyle(parent, style);
  HWND h = ::CreateWindowExW(exStyle, className, Widen(text).c_str(), style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (!h) return false;
  Bind(h);
  // Subclassed by its procedure, not through the common controls' subclass chain, which looks
  // its data up in a window property at every message.
  prevProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWindow::SubclassProc)));
  if (font_) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (HighContrastOn()) ApplyContrastLook(h);
  return true;
}

LRESULT CALLBACK TWindow::OwnProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* self = FromHandle(hwnd);
  if (!self && msg == WM_NCCREATE) {
    self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    if (self) self->Bind(hwnd);
  }
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  LRESULT r = 0;
  try {
    r = self->Dispatch(msg, wp, lp);
  } catch (const std::exception& e) {
    ReportException(e.what());
    r = ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  if (msg == WM_NCDESTROY) self->Unbind();
  return r;
}

LRESULT CALLBACK TWindow::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* self = FromHandle(hwnd);
  if (!self || self->own_ || !self->prevProc_) {
    // No longer bound, with a later subclass still calling us: the class's own procedure.
    return ::CallWindowProcW(reinterpret_cast<WNDPROC>(::GetClassLongPtrW(hwnd, GCLP_WNDPROC)), hwnd, msg, wp, lp);
  }
  LRESULT r = 0;
  try {
    r = self->Dispatch(msg, wp, lp);
  } catch (const std::exception& e) {
    ReportException(e.what());
    r = self->hwnd_ == hwnd ? self->DefaultHandler(msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
  }
  if (msg == WM_NCDESTROY) self->Unbind();
  return r;
}

LRESULT TWindow::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT reflected = 0;
  if (ReflectToChild(msg, wp, lp, reflected)) return reflected;
  if (msg == WM_MOUSEMOVE && !mouseInside_) {
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd_, 0};
    ::TrackMouseEvent(&tme);
    mouseInside_ = true;
    OnMouseEnter();
  } else if (msg == WM_MOUSELEAVE) {
    mouseInside_ = false;
    OnMouseLeave();
  } else if (msg == WM_SETFOCUS && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD)) {
    // Windows tells no parent when a child takes the focus; the containers that care are told
    // here, before the control handles the message.
    for (HWND p = ::GetParent(hwnd_); p; p = ::GetParent(p)) {
      if (TWindow* w = FromHandle(p)) w->OnDescendantFocus(hwnd_);
      if (!(::GetWindowLongW(p, GWL_STYLE) & WS_CHILD)) break;
    }
  }
  // A child without frame or scroll bars has no non-client area to paint; asking the system to
  // paint it anyway costs every control of a window a round trip to the display at each showing.
  if (msg == WM_NCPAINT && !HasNonClientArea()) return 0;
  if (msg == WM_GETOBJECT && (AccOwn() || !drawn_.empty())) {
    if (const LRESULT r = AccAnswer(acc_, hwnd_, this, wp, lp)) return r;
  }
  return HandleMessage(msg, wp, lp);
}

std::vector<TWindow::TAccPart> TWindow::AccParts() const {
  std::vector<TAccPart> parts;
  if (!hwnd_) return parts;
  for (HWND c = ::GetWindow(hwnd_, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const TWindow* w = FromHandle(c);
    if (w && w->drawnParent_ == this) continue;
    parts.push_back({c, nullptr});
  }
  for (TWindow* d : drawn_) parts.push_back({nullptr, d});
  return parts;
}

int TWindow::AccPartCount() { return static_cast<int>(AccParts().size()); }

bool TWindow::AccDescribe(int part, TAccItem& item) {
  if (part == 0) {
    item.Name = accName_;
    return true;
  }
  const auto parts = AccParts();
  if (part < 1 || part > static_cast<int>(parts.size())) return false;
  const TAccPart& p = parts[part - 1];
  if (p.Window) {
    item.Window = p.Window;
    return true;
  }
  // A control without a window: it says what it is, its parent where it is.
  TWindow* d = p.Drawn;
  d->AccDescribe(0, item);
  if (item.Name.empty()) item.Name = StripAccelerator(d->Text());
  if (item.Role == 0) item.Role = ROLE_SYSTEM_STATICTEXT;
  item.State |= STATE_SYSTEM_READONLY;
  if (!d->Visible() || !Showing()) item.State |= STATE_SYSTEM_INVISIBLE;
  item.Screen = d->Bounds();
  ::MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&item.Screen), 2);
  return true;
}

bool TWindow::AccDoDefault(int part) {
  (void)part;
  return false;
}

int TWindow::AccFocusPart() { return hwnd_ && ::GetFocus() == hwnd_ ? 0 : -1; }

int TWindow::AccPartAt(POINT screen) {
  if (!hwnd_) return -1;
  POINT p = screen;
  ::ScreenToClient(hwnd_, &p);
  RECT client;
  ::GetClientRect(hwnd_, &client);
  if (!::PtInRect(&client, p)) return -1;
  const auto parts = AccParts();
  for (size_t i = 0; i < parts.size(); ++i) {
    RECT r{};
    if (parts[i].Window) {
      if (!::IsWindowVisible(parts[i].Window)) continue;
      ::GetWindowRect(parts[i].Window, &r);
      ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    } else {
      if (!parts[i].Drawn->Visible()) continue;
      r = parts[i].Drawn->Bounds();
    }
    if (::PtInRect(&r, p)) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool TWindow::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  TWindow* child = nullptr;
  switch (msg) {
    case WM_COMMAND:
      if (lp && (child = FromHandle(reinterpret_cast<HWND>(lp))) && child != this) {
        result = 0;
        return child->OnCommand(HIWORD(wp));
      }
      return false;
    case WM_NOTIFY: {
      NMHDR* nm = reinterpret_cast<NMHDR*>(lp);
      if (nm && (child = FromHandle(nm->hwndFrom)) && child != this) {
        result = 0;
        return child->OnNotify(nm, result);
      }
      return false;
    }
    case WM_DRAWITEM: {
      DRAWITEMSTRUCT* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (dis && dis->CtlType != ODT_MENU && (child = FromHandle(dis->hwndItem)) && child != this) {
        result = TRUE;
        return child->OnDrawItem(dis);
      }
      return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if ((child = FromHandle(reinterpret_cast<HWND>(lp))) && child != this) {
        HBRUSH b = child->OnCtlColor(reinterpret_cast<HDC>(wp));
        if (b) {
          result = reinterpret_cast<LRESULT>(b);
          return true;
        }
      }
      return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lp && (child = FromHandle(reinterpret_cast<HWND>(lp))) && child != this) {
        result = 0;
        return child->OnScroll(msg, LOWORD(wp));
      }
      return false;
    default:
      return false;
  }
}

LRESULT TWindow::DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) {
  return own_ || !prevProc_ ? ::DefWindowProcW(hwnd_, msg, wp, lp) : ::CallWindowProcW(prevProc_, hwnd_, msg, wp, lp);
}

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (own_) {
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        PaintBuffered();
        return 0;
      case WM_PRINTCLIENT: {
        RECT rc;
        ::GetClientRect(hwnd_, &rc);
        Paint(reinterpret_cast<HDC>(wp), rc);
        if (!drawn_.empty()) PaintDrawnChildren(reinterpret_cast<HDC>(wp));
        return 0;
      }
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp)) Invalidate();
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case WM_SETTEXT: {
        const LRESULT r = DefaultHandler(msg, wp, lp);
        Invalidate();
        return r;
      }
      default:
        break;
    }
  } else if (msg == WM_SETFONT) {
    font_ = reinterpret_cast<HFONT>(wp);
  }
  return DefaultHandler(msg, wp, lp);
}

void TWindow::Paint(HDC dc, const RECT& client) {
  ::FillRect(dc, &client, BackgroundBrush());
}

void TWindow::PaintBuffered() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd_, &ps);
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  if (rc.right > 0 && rc.bottom > 0) {
    const TPaintSurface surface(rc.right, rc.bottom, dc);
    if (HDC buffer = surface.DC()) {
      {
        TSelect font(buffer, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
        Paint(buffer, rc);
      }
      if (!drawn_.empty()) PaintDrawnChildren(buffer);
      ::BitBlt(dc, 0, 0, rc.right, rc.bottom, buffer, 0, 0, SRCCOPY);
    }
  }
  ::EndPaint(hwnd_, &ps);
}

bool TWindow::HasNonClientArea() const {
  const LONG style = ::GetWindowLongW(hwnd_, GWL_STYLE);
  const LONG ex = ::GetWindowLongW(hwnd_, GWL_EXSTYLE);
  if (!(style & WS_CHILD)) return true;
  return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL)) != 0 ||
         (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME)) != 0;
}

int TWindow::Id() const {
  if (pending_) return pending_->id;
  return hwnd_ ? ::GetDlgCtrlID(hwnd_) : 0;
}

void TWindow::SetText(const std::string& text) {
  if (pending_) pending_->text = text;
  if (hwnd_) SetWindowTextUtf8(hwnd_, text);
  if (drawnByParent_) Invalidate();
}

std::string TWindow::Text() const {
  if (pending_) return pending_->text;
  return hwnd_ ? WindowTextUtf8(hwnd_) : std::string();
}

void TWindow::SetBounds(int x, int y, int width, int height) {
  if (drawnByParent_) Invalidate();  // where it was
  if (pending_) pending_->bounds = RECT{x, y, x + width, y + height};
  if (hwnd_) ::SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (drawnByParent_) Invalidate();
}

RECT TWindow::Bounds() const {
  RECT r{};
  if (pending_) return pending_->bounds;
  if (!hwnd_) return r;
  ::GetWindowRect(hwnd_, &r);
  HWND parent = ::GetParent(hwnd_);
  if (parent && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int TWindow::Width() const {
  const RECT r = Bounds();
  return r.right - r.left;
}
int TWindow::Height() const {
  const RECT r = Bounds();
  return r.bottom - r.top;
}
int TWindow::ClientWidth() const {
  if (pending_) return Width();
  RECT r{};
  if (hwnd_) ::GetClientRect(hwnd_, &r);
  return r.right;
}
int TWindow::ClientHeight() const {
  if (pending_) return Height();
  RECT r{};
  if (hwnd_) ::GetClientRect(hwnd_, &r);
  return r.bottom;
}

void TWindow::SetVisible(bool visible) {
  if (drawnByParent_) {
    if (drawnShown_ == visible) return;
    drawnShown_ = visible;
    Invalidate();
    return;
  }
  if (hwnd_) ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}
bool TWindow::Visible() const {
  if (drawnByParent_) return Exists() && drawnShown_;
  return hwnd_ && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE);
}
bool TWindow::Showing() const {
  if (drawnByParent_) return Exists() && drawnShown_ && ::IsWindowVisible(ParentHandle());
  return hwnd_ && ::IsWindowVisible(hwnd_);
}
void TWindow::SetEnabled(bool enabled) {
  if (pending_ && pending_->enabled != enabled) {
    pending_->enabled = enabled;
    Invalidate();
  }
  if (hwnd_ && Enabled() != enabled) {
    ::EnableWindow(hwnd_, enabled);
    Invalidate();
  }
}
bool TWindow::Enabled() const {
  if (pending_) return pending_->enabled;
  return hwnd_ && ::IsWindowEnabled(hwnd_);
}
void TWindow::SetFocus() {
  if (hwnd_) ::SetFocus(hwnd_);
}
bool TWindow::Focused() const { return hwnd_ && ::GetFocus() == hwnd_; }

bool TWindow::FocusMarkShown() const {
  // The top-level window's state: Wine keeps it there and gives the children none of it.
  const HWND root = hwnd_ ? ::GetAncestor(hwnd_, GA_ROOT) : nullptr;
  return !root || !(::SendMessageW(root, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}
void TWindow::BringToFront() {
  if (hwnd_) ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
void TWindow::Invalidate() {
  if (drawnByParent_) {
    // Its place in the parent, which draws it.
    if (!Exists()) return;
    const RECT r = Bounds();
    ::InvalidateRect(ParentHandle(), &r, FALSE);
    return;
  }
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}
void TWindow::Update() {
  if (hwnd_) ::UpdateWindow(hwnd_);
}

void TWindow::SetFont(HFONT font) {
  // A window is made with its font, and learns of every WM_SETFONT: the same font again would
  // only repaint it.
  if (Exists() && font == font_) return;
  font_ = font;
  if (hwnd_) ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (drawnByParent_) Invalidate();
}

void TWindow::SetColor(TColor c) {
  color_ = c;
  parentColor_ = false;
  Invalidate();
}

TColor TWindow::Color() const {
  if (parentColor_ && Exists()) {
    if (TWindow* p = FromHandle(ParentHandle())) return p->Color();
    return clBtnFace;
  }
  return color_;
}

void TWindow::SetParentColor(bool on) {
  parentColor_ = on;
  Invalidate();
}

COLORREF TWindow::ParentRgb() const {
  if (Exists())
    if (TWindow* p = FromHandle(ParentHandle())) return ColorToRGB(p->Color());
  return ::GetSysColor(COLOR_BTNFACE);
}

HBRUSH TWindow::BackgroundBrush() {
  const COLORREF rgb = ColorToRGB(Color());
  if (!brush_ || brushRgb_ != rgb) {
    brush_.Reset(::CreateSolidBrush(rgb));
    brushRgb_ = rgb;
  }
  return brush_.Get();
}

}  // namespace tnx
