// The update command of the main window, and the updater's note shown at the next start.
#include "uUpdateCommand.h"

#include "uDialogs.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateDefines.h"
#include "uUpdateNote.h"
#include "uUpdaterCommand.h"

namespace tnx {
namespace {

constexpr const char* DOWNLOAD_SUBFOLDER = "updates\\";

// Creates a folder with the folders above it that are missing.
bool ForceFolder(const std::string& folder) {
  const std::string f = ExcludeTrailingBackslash(folder);
  if (f.empty() || DirectoryExists(f)) return !f.empty();
  const std::string parent = ExcludeTrailingBackslash(ExtractFilePath(f));
  if (!parent.empty() && parent != f && parent.back() != ':' && !DirectoryExists(parent) && !ForceFolder(parent))
    return false;
  // A file of that name is no folder: ERROR_ALREADY_EXISTS alone does not say which it is.
  return ::CreateDirectoryW(WidePath(f).c_str(), nullptr) || DirectoryExists(f);
}

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

TUpdateCommandResult RunUpdateCommand(TFormUpdater& dialog, HWND mainWindow, const std::string& programFolder,
                                      const TUpdaterHandOver& handOver, const TUpdateCommandHooks& hooks,
                                      const TTextLookup& text) {
  auto trace = [&](const std::string& line) {
    if (hooks.Trace) hooks.Trace(line);
  };
  const std::string folder = IncludeTrailingBackslash(programFolder);
  const std::string downloads = folder + DOWNLOAD_SUBFOLDER;
  if (!ForceFolder(downloads)) {
    const std::string why = "Cannot create the folder \"" + downloads + "\". " + SysErrorMessage(::GetLastError());
    trace("Update: " + why);
    MessageBoxUtf8(mainWindow, text("FormUpdater.ErrorUpdating") + "\r\n\r\n" + why, text("capError"),
                   MB_OK | MB_ICONERROR);
    return TUpdateCommandResult::NoFolder;
  }
  dialog.CatalogueName = CATALOGUE_NAME;
  dialog.DownloadFolder = downloads;
  dialog.ProgramFolder = folder;
  Call(hooks.ClearApplications);
  dialog.Execute();
  if (dialog.CatalogueChecked()) Call(hooks.CatalogueChecked);
  if (dialog.RestartRequested()) {
    std::string reason;
    if (StartUpdater(folder, handOver.Title, handOver.ClosingText, handOver.CopyingText, handOver.RestartingText,
                     mainWindow, reason)) {
      trace("Update: the updater was started");
      // The applications stay cleared: the updater closes the program.
      return TUpdateCommandResult::UpdaterStarted;
    }
    trace("Update: the updater could not be started: " + reason);
    MessageBoxUtf8(mainWindow, text("FormUpdater.ErrorUpdating") + "\r\n\r\n" + reason, text("capError"),
                   MB_OK | MB_ICONERROR);
    Call(hooks.ReloadAfterUpdate);
    return TUpdateCommandResult::UpdaterFailed;
  }
  Call(hooks.ReloadAfterUpdate);
  return TUpdateCommandResult::Closed;
}

std::string UpdateNoteMessage(const TUpdateNote& note, const TTextLookup& text) {
  std::string message;
  if (note.NotClosed) message = text(KEY_NOTE_NOT_CLOSED);
  if (!note.FailedFiles.empty()) {
    std::string names;
    for (int id : note.FailedFiles) {
      if (!IsValidFileId(id)) continue;
      if (!names.empty()) names += ", ";
      names += UpdateFiles[id].FileName;
    }
    if (!message.empty()) message += "\r\n\r\n";
    message += FillText(text(KEY_NOTE_FAILED), {names});
  }
  return message;
}

bool ShowUpdateNote(HWND owner, const std::string& programFolder, const TTextLookup& text) {
  const std::string downloads = IncludeTrailingBackslash(programFolder) + DOWNLOAD_SUBFOLDER;
  TUpdateNote note;
  if (!ReadUpdateNote(downloads, note)) return false;
  // Removed before the box shows: a note is told once, even if the program is ended meanwhile.
  RemoveUpdateNote(downloads);
  const std::string message = UpdateNoteMessage(note, text);
  if (message.empty()) return false;
  MessageBoxUtf8(owner, message, text("FormUpdater.Caption"), MB_OK | MB_ICONWARNING);
  return true;
}

}  // namespace tnx
