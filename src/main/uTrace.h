// The program's trace log: text files in "traces" beside the program, one per run or per day,
// each line stamped with its level, the local time and the writing thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uDateTime.h"
#include "uHandles.h"

namespace tnx {

constexpr int32_t LVL_NONE = 0;
constexpr int32_t LVL_EXCEPT = 1;
constexpr int32_t LVL_ERROR = 2;
constexpr int32_t LVL_WARNING = 3;
constexpr int32_t LVL_INFO = 4;
constexpr int32_t LVL_NOTICE = 5;
constexpr int32_t LVL_DEBUG = 6;
constexpr int32_t LVL_TRASH = 7;

class TTrace {
 public:
  // The local clock the log reads; tests give one they can set.
  using TClock = std::function<SYSTEMTIME()>;

  TTrace(const std::string& programFile, int32_t level, bool perRunFile, const std::string& folderName,
         const std::string& suffix, int32_t retention);
  TTrace(const std::string& programFile, int32_t level, bool perRunFile, const std::string& folderName,
         const std::string& suffix, int32_t retention, HMODULE module, TClock clock = nullptr);
  ~TTrace();
  TTrace(const TTrace&) = delete;
  TTrace& operator=(const TTrace&) = delete;

  void Log(int32_t level, const std::string& message);
  void LogRaw(const std::string& text);
  void SetLevel(int32_t level);
  int32_t GetLevel();
  void SetRetention(int32_t count);
  void Stop();

  std::string FileName() const;
  std::string DayStamp() const;
  int32_t Retention() const;
  bool Started() const;

 private:
  // Implementation details belong to uTrace.cpp.
  struct TImpl;
  TImpl* impl_;
};

// The one trace log of the program, reached from everywhere (null until the entry point makes it).
extern TTrace* Trace;

}  // namespace tnx
