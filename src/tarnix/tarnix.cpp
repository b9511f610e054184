// tarnix.exe: the windowed cleaner's entry point: one running copy, misc.dll bound, the trace
// log, the main window with its update dialog and its message loop, then the orderly end.
#include <windows.h>

#include <string>

#include "RunOnce.h"
#include "uApplication.h"
#include "uDialogs.h"
#include "uMain.h"
#include "uMainPages.h"
#include "uStrUtils.h"
#include "uStartup.h"
#include "uUpdateDialogHook.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace tnx;
  // A second copy ends at once and says nothing, whichever logon or desktop the first runs in.
  THandle mutex = RunOnce(PROGRAM_MUTEX_NAME);
  if (!mutex) return 0;
  app::InitControls();
  app::SetProgramIcon(L"MAINICON");
  int code = 0;
  {
    TStartup startup;
    const TMiscLoadResult bound = startup.BindMisc();
    if (bound != TMiscLoadResult::Ok) {
      MessageBoxUtf8(nullptr, MiscLoadFailureText(bound), MISC_ERR_CAPTION, MB_OK | MB_ICONERROR);
      return 1;
    }
    TTrace& trace = startup.CreateTrace();
    // Whatever a window procedure or a timer stops on its way out is traced, as every stage's.
    SetWindowExceptionHandler(
        [&trace](const std::string& message) { trace.Log(LVL_EXCEPT, "##### EXCEPTION: " + message); });
    TFormMain form(startup);
    TMainPages pages(form);
    form.SetMainForm(true);
    TUpdateDialogHook updates;
    updates.Connect(form);
    if (form.Make()) {
      form.ShowMain();
      code = app::Run();
    } else {
      code = 1;
    }
    SetWindowExceptionHandler(nullptr);
  }
  return code;
}
