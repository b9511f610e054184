// The shared start-up and shutdown, step by step, with the trace lines of the window's start.
#include "uStartup.h"

#include "uCore.h"
#include "uShippedDefs.h"
#include "uMiscWrapper.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

namespace tnx {

TStartup::TStartup() = default;

// Shutdown tests what is still up at each step, so running it here after an explicit Shutdown does
// nothing more.
TStartup::~TStartup() { Shutdown(); }

// Text logged before CreateTrace or after Shutdown is dropped.
void TStartup::Log(int32_t level, const std::string& text) {
  if (trace_) trace_->Log(level, text);
}

TMiscLoadResult TStartup::BindMisc(const std::string& path) {
  const TMiscLoadResult r = LoadMisc(path);
  // Kept so that Shutdown unloads the library only after a successful bind.
  miscBound_ = r == TMiscLoadResult::Ok;
  return r;
}

TTrace& TStartup::CreateTrace() {
  if (!trace_) {
    // Level 7 until the options are read, so that the start itself is traced; the configured
    // level and retention replace these in ApplyLogOptions.
    trace_ = std::make_unique<TTrace>(ModuleFileName(), LVL_TRASH, true, "traces", "", 0);
    Trace = trace_.get();
  }
  return *trace_;
}

const TConfigLoadResult& TStartup::LoadConfig(const std::string& fileName, bool writeDefaults) {
  Log(LVL_DEBUG, "Set default inits...");
  config_ = std::make_unique<TConfig>(fileName);
  config_->WriteDefaults = writeDefaults;
  config_->Load();
  TOptions& o = config_->Options;
  // Set after Load, so these two flags override whatever the file held.
  o.Main.OutlookEnabled = misc::OutlookAvailable();
  o.Main.UpdateOptionsOff = misc::LegacyFeaturesAbsent();
  return config_->LoadResult;
}

bool TStartup::TakeStartupLanguage() { return config_ && config_->TakeStartupLanguage(); }

void TStartup::CreateEngine(HWND wnd, DWORD threadId) {
  if (config_) config_->Options.Core.CustomDefines = &apps_.List();
  FoundObjects.Clear();
  Log(LVL_DEBUG, "Creating core thread...");
  auto thread = std::make_unique<TCoreThread>();
  TCoreInit init;
  init.Trace = trace_.get();
  init.Wnd = wnd;
  init.ThreadId = wnd ? 0 : threadId;
  thread->SetInit(init);
  auto runs = std::make_unique<TRunControl>(*thread, trace_.get());
  wnd_ = wnd;
  threadId_ = init.ThreadId;
  TLockGuard guard(threadLock_);
  thread_ = std::move(thread);
  runs_ = std::move(runs);
}

void TStartup::ApplyLogOptions() {
  Log(LVL_DEBUG, "Setting options...");
  if (!config_ || !trace_) return;
  TOptions& o = config_->Options;
  // The 0 is written back into the options, so a later save stores it in place of the negative
  // level.
  if (o.LogLevel < 0) o.LogLevel = 0;
  trace_->SetLevel(o.LogLevel);
  trace_->SetRetention(o.MaxRetention);
}

bool TStartup::LoadApplications(std::string& error) {
  const std::string folder = config_ ? config_->Options.Main.ProgramFolder : ProgramFolder();
  const bool ok = apps_.Load(folder, trace_.get(), error);
  if (config_) config_->Options.Core.CustomDefines = &apps_.List();
  return ok;
}

const TCommunityLoad& TStartup::LoadCommunity(const std::function<bool(const std::string&)>* wanted) {
  community_ = config_ ? LoadCommunityDefinitions(config_->Options, trace_.get(), wanted) : TCommunityLoad();
  if (config_)
    config_->Options.Core.Community.Defs =
        CombineDefinitions(LoadShippedDefinitions(config_->Options, trace_.get()), community_.Defs);
  return community_;
}

void TStartup::RequestStop() {
  // The lock keeps EndCoreThread from taking the thread between the test and the call.
  TLockGuard guard(threadLock_);
  if (thread_) thread_->RequestStop();
}

DWORD TStartup::EndCoreThread(DWORD timeoutMs) {
  std::unique_ptr<TCoreThread> thread;
  {
    // Only the hand-over is locked. A stop from another thread during the long wait finds thread_
    // null and returns at once instead of blocking.
    TLockGuard guard(threadLock_);
    thread = std::move(thread_);
  }
  if (!thread && !runs_) return WAIT_OBJECT_0;
  Log(LVL_DEBUG, "Freeing core thread...");
  DWORD r = WAIT_OBJECT_0;
  if (thread) {
    if (thread->IsRunning()) thread->RequestStop();
    Log(LVL_DEBUG, "CoreThread.Terminate");
    // Terminate comes before Wake, so that a sleeping thread finds the request when it wakes.
    thread->Terminate();
    thread->Wake();
    r = thread->WaitFor(timeoutMs);
    if (r == WAIT_TIMEOUT)
      Log(LVL_DEBUG, StrFormat("WaitForSingleObject(CoreThread.Handle, %u) = WAIT_TIMEOUT", static_cast<unsigned>(timeoutMs)));
    else if (r == WAIT_ABANDONED)
      Log(LVL_DEBUG, StrFormat("WaitForSingleObject(CoreThread.Handle, %u) = WAIT_ABANDONED", static_cast<unsigned>(timeoutMs)));
    // Destruction waits for the thread's end, however long the wait above was.
    thread.reset();
  }
  runs_.reset();
  // Drained only after the thread is destroyed, when it can post no further records.
  DrainEngineMessages();
  return r;
}

// Engine messages still queued when the engine has ended carry records that are ours to free.
void TStartup::DrainEngineMessages() {
  if (!wnd_ && !threadId_) return;
  // A thread's queue is taken with the window -1: its posts without a window, nothing else.
  HWND from = wnd_ ? wnd_ : reinterpret_cast<HWND>(-1);
  MSG msg;
  while (::PeekMessageW(&msg, from, WM_CORE_SCANEND, WM_CORE_CLEANED, PM_REMOVE))
    delete reinterpret_cast<TUpdateItem*>(msg.wParam);
  wnd_ = nullptr;
  threadId_ = 0;
}

void TStartup::FreeEngine() {
  // The thread must end first: a run uses the application list and FoundObjects, which are emptied
  // next.
  EndCoreThread();
  apps_.Clear();
  FoundObjects.Clear();
  config_.reset();
}

void TStartup::Shutdown() {
  FreeEngine();
  if (miscBound_) {
    UnloadMisc();
    miscBound_ = false;
  }
  if (trace_) {
    // The global is cleared before the log is freed, and only if it still points to this one. The
    // log goes last so that the steps above can write to it.
    if (Trace == trace_.get()) Trace = nullptr;
    trace_.reset();
  }
}

TOptions TStartup::OptionsWithPreset(TScanPreset preset) const {
  // The copy's CustomDefines still points to the list in apps_, so it must not outlive this
  // object.
  TOptions o = config_ ? config_->Options : TOptions();
  ApplyScanPreset(o, preset);
  return o;
}

}  // namespace tnx
