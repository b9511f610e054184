// The updater program's work without its window: close the cleaner, copy into place what the
// update client left in "updates\" and what verifies, start the cleaner again, and leave a note
// when something could not be done. The worker thread runs UpdateWorker and reports to the
// message window only by posting; each step writes one debugger line.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tnx {

// What the worker posts to its window (WParam 0 unless told, LParam 0 unless told).
constexpr UINT WM_UPDATER_CLOSING = WM_USER + 1;     // show ClosingText
constexpr UINT WM_UPDATER_COPYING = WM_USER + 2;     // show CopyingText
constexpr UINT WM_UPDATER_RESTARTING = WM_USER + 3;  // show RestartingText
constexpr UINT WM_UPDATER_FINISHED = WM_USER + 4;    // WParam 1 after a restart, 0 when the cleaner did not close
// Files could not be copied: LParam a TUpdaterFailures* the window takes over
// (TakeUpdaterFailures) and shows; posted after the copying, before WM_UPDATER_RESTARTING.
constexpr UINT WM_UPDATER_FAILED = WM_USER + 5;

struct TUpdaterFailures {
  std::vector<std::string> FileNames;  // the table names that could not be copied
};
std::unique_ptr<TUpdaterFailures> TakeUpdaterFailures(LPARAM lParam);

// Handed to the worker thread; the window holds it for the worker's whole life.
struct TThreadParams {
  HWND OwnWindow = nullptr;   // the message window
  HWND MainWindow = nullptr;  // the cleaner's main window
  std::string Folder;         // the program folder, with trailing backslash
};

// One debugger line ("update.exe: cannot copy ..."), through OutputDebugStringW.
using TUpdaterLog = std::function<void(const std::string& line)>;
void DebugLine(const std::string& line);

// Posts WM_CLOSE to the cleaner's window and waits up to timeoutMs for its process to end.
// False when the handle names no window, its process cannot be opened, or it does not end in time.
constexpr DWORD CLOSE_MAIN_TIMEOUT_MS = 8000;
bool CloseMainProgram(HWND mainWindow, DWORD timeoutMs = CLOSE_MAIN_TIMEOUT_MS);

struct TCopyReport {
  std::vector<int> Copied;   // FileIds put into place
  std::vector<int> Failed;   // FileIds that verified but could not be copied; they stay in "updates\"
  std::vector<int> Refused;  // FileIds found in "updates\" that did not verify or were not newer; removed
};

// For every table file in programFolder + "updates\", in table order: checks the publisher's
// signature beside it under `keyText` and that it is newer than the installed file, then puts
// it into place through a temporary name and one rename (a failure leaves the old file whole),
// and removes it, its archive and its signature from "updates\". A file that does not verify
// is never copied.
TCopyReport CopyDownloadedFiles(const std::string& programFolder, const std::string& keyText, const TUpdaterLog& log);

// Starts programFolder + "tarnix.exe" without arguments (new process group, normal priority,
// not waited for).
bool RestartMainProgram(const std::string& programFolder);

struct TWorkerOptions {
  std::string KeyText;                        // the publisher key (UpdateKeyText())
  DWORD StepPauseMs = 1000;                   // pause after each shown step, so the user can read it
  DWORD CloseTimeoutMs = CLOSE_MAIN_TIMEOUT_MS;
  TUpdaterLog Log = DebugLine;
  // Where the worker's messages go; by default posted to params.OwnWindow.
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> Post;
};

// The worker: closing (post, pause), close the cleaner (on failure: note "notclosed", post
// finished with 0, end), copying (post, pause), copy, the failures posted and written to the
// note (a clean run removes an old note), restarting (post, pause), start the cleaner, finished
// with 1. The cleaner is started again even when a copy failed.
void UpdateWorker(const TThreadParams& params, const TWorkerOptions& options);

}  // namespace tnx
