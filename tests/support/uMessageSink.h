// For tests: a message-only window that receives the engine's messages, takes over the
// TUpdateItem each one carries, and keeps a copy of it in arrival order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uCore.h"

namespace tnx {
namespace test {

struct TSinkMessage {
  UINT Message = 0;
  TUpdateItem Item;
};

class TMessageSink {
 public:
  TMessageSink();   // creates the window on the calling thread
  ~TMessageSink();  // frees every record still queued
  TMessageSink(const TMessageSink&) = delete;
  TMessageSink& operator=(const TMessageSink&) = delete;

  HWND Wnd() const { return wnd_; }

  // Takes every engine message queued for the window now, without waiting.
  void Drain();
  // Pumps until `message` arrives or `timeoutMs` has passed; true when it arrived.
  bool WaitFor(UINT message, DWORD timeoutMs);

  const std::vector<TSinkMessage>& Messages() const { return messages_; }
  void Clear() { messages_.clear(); }

  // Figures over the messages taken so far.
  size_t CountOf(UINT message) const;
  int64_t SumCount(UINT message) const;
  int64_t SumSize(UINT message) const;
  std::vector<std::string> Texts(UINT message) const;
  // The last message taken; Message is 0 when there is none.
  TSinkMessage Last() const;

 private:
  void Take(const MSG& msg);
  HWND wnd_ = nullptr;
  std::vector<TSinkMessage> messages_;
};

}  // namespace test
}  // namespace tnx
