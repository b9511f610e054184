// The engine's worker thread. It sleeps on an event instead of being suspended: a thread
// suspended at an arbitrary point may hold the heap's or the trace log's lock.
#include "uCoreThread.h"

#include <process.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "uComPtr.h"

namespace tnx {

TCoreThread::TCoreThread() {
  signal_.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!signal_) throw std::runtime_error("Cannot create the core thread's event");
  const uintptr_t h = ::_beginthreadex(nullptr, 0, &TCoreThread::Entry, this, 0, nullptr);
  if (!h) throw std::runtime_error("Cannot create the core thread");
  thread_.Reset(reinterpret_cast<HANDLE>(h));
}

TCoreThread::~TCoreThread() {
  Terminate();
  ::WaitForSingleObject(thread_.Get(), INFINITE);
}

unsigned __stdcall TCoreThread::Entry(void* self) {
  static_cast<TCoreThread*>(self)->Body();
  return 0;
}

void TCoreThread::Body() {
  // In a program that chose the multithreaded apartment the worker joins it for its life: the
  // single-threaded COM that misc.dll asks for around its shell calls then finds the thread in
  // another mode and uses it as it is, and no STA is ever made (under Wine an STA starts the
  // desktop process). The window's worker stays as it was.
  std::unique_ptr<TComInit> com;
  if (ComApartment().load() == COINIT_MULTITHREADED) com = std::make_unique<TComInit>();
  for (;;) {
    uint32_t seq = 0;
    for (;;) {
      {
        TLockGuard guard(lock_);
        if (terminated_) return;
        if (woken_ && go_) {
          woken_ = false;  // the wake is used up: after this run the thread sleeps again
          seq = startSeq_;
          break;
        }
      }
      ::WaitForSingleObject(signal_.Get(), INFINITE);
    }
    try {
      engine_.Run();
    } catch (const std::exception& e) {
      // Run posts its end message itself; whatever escapes it must not end the thread.
      engine_.Log(LVL_EXCEPT, std::string("##### EXCEPTION: ") + e.what());
    } catch (...) {
      engine_.Log(LVL_EXCEPT, "##### EXCEPTION: unknown");
    }
    TLockGuard guard(lock_);
    // The window may start the next operation as soon as the end message arrives, which can be
    // before this point: that start stays.
    if (startSeq_ == seq) go_ = false;
  }
}

bool TCoreThread::IsRunning() {
  TLockGuard guard(lock_);
  return go_;
}

void TCoreThread::GetInit(TCoreInit& init) const { init = engine_.Init; }

void TCoreThread::SetInit(const TCoreInit& init) { engine_.Init = init; }

void TCoreThread::SetOperation(int32_t op) { engine_.Operation = op; }

void TCoreThread::Start() {
  {
    TLockGuard guard(lock_);
    engine_.SetStop(false);  // the engine's lock inside the thread's, never the other way
    go_ = true;
    ++startSeq_;
  }
  ::SetEvent(signal_.Get());
}

void TCoreThread::RequestStop() { engine_.SetStop(true); }

void TCoreThread::Wake() {
  {
    TLockGuard guard(lock_);
    woken_ = true;
  }
  ::SetEvent(signal_.Get());
}

void TCoreThread::Terminate() {
  engine_.Poster.Abandon(true);
  {
    TLockGuard guard(lock_);
    terminated_ = true;
  }
  ::SetEvent(signal_.Get());
}

DWORD TCoreThread::WaitFor(DWORD timeoutMs) { return ::WaitForSingleObject(thread_.Get(), timeoutMs); }

DWORD TCoreThread::Shutdown(DWORD timeoutMs) {
  if (IsRunning()) RequestStop();
  Terminate();
  Wake();
  return WaitFor(timeoutMs);
}

}  // namespace tnx
