// Text out of the console program: UTF-8 text to a console (through the wide API, so the
// console's own code page does not garble it) or as UTF-8 bytes to a file or pipe, and the
// conversion of ANSI text to UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace tnx {

// ANSI (the system's code page) to UTF-8.
std::string AnsiToUtf8(const std::string& ansi);

// Whether the handle is a console (GetConsoleMode succeeds on it).
bool IsConsoleHandle(HANDLE h);

class TConsoleOut {
 public:
  explicit TConsoleOut(DWORD stdHandle);
  bool IsConsole() const { return console_; }
  // Columns of the console's window, 80 when unknown or not a console.
  int Width() const;
  // UTF-8 text (every text of the program, the JSON too): shown as such on a console, written
  // unchanged elsewhere.
  void Write(const std::string& utf8);

 private:
  void WriteBytes(const std::string& bytes);
  void WriteWide(const std::wstring& wide);
  HANDLE h_;
  bool console_;
};

}  // namespace tnx
