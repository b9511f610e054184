// tarnixc schedule show|set WHEN|remove: the automatic clean's task from the command line.
#pragma once

#include "uConsoleArgs.h"
#include "uConsoleText.h"

namespace tnx {

// Runs the schedule command of `args`; returns the exit code.
int RunScheduleCommand(const TConsoleArgs& args, TConsoleOut& out, TConsoleOut& err);

}  // namespace tnx
