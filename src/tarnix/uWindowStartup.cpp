// The engine side of the window's start and close.
#include "uWindowStartup.h"

#include "uCore.h"
#include "uMiscWrapper.h"
#include "uSysUtils.h"

namespace tnx {

// Holds what the engine works with, namely the trace log, configuration, application list and core
// thread, and takes it down in the order of dependence. StartScan and StartClean need the thread
// from CreateEngine and return false without it. On closing, the thread ends first because it uses
// the rest. If it does not end in time it is set aside as abandoned, and FreeEngine and Shutdown
// then leave alone what it may still use, until ReclaimAbandonedThread succeeds.
TWindowStartup::~TWindowStartup() { Shutdown(); }

void TWindowStartup::Log(int32_t level, const std::string& text) {
  if (trace_) trace_->Log(level, text);
}

TMiscLoadResult TWindowStartup::BindMisc(const std::string& path) {
  const TMiscLoadResult r = LoadMisc(path);
  // Tells Shutdown whether there is something to unload.
  miscBound_ = r == TMiscLoadResult::Ok;
  return r;
}

const char* TWindowStartup::MiscFailureText(TMiscLoadResult r) {
  return r == TMiscLoadResult::BadVersion ? MISC_ERR_BAD_VERSION : MISC_ERR_NOT_LOADED;
}

TTrace& TWindowStartup::CreateTrace() {
  if (!trace_) {
    trace_ = std::make_unique<TTrace>(ModuleFileName(), LVL_TRASH, true, "traces", "", 0);
    Trace = trace_.get();
  }
  return *trace_;
}

const TConfigLoadResult& TWindowStartup::LoadConfig(const std::string& fileName) {
  Log(LVL_DEBUG, "Set default inits...");
  config_ = std::make_unique<TConfig>(fileName);
  config_->Load();
  TOptions& o = config_->Options;
  // Both capabilities are set after Load, so what this machine reports replaces any loaded value.
  o.Main.OutlookEnabled = misc::OutlookAvailable();
  o.Main.UpdateOptionsOff = misc::LegacyFeaturesAbsent();
  return config_->LoadResult;
}

void TWindowStartup::CreateEngine(HWND wnd) {
  wnd_ = wnd;
  // A borrowed pointer to the list inside apps_. FreeEngine sets it to null before it clears that
  // list.
  if (config_) config_->Options.Core.CustomDefines = &apps_.List();
  FoundObjects.Clear();
  Log(LVL_DEBUG, "Creating core thread...");
  thread_ = std::make_unique<TCoreThread>();
  TCoreInit init;
  init.Trace = trace_.get();
  init.Wnd = wnd;
  thread_->SetInit(init);
}

void TWindowStartup::ApplyLogOptions() {
  if (!config_ || !trace_) return;
  Log(LVL_DEBUG, "Setting options...");
  TOptions& o = config_->Options;
  if (o.LogLevel < 0) o.LogLevel = 0;
  trace_->SetLevel(o.LogLevel);
  trace_->SetRetention(o.MaxRetention);
}

bool TWindowStartup::LoadApplications(std::string& error) {
  const std::string folder = config_ ? config_->Options.Main.ProgramFolder : ProgramFolder();
  const bool ok = apps_.Load(folder, trace_.get(), error);
  if (config_) config_->Options.Core.CustomDefines = &apps_.List();
  return ok;
}

bool TWindowStartup::StartScan(const TOptions& options) {
  if (!thread_) return false;
  Log(LVL_DEBUG, "Starting OPTYPE_SCAN...");
  TCoreInit init;
  // Reading the current init first keeps the Trace and Wnd set by CreateEngine; only the options
  // are replaced.
  thread_->GetInit(init);
  init.Options = options;
  Log(LVL_DEBUG, "Clearing existing list...");
  // StartClean has no such step, so the records found by the scan are still there for it.
  FoundObjects.Clear();
  thread_->SetInit(init);
  thread_->SetOperation(OPTYPE_SCAN);
  Log(LVL_DEBUG, "Resume thread...");
  thread_->Wake();
  thread_->Start();  // also clears a stop left from the last run
  return true;
}

bool TWindowStartup::StartClean(const TOptions& options) {
  if (!thread_) return false;
  Log(LVL_DEBUG, "Starting OPTYPE_CLEAN...");
  TCoreInit init;
  thread_->GetInit(init);
  // Options changed since the scan (the Recycle Bin's, say) apply to this clean.
  init.Options = options;
  thread_->SetInit(init);
  thread_->SetOperation(OPTYPE_CLEAN);
  thread_->Wake();
  thread_->Start();
  return true;
}

void TWindowStartup::RequestStop() {
  if (thread_) thread_->RequestStop();
}

// Engine messages still queued when the window goes carry records that are ours to free.
void TWindowStartup::DrainEngineMessages() {
  if (!wnd_) return;
  MSG msg;
  // Each message in this number range must carry a TUpdateItem or null in wParam, because it is
  // deleted here. A message with other contents needs a number outside the range.
  while (::PeekMessageW(&msg, wnd_, WM_CORE_SCANEND, WM_CORE_CLEANED, PM_REMOVE))
    delete reinterpret_cast<TUpdateItem*>(msg.wParam);
}

DWORD TWindowStartup::EndCoreThread(DWORD timeoutMs) {
  if (!thread_) return WAIT_OBJECT_0;
  Log(LVL_DEBUG, "Freeing core thread...");
  if (thread_->IsRunning()) thread_->RequestStop();
  Log(LVL_DEBUG, "CoreThread.Terminate");
  const DWORD r = thread_->Shutdown(timeoutMs);
  if (r == WAIT_TIMEOUT) Log(LVL_DEBUG, "WaitForSingleObject(CoreThread.Handle, 10000) = WAIT_TIMEOUT");
  else if (r == WAIT_ABANDONED) Log(LVL_DEBUG, "WaitForSingleObject(CoreThread.Handle, 10000) = WAIT_ABANDONED");
  if (r == WAIT_TIMEOUT) {
    // Destroying it would wait for its end, which does not come: the thread keeps its engine,
    // the records, the options and the trace log it works with until the process ends.
    abandoned_ = true;
    abandonedThread_ = thread_.release();
    return r;
  }
  thread_.reset();
  // Done after the thread has ended, when it can post no further records.
  DrainEngineMessages();
  return r;
}

bool TWindowStartup::ReclaimAbandonedThread(DWORD timeoutMs) {
  if (!abandonedThread_) return !abandoned_;
  // On a timeout nothing changes, so the call can be repeated later.
  if (abandonedThread_->WaitFor(timeoutMs) != WAIT_OBJECT_0) return false;
  delete abandonedThread_;
  abandonedThread_ = nullptr;
  abandoned_ = false;
  DrainEngineMessages();
  return true;
}

void TWindowStartup::FreeEngine() {
  if (thread_) EndCoreThread();
  // The abandoned thread still uses the configuration, the list and the records.
  if (abandoned_) return;
  if (config_) config_->Options.Core.CustomDefines = nullptr;
  apps_.List().clear();
  FoundObjects.Clear();
  config_.reset();
}

void TWindowStartup::Shutdown() {
  FreeEngine();
  if (abandoned_) return;
  if (miscBound_) {
    UnloadMisc();
    miscBound_ = false;
  }
  if (trace_) {
    // The global pointer is cleared first, so that it never refers to a destroyed log.
    Trace = nullptr;
    trace_.reset();
  }
}

}  // namespace tnx
