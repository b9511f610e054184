// The common controls: creation, reflected notifications and UTF-8 texts.
#include "uStdControls.h"

#include <oleacc.h>

#include <commctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "uForm.h"
#include "uImageList.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Climbs from any window to its top-level one and asks for the TForm behind it. A null handle, or
// a root window that belongs to no TForm, gives null, so callers test the result before using it.
TForm* FormOf(HWND hwnd) {
  return hwnd ? dynamic_cast<TForm*>(TWindow::FromHandle(::GetAncestor(hwnd, GA_ROOT))) : nullptr;
}

// Shared by the combo box and the list box, which differ only in the two messages passed in. Both
// controls answer a bad index with a negative error code, and that comes back as an empty string.
std::string ItemText(HWND h, UINT lenMsg, UINT textMsg, int index) {
  const LRESULT n = ::SendMessageW(h, lenMsg, static_cast<WPARAM>(index), 0);
  if (n < 0) return std::string();
  // The text message also writes a terminating null, hence one character more than the reported
  // length. The resize below then cuts the buffer to the count really copied, or to nothing on an
  // error.
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = ::SendMessageW(h, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&w[0]));
  w.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Narrow(w);
}

}  // namespace

// ---- TLabel
bool TLabel::Create(HWND parent, int id, const RECT& r) {
  // SS_NOTIFY makes the static control report clicks; without it STN_CLICKED would not reach
  // OnCommand and OnClick would stay silent.
  return CreateCommon(L"STATIC", parent, WS_CHILD | WS_VISIBLE | SS_NOTIFY | static_cast<DWORD>(align_), 0, id, r,
                      InitialText());
}

// Draws the label straight into a device context, with no help from a static control. SaveDC and
// RestoreDC bracket the clipping, background mode and text colour, so the caller gets its context
// back as it was.
void TLabel::PaintOnParent(HDC dc, const RECT& bounds) {
  // As the static control draws itself: its background unless it takes the parent's, then the
  // text broken into lines within its rectangle.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  if (!ParentColor()) ::FillRect(dc, &bounds, BackgroundBrush());
  const std::wstring text = Widen(Text());
  if (!text.empty()) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextRgb());
    // align_ holds an SS_ style while DrawTextW wants a DT_ flag; whatever is neither centre nor
    // right is drawn at the left.
    const UINT align = align_ == SS_CENTER ? DT_CENTER : align_ == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    RECT r = bounds;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_WORDBREAK | DT_EXPANDTABS | align);
  }
  ::RestoreDC(dc, saved);
}

void TLabel::SetFontColor(TColor c) {
  fontColor_ = c;
  Invalidate();
}

// The font is taken from the form above the parent window, so with no TForm there the label keeps
// the font it has.
void TLabel::SetFontStyle(bool bold, bool underline) {
  if (TForm* f = FormOf(ParentHandle())) SetFont(f->FormFont(bold, underline));
}

void TLabel::SetAlignment(int ssAlign) {
  align_ = ssAlign;
  if (!HasWindow()) {
    Invalidate();
    return;
  }
  // The old alignment bits must go before the new one is set. SS_CENTER is 1 and SS_RIGHT is 2:
  // going from centre to right without the mask would leave 3, which is SS_ICON, another kind of
  // static control.
  LONG style = ::GetWindowLongW(Handle(), GWL_STYLE) & ~(SS_LEFT | SS_CENTER | SS_RIGHT);
  ::SetWindowLongW(Handle(), GWL_STYLE, style | ssAlign);
  Invalidate();
}

// The label takes no focus itself: its key goes to focusControl_ when that exists, otherwise to
// the tab stop that follows the label in the form. In the second case the order of the controls
// decides, and false means there was none.
bool TLabel::Accelerate() {
  if (focusControl_ && focusControl_->Exists()) {
    focusControl_->SetFocus();
    return true;
  }
  HWND root = ::GetAncestor(Handle(), GA_ROOT);
  HWND next = ::GetNextDlgTabItem(root, Handle(), FALSE);
  if (next) ::SetFocus(next);
  return next != nullptr;
}

bool TLabel::OnCommand(WORD code) {
  if (code == STN_CLICKED && OnClick) OnClick();
  return true;
}

// Both ways of painting, PaintOnParent and OnCtlColor, take the colour from here, so a label looks
// the same with and without a window of its own. A disabled label ignores fontColor_.
COLORREF TLabel::TextRgb() const {
  return Enabled() ? ColorToRGB(ContrastColor(fontColor_, COLOR_WINDOWTEXT)) : ::GetSysColor(COLOR_GRAYTEXT);
}

// The static control draws its own text after this call, using the colours set here, and fills its
// background with the returned brush. The transparent mode keeps the text from painting boxes of
// another colour over that brush.
HBRUSH TLabel::OnCtlColor(HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, TextRgb());
  return BackgroundBrush();
}

void TLabel::OnMouseEnter() {
  if (OnMouseEnterEvent) OnMouseEnterEvent();
}
void TLabel::OnMouseLeave() {
  if (OnMouseLeaveEvent) OnMouseLeaveEvent();
}

// ---- TButton
bool TButton::Create(HWND parent, int id, const RECT& r) {
  return CreateCommon(L"BUTTON", parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ButtonStyle(), 0, id, r,
                      InitialText());
}

// The handler runs before the form's modal state ends, and modalResult_ is read after it, so a
// handler can still change the result. The button must outlive its own OnClick, since its members
// and handle are used afterwards.
void TButton::Click() {
  if (!Exists() || !Enabled()) return;
  if (OnClick) OnClick();
  if (modalResult_ != mrNone)
    if (TForm* f = FormOf(Handle())) f->EndModal(modalResult_);
}

void TButton::SetDefault(bool on) {
  if (Exists()) ::SendMessageW(Handle(), BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Calls Click directly instead of posting a message, so the handler has finished by the time this
// returns. For a disabled button Click does nothing, yet the answer is still true.
bool TButton::Accelerate() {
  SetFocus();
  Click();
  return true;
}

bool TButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) Click();
  return true;
}

// ---- TImageButton
int TImageButton::CurrentImage() const {
  // -1 tells OnDrawItem to draw no picture and to centre the caption.
  if (!images_ || images_->Count() == 0) return -1;
  // Picture 1 is the hot one, used only when the list holds at least two; a list of one shows
  // picture 0 whether or not the mouse is inside.
  return (MouseInside() && images_->Count() > 1) ? 1 : 0;
}

// The fill, the frame and the picture all depend on MouseInside(), so entering and leaving must
// each cause a repaint.
void TImageButton::OnMouseEnter() {
  Invalidate();
  if (OnMouseEnterEvent) OnMouseEnterEvent();
}
void TImageButton::OnMouseLeave() {
  Invalidate();
  if (OnMouseLeaveEvent) OnMouseLeaveEvent();
}

bool TImageButton::OnDrawItem(DRAWITEMSTRUCT* dis) {
  // The button is drawn on a separate surface whose origin is 0, 0 and copied over in one step at
  // the end, which avoids flicker. The offset of rcItem therefore matters only in that final
  // BitBlt.
  const RECT rc{0, 0, dis->rcItem.right - dis->rcItem.left, dis->rcItem.bottom - dis->rcItem.top};
  const TPaintSurface surface(rc.right, rc.bottom, dis->hDC);
  HDC dc = surface.DC();
  if (!dc) return true;
  const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  const bool hot = MouseInside() && !disabled;
  const COLORREF face = ColorToRGB(Color());
  COLORREF fill = face;
  // Pressed is tested first, because the mouse is normally inside a button being pressed and hot
  // would otherwise win.
  if (pressed) fill = Darken(face, 16);
  else if (hot) fill = Lighten(face, 12);
  TBrush fb(::CreateSolidBrush(fill));
  ::FillRect(dc, &rc, fb.Get());
  // A flat button gets its frame only while it is hot, pressed or focused; any other button has it
  // at all times.
  if (!flat_ || hot || pressed || (dis->itemState & ODS_FOCUS)) {
    // In high contrast the shades of the face are gone: the frame says hot in the highlight.
    TBrush frame(::CreateSolidBrush(
        ColorToRGB(ContrastColor(clBtnShadow, (hot || pressed) ? COLOR_HIGHLIGHT : COLOR_BTNTEXT))));
    ::FrameRect(dc, &rc, frame.Get());
  }
  // While pressed, the picture, arrow and caption move one pixel right and down; the frame and the
  // focus rectangle stay in place.
  const int shift = pressed ? 1 : 0;
  TSelect font(dc, font_ ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  const std::wstring text = captionShown_ ? Widen(Text()) : std::wstring();
  int textLeft = 6;
  const int img = CurrentImage();
  // With a caption the picture stands 4 pixels from the left and the text follows it: a 16-pixel
  // picture puts the text at 4 + 16 + 4 = 24. Without one the picture is centred, at x = 42 in a
  // button 100 wide.
  if (img >= 0) {
    const int iw = images_->ImageWidth(), ih = images_->ImageHeight();
    const int x = text.empty() ? (rc.right - iw) / 2 : 4;
    images_->Draw(dc, img, x + shift, (rc.bottom - ih) / 2 + shift, disabled);
    textLeft = x + iw + 4;
  }
  // The arrow takes the place of the caption, which is then not drawn even when captionShown_ is
  // on.
  if (arrow_) {
    // Marlett "6" is the down-pointing triangle of the system's drop-downs.
    LOGFONTW lf{};
    // Two thirds of the shorter side: 12 for a button 24 by 18. The multiplication comes first,
    // since 2 / 3 in integers would be 0.
    lf.lfHeight = std::min(rc.bottom, rc.right) * 2 / 3;
    // Marlett is a symbol font; with another character set the font mapper may pick a text font,
    // and a plain digit 6 would appear.
    lf.lfCharSet = SYMBOL_CHARSET;
    lstrcpynW(lf.lfFaceName, L"Marlett", LF_FACESIZE);
    TFont marlett(::CreateFontIndirectW(&lf));
    TSelect sel(dc, marlett.Get());
    RECT ar = rc;
    ::OffsetRect(&ar, shift, shift);
    ::DrawTextW(dc, L"6", 1, &ar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else if (!text.empty()) {
    RECT tr{textLeft + shift, shift, rc.right - 4 + shift, rc.bottom + shift};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                (img >= 0 ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS |
                    ((dis->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
  }
  if ((dis->itemState & ODS_FOCUS) && !(dis->itemState & ODS_NOFOCUSRECT)) {
    RECT fr = rc;
    ::InflateRect(&fr, -3, -3);
    ::DrawFocusRect(dc, &fr);
  }
  ::BitBlt(dis->hDC, dis->rcItem.left, dis->rcItem.top, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  return true;
}

// ---- TCheckBox
bool TCheckBox::Create(HWND parent, int id, const RECT& r) {
  // The AUTO styles let Windows change the mark itself on a click. allowGrayed_ is read only here,
  // and state_, which may have been set before the window existed, is sent to the new window
  // below.
  if (!CreateCommon(L"BUTTON", parent,
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | (allowGrayed_ ? BS_AUTO3STATE : BS_AUTOCHECKBOX), 0, id, r,
                    InitialText()))
    return false;
  ::SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
  return true;
}

// While the window exists its own mark is what counts; state_ stands in for it before that.
int TCheckBox::State() const {
  return Exists() ? static_cast<int>(::SendMessageW(Handle(), BM_GETCHECK, 0, 0)) : state_;
}

// BM_SETCHECK raises no BN_CLICKED, so a state set by the program runs neither OnClick nor
// OnChange.
void TCheckBox::SetState(int state) {
  state_ = state;
  if (Exists()) ::SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

// BM_CLICK takes the same path as a mouse click: the system changes the mark, then BN_CLICKED
// brings OnCommand and the handlers.
bool TCheckBox::Accelerate() {
  SetFocus();
  ::PostMessageW(Handle(), BM_CLICK, 0, 0);
  return true;
}

bool TCheckBox::OnCommand(WORD code) {
  if (code == BN_CLICKED) {
    // The mark has already changed when BN_CLICKED arrives, so this reads the new state, and
    // state_ is up to date before either handler runs.
    state_ = State();
    if (OnClick) OnClick();
    if (OnChange) OnChange();
  }
  return true;
}

HBRUSH TCheckBox::OnCtlColor(HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  return BackgroundBrush();
}

// ---- TEdit
bool TEdit::Create(HWND parent, int id, const RECT& r) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | EditStyle();
  if (readOnly_) style |= ES_READONLY;
  if (numbers_) style |= ES_NUMBER;
  return CreateCommon(L"EDIT", parent, style, WS_EX_CLIENTEDGE, id, r, InitialText());
}

void TEdit::SetReadOnly(bool on) {
  readOnly_ = on;
  if (Exists()) ::SendMessageW(Handle(), EM_SETREADONLY, on, 0);
}

// Call it after Create: the limit goes straight to the window and is not kept for later. It
// restrains what the user enters, not text set by the program.
void TEdit::SetMaxLength(int n) {
  if (Exists()) ::SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(n), 0);
}

void TEdit::SelectAll() {
  if (Exists()) ::SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

bool TEdit::Accelerate() {
  SetFocus();
  SelectAll();
  return true;
}

bool TEdit::OnCommand(WORD code) {
  if (code == EN_CHANGE) {
    // The stored copy is brought up to date before OnChange, so a handler finds text_ and the
    // window in agreement.
    text_ = Text();
    if (OnChange) OnChange();
  }
  return true;
}

// ---- TComboBox
bool TComboBox::Create(HWND parent, int id, const RECT& r) {
  // A combo box's window height includes its drop-down list, while r describes the closed box.
  // With a dropHeight_ of 200, a box asked for at 24 is created 224 high; SetBounds must add the
  // same amount, or a move would cut the list short.
  RECT full = r;
  full.bottom += dropHeight_;
  return CreateCommon(L"COMBOBOX", parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                      id, full, InitialText());
}

void TComboBox::SetBounds(int x, int y, int width, int height) {
  TControl::SetBounds(x, y, width, height + dropHeight_);
}

int TComboBox::Add(const std::string& item) {
  return static_cast<int>(
      ::SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str())));
}
void TComboBox::Clear() { ::SendMessageW(Handle(), CB_RESETCONTENT, 0, 0); }
int TComboBox::Count() const { return static_cast<int>(::SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }
std::string TComboBox::Item(int index) const { return ItemText(Handle(), CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }
int TComboBox::ItemIndex() const { return static_cast<int>(::SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }

// CB_SETCURSEL sends no CBN_SELCHANGE, so OnChange runs for a selection made by the program only
// when notify asks for it. An index of -1 clears the selection.
void TComboBox::SetItemIndex(int index, bool notify) {
  ::SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (notify && OnChange) OnChange();
}

bool TComboBox::Accelerate() {
  SetFocus();
  return true;
}

bool TComboBox::OnCommand(WORD code) {
  if (code == CBN_SELCHANGE && OnChange) OnChange();
  return true;
}

// ---- TListBox
bool TListBox::Create(HWND parent, int id, const RECT& r) {
  // Several columns scroll sideways, a single one up and down. The style is chosen at creation, so
  // columns_ has to be set before.
  const DWORD scroll = columns_ > 1 ? (WS_HSCROLL | LBS_MULTICOLUMN) : WS_VSCROLL;
  if (!CreateCommon(L"LISTBOX", parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | scroll | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                    WS_EX_CLIENTEDGE, id, r, InitialText()))
    return false;
  UpdateColumnWidth();
  return true;
}

void TListBox::SetBounds(int x, int y, int width, int height) {
  TControl::SetBounds(x, y, width, height);
  UpdateColumnWidth();
}

// Splits the client width evenly, 300 pixels in 3 columns giving 100 each. Create and SetBounds
// both call it, since the control does not adapt its column width to a new size.
void TListBox::UpdateColumnWidth() {
  if (columns_ > 1 && Exists()) ::SendMessageW(Handle(), LB_SETCOLUMNWIDTH, static_cast<WPARAM>(ClientWidth() / columns_), 0);
}

int TListBox::ItemAt(int x, int y) const {
  if (!Exists()) return -1;
  const LRESULT r = ::SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
  // The high word says the point lies outside every entry (below the last one, say).
  if (HIWORD(r)) return -1;
  const int index = LOWORD(r);
  // An empty list has no index below Count(), so it also gives -1.
  return index < Count() ? index : -1;
}

LRESULT TListBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_LBUTTONUP || !OnClickAt) return TControl::HandleMessage(msg, wp, lp);
  // The list box handles the release first, so that its own work on the click is done before
  // OnClickAt runs.
  const LRESULT r = TControl::HandleMessage(msg, wp, lp);
  // The list box captures the mouse, so the release can lie left of or above it. The casts keep
  // the sign: 0xFFFB is -5, not 65531.
  OnClickAt(ItemAt(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))));
  return r;
}

int TListBox::Add(const std::string& item) {
  return static_cast<int>(
      ::SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str())));
}
void TListBox::Delete(int index) { ::SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0); }
void TListBox::Clear() { ::SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }
int TListBox::Count() const { return static_cast<int>(::SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }
std::string TListBox::Item(int index) const { return ItemText(Handle(), LB_GETTEXTLEN, LB_GETTEXT, index); }
std::vector<std::string> TListBox::Items() const {
  std::vector<std::string> out;
  for (int i = 0, n = Count(); i < n; ++i) out.push_back(Item(i));
  return out;
}
int TListBox::ItemIndex() const { return static_cast<int>(::SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }
void TListBox::SetItemIndex(int index) { ::SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

bool TListBox::Accelerate() {
  SetFocus();
  return true;
}

// OnClick answers a double click here; a change of selection by the user goes to OnChange.
// SetItemIndex raises neither, as LB_SETCURSEL sends no notification.
bool TListBox::OnCommand(WORD code) {
  if (code == LBN_SELCHANGE && OnChange) OnChange();
  if (code == LBN_DBLCLK && OnClick) OnClick();
  return true;
}

// ---- TSpinEdit
class TSpinEdit::TUpDown : public TControl {
 public:
  // UDS_SETBUDDYINT makes the arrows write their position into the edit box as text.
  // UDS_NOTHOUSANDS matters for reading it back: strtol would stop at the separator and take
  // "12,000" for 12.
  bool Create(HWND parent, int id, const RECT& r) override {
    return CreateCommon(UPDOWN_CLASSW, parent,
                        WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS |
                            UDS_NOTHOUSANDS | UDS_HOTTRACK,
                        0, id, r);
  }
};

TSpinEdit::TSpinEdit() = default;
// The window is destroyed while updown_ and the other members are still alive, so messages that
// arrive during its destruction can use them.
TSpinEdit::~TSpinEdit() { DestroyHandle(); }

bool TSpinEdit::Create(HWND parent, int id, const RECT& r) {
  if (!CreateCommon(L"EDIT", parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, id, r,
                    InitialText()))
    return false;
  // The arrows are a sibling of the edit box, not its child. They start with an empty rectangle
  // because UDM_SETBUDDY then places them at the box's right edge; a second Create uses the same
  // object again.
  if (!updown_) updown_ = std::make_unique<TUpDown>();
  if (!updown_->Create(parent, 0, RECT{0, 0, 0, 0})) return false;
  ::SendMessageW(updown_->Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
  // Sends the stored limits to the new arrows and brings the starting text within them: with a
  // range of 0 to 10, "25" becomes "10" and an empty text "0".
  SetRange(min_, max_);
  return true;
}

void TSpinEdit::SetBounds(int x, int y, int width, int height) {
  TControl::SetBounds(x, y, width, height);
  // The arrows sit inside the given width: the buddy shrinks again when it is set anew.
  if (updown_ && updown_->Exists()) ::SendMessageW(updown_->Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Handle()), 0);
}

// Limits given in the wrong order are swapped, so min_ <= max_ holds for the clamping elsewhere.
// The value shown is then fitted to the new range.
void TSpinEdit::SetRange(int minValue, int maxValue) {
  min_ = std::min(minValue, maxValue);
  max_ = std::max(minValue, maxValue);
  if (updown_ && updown_->Exists()) ::SendMessageW(updown_->Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
  if (Exists()) SetValue(Value());
}

// The lenient reading, which gives a value in range for whatever is typed: "12abc" counts as 12,
// an empty box or "abc" as min_, and 250 with a maximum of 100 as 100.
int TSpinEdit::Value() const {
  const std::string t = Text();
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || end == t.c_str()) return min_;
  return static_cast<int>(std::min<long>(std::max<long>(v, min_), max_));
}

// The strict reading: apart from blanks and tabs around it, the whole text must be a number within
// the limits. On false, value is left untouched.
bool TSpinEdit::TryValue(int& value) const {
  const std::string t = Text();
  size_t b = t.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  const size_t e = t.find_last_not_of(" \t") + 1;
  const std::string n = t.substr(b, e - b);
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success. The test is needed because
  // long has 32 bits on Windows: "99999999999" comes back as 2147483647, which could pass the
  // range check when max_ is that large.
  errno = 0;
  const long v = std::strtol(n.c_str(), &end, 10);
  if (errno != 0 || end != n.c_str() + n.size() || v < min_ || v > max_) return false;
  value = static_cast<int>(v);
  return true;
}

void TSpinEdit::SetValue(int v) {
  v = std::min(std::max(v, min_), max_);
  if (updown_ && updown_->Exists()) ::SendMessageW(updown_->Handle(), UDM_SETPOS32, 0, v);
  // Setting the position has usually written the text already. Writing it again only when it
  // differs spares a needless EN_CHANGE, and with it another OnChange.
  if (Text() != std::to_string(v)) TControl::SetText(std::to_string(v));
}

// The arrows are a window of their own beside the edit box, so they must be switched along with
// it; SetVisible does the same.
void TSpinEdit::SetEnabled(bool enabled) {
  TControl::SetEnabled(enabled);
  if (updown_) updown_->SetEnabled(enabled);
}

void TSpinEdit::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (updown_) updown_->SetVisible(visible);
}

HWND TSpinEdit::UpDownHandle() const { return updown_ ? updown_->Handle() : nullptr; }

bool TSpinEdit::Accelerate() {
  SetFocus();
  ::SendMessageW(Handle(), EM_SETSEL, 0, -1);
  return true;
}

bool TSpinEdit::OnCommand(WORD code) {
  if (code == EN_CHANGE) {
    text_ = Text();
    if (OnChange) OnChange();
  } else if (code == EN_KILLFOCUS && clampOnExit_) {
    // Leaving the box shows the value it stands for.
    SetValue(Value());
  }
  return true;
}

// Part 0 is the control itself; other parts go to the base class. A name set for accessibility
// wins over the caption, which is read without its accelerator mark.
bool TLabel::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName().empty() ? StripAccelerator(Text()) : AccessibleName();
  item.Role = ROLE_SYSTEM_STATICTEXT;
  item.State = STATE_SYSTEM_READONLY;
  return true;
}

bool TButton::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName().empty() ? StripAccelerator(Text()) : AccessibleName();
  item.Role = ROLE_SYSTEM_PUSHBUTTON;
  item.State = STATE_SYSTEM_FOCUSABLE;
  item.DefaultAction = "Press";
  return true;
}

bool TButton::AccDoDefault(int part) {
  if (part != 0 || !Showing() || !Enabled()) return false;
  // Posted, as the system's buttons do: a click that opens a modal box must not hold the
  // reader's call until the box is closed.
  ::PostMessageW(Handle(), BM_CLICK, 0, 0);
  // True means the click was posted, not that it has run: BN_CLICKED reaches OnCommand, and then
  // Click, once the message is handled.
  return true;
}

bool TCheckBox::AccDescribe(int part, TAccItem& item) {
  if (part != 0) return TWindow::AccDescribe(part, item);
  item.Name = AccessibleName().empty() ? StripAccelerator(Text()) : AccessibleName();
  item.Role = ROLE_SYSTEM_CHECKBUTTON;
  item.State = STATE_SYSTEM_FOCUSABLE;
  // An unchecked box adds no flag, so its absence tells the reader that the box is clear.
  if (State() == BST_CHECKED) item.State |= STATE_SYSTEM_CHECKED;
  if (State() == BST_INDETERMINATE) item.State |= STATE_SYSTEM_MIXED;
  item.DefaultAction = State() == BST_CHECKED ? "Uncheck" : "Check";
  return true;
}

bool TCheckBox::AccDoDefault(int part) {
  if (part != 0 || !Showing() || !Enabled()) return false;
  ::PostMessageW(Handle(), BM_CLICK, 0, 0);
  return true;
}

}  // namespace tnx
