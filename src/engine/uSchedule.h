// The automatic clean's setting: its one-line text form and the Task Scheduler definition (XML)
// built from it. No Windows header: the text and the XML are plain bytes.
#pragma once

#include <string>
#include <vector>

namespace tnx {

// The task's folder and name in the Task Scheduler's library.
constexpr char SCHEDULE_TASK_FOLDER[] = "\\Tarnix Pro";
constexpr char SCHEDULE_TASK_NAME[] = "Scheduled clean";
// The task's description starts with this; the setting's text form follows it. The system keeps
// the description with the task, so the setting is read back from the task itself.
constexpr char SCHEDULE_DESCRIPTION_PREFIX[] = "Cleans with the options of Tarnix Pro: ";

enum class TScheduleKind { Never, Logon, Daily, Weekly };

struct TSchedule {
  TScheduleKind Kind = TScheduleKind::Never;
  int Hour = 3;     // daily and weekly: the local time of the run
  int Minute = 0;
  int Day = 1;      // weekly: 0 Sunday .. 6 Saturday
  bool IdleOnly = false;   // start only when the machine has been idle
  bool MainsOnly = false;  // start only on mains power, and stop when it goes on batteries
  bool operator==(const TSchedule& o) const;
};

// The English day names the text form uses, Sunday first.
const char* ScheduleDayName(int day);

// "never", "logon", "daily 03:00", "weekly monday 03:00", then " idle" and " mains" when set.
std::string ScheduleText(const TSchedule& s);
// The words of the text form (as the command line gives them: "daily", "3:00", "idle") into a
// setting; words compare without regard to case. False with the reason in `error`.
bool ParseSchedule(const std::vector<std::string>& words, TSchedule& s, std::string& error);
bool ParseScheduleText(const std::string& text, TSchedule& s, std::string& error);

// The task definition: the triggers of the setting, `tarnixc.exe clean --yes` of `programFolder`
// (with or without its trailing backslash) run in that folder with the highest privileges of
// the user who registers it, and the conditions. `startDay` is the first day of a time trigger,
// "YYYY-MM-DD". The text is UTF-8; a registration passes it on as UTF-16.
std::string BuildScheduleTaskXml(const TSchedule& s, const std::string& programFolder, const std::string& startDay);

// The setting the description of a registered task names; false when it names none.
bool ScheduleFromDescription(const std::string& description, TSchedule& s);

}  // namespace tnx
