// The message loop of a windowed program and of window tests: dialog keys for our forms,
// pumping with a deadline instead of sleeping.
#pragma once

#include <windows.h>

#include <functional>

namespace tnx {

namespace app {

// Registers the common controls (v6 through the manifest) once per process.
void InitControls();
// The icon resource of the program that its forms show in the title bar and the task bar; set
// before the first form is made. The form class carries it, so a window is made with its icon:
// a WM_SETICON afterwards makes the display driver convert the window's icons once more.
void SetProgramIcon(const wchar_t* resource);
const wchar_t* ProgramIcon();
// Runs until WM_QUIT; returns its exit code.
int Run();
// Handles every message waiting now. False once WM_QUIT was seen (it is posted again).
bool ProcessMessages();
// Pumps messages until `done` is true or `timeoutMs` passed; returns `done()`'s last answer.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
// The keyboard habits of our forms (accelerators, Tab, Enter, Esc) for one message: true when
// the message was used and must not be dispatched.
bool PreTranslate(MSG& msg);

}  // namespace app

}  // namespace tnx
