// The command line between the cleaner and the updater program "update.bin": five arguments,
// the window title, the closing, copying and restarting texts (the last three with "..."
// appended) and the cleaner's main window handle in decimal. The first four are quoted by the
// Windows rules (CommandLineToArgvW), so language texts that hold double quotes or backslashes
// arrive whole; the handle is not quoted.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tnx {

constexpr const char* UPDATER_FILE_NAME = "update.bin";

struct TUpdaterArgs {
  std::string Title;           // the update dialog's caption
  std::string ClosingText;     // shown while the cleaner is closed
  std::string CopyingText;     // while the files are copied
  std::string RestartingText;  // before the cleaner starts again
  int32_t MainWindow = 0;      // the cleaner's main window
};

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& arg);

// The whole command line: the quoted updater path, then the arguments as told above. The
// texts are UTF-8 as the cleaner holds them ("..." is appended here to texts 2 to 4).
std::wstring BuildUpdaterCommandLine(const std::string& updaterPath, const std::string& title,
                                     const std::string& closingText, const std::string& copyingText,
                                     const std::string& restartingText, HWND mainWindow);

// Starts programFolder + "update.bin" with that command line (new process group, normal
// priority, not waited for). False with the reason when it cannot be started.
bool StartUpdater(const std::string& programFolder, const std::string& title, const std::string& closingText,
                  const std::string& copyingText, const std::string& restartingText, HWND mainWindow,
                  std::string& reason);

// The decimal value of a text (an optional sign and digits, within 32 bits), else `fallback`.
int32_t StrToIntDef(const std::string& text, int32_t fallback);

// The updater's reading of its arguments (the program's own name first, as CommandLineUtf8
// gives them). False for fewer than five arguments; a fifth that is not a number gives
// MainWindow 0.
bool ParseUpdaterArgs(const std::vector<std::string>& argv, TUpdaterArgs& args);

}  // namespace tnx
