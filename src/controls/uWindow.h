// TWindow: the one base of every window of the layer. It owns its HWND, is bound to it from the
// first message (WM_NCCREATE for our own classes, a subclass for common controls), forwards
// messages to a virtual handler and takes the notifications its children send to their parent.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uAccessible.h"
#include "uColors.h"
#include "uGuiObjects.h"

namespace tnx {

class TWindow : public IAccessibleParts {
 public:
  TWindow() = default;
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // The object bound to a window, or null for a window no TWindow owns.
  static TWindow* FromHandle(HWND hwnd);

  // A control drawn by its parent is made without a window: the first ask for its handle makes
  // one (hidden, still drawn by the parent), for code that must speak to a window.
  HWND Handle() const;
  bool Exists() const { return hwnd_ != nullptr || pending_ != nullptr; }
  // Whether a window stands behind the object now (not so for a drawn control no one asked
  // for a handle of).
  bool HasWindow() const { return hwnd_ != nullptr; }
  // The window it lives in: the parent of its window, or the one it will be made in.
  HWND ParentHandle() const;
  int Id() const;
  // The control's name (the layout table's; also its interface-text key). Empty for none.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // Texts are UTF-8.
  virtual void SetText(const std::string& text);
  std::string Text() const;

  // Device pixels, relative to the parent's client area.
  virtual void SetBounds(int x, int y, int width, int height);
  RECT Bounds() const;
  int Width() const;
  int Height() const;
  int ClientWidth() const;
  int ClientHeight() const;

  virtual void SetVisible(bool visible);
  bool Visible() const;  // its own style bit, as the control's "Visible" property
  bool Showing() const;  // visible with every parent
  virtual void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetFocus();
  bool Focused() const;
  // The focus mark may be drawn: the system hides it (UISF_HIDEFOCUS) after mouse work where the
  // user's settings say so, until a key of the dialog keys is used.
  bool FocusMarkShown() const;
  void BringToFront();
  void Invalidate();
  void Update();  // paints a pending invalid area now

  // The font the control draws with; it does not own it (the form owns the fonts).
  virtual void SetFont(HFONT font);
  HFONT Font() const { return font_; }

  // Background colour; `ParentColor` takes the parent's.
  virtual void SetColor(TColor c);
  TColor Color() const;
  void SetParentColor(bool on);
  bool ParentColor() const { return parentColor_; }

  // The mouse wheel over this window (or a child that does not take it) scrolls it.
  virtual bool TakesWheel() const { return false; }

  // Called for an accelerator ("&x" in the text) pressed on the form; true if handled.
  virtual bool Accelerate() { return false; }

  // Our own classes draw here: into the off-screen buffer of their WM_PAINT, a WM_PRINTCLIENT
  // DC, or a test's memory DC. The DC holds the control's font.
  virtual void Paint(HDC dc, const RECT& client);

  // A control its parent draws: it is made without a window (under Wine each window costs
  // round trips to the window server when it is made, and a visible one at every showing), and
  // its parent, a window of our own class, draws it in its place (PaintOnParent). Its text,
  // place, font and state live in the object until a window is asked for (Handle); that window
  // is hidden. Visible, SetVisible and Showing follow the control, not a window.
  bool DrawnByParent() const { return drawnByParent_; }
  // Asks for it, before Create: for a control that takes no mouse and no focus (a label, a
  // picture). A parent not of our own classes gets a window as usual.
  void SetDrawnByParent(bool on) { drawnByParent_ = on; }

  // What a screen reader is told. A control of its own drawing answers WM_GETOBJECT with an
  // object of its own (AccOwn); so does every window that draws controls without a window, which
  // it then shows as its parts after its child windows. The name replaces the one the control
  // would give (for a picture: what it means).
  void SetAccessibleName(const std::string& name) { accName_ = name; }
  const std::string& AccessibleName() const { return accName_; }
  int AccPartCount() override;
  bool AccDescribe(int part, TAccItem& item) override;
  bool AccDoDefault(int part) override;
  int AccFocusPart() override;
  int AccPartAt(POINT screen) override;

  // Events that most controls raise; each control says which it fires.
  std::function<void()> OnClick;
  std::function<void()> OnChange;

 protected:
  // Our own class (registered on first use); this object reaches WM_NCCREATE as its parameter.
  // `icon` names an icon resource of the program that the class's windows show.
  bool CreateOwn(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, int id,
                 const RECT& r, const std::string& text = std::string(), UINT classStyle = CS_DBLCLKS,
                 const wchar_t* icon = nullptr);
  // A system or common-control class, subclassed at once.
  bool CreateCommon(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, int id,
                    const RECT& r, const std::string& text = std::string());
  void DestroyHandle();

  // Every message of the window. The default: our own classes paint through Paint with a
  // buffer; everything else goes to DefaultHandler.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT DefaultHandler(UINT msg, WPARAM wp, LPARAM lp);
  // Whether the window has a frame, an edge or scroll bars: something outside its client area.
  bool HasNonClientArea() const;
  // Notifications this control sent to its parent, reflected back to it. Return true if handled.
  virtual bool OnCommand(WORD code) { (void)code; return false; }
  virtual bool OnNotify(NMHDR* nm, LRESULT& result) { (void)nm; (void)result; return false; }
  virtual bool OnDrawItem(DRAWITEMSTRUCT* dis) { (void)dis; return false; }
  virtual HBRUSH OnCtlColor(HDC dc) { (void)dc; return nullptr; }
  virtual bool OnScroll(UINT msg, WORD code) { (void)msg; (void)code; return false; }
  // The parent's background, for controls that take it.
  COLORREF ParentRgb() const;
  HBRUSH BackgroundBrush();  // a solid brush of Color(), owned by this object

  // The mouse entered / left (tracked for every bound window).
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  bool MouseInside() const { return mouseInside_; }
  // A window below this one (a child, or a child's child) got the keyboard focus; every bound
  // ancestor hears of it, nearest first (a scroll box brings a control tabbed to into view).
  virtual void OnDescendantFocus(HWND descendant) { (void)descendant; }

  virtual bool AccOwn() const { return false; }
  // A reader's event about the control (child 0) or one of its children.
  void AccEvent(DWORD event, int part = 0) const { AccNotify(event, hwnd_, part); }

  static bool CanDrawChildren(HWND parent);
  // Draws this control into its parent's DC; `bounds` is its place in the parent's client area.
  // Our own classes paint through Paint, moved to that place.
  virtual void PaintOnParent(HDC dc, const RECT& bounds);

  HFONT font_ = nullptr;

 private:
  void PaintDrawnChildren(HDC dc);
  // What a drawn control without a window keeps until it is given one.
  struct TPending {
    std::wstring className;
    HWND parent;
    DWORD style, exStyle;
    int id;
    RECT bounds;
    std::string text;
    bool enabled;
  };
  bool Defer(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle, int id, const RECT& r,
             const std::string& text);
  void Realize();
  void LeaveDrawingParent();
  // The style a control is made with: without WS_VISIBLE when its parent draws it; a parent
  // that cannot draw it takes the request back.
  DWORD DrawnStyle(HWND parent, DWORD style);
  static LRESULT CALLBACK OwnProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
  void Bind(HWND hwnd);
  void Unbind();
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
  bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void PaintBuffered();

  // The parts the base shows: child windows (not those drawn by this one), then drawn controls.
  struct TAccPart {
    HWND Window;
    TWindow* Drawn;
  };
  std::vector<TAccPart> AccParts() const;

  HWND hwnd_ = nullptr;
  TAccessibleObject* acc_ = nullptr;
  std::string accName_;
  bool own_ = false;  // our own window class (else a subclassed common control)
  WNDPROC prevProc_ = nullptr;  // a subclassed control's procedure before ours
  bool drawnByParent_ = false;
  bool drawnShown_ = true;           // a drawn control's Visible
  TWindow* drawnParent_ = nullptr;   // the window that draws it
  std::unique_ptr<TPending> pending_;  // a drawn control not given a window yet
  bool realizing_ = false;
  std::vector<TWindow*> drawn_;      // the controls this window draws
  bool mouseInside_ = false;
  bool parentColor_ = false;
  TColor color_ = clBtnFace;
  std::string name_;
  TBrush brush_;
  COLORREF brushRgb_ = 0;
};

// Visual styles are available and enabled for this program. SetClassicLook(true) makes the
// owner-drawn controls draw as without them whatever the system says (a setting, or a test).
bool VisualStylesOn();
void SetClassicLook(bool on);
// A common control in high contrast draws without visual styles, as the system's own do (Wine
// keeps its theme, whose faces ignore the system colours); out of it, with them again. The
// theme names are a blank: Wine takes empty ones for none given and keeps the theme.
void ApplyContrastLook(HWND hwnd);

// An exception must not unwind through Windows' code: the window procedures stop every one and
// hand its message here (the program traces it). Without a handler it goes to the debugger output.
void SetWindowExceptionHandler(std::function<void(const std::string& message)> handler);
void ReportWindowException(const char* message);

// Helpers for the wide calls.
std::string WindowTextUtf8(HWND hwnd);
void SetWindowTextUtf8(HWND hwnd, const std::string& text);

}  // namespace tnx
