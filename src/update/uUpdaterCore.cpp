// The updater program's work: close the cleaner, copy what verifies, restart, leave a note.
#include "uUpdaterCore.h"

#include <exception>
#include <memory>

#include "uFileReplace.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateInstall.h"
#include "uUpdateNote.h"
#include "uUpdateVerify.h"

namespace tnx {

// Carries an update through from closing the cleaner to starting it again. UpdateWorker drives the
// sequence: CloseMainProgram must succeed before CopyDownloadedFiles touches a file, and the note
// is written before RestartMainProgram runs. For each table file, Acceptable decides between
// refusing and replacing, and the resulting report feeds both the note and the failure message.
// That message carries a heap object whose ownership passes through LPARAM, and
// TakeUpdaterFailures turns it back into an owning pointer, so it must be called once per message.
std::unique_ptr<TUpdaterFailures> TakeUpdaterFailures(LPARAM lParam) {
  return std::unique_ptr<TUpdaterFailures>(reinterpret_cast<TUpdaterFailures*>(lParam));
}

void DebugLine(const std::string& line) { ::OutputDebugStringW(Widen(line).c_str()); }

bool CloseMainProgram(HWND mainWindow, DWORD timeoutMs) {
  if (!mainWindow || !::IsWindow(mainWindow)) return false;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(mainWindow, &pid);
  // The id stays 0 when the window vanished after the IsWindow test.
  if (pid == 0) return false;
  // Waiting on it is all that is needed of the process.
  THandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  // The handle is opened before WM_CLOSE is posted: it keeps referring to this process even if it
  // ends at once, whereas its id could by then be gone or reused.
  if (!process) return false;
  ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  // A timeout and a failed wait both give false; the process is never terminated by force.
  return ::WaitForSingleObject(process.Get(), timeoutMs) == WAIT_OBJECT_0;
}

namespace {

void RemoveWithLog(const std::string& path, const TUpdaterLog& log) {
  if (!RemoveFileIfPresent(path)) log("update.exe: cannot delete " + path);
}

// Whether the file waiting in "updates\" may replace the installed one.
bool Acceptable(const std::string& updates, const std::string& programFolder, int id, const std::string& keyText,
                std::string& reason) {
  if (!VerifyDownloadedFile(updates, id, keyText, reason)) return false;
  // Read only after the signature check has passed, so an unverified file is refused before its
  // version counts.
  const int64_t offered = ReadLocalVersion(updates + UpdateFiles[id].FileName).Value;
  int64_t installed = 0;
  if (!InstalledVersionValue(InstalledPath(programFolder, id), installed, reason)) return false;
  // An equal version is refused too: with 5 installed, an offered 5 or 4 fails and 6 passes.
  if (!(offered > installed)) {
    reason = StrFormat("not newer than the installed file (%lld, installed %lld)", static_cast<long long>(offered),
                       static_cast<long long>(installed));
    return false;
  }
  return true;
}

}  // namespace

TCopyReport CopyDownloadedFiles(const std::string& programFolder, const std::string& keyText, const TUpdaterLog& log) {
  TCopyReport report;
  const std::string folder = IncludeTrailingBackslash(programFolder);
  const std::string updates = folder + "updates\\";
  for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) {
    const TFileInfo& info = UpdateFiles[id];
    const std::string src = updates + info.FileName;
    if (!IsExistingFile(src)) continue;
    // The try sits inside the loop, so an exception over one file is logged and the next id still
    // gets its turn.
    try {
      std::string reason;
      if (!Acceptable(updates, folder, id, keyText, reason)) {
        // Never installed: a file that does not verify, or one older than what is in place
        // (left over from an earlier run), goes with its archive and signature.
        log("update.exe: refused " + src + ": " + reason);
        report.Refused.push_back(id);
        RemoveWithLog(src, log);
        RemoveWithLog(updates + info.ArchiveName, log);
        RemoveWithLog(updates + SignatureName(id), log);
        continue;
      }
      const std::string dst = InstalledPath(folder, id);
      if (!ReplaceFileFrom(src, dst, reason)) {
        log("update.exe: cannot copy " + src);
        report.Failed.push_back(id);
        // Skips the removals below, so the download, its archive and its signature remain for
        // another run.
        continue;
      }
      report.Copied.push_back(id);
      // Left here, the file would be refused on the next run, as its version now equals the
      // installed one.
      RemoveWithLog(src, log);
      RemoveWithLog(updates + info.ArchiveName, log);
      RemoveWithLog(updates + SignatureName(id), log);
    } catch (const std::exception& e) {
      log(std::string("update.exe: exception ") + e.what());
    }
  }
  return report;
}

bool RestartMainProgram(const std::string& programFolder) {
  // The quotes keep a folder with spaces in one piece; the string is non-const because
  // CreateProcessW may write into its command line.
  std::wstring cmd = L"\"" + Widen(IncludeTrailingBackslash(programFolder) + UpdateFiles[FILEID_TARNIX_EXE].FileName) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  TProcessInfo pi;
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &si, pi.Put()))
    return false;
  return true;
}

void UpdateWorker(const TThreadParams& params, const TWorkerOptions& options) {
  // An empty Log falls back to DebugLine, since calling an empty std::function would throw.
  const TUpdaterLog log = options.Log ? options.Log : TUpdaterLog(DebugLine);
  auto post = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (options.Post)
      options.Post(message, wParam, lParam);
    else
      ::PostMessageW(params.OwnWindow, message, wParam, lParam);
  };
  const std::string updates = IncludeTrailingBackslash(params.Folder) + "updates\\";
  std::string reason;

  log("UpdateFunc...");
  post(WM_UPDATER_CLOSING, 0, 0);
  ::Sleep(options.StepPauseMs);
  // Any false ends the run here, with no file copied and no restart.
  if (!CloseMainProgram(params.MainWindow, options.CloseTimeoutMs)) {
    log("Process not closed...");
    TUpdateNote note;
    note.NotClosed = true;
    if (!WriteUpdateNote(updates, note, reason)) log("update.exe: " + reason);
    post(WM_UPDATER_FINISHED, 0, 0);
    return;
  }
  log("Process Killed...");
  post(WM_UPDATER_COPYING, 0, 0);
  ::Sleep(options.StepPauseMs);

  TCopyReport report = CopyDownloadedFiles(params.Folder, options.KeyText, log);
  TUpdateNote note;
  note.FailedFiles = report.Failed;
  // Written even when nothing failed, as an empty list clears an older note.
  if (!WriteUpdateNote(updates, note, reason)) log("update.exe: " + reason);
  log("File copied...");
  if (!report.Failed.empty()) {
    TUpdaterFailures* failures = new TUpdaterFailures();
    for (int id : report.Failed) failures->FileNames.push_back(UpdateFiles[id].FileName);
    if (options.Post) {
      // The receiver of this call now owns the object.
      options.Post(WM_UPDATER_FAILED, 0, reinterpret_cast<LPARAM>(failures));
    } else if (!::PostMessageW(params.OwnWindow, WM_UPDATER_FAILED, 0, reinterpret_cast<LPARAM>(failures))) {
      // Nobody will receive the message, so the object is still owned here; after a successful
      // post it must not be touched again.
      delete failures;
    }
    // Longer, so the failure can be read before the cleaner comes back.
    ::Sleep(options.StepPauseMs * 2);
  }
  post(WM_UPDATER_RESTARTING, 0, 0);
  ::Sleep(options.StepPauseMs);

  log("Restarting main...");
  RestartMainProgram(params.Folder);
  post(WM_UPDATER_FINISHED, 1, 0);
}

}  // namespace tnx
