// tarnixc: the cleaner's engine from the command line, for scheduled tasks and scripts.
#include <windows.h>

#include <string>
#include <vector>

#include "uComPtr.h"
#include "uConsoleApp.h"
#include "uConsoleArgs.h"
#include "uConsoleSchedule.h"
#include "uConsoleText.h"
#include "uUnicode.h"

namespace {

tnx::TConsoleApp* gApp = nullptr;

// Runs on a thread the system creates for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  tnx::TConsoleApp* app = gApp;
  if (!app) return FALSE;
  app->RequestStop();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: give the engine a moment to finish the object it is
    // removing and post its end.
    ::WaitForSingleObject(app->Finished(), 4000);
  }
  return TRUE;
}

}  // namespace

int main() {
  // Every COM user of this process (the options' XML, the engine's worker) in the multithreaded
  // apartment: a single-threaded one makes Wine start its desktop process, and a run from a
  // scheduled task shows nothing. Set before anything joins COM.
  tnx::ComApartment() = COINIT_MULTITHREADED;
  // The command line as Unicode: a file name outside the code page is a file name all the same.
  std::vector<std::string> args = tnx::CommandLineUtf8();
  if (!args.empty()) args.erase(args.begin());
  const tnx::TConsoleArgs parsed = tnx::ParseConsoleArgs(args);
  tnx::TConsoleOut out(STD_OUTPUT_HANDLE), err(STD_ERROR_HANDLE);
  if (parsed.Command == tnx::TConsoleCommand::Help) {
    out.Write(tnx::ConsoleUsage());
    return tnx::EXIT_DONE;
  }
  if (!parsed.Error.empty()) {
    err.Write("tarnixc: " + parsed.Error + "\n\n" + tnx::ConsoleUsage());
    return tnx::EXIT_BAD_ARGS;
  }
  if (parsed.Command == tnx::TConsoleCommand::Schedule) return tnx::RunScheduleCommand(parsed, out, err);
  if (parsed.Command == tnx::TConsoleCommand::Clean && !parsed.Yes) {
    err.Write(
        "tarnixc: clean removes the objects a scan finds (to the Recycle Bin or for good, as tarnix.xml says)\n"
        "and does nothing without --yes. Run \"tarnixc scan --list\" to see what it would remove, then\n"
        "\"tarnixc clean --yes\".\n");
    return tnx::EXIT_BAD_ARGS;
  }
  tnx::TConsoleApp app(parsed);
  gApp = &app;
  ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
  const int code = app.Run();
  ::SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
  gApp = nullptr;
  return code;
}
