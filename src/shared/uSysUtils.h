// Thin helpers over the Windows API that every binary uses: program folder, files, local time.
// Paths are UTF-8; the calls behind them are the wide ones.
#pragma once

#include <windows.h>

#include <string>

#include "uDateTime.h"

namespace tnx {

// The folder of the running program file, with a trailing backslash.
std::string ProgramFolder();
// The full path of a module's file (the running program for nullptr).
std::string ModuleFileName(HMODULE module = nullptr);

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);  // a folder (a link to one counts)
bool PathIsReparsePoint(const std::string& path);

// FILETIME (universal) <-> date-time in local time, and the current local date-time.
TDateTime FileTimeToLocalDateTime(const FILETIME& ft);
FILETIME LocalDateTimeToFileTime(TDateTime dt);
TDateTime SystemTimeToDateTime(const SYSTEMTIME& st);
SYSTEMTIME DateTimeToSystemTime(TDateTime dt);
TDateTime NowDateTime();

// The text of a Windows error code ("The system cannot find the file specified.").
std::string SysErrorMessage(DWORD code);

}  // namespace tnx
