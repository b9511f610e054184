// The program's trace log: text files in "traces" beside the program, one per run or per day,
// each line stamped with its level, the local time and the writing thread.
#pragma once

#include <windows.h>

#include <atomic>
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

// The name of a level as the file header writes it ("LVL_DEBUG"); empty outside 0..7.
std::string LevelName(int32_t level);

// The four parts of a file's fixed version as "a.b.c.d", or "?.?.?.?" when it has no version resource.
std::string FileVersionText(const std::string& file);

class TTrace {
 public:
  // The local clock the log reads; tests give one they can set.
  using TClock = std::function<SYSTEMTIME()>;

  static constexpr int32_t MaxRetention = 16;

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
  SYSTEMTIME Now() const;
  void MakeFileName();
  bool IsSameDay() const;
  bool WriteLines(const std::vector<std::string>& lines);
  bool AppendLines(const std::vector<std::string>& lines);
  bool OpenFile();
  bool WriteHeader();
  bool WriteFooter();
  std::string Banner(const char* label) const;
  void PurgeOldFiles();

  mutable TCriticalSection lock_;  // recursive: Log may run while the same thread holds it
  bool perRunFile_;
  // Read without the lock, so that a line below the level, or one that is to be dropped, never
  // waits behind another thread's write; changed under the lock, which the header reads it in.
  std::atomic<int32_t> level_;
  HMODULE module_;
  std::string programFile_;
  std::string fileName_;
  std::string ownFile_;  // the per-run file this object created, which it reopens rather than replaces
  std::string folderName_;
  std::string suffix_;
  std::string dayStamp_;
  THandle stream_;
  bool started_ = false;
  int32_t retention_ = 0;
  TClock clock_;
};

// The one trace log of the program, reached from everywhere (null until the entry point makes it).
extern TTrace* Trace;

}  // namespace tnx
