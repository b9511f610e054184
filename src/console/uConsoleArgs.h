// The command line of tarnixc: the command, its options and the usage text. No Windows header.
#pragma once

#include <string>
#include <vector>

#include "uSchedule.h"

namespace tnx {

enum class TConsoleCommand { None, Scan, Clean, Schedule, Help, UpdateCommunity };
enum class TScheduleAction { Show, Set, Remove };
enum class TConsolePreset { None, Default, Fast, Full, Internet };

struct TConsoleArgs {
  TConsoleCommand Command = TConsoleCommand::None;
  TConsolePreset Preset = TConsolePreset::None;
  bool List = false;      // every object under its row
  bool Yes = false;       // the clean may delete
  std::string JsonFile;   // empty: no JSON; "-": standard output
  // --entries NAME,...: for this run only these community entries are on (none for an empty
  // list), whatever the options chose.
  bool EntriesGiven = false;
  std::vector<std::string> Entries;
  // --keep-cookies LIST: this run's cookie keep list in place of the options' one.
  bool KeepCookiesGiven = false;
  std::string KeepCookies;
  // --exclude LIST: this run's exclusion list in place of the options' one, in the folder
  // list's form (fields separated by "|", a field with a blank or a "|" in double quotes).
  bool ExcludeGiven = false;
  std::string Exclude;
  // schedule show|set WHEN|remove: the action and the words of WHEN ("daily", "03:00", "idle").
  TScheduleAction ScheduleAction = TScheduleAction::Show;
  std::vector<std::string> ScheduleWords;
  TSchedule Schedule;  // set: WHEN read
  std::string Error;      // why the command line was refused
};

// Parses the arguments after the program name. A refused command line leaves Error set.
TConsoleArgs ParseConsoleArgs(const std::vector<std::string>& args);

// The usage text, lines ended by "\n".
const char* ConsoleUsage();

}  // namespace tnx
