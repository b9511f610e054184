// The window's start-up and shutdown of the engine side, as the console program does them:
// misc.dll bound, the one trace log, the configuration with its load result and the capability
// flags, the application list, FoundObjects, the core thread asleep with its initialisation
// record, the start of a scan or a clean on it, and the orderly end. The names of the steps are
// those of the start-up unit both front ends are to share; this unit stands in for it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "uAppScripts.h"
#include "uConfig.h"
#include "uCoreThread.h"
#include "uMiscLoad.h"
#include "uTrace.h"

namespace tnx {

constexpr const char* WINDOW_CONFIG_FILE = "tarnix.xml";

class TWindowStartup {
 public:
  TWindowStartup() = default;
  ~TWindowStartup();  // Shutdown
  TWindowStartup(const TWindowStartup&) = delete;
  TWindowStartup& operator=(const TWindowStartup&) = delete;

  // The entry point: misc.dll of the program folder (or `path`) bound and its version checked.
  TMiscLoadResult BindMisc(const std::string& path = std::string());
  // The fatal text of a failed bind (MISC_ERR_NOT_LOADED or MISC_ERR_BAD_VERSION).
  static const char* MiscFailureText(TMiscLoadResult r);
  // The trace log of the running program: level 7, one file per run, "traces", no suffix,
  // retention 0; it is the program-wide Trace until Shutdown.
  TTrace& CreateTrace();

  // "Set default inits...": the configuration created and loaded, Main.OutlookEnabled and
  // Main.UpdateOptionsOff from misc.dll.
  const TConfigLoadResult& LoadConfig(const std::string& fileName = WINDOW_CONFIG_FILE);
  // Core.CustomDefines set to the application list, FoundObjects emptied, "Creating core
  // thread...", the thread created asleep with the trace log and `wnd` (the window the engine
  // posts to) in its initialisation record.
  void CreateEngine(HWND wnd);
  // The configured log level (below 0 taken as 0) and retention applied to the trace log.
  void ApplyLogOptions();
  // "Loading custom defines...": the application scripts loaded and registered; false with the
  // reason when the script cannot be read (the list is empty then).
  bool LoadApplications(std::string& error);

  // A scan or a clean with a full copy of `options` and the trace lines of a start; a scan first
  // frees every record of FoundObjects ("Clearing existing list..."). The window starts one only
  // while none runs (from a start to its end message); the next may follow the end message at
  // once. False when there is no engine.
  bool StartScan(const TOptions& options);
  bool StartClean(const TOptions& options);
  void RequestStop();

  // "Freeing core thread...": a running operation asked to stop, the thread told to end, woken
  // and waited for at most `timeoutMs`. A thread that ended is destroyed; one that did not is
  // left running and never freed, and nothing it uses is freed after it (FreeEngine and
  // Shutdown leave those alone): the caller then ends the process. Returns the wait's result.
  DWORD EndCoreThread(DWORD timeoutMs = CORE_THREAD_SHUTDOWN_MS);
  bool ThreadAbandoned() const { return abandoned_; }
  // For a caller that can wait after all (a test): waits at most `timeoutMs` for the abandoned
  // thread's end, then destroys it, so that FreeEngine and Shutdown free the rest again.
  bool ReclaimAbandonedThread(DWORD timeoutMs);
  // The application list emptied, FoundObjects freed, the configuration freed (not saved).
  void FreeEngine();
  // Everything still up, in the order of the close; misc.dll unloaded, the trace log freed.
  void Shutdown();

  TTrace* TraceLog() const { return trace_.get(); }
  TConfig* Config() const { return config_.get(); }
  TCoreThread* Thread() const { return thread_.get(); }
  TApplicationList& Applications() { return apps_; }

 private:
  void Log(int32_t level, const std::string& text);
  void DrainEngineMessages();

  bool miscBound_ = false;
  bool abandoned_ = false;
  std::unique_ptr<TTrace> trace_;
  std::unique_ptr<TConfig> config_;
  TApplicationList apps_;
  HWND wnd_ = nullptr;
  std::unique_ptr<TCoreThread> thread_;
  TCoreThread* abandonedThread_ = nullptr;  // never freed unless reclaimed
};

}  // namespace tnx
