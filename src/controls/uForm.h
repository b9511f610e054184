// TForm: a top-level window with a fixed client size given at 96 DPI, built from a layout
// table, centred, shown modeless or modal, with the dialog keys (Tab order, Enter, Esc and the
// "&" accelerators of its captions).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "uControl.h"

namespace tnx {

enum TModalResult { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrYes = IDYES, mrNo = IDNO };

enum class TFormBorder {
  Dialog,  // fixed dialog frame with caption and system menu
  Single,  // fixed single frame with caption and system menu
  None,    // no frame, no caption
};

struct TFormStyle {
  TFormBorder border = TFormBorder::Dialog;
  bool minimizeBox = false;
  bool topMost = false;
  bool toolWindow = false;       // kept off the task bar
  const wchar_t* fontFace = L"Tahoma";
  int fontHeight = -11;          // at 96 DPI
  TColor color = clBtnFace;
};

class TForm : public TWindow {
 public:
  TForm() = default;
  ~TForm() override;

  // Creates the hidden form with a client area of clientWidth x clientHeight (96-DPI pixels).
  // `owner` stays disabled while the form is shown modally.
  bool CreateForm(HWND owner, const std::string& caption, int clientWidth, int clientHeight,
                  const TFormStyle& style = TFormStyle());
  // Creates every control of the table, in order, scaled to the form's DPI; false if one fails.
  bool Build(const TLayout& layout);

  // Pixels at 96 DPI to the form's device pixels, and back.
  int Dpi() const { return dpi_; }
  int Scale(int px) const { return ::MulDiv(px, dpi_, 96); }
  RECT Scale(int x, int y, int w, int h) const;

  // The form's font (Tahoma -11 at 96 DPI unless the style says otherwise), and its variants.
  HFONT FormFont(bool bold = false, bool underline = false);

  void CenterOnScreen();
  void CenterOn(HWND other);
  void Show();     // modeless, activated
  void Hide();
  // Shows the form, runs the messages until EndModal or close, hides it; the result.
  int ShowModal();
  void EndModal(int result);
  bool InModal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  // Asks the form to close as its close box does.
  void Close();

  // Enter clicks the default button, Esc the cancel button.
  void SetDefaultButton(TControl* button);
  void SetCancelButton(TControl* button) { cancel_ = button; }
  // A form whose closing ends the program's message loop.
  void SetMainForm(bool on) { mainForm_ = on; }

  // Controls of the layout by name, and by id.
  TControl* FindControl(const std::string& name) const;
  TControl* ControlById(int id) const;
  const TLayout& Layout() const { return layout_; }

  // Dialog keys of one message of this form's thread; true when it was used.
  bool PreTranslate(MSG& msg);

  // The message another process sends to learn a control's id from its name: WPARAM is a
  // global atom of the name, the answer the id or 0.
  static UINT ControlIdMessage();

  // The system's colours or its high-contrast mode changed (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE):
  // every control asks the mode again and paints.
  void ColorsChanged();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // Closing: false keeps the form. The default: true.
  virtual bool CanClose() { return true; }
  // A mouse-wheel message of this form's thread, before it is dispatched; true when used. The
  // default sends it to the nearest window under the pointer (from there up) that takes the
  // wheel: a list, or a page's scroll box. A form with its own rule for the wheel overrides it.
  virtual bool RouteWheel(MSG& msg);
  // After the form and its controls have been laid out at a new DPI.
  virtual void OnDpiChanged() {}

 private:
  bool Accelerator(wchar_t ch);
  struct TAcceleratorSearch {
    wchar_t ch;
    TWindow* found;
  };
  static BOOL CALLBACK FindAccelerator(HWND h, LPARAM lp);
  static BOOL CALLBACK TellColorsChanged(HWND child, LPARAM lp);
  // Every control at its place for the DPI of now, in the form's font (or the variant of it each
  // had, by the index of fonts_).
  void ApplyLayout(const std::vector<int>* fontVariants = nullptr);
  void MakeFonts();
  void ClickControl(TControl* c);

  TFormStyle style_;
  int dpi_ = 96;
  int clientW96_ = 0, clientH96_ = 0;
  TLayout layout_;
  std::map<int, TControl*> byId_;
  TFont fonts_[4];
  TControl* default_ = nullptr;
  TControl* cancel_ = nullptr;
  bool modal_ = false;
  int modalResult_ = mrNone;
  bool mainForm_ = false;
};

// The DPI of a window (the system's where the per-monitor call is missing).
int WindowDpi(HWND hwnd);

}  // namespace tnx
