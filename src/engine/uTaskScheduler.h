// The automatic clean's task in the Task Scheduler (2.0, through ITaskService): registered from
// its XML definition, found, and removed, in the folder and under the name of the product.
#pragma once

#include <string>

#include "uSchedule.h"

namespace tnx {

// What the scheduler holds for the automatic clean.
struct TScheduledTask {
  bool Present = false;   // the task is registered
  bool Known = false;     // its description names a setting, which is in Schedule
  TSchedule Schedule;
  std::string Xml;        // the definition as the scheduler gives it back (UTF-8)
};

// Registers (or replaces) the task for `s` running the tarnixc.exe of `programFolder`; for
// "never" removes it instead. False with the reason in `error`.
bool ApplySchedule(const TSchedule& s, const std::string& programFolder, std::string& error);
// Registers (or replaces) the task from its definition.
bool RegisterScheduleTask(const std::string& xml, std::string& error);
// Removes the task and its folder once empty; a task that is not there is no failure.
bool RemoveScheduleTask(std::string& error);
// The task as the scheduler holds it. False only when the scheduler cannot be asked.
bool FindScheduleTask(TScheduledTask& task, std::string& error);

// Today's local date, "YYYY-MM-DD", the first day of a time trigger.
std::string TodayForTrigger();

}  // namespace tnx
