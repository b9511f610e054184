// The engine's worker thread: owns the one TCore, sleeps between operations, runs one scan or
// clean when the window has woken and started it, and can be asked to stop and to end.
#pragma once

#include <windows.h>

#include <cstdint>

#include "uCore.h"
#include "uHandles.h"

namespace tnx {

// How long the window waits for the worker at shutdown.
constexpr DWORD CORE_THREAD_SHUTDOWN_MS = 10000;

// Protocol, all calls from the window's thread:
// - to run an operation, while IsRunning() is false: GetInit, SetInit, SetOperation, then Wake
//   and Start (in either order: the worker runs once it has been woken and started, and a worker
//   woken before Start runs nothing);
// - RequestStop at any time; the operation ends with its end message, Aborted set;
// - at the end: Shutdown (or RequestStop, Terminate, Wake and a wait on Handle), then destroy.
// GetInit, SetInit and SetOperation take no lock: only while the worker is idle.
class TCoreThread {
 public:
  TCoreThread();   // the thread starts asleep, Go false
  ~TCoreThread();  // terminates the thread, waits for its end, then frees the engine
  TCoreThread(const TCoreThread&) = delete;
  TCoreThread& operator=(const TCoreThread&) = delete;

  // Go: an operation has been started and has not finished.
  bool IsRunning();
  void GetInit(TCoreInit& init) const;
  void SetInit(const TCoreInit& init);
  void SetOperation(int32_t op);
  // Under the thread's lock: clears the engine's stop flag, then Go := true.
  void Start();
  // The engine's stop flag; takes only the engine's lock.
  void RequestStop();
  // Wakes the sleeping thread.
  void Wake();
  // Asks the thread to end at the top of its loop (after the operation that runs). The engine
  // gives up posts that the window's full queue refuses: the window no longer pumps.
  void Terminate();
  // The thread handle, to wait on; and a wait for the thread's end (WAIT_OBJECT_0 when it ended).
  HANDLE Handle() const { return thread_.Get(); }
  DWORD WaitFor(DWORD timeoutMs);
  // The shutdown of the window: stop a running operation, terminate, wake, wait at most
  // `timeoutMs`. Returns the result of the wait.
  DWORD Shutdown(DWORD timeoutMs = CORE_THREAD_SHUTDOWN_MS);

  TCore& Engine() { return engine_; }

 private:
  static unsigned __stdcall Entry(void* self);
  void Body();

  TCore engine_;
  TCriticalSection lock_;  // guards go_, woken_, terminated_, startSeq_; taken before the engine's
  bool go_ = false;
  bool woken_ = false;
  bool terminated_ = false;
  uint32_t startSeq_ = 0;  // counts Start calls, so that a run's end never clears a newer start
  THandle signal_;         // auto-reset: set by Wake, Start and Terminate
  THandle thread_;
};

}  // namespace tnx
