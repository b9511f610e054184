// The updater's note to the cleaner: format, writing in one step, reading.
#include "uUpdateNote.h"

#include <windows.h>

#include <algorithm>

#include "uFileReplace.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"

namespace tnx {

// Carries the updater's unfinished business through a small text file and back. The writer turns
// the note into text, fills a temporary file and moves it over the old note, so a reader meets a
// whole note, old or new. The reader loads the file and parses it, treating every failure as no
// note. Table files travel by name and become ids again on reading.
std::string UpdateNoteText(const TUpdateNote& note) {
  std::string text = std::string(UPDATE_NOTE_TITLE) + "\r\n";
  if (note.NotClosed) text += "notclosed\r\n";
  for (int id : note.FailedFiles)
    if (IsValidFileId(id)) text += std::string("failed ") + UpdateFiles[id].FileName + "\r\n";
  return text;
}

bool ParseUpdateNote(const std::string& text, TUpdateNote& note) {
  note = TUpdateNote();
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // A CR LF pair counts as one line end: for "a\r\nb" the CR at 1 gives start 2, and the LF
    // there moves it to 3.
    if (start < text.size() && text[start - 1] == '\r' && text[start] == '\n') ++start;
  }
  if (lines.empty() || lines[0] != UPDATE_NOTE_TITLE) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "notclosed") {
      note.NotClosed = true;
    } else if (StartsWith(line, "failed ")) {
      // 7 is the length of "failed " with its blank.
      int id = FileIdOfName(line.substr(7));
      if (id && std::find(note.FailedFiles.begin(), note.FailedFiles.end(), id) == note.FailedFiles.end())
        note.FailedFiles.push_back(id);
    }
  }
  std::sort(note.FailedFiles.begin(), note.FailedFiles.end());
  return true;
}

bool RemoveUpdateNote(const std::string& downloadFolder) {
  return RemoveFileIfPresent(IncludeTrailingBackslash(downloadFolder) + UPDATE_NOTE_NAME);
}

bool WriteUpdateNote(const std::string& downloadFolder, const TUpdateNote& note, std::string& reason) {
  if (note.Empty()) return RemoveUpdateNote(downloadFolder);
  const std::string path = IncludeTrailingBackslash(downloadFolder) + UPDATE_NOTE_NAME;
  const std::string temp = ReplacementTempPath(path);
  const std::string text = UpdateNoteText(note);
  {
    // The block closes the handle before the move; opened with no sharing, the file could not be
    // renamed while still open.
    THandle f(::CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    DWORD written = 0;
    // Flushed before the move, so that the note's name is not given to content still unwritten.
    if (!f || !::WriteFile(f.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(f.Get())) {
      reason = "Cannot write " + temp + ". " + SysErrorMessage(::GetLastError());
      // Closed first, since an open unshared file cannot be deleted.
      f.Reset();
      RemoveFileIfPresent(temp);
      return false;
    }
  }
  if (!::MoveFileExW(WidePath(temp).c_str(), WidePath(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = "Cannot write " + path + ". " + SysErrorMessage(::GetLastError());
    RemoveFileIfPresent(temp);
    return false;
  }
  return true;
}

bool ReadUpdateNote(const std::string& downloadFolder, TUpdateNote& note) {
  note = TUpdateNote();
  const std::string path = IncludeTrailingBackslash(downloadFolder) + UPDATE_NOTE_NAME;
  if (!IsExistingFile(path)) return false;
  try {
    return ParseUpdateNote(LoadFileBytes(path, UPDATE_NOTE_MAX_SIZE), note);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace tnx
