// The one event each clean of tarnixc writes to the Application log under the source
// "Tarnix Pro": which event a run's outcome is, with its figures, and the writers behind one
// seam (the event log itself; a file that records the events, for checking what was reported
// where the log keeps nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uConsoleApp.h"

namespace tnx {

// The source's name and its registry key below HKLM (the installer writes it).
constexpr char EVENT_SOURCE[] = "Tarnix Pro";
constexpr char EVENT_SOURCE_KEY[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarnix Pro";
// When set, the environment variable names a file each event is also appended to, one line
// "type id string|string|...".
constexpr char EVENT_RECORD_VARIABLE[] = "TNX_EVENT_RECORD";

// The event ids of the message table (tarnixc_events.mc).
constexpr uint32_t EVENT_CLEANED = 1000;         // information: the clean removed what it showed
constexpr uint32_t EVENT_OBJECTS_STAYED = 1001;  // warning: checked objects were not removed
constexpr uint32_t EVENT_REFUSED = 1002;         // error: the clean did not start
constexpr uint32_t EVENT_FAILED = 1003;          // error: the engine failed

enum class TEventType { Information, Warning, Error };

struct TCleanEvent {
  TEventType Type = TEventType::Information;
  uint32_t Id = EVENT_CLEANED;
  // The insertion strings, the same five for every event: objects removed, bytes removed,
  // objects not removed, seconds the run took, and the reason (refused, failed) or the trace
  // folder (objects stayed), else empty.
  std::vector<std::string> Strings;
};

// The event of a clean's outcome. `notRemoved`: checked objects the clean left.
TCleanEvent CleanEventOf(const TRunOutcome& outcome, int64_t notRemoved, double seconds, const std::string& traceFolder);

class TEventWriter {
 public:
  virtual ~TEventWriter() = default;
  virtual bool Write(const TCleanEvent& event) = 0;
};

// ReportEventW under the source EVENT_SOURCE.
std::unique_ptr<TEventWriter> MakeEventLogWriter();
// Appends the event as one line to `file`.
std::unique_ptr<TEventWriter> MakeEventRecordWriter(const std::string& file);
// The writer of a run: the event log, and the record file EVENT_RECORD_VARIABLE names as well.
std::unique_ptr<TEventWriter> MakeRunEventWriter();

// The record line of an event ("warning 1001 2|3250|1|0.4|C:\...\traces\").
std::string EventRecordLine(const TCleanEvent& event);

}  // namespace tnx
