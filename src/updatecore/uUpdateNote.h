// The note the updater program leaves in "updates\" when it could not finish, for the cleaner
// to show at its next start in the user's language.
//
// "updates\update.note" is UTF-8 text with CRLF line ends: the first line is exactly
// "Tarnix update note 1"; then one line per fact, in any order:
//   "notclosed"              the cleaner did not close, so nothing was copied
//   "failed " + FileName     that table file could not be copied (it and its archive wait in
//                            "updates\" for the next updater run)
// Unknown lines and names outside the update table are ignored; a file of another first line,
// or larger than UPDATE_NOTE_MAX_SIZE, is no note. The file is replaced in one step when written.
#pragma once

#include <string>
#include <vector>

namespace tnx {

constexpr const char* UPDATE_NOTE_NAME = "update.note";
constexpr const char* UPDATE_NOTE_TITLE = "Tarnix update note 1";
constexpr size_t UPDATE_NOTE_MAX_SIZE = 16 * 1024;

struct TUpdateNote {
  bool NotClosed = false;
  std::vector<int> FailedFiles;  // FileIds, in table order, each once
  bool Empty() const { return !NotClosed && FailedFiles.empty(); }
};

std::string UpdateNoteText(const TUpdateNote& note);
bool ParseUpdateNote(const std::string& text, TUpdateNote& note);

// Writes downloadFolder + "update.note", or removes it when the note is empty.
bool WriteUpdateNote(const std::string& downloadFolder, const TUpdateNote& note, std::string& reason);
// Reads it; false when there is none (or it is no note). The cleaner removes it after showing it.
bool ReadUpdateNote(const std::string& downloadFolder, TUpdateNote& note);
bool RemoveUpdateNote(const std::string& downloadFolder);

}  // namespace tnx
