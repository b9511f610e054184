// What the installer tests need to look at a machine from inside it: processes run to their end
// with every child they start, listings of the files and the registry to compare before and
// after, shortcuts, version resources, registry values and window pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tnx::test {

struct TRunResult {
  bool Started = false;
  bool Ended = false;  // the process and every process it started ended within the time given
  DWORD Code = 0xFFFFFFFF;
};

// Runs a command line and waits until it and all the processes it started have ended (an NSIS
// uninstaller hands over to a copy of itself in the temp folder and returns at once).
TRunResult RunTree(const std::string& commandLine, DWORD timeoutMs);

// A command line run in a job of its own, so that the end of every process it starts can be
// waited for while the caller drives its windows.
class TJobRun {
 public:
  TJobRun() = default;
  TJobRun(const TJobRun&) = delete;
  TJobRun& operator=(const TJobRun&) = delete;
  ~TJobRun();
  bool Start(const std::string& commandLine);
  // The first process has ended with its code, and every process of the job has ended too.
  bool WaitAllEnded(DWORD timeoutMs, DWORD& code);

 private:
  HANDLE job_ = nullptr;
  HANDLE process_ = nullptr;
};

// A running child process that the caller waits for or ends.
class TChild {
 public:
  TChild() = default;
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild();
  bool Start(const std::string& commandLine);
  HANDLE Process() const { return process_; }
  bool WaitEnded(DWORD timeoutMs);
  void Kill();

 private:
  HANDLE process_ = nullptr;
};

// One line per folder ("path\"), per file ("path|size|write time"), per registry key and value
// ("HKLM\key\\name=type:data"), so that two listings compare as sets.
using TListing = std::set<std::string>;
TListing ListFiles(const std::string& folder);
// HKEY_LOCAL_MACHINE and HKEY_USERS in the 64-bit view, which holds the 32-bit one as Wow6432Node.
TListing ListRegistry();
std::vector<std::string> Minus(const TListing& a, const TListing& b);  // in a, not in b

// Folders of this machine.
std::string ProgramFilesFolder();     // the 32-bit programs' folder, no trailing backslash
std::string CommonProgramsFolder();   // the Start menu's programs of all users
std::string TempFolder();             // with trailing backslash

// A shell link's target and arguments; false when it cannot be read.
bool ReadShortcut(const std::string& link, std::string& target, std::string& arguments);
// "a.b.c.d" of a binary's fixed version information, empty without one.
std::string FileVersionOf(const std::string& path);
// A registry value of the view asked for (KEY_WOW64_32KEY or KEY_WOW64_64KEY).
bool ReadRegString(HKEY root, const std::string& key, const std::string& name, REGSAM view, std::string& out);
bool ReadRegDword(HKEY root, const std::string& key, const std::string& name, REGSAM view, DWORD& out);
bool RegKeyExists(HKEY root, const std::string& key, REGSAM view);
void DeleteRegTree(HKEY root, const std::string& key, REGSAM view);

// Windows of other processes: a top-level window with that caption, the text of a window, a
// click on a dialog's button; each wait polls up to its deadline.
HWND WaitForTopWindow(const std::string& caption, DWORD timeoutMs);
// A visible top-level dialog that holds a static text beginning with textStart.
HWND WaitForMessageBox(const std::string& textStart, DWORD timeoutMs);
std::string WindowText(HWND window);
// The captions of the visible top-level windows, for a failure message.
std::string VisibleWindowCaptions();
// Waits until the dialog's button shows that text (the page that has it is up), then lets the
// window finish painting.
bool WaitForButtonText(HWND dialog, int id, const std::string& text, DWORD timeoutMs);
void ClickButton(HWND dialog, int id);

// The window as it is on the screen, saved as a PNG file.
bool SaveWindowPng(HWND window, const std::string& path);

// Every file below a folder, as paths relative to it with backslashes.
std::set<std::string> FilesBelow(const std::string& folder);

}  // namespace tnx::test
