// The main window's side of self-update: the help menu's update command (the download folder
// made, the applications let go, the update dialog shown modally, then the check time stored and
// either the updater program started with the texts it shows or the applications and definition
// versions loaded again), and the note the updater left about its last run, shown once at the
// cleaner's start in the user's language.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "uFormUpdater.h"
#include "uUpdateNote.h"
#include "uUpdateTexts.h"

namespace tnx {

// The four texts the updater program shows, as they were when the interface texts were last
// applied: the dialog's caption and the language texts "Update.Close", "Update.Update" and
// "Update.Restart" ("..." is added when the command line is built).
struct TUpdaterHandOver {
  std::string Title;
  std::string ClosingText;
  std::string CopyingText;
  std::string RestartingText;
};

// What the main window does around the dialog.
struct TUpdateCommandHooks {
  std::function<void()> ClearApplications;   // before the dialog: the scripts may be replaced
  // A catalogue was read: UpdateTime = now, the configuration saved, and the start-up status
  // hidden when its button started the command.
  std::function<void()> CatalogueChecked;
  // No restart: the applications loaded and registered again, the definition versions shown.
  std::function<void()> ReloadAfterUpdate;
  std::function<void(const std::string& line)> Trace;
};

enum class TUpdateCommandResult {
  Closed,          // the dialog closed; the program goes on (applications reloaded)
  UpdaterStarted,  // update.bin runs and will close the program
  UpdaterFailed,   // a restart was needed but update.bin could not be started (shown to the user)
  NoFolder,        // the download folder could not be made (shown to the user)
};

// The update command. `programFolder` has its trailing backslash; `text` gives the error texts.
TUpdateCommandResult RunUpdateCommand(TFormUpdater& dialog, HWND mainWindow, const std::string& programFolder,
                                      const TUpdaterHandOver& handOver, const TUpdateCommandHooks& hooks,
                                      const TTextLookup& text);

// The message of a note (empty for an empty note), in the language of `text`.
std::string UpdateNoteMessage(const TUpdateNote& note, const TTextLookup& text);

// Shows the note programFolder + "updates\update.note" in a warning box owned by `owner`,
// titled with the update dialog's caption, and removes it. False when there was none.
bool ShowUpdateNote(HWND owner, const std::string& programFolder, const TTextLookup& text);

}  // namespace tnx
