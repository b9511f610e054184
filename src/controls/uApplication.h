// The message loop of a windowed program and of window tests: dialog keys for our forms,
// pumping with a deadline instead of sleeping.
#pragma once

#include <windows.h>

#include <functional>

namespace tnx {

namespace app {

// Registers the common controls (v6 through the manifest) once per process.
void InitControls();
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
