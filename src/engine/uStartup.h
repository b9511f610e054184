// The start-up and shutdown both front ends share (the windowed cleaner and tarnixc): misc.dll
// bound, the one trace log, the configuration with its load result and the capability flags, the
// application list, FoundObjects, the core thread asleep with its initialisation record and the
// run control over it; then the orderly end. No window code: the front end passes the window
// the engine posts to and shows the failures its own way.
//
// The windowed cleaner calls the steps in this order:
//   entry point   RunOnce (RunOnce.h), BindMisc (a failure: message box MiscLoadFailureText /
//                 MISC_ERR_CAPTION, end), CreateTrace;
//   window made   LoadConfig, TakeStartupLanguage, CreateEngine(its HWND); its languages, texts
//                 and pictures; ApplyLogOptions with the main options page; LoadApplications;
//                 LoadCommunity (again after an update or a change of the community file);
//   running       Runs().StartScan / CanClean / StartClean, every engine message through
//                 Runs().Handle, Runs().StoreLastOperation at the end of each clean;
//   close         EndCoreThread; its pages free what they show of the application list; its
//                 languages and pictures; FreeEngine;
//   entry point   Shutdown (or the destructor).
// tarnixc calls BindMisc, CreateTrace, LoadConfig (never TakeStartupLanguage: "tarnix.ini" is
// the window's), CreateEngine(no window, its own thread's queue), ApplyLogOptions, LoadApplications,
// LoadCommunity, and Shutdown. Every step writes the trace lines of the window's start and close.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "uAppScripts.h"
#include "uCommunityOptions.h"
#include "uConfig.h"
#include "uCoreThread.h"
#include "uHandles.h"
#include "uMiscLoad.h"
#include "uRunControl.h"
#include "uTrace.h"

namespace tnx {

// The configuration file of both programs, in the program folder.
constexpr const char* CONFIG_FILE_NAME = "tarnix.xml";

class TStartup {
 public:
  TStartup();
  ~TStartup();  // Shutdown
  TStartup(const TStartup&) = delete;
  TStartup& operator=(const TStartup&) = delete;

  // --- The entry point ---
  // Loads "misc.dll" of the program folder (or `path`) and checks its table's version word.
  // Anything but Ok is fatal: the caller shows MiscLoadFailureText(result) with the caption
  // MISC_ERR_CAPTION and ends (Shutdown has nothing else to free then).
  TMiscLoadResult BindMisc(const std::string& path = std::string());
  // The one trace log: the running program's file, level 7, one file per run, the folder
  // "traces", no suffix, retention 0. It becomes the program-wide Trace until Shutdown.
  TTrace& CreateTrace();

  // --- The window's creation (the console's start) ---
  // "Set default inits...": the configuration of `fileName` created and loaded (Load alone, see
  // TConfig), Main.OutlookEnabled and Main.UpdateOptionsOff from misc.dll. The result says where
  // the options came from: the window shows Describe() when it is not empty, the console prints
  // it and refuses to clean with options that are not the user's.
  // The console passes writeDefaults false (TConfig::WriteDefaults): it never makes an options
  // file of its own that a later run would take for the user's.
  const TConfigLoadResult& LoadConfig(const std::string& fileName = CONFIG_FILE_NAME, bool writeDefaults = true);
  // The window only, right after LoadConfig: the one-shot language of "tarnix.ini".
  bool TakeStartupLanguage();
  // Core.CustomDefines set to the (empty) application list, FoundObjects emptied, "Creating core
  // thread...", and the core thread created asleep with an initialisation record that holds the
  // trace log and `wnd`, the window every engine message is posted to (the calling thread must
  // own it), with empty options. The run control works from here on.
  // A front end without a window passes a null `wnd` and its own thread's id: the messages go to
  // that thread's queue (it must have one, PeekMessage makes it) and are taken with a null window.
  void CreateEngine(HWND wnd, DWORD threadId = 0);
  // "Setting options...": the configured level (below 0 taken as 0) and retention applied to the
  // trace log. The window calls it again whenever its main options page is saved.
  void ApplyLogOptions();
  // "Loading custom defines...": the application scripts of the program folder loaded and
  // registered in the application list (TypeId 256 + position). False with the reason in `error`
  // (and the trace log) when the script cannot be read: the list is empty then, and scans go on
  // without applications. Loading again (after an update) replaces the list.
  bool LoadApplications(std::string& error);
  // The community definitions the options name (CommunityFilePath), loaded after the shipped
  // definitions (uShippedDefs.h) into Options.Core.Community.Defs with every skipped line
  // traced; a missing file is no error. The result is the community file's alone. The
  // window calls it again after an update or when the options name another file.
  // The console passes `wanted`, the names of the entries its run may clean: the others are
  // listed by name alone (see LoadCommunityDefinitions).
  const TCommunityLoad& LoadCommunity(const std::function<bool(const std::string&)>* wanted = nullptr);

  // --- Close ---
  // "Freeing core thread...": a running operation is asked to stop, "CoreThread.Terminate", the
  // thread woken and waited for at most `timeoutMs` (a time-out or an abandoned wait traced),
  // then destroyed, which waits for its end. Engine messages still queued for the window are
  // taken and their records freed. Returns the result of the wait (WAIT_OBJECT_0 also when there
  // was no thread). Call it from the window's thread.
  DWORD EndCoreThread(DWORD timeoutMs = CORE_THREAD_SHUTDOWN_MS);
  // The application list emptied, every record of FoundObjects freed, the configuration freed
  // (the options are not saved). Ends the core thread first if that is still to do.
  void FreeEngine();
  // Everything still up, in the order of the close; then misc.dll unloaded and the trace log
  // freed. Nothing is left for the destructor.
  void Shutdown();

  // A stop of the running operation; any thread (the console's Ctrl+C), also during shutdown.
  void RequestStop();

  // The parts, once their step has run (null before).
  TTrace* TraceLog() const { return trace_.get(); }
  TConfig* Config() const { return config_.get(); }
  TCoreThread* Thread() const { return thread_.get(); }
  TRunControl* Runs() const { return runs_.get(); }
  TApplicationList& Applications() { return apps_; }
  // The configuration's options with a scan preset applied to a copy, for a run that must not
  // change the options the configuration saves.
  TOptions OptionsWithPreset(TScanPreset preset) const;

 private:
  void Log(int32_t level, const std::string& text);
  void DrainEngineMessages();

  bool miscBound_ = false;
  std::unique_ptr<TTrace> trace_;
  std::unique_ptr<TConfig> config_;
  TApplicationList apps_;
  TCommunityLoad community_;
  HWND wnd_ = nullptr;
  DWORD threadId_ = 0;
  TCriticalSection threadLock_;  // guards thread_ against a stop from another thread
  std::unique_ptr<TCoreThread> thread_;
  std::unique_ptr<TRunControl> runs_;
};

}  // namespace tnx
