// The console program's run: the start-up the window shares, one scan (and for "clean" one
// clean after it) on the engine's worker thread, the engine's messages received in the main
// thread's own message queue (no window) and applied by the shared run control, the progress
// line and the result.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uComPtr.h"
#include "uConfig.h"
#include "uConsoleArgs.h"
#include "uConsoleText.h"
#include "uCore.h"
#include "uDownloader.h"
#include "uHandles.h"
#include "uStartup.h"

namespace tnx {

// Exit codes of tarnixc.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;    // the end message's Failed, or the program could not start
constexpr int EXIT_BAD_ARGS = 2;  // bad command line
constexpr int EXIT_STOPPED = 3;   // a stop was requested (Ctrl+C)

// What a run found and removed, as the result reports it.
struct TRunOutcome {
  bool Clean = false;    // the command was "clean"
  bool Cleaned = false;  // a clean ran
  bool Aborted = false;
  bool Failed = false;
  int64_t FoundCount = 0;
  int64_t FoundSize = 0;
  int64_t RemovedCount = 0;
  int64_t RemovedSize = 0;
  // The records themselves stay in FoundObjects, which keeps aside those the clean removed.
  // Why the run failed or was refused: the engine's message ("Cannot open file ..."), or the
  // reason the clean was refused; empty otherwise.
  std::string Error;
  bool Refused = false;  // the clean did not start at all
  // Where the options came from.
  TConfigLoadResult Config;
};

class TConsoleApp {
 public:
  explicit TConsoleApp(const TConsoleArgs& args);
  ~TConsoleApp();
  TConsoleApp(const TConsoleApp&) = delete;
  TConsoleApp& operator=(const TConsoleApp&) = delete;

  // The whole run; returns the exit code.
  int Run();
  // A stop from the console (Ctrl+C, Ctrl+Break, closing the console). Any thread.
  void RequestStop();
  // Set when Run has finished with the engine, for a console close that waits for it.
  HANDLE Finished() const { return finished_.Get(); }

 private:
  int RunOperations();
  bool StartUp();
  // Why a clean must not run now; empty when it may.
  std::string CleanRefusal();
  // The scan, and for "clean" the clean after it, with the outcome filled in.
  void RunScanAndClean();
  void ShutDown();
  void CreateQueue();
  // Passes a stop that came before the start on: each start clears the engine's stop flag.
  void KeepStop();
  // --update-community: the download of the community file, stopped by Ctrl+C.
  int UpdateCommunity();
  TDownloadCancel communityCancel_;
  // Pumps messages until the running operation's end message has been handled.
  void WaitForEnd();

  // One message of this thread's queue (no window): an engine message or the progress timer.
  void Handle(const MSG& msg);
  void StoreLastOperation();

  void ShowProgress(bool force);
  void ClearProgress();

  void Log(int32_t level, const std::string& text);
  // A clean's one event in the Application log, with the figures of the outcome.
  void WriteCleanEvent(int64_t notRemoved);

  TConsoleArgs args_;
  TConsoleOut out_{STD_OUTPUT_HANDLE};
  TConsoleOut err_{STD_ERROR_HANDLE};

  TStartup startup_;
  TOptions runOptions_;  // the configuration's options with the preset of this run
  // COM in the multithreaded apartment for the whole run (see main).
  TComInit com_;
  DWORD threadId_ = 0;
  UINT_PTR progressTimer_ = 0;
  std::atomic<bool> stopRequested_{false};
  THandle finished_;
  // Held while this run cleans: a second tarnixc clean finds it and refuses.
  THandle cleanLock_;

  // The progress line on standard error.
  std::string currText_;
  std::string shownLine_;
  bool progressDirty_ = false;

  TRunOutcome outcome_;
  int startupCode_ = EXIT_FAILED;  // what a start-up that did not get through ends with
  std::string startupError_;       // why it did not
  ULONGLONG startTicks_ = 0;       // when the run began, for the event's duration
};

}  // namespace tnx
