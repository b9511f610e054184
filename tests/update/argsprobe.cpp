// Stands in for update.bin where a test needs to see the command line the cleaner builds: it
// reads its arguments as the updater does and writes them, one per line, to "args.txt" beside
// itself (UTF-8), then ends.
#include <windows.h>

#include <string>

#include "uStrUtils.h"
#include "uUnicode.h"
#include "uUpdaterCommand.h"

using namespace tnx;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  wchar_t self[4096];
  DWORD n = ::GetModuleFileNameW(nullptr, self, 4096);
  const std::string out = ExtractFilePath(Narrow(self, n)) + "args.txt";
  TUpdaterArgs args;
  std::string text = ParseUpdaterArgs(CommandLineUtf8(), args) ? "parsed\n" : "refused\n";
  text += args.Title + "\n" + args.ClosingText + "\n" + args.CopyingText + "\n" + args.RestartingText + "\n" +
          std::to_string(args.MainWindow) + "\n";
  HANDLE f = ::CreateFileW(WidePath(out).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(f);
  return 0;
}
