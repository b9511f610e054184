// Forms: creation at a fixed client size, layout tables, modal loops and the dialog keys.
#include "uForm.h"

#include <cwctype>

#include "uApplication.h"
#include "uUnicode.h"

namespace tnx {
namespace {
// Runs top-level windows whose contents come from layout tables. CreateForm comes first, since
// Build needs the window, its DPI and its fonts; Build creates the controls and keeps their rows
// in layout_, which ApplyLayout replays at a new DPI and FindControl searches by name. Keys arrive
// through PreTranslate, which tries accelerators and then IsDialogMessageW; that turns Enter and
// Esc into WM_COMMAND, and HandleMessage passes it to ClickControl. ShowModal runs a loop of its
// own until modalResult_ is set, normally by EndModal.
const int kFirstAutoId = 1001;
const wchar_t kFormClass[] = L"TnxForm";

// The caption's accelerator character ("&x"; "&&" is a literal ampersand), 0 for none.
wchar_t AcceleratorOf(const std::wstring& text) {
  // A lone & at the end marks nothing, hence i + 1. In "Save && E&xit" the pair is skipped as a
  // whole and the result is 'X'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return static_cast<wchar_t>(std::towupper(text[i + 1]));
  }
  return 0;
}
}  // namespace

int TControl::ControlDpi() const { return formDpi_ ? formDpi_ : WindowDpi(Handle()); }

int WindowDpi(HWND hwnd) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpi = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpi && hwnd) {
    const UINT d = getDpi(hwnd);
    if (d) return static_cast<int>(d);
  }
  const int d = ::GetDeviceCaps(TWindowDC().Get(), LOGPIXELSY);
  return d > 0 ? d : 96;
}

UINT TForm::ControlIdMessage() {
  // Windows gives every program that registers this string the same number, so another process can
  // send the message.
  static const UINT msg = ::RegisterWindowMessageW(L"TnxControlIdByName");
  return msg;
}

TForm::~TForm() {
  if (modal_) EndModal(mrCancel);
  DestroyHandle();
}

bool TForm::CreateForm(HWND owner, const std::string& caption, int clientWidth, int clientHeight,
                       const TFormStyle& style) {
  app::InitControls();
  style_ = style;
  clientW96_ = clientWidth;
  clientH96_ = clientHeight;
  DWORD ws = WS_CLIPCHILDREN;
  DWORD ex = WS_EX_CONTROLPARENT;
  switch (style.border) {
    case TFormBorder::Dialog:
      ws |= WS_CAPTION | WS_SYSMENU | WS_POPUP;
      ex |= WS_EX_DLGMODALFRAME;
      break;
    case TFormBorder::Single:
      ws |= WS_CAPTION | WS_SYSMENU | WS_OVERLAPPED;
      break;
    case TFormBorder::None:
      ws |= WS_POPUP;
      break;
  }
  if (style.minimizeBox) ws |= WS_MINIMIZEBOX;
  if (style.topMost) ex |= WS_EX_TOPMOST;
  if (style.toolWindow) ex |= WS_EX_TOOLWINDOW;
  SetColor(style.color);
  const RECT r{0, 0, clientWidth, clientHeight};
  if (!CreateOwn(kFormClass, owner, ws, ex, 0, r, caption, CS_DBLCLKS, app::ProgramIcon())) return false;
  // The DPI is known only once the window exists, so it is created at the unscaled size and
  // ApplyLayout corrects that.
  dpi_ = WindowDpi(Handle());
  MakeFonts();
  ApplyLayout();
  return true;
}

void TForm::MakeFonts() {
  // Bit 0 of the index is bold and bit 1 underline, the numbering FormFont uses: 3 is bold and
  // underlined. The handles change here, so ApplyLayout has to follow and hand the new ones to the
  // controls.
  for (int i = 0; i < 4; ++i) {
    LOGFONTW lf{};
    lf.lfHeight = Scale(style_.fontHeight);
    lf.lfWeight = (i & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = (i & 2) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(lf.lfFaceName, style_.fontFace, LF_FACESIZE);
    fonts_[i].Reset(::CreateFontIndirectW(&lf));
  }
  font_ = fonts_[0].Get();
}

HFONT TForm::FormFont(bool bold, bool underline) { return fonts_[(bold ? 1 : 0) | (underline ? 2 : 0)].Get(); }

RECT TForm::Scale(int x, int y, int w, int h) const {
  // Adding the scaled width, not scaling x + w, keeps controls of equal width equal in pixels
  // wherever they stand.
  return RECT{Scale(x), Scale(y), Scale(x) + Scale(w), Scale(y) + Scale(h)};
}

bool TForm::Build(const TLayout& layout) {
  bool ok = true;
  int next = kFirstAutoId + static_cast<int>(layout_.size());
  for (TLayoutItem item : layout) {
    if (!item.id) item.id = next;
    ++next;
    if (item.name) item.control->SetName(item.name);
    if (item.text) item.control->SetText(item.text);
    item.control->SetFont(FormFont());
    HWND parent = item.parent ? item.parent->ContainerHandle() : Handle();
    // A parent must come earlier in the table; without its window the control would be a
    // top-level window of its own.
    if (!parent || !item.control->Create(parent, item.id, Scale(item.x, item.y, item.width, item.height))) ok = false;
    item.control->SetFont(FormFont());
    item.control->SetFormDpi(dpi_);
    byId_[item.id] = item.control;
    layout_.push_back(item);
  }
  return ok;
}

void TForm::ApplyLayout(const std::vector<int>* fontVariants) {
  RECT r{0, 0, Scale(clientW96_), Scale(clientH96_)};
  ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(Handle(), GWL_EXSTYLE)));
  ::SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (size_t i = 0; i < layout_.size(); ++i) {
    const TLayoutItem& item = layout_[i];
    const RECT c = Scale(item.x, item.y, item.width, item.height);
    const int v = fontVariants && i < fontVariants->size() ? (*fontVariants)[i] : 0;
    item.control->SetFont(fonts_[v].Get());
    item.control->SetBounds(c.left, c.top, c.right - c.left, c.bottom - c.top);
    item.control->SetFormDpi(dpi_);
  }
}

TControl* TForm::FindControl(const std::string& name) const {
  for (const TLayoutItem& item : layout_)
    if (item.name && name == item.name) return item.control;
  return nullptr;
}

TControl* TForm::ControlById(int id) const {
  const auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void TForm::SetDefaultButton(TControl* button) {
  if (default_) default_->SetDefault(false);
  default_ = button;
  if (default_) default_->SetDefault(true);
}

void TForm::CenterOnScreen() {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT r;
  ::GetWindowRect(Handle(), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ::SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::CenterOn(HWND other) {
  if (!other) return CenterOnScreen();
  RECT o, r;
  ::GetWindowRect(other, &o);
  ::GetWindowRect(Handle(), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ::SetWindowPos(Handle(), nullptr, o.left + (o.right - o.left - w) / 2, o.top + (o.bottom - o.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  ::UpdateWindow(Handle());
}

void TForm::Hide() { ::ShowWindow(Handle(), SW_HIDE); }

int TForm::ShowModal() {
  // mrNone tells the caller that no loop was run; a loop that ran returns something else, mrCancel
  // if nothing was chosen.
  if (!Exists() || modal_) return mrNone;
  HWND owner = ::GetWindow(Handle(), GW_OWNER);
  // Only an owner that was enabled is enabled again afterwards, so one already disabled by another
  // modal form stays so.
  const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
  if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  MSG msg;
  while (modalResult_ == mrNone && Exists()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: hand WM_QUIT on to the outer loop.
      ::PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 1);
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
    if (app::PreTranslate(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The owner is enabled again before this form hides, so that it gets the activation back.
  if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
  if (Exists()) Hide();
  if (owner) ::SetActiveWindow(owner);
  modal_ = false;
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  return modalResult_;
}

void TForm::EndModal(int result) {
  // mrNone means "keep running" to ShowModal's loop, so it cannot serve as a result.
  modalResult_ = result == mrNone ? mrCancel : result;
  // Wakes the modal loop if it sits in GetMessage.
  if (Exists()) ::PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TForm::Close() {
  if (Exists()) ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TForm::ClickControl(TControl* c) {
  if (!c || !c->Exists() || !c->Enabled() || !c->Showing()) return;
  if (!c->Accelerate() && c->OnClick) c->OnClick();
}

// Both letters go through towupper, so case does not matter. Child windows are searched first,
// controls drawn by their parent only if none matched. A false answer leaves the key to the rest
// of PreTranslate.
bool TForm::Accelerator(wchar_t ch) {
  // Every window of the form in z-order, the layout's controls and any made beside it.
  TAcceleratorSearch search{static_cast<wchar_t>(std::towupper(ch)), nullptr};
  ::EnumChildWindows(Handle(), FindAccelerator, reinterpret_cast<LPARAM>(&search));
  // The controls the form's windows draw have no window of their own to find.
  for (const TLayoutItem& item : layout_) {
    if (search.found) break;
    TControl* c = item.control;
    if (c->DrawnByParent() && c->Showing() && c->Enabled() && AcceleratorOf(Widen(c->Text())) == search.ch)
      search.found = c;
  }
  return search.found && search.found->Accelerate();
}

BOOL CALLBACK TForm::FindAccelerator(HWND h, LPARAM lp) {
  TAcceleratorSearch* s = reinterpret_cast<TAcceleratorSearch*>(lp);
  TWindow* w = TWindow::FromHandle(h);
  if (!w || !::IsWindowVisible(h) || !::IsWindowEnabled(h)) return TRUE;
  const int n = ::GetWindowTextLengthW(h);
  if (n <= 0) return TRUE;
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(h, &text[0], n + 1)));
  if (AcceleratorOf(text) != s->ch) return TRUE;
  s->found = w;
  return FALSE;
}

// Walks up from the window under the mouse to the first that takes the wheel. The casts to short
// keep the sign: a screen left of the main one has negative coordinates.
bool TForm::RouteWheel(MSG& msg) {
  // The wheel scrolls what is under the mouse, whichever control has the focus.
  const POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  HWND under = ::WindowFromPoint(pt);
  // Over another program or form the walk starts at the window the message was meant for.
  if (!under || ::GetAncestor(under, GA_ROOT) != Handle()) under = msg.hwnd;
  for (HWND w = under; w && w != Handle(); w = ::GetParent(w)) {
    TWindow* o = FromHandle(w);
    if (o && o->TakesWheel()) {
      ::SendMessageW(w, WM_MOUSEWHEEL, msg.wParam, msg.lParam);
      return true;
    }
  }
  return false;
}

bool TForm::PreTranslate(MSG& msg) {
  if (!Exists()) return false;
  if (msg.message == WM_MOUSEWHEEL) return RouteWheel(msg);
  if (msg.message == WM_SYSCHAR && Accelerator(static_cast<wchar_t>(msg.wParam))) return true;
  if (msg.message == WM_CHAR && msg.wParam > L' ') {
    // Without Alt an accelerator works where the focused control takes no typing.
    HWND focus = ::GetFocus();
    const LRESULT code = focus ? ::SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
    if (!(code & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS)) && Accelerator(static_cast<wchar_t>(msg.wParam)))
      return true;
  }
  // Wine's dialog keys look for an accelerator from the character's window on round the form
  // and never come back to a window that lies on a hidden page: a character left for a window
  // hidden since (Enter on a link that shows another page) goes straight to it.
  if ((msg.message == WM_CHAR || msg.message == WM_SYSCHAR) && !::IsWindowVisible(msg.hwnd)) return false;
  return ::IsDialogMessageW(Handle(), &msg) != FALSE;
}

BOOL CALLBACK TForm::TellColorsChanged(HWND child, LPARAM) {
  ApplyContrastLook(child);
  ::SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

void TForm::ColorsChanged() {
  // Only top-level windows hear of it: the controls learn it from their form (the common ones
  // by the same message), ask the mode again at their next paint, and all paint now.
  RefreshHighContrast();
  ::EnumChildWindows(Handle(), &TForm::TellColorsChanged, 0);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

LRESULT TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == ControlIdMessage()) {
    wchar_t name[256] = {};
    if (!::GlobalGetAtomNameW(static_cast<ATOM>(wp), name, 256)) return 0;
    const TControl* c = FindControl(Narrow(name));
    // Another process finds the control by its window: one drawn by its parent is given one.
    if (c) c->Handle();
    return c ? c->Id() : 0;
  }
  switch (msg) {
    case DM_GETDEFID:
      if (default_ && default_->Exists() && default_->Enabled()) return MAKELRESULT(default_->Id(), DC_HASDEFID);
      return 0;
    case WM_COMMAND:
      // Enter and Esc reach the form as IDOK and IDCANCEL when the button is not a direct child.
      if (lp == 0 && HIWORD(wp) == BN_CLICKED) {
        const int id = LOWORD(wp);
        if (id == IDCANCEL && cancel_) ClickControl(cancel_);
        else if (default_ && (id == IDOK || id == default_->Id())) ClickControl(default_);
        else if (TControl* c = ControlById(id)) ClickControl(c);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (!CanClose()) return 0;
      if (modal_) {
        EndModal(mrCancel);
        return 0;
      }
      if (mainForm_) {
        DestroyHandle();
      } else {
        Hide();
      }
      return 0;
    case WM_DESTROY:
      if (mainForm_) ::PostQuitMessage(0);
      break;
    case WM_SETTINGCHANGE: {
      // Many settings change without the colours: only a change of the mode repaints.
      const bool was = HighContrastOn();
      RefreshHighContrast();
      if (HighContrastOn() != was) ColorsChanged();
      break;
    }
    case WM_SYSCOLORCHANGE:
      ColorsChanged();
      break;
    case WM_DPICHANGED: {
      // Each control keeps its variant of the form's font (a bold label stays bold); the old
      // fonts go with MakeFonts, so which one a control had is asked first.
      std::vector<int> variants;
      for (const TLayoutItem& item : layout_) {
        int v = 0;
        for (int i = 0; i < 4; ++i)
          if (item.control->Font() == fonts_[i].Get()) v = i;
        variants.push_back(v);
      }
      dpi_ = HIWORD(wp);
      MakeFonts();
      ApplyLayout(&variants);
      const RECT* s = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(Handle(), nullptr, s->left, s->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      OnDpiChanged();
      Invalidate();
      return 0;
    }
    default:
      break;
  }
  return TWindow::HandleMessage(msg, wp, lp);
}

}  // namespace tnx
