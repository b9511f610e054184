// update.bin: the updater program. Until its message window exists it runs the worker without
// one: the same command line, the same debugger lines, the same steps and pauses.
#include <windows.h>

#include <thread>

#include "uUnicode.h"
#include "uUpdateSettings.h"
#include "uUpdaterCommand.h"
#include "uUpdaterCore.h"
#include "uStrUtils.h"

using namespace tnx;

namespace {

// The folder of this program file, with its trailing backslash, in UTF-8.
std::string OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return ExtractFilePath(Narrow(path));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  TUpdaterArgs args;
  const bool parsed = ParseUpdaterArgs(CommandLineUtf8(), args);
  HWND main = reinterpret_cast<HWND>(static_cast<intptr_t>(args.MainWindow));
  if (!parsed || args.MainWindow == 0 || !::IsWindow(main)) {
    DebugLine("Invalid hWndExt!! Terminate...");
    return 1;
  }
  TThreadParams params;
  params.MainWindow = main;
  params.Folder = OwnFolder();
  TWorkerOptions options;
  options.KeyText = UpdateKeyText();
  // No window to show the steps yet: only the failure record needs taking care of.
  options.Post = [](UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_UPDATER_FAILED) TakeUpdaterFailures(lParam);
  };
  DebugLine("Starting thread...");
  std::thread worker([&] { UpdateWorker(params, options); });
  DebugLine("Started!!");
  worker.join();
  return 0;
}
