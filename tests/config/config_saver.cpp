// Test helper of the configuration: a run that loads and saves the options of its program folder.
//   config_saver FILE kill LEVEL        loads, sets log\level, and is killed in the middle of
//                                        writing the save (exit 77)
//   config_saver FILE loop LEVEL COUNT   loads, sets log\level, and saves COUNT times
// Exit 0 when every save succeeded, 1 when one failed, 2 for a bad command line.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "uConfig.h"
#include "uFileIO.h"

namespace {

constexpr UINT kKilledCode = 77;

void KillNow(const std::string&) { ::TerminateProcess(::GetCurrentProcess(), kKilledCode); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  tnx::TConfig config(argv[1]);
  config.Load();
  config.Options.LogLevel = std::atoi(argv[3]);
  if (std::strcmp(argv[2], "kill") == 0) {
    tnx::SetWriteFaultHook(&KillNow);
    config.Save();
    return 1;  // not reached: the hook ends the process
  }
  if (std::strcmp(argv[2], "loop") != 0 || argc < 5) return 2;
  const int count = std::atoi(argv[4]);
  bool ok = true;
  for (int i = 0; i < count; ++i) ok = config.Save() && ok;
  return ok ? 0 : 1;
}
