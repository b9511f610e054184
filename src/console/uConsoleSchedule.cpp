// The schedule command: the task of the automatic clean shown, set and removed.
#include "uConsoleSchedule.h"

#include "uConsoleApp.h"
#include "uSysUtils.h"
#include "uTaskScheduler.h"

namespace tnx {

namespace {

// Carries out schedule show, set and remove through the task functions. It expects arguments that
// parsed without Error, as set uses the schedule already read from WHEN. Success prints to out and
// returns EXIT_DONE; failure prints the helper's error to err and returns EXIT_FAILED.
std::string TaskPath() { return std::string(SCHEDULE_TASK_FOLDER) + "\\" + SCHEDULE_TASK_NAME; }

}  // namespace

int RunScheduleCommand(const TConsoleArgs& args, TConsoleOut& out, TConsoleOut& err) {
  std::string error;
  switch (args.ScheduleAction) {
    case TScheduleAction::Show: {
      TScheduledTask task;
      if (!FindScheduleTask(task, error)) {
        err.Write("tarnixc: schedule: " + error + "\n");
        return EXIT_FAILED;
      }
      // A task can be present without being Known; then its path is shown instead of a schedule.
      if (!task.Present) out.Write("Clean automatically: never\n");
      else if (task.Known) out.Write("Clean automatically: " + ScheduleText(task.Schedule) + "\nTask: " + TaskPath() + "\n");
      else out.Write("Clean automatically: as the task " + TaskPath() + " says (it names no setting of Tarnix Pro)\n");
      return EXIT_DONE;
    }
    case TScheduleAction::Set:
      if (!ApplySchedule(args.Schedule, ProgramFolder(), error)) {
        err.Write("tarnixc: schedule: " + error + "\n");
        return EXIT_FAILED;
      }
      // Never is a valid setting that prints no task path.
      out.Write("Clean automatically: " + ScheduleText(args.Schedule) +
                (args.Schedule.Kind == TScheduleKind::Never ? std::string("\n") : "\nTask: " + TaskPath() + "\n"));
      return EXIT_DONE;
    case TScheduleAction::Remove:
      if (!RemoveScheduleTask(error)) {
        err.Write("tarnixc: schedule: " + error + "\n");
        return EXIT_FAILED;
      }
      out.Write("Clean automatically: never\n");
      return EXIT_DONE;
  }
  // Reached only when ScheduleAction holds none of its named values, as the cases above all
  // return.
  return EXIT_FAILED;
}

}  // namespace tnx
