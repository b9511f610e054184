// The system's dialogs the forms use: save-file, folder browser and message box, UTF-8 in and out.
#pragma once

#include <windows.h>

#include <string>

namespace tnx {

struct TSaveDialogOptions {
  std::string title;
  std::string initialFolder;
  std::string fileName;    // proposed name
  std::string filter;      // "Text files|*.txt|All files|*.*"; empty for none
  std::string defaultExt;  // without the dot
};

// True when the user chose a file; `path` is its full path.
bool SaveFileDialog(HWND owner, const TSaveDialogOptions& options, std::string& path);

// The shell's folder browser rooted at My Computer; true when a file-system folder was chosen.
// `folder` is its path without a trailing backslash (a drive root keeps its own).
bool BrowseForFolder(HWND owner, const std::string& title, std::string& folder);

// MessageBoxW with UTF-8 texts; the button the user pressed (IDOK, ...).
int MessageBoxUtf8(HWND owner, const std::string& text, const std::string& caption, UINT flags);

}  // namespace tnx
