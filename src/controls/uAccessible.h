// What a screen reader reads of our own controls: one IAccessible object per window, answered to
// WM_GETOBJECT through LresultFromObject, that asks the control (TWindow's Acc* methods) for the
// names, roles, states and actions of itself and of its parts (rows of a list, the controls a
// parent draws without a window of their own). What the control leaves open the system's
// standard object for the window answers (parent, place, navigation).
#pragma once

#include <windows.h>

#include <string>

namespace tnx {

// One accessible element: the control itself (child 0) or one of its children.
struct TAccItem {
  std::string Name;           // UTF-8; empty: the standard object's (the window text)
  std::string Value;
  std::string DefaultAction;  // empty: none
  long Role = 0;              // ROLE_SYSTEM_*; 0: the standard object's
  long State = 0;             // STATE_SYSTEM_*, added to the standard object's for child 0
  RECT Screen{};              // children: screen rectangle (child 0 takes the window's)
  HWND Window = nullptr;      // a part that is a window of its own: its object stands for it
};

class IAccessibleParts {
 public:
  virtual ~IAccessibleParts() = default;
  virtual int AccPartCount() = 0;
  // Child 0 is the control; false: no such child.
  virtual bool AccDescribe(int part, TAccItem& item) = 0;
  virtual bool AccDoDefault(int part) = 0;
  // The part with the keyboard focus inside the control: 0 the control, -1 none.
  virtual int AccFocusPart() = 0;
  // The part at a screen point: 0 the control, -1 outside.
  virtual int AccPartAt(POINT screen) = 0;
};

class TAccessibleObject;

// The answer to WM_GETOBJECT for OBJID_CLIENT: the window's object (made on the first ask and
// kept in `holder`), marshalled for the asking process. Other object ids get 0.
LRESULT AccAnswer(TAccessibleObject*& holder, HWND hwnd, IAccessibleParts* parts, WPARAM wp, LPARAM lp);
// The control goes: the object a reader may still hold answers "not connected" from now on.
void AccDisconnect(TAccessibleObject*& holder);

// Events for readers (no-ops until someone listens). `part` 0 is the control itself.
void AccNotify(DWORD event, HWND hwnd, int part);

// A caption without its accelerator marks ("&Save" -> "Save", "&&" -> "&").
std::string StripAccelerator(const std::string& text);

}  // namespace tnx
