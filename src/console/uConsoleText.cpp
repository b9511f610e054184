// Console output and the ANSI to UTF-8 conversion.
#include "uConsoleText.h"

#include "uUnicode.h"

namespace tnx {

// Sends UTF-8 text to a standard handle: TConsoleOut tests once, when built, whether the handle is
// a console, and Write picks the wide or the byte path by that result.
std::string AnsiToUtf8(const std::string& ansi) { return CodePageToUtf8(ansi, CP_ACP); }

bool IsConsoleHandle(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

TConsoleOut::TConsoleOut(DWORD stdHandle) : h_(::GetStdHandle(stdHandle)), console_(IsConsoleHandle(h_)) {}

int TConsoleOut::Width() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!console_ || !::GetConsoleScreenBufferInfo(h_, &info)) return 80;
  // The window's edges are inclusive: Left 0 and Right 119 make 120 columns.
  const int w = info.srWindow.Right - info.srWindow.Left + 1;
  return w > 10 ? w : 80;
}

void TConsoleOut::Write(const std::string& utf8) {
  if (console_) WriteWide(Widen(utf8));
  else WriteBytes(utf8);
}

void TConsoleOut::WriteWide(const std::wstring& wide) {
  DWORD done = 0;
  if (!wide.empty()) ::WriteConsoleW(h_, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
}

void TConsoleOut::WriteBytes(const std::string& bytes) {
  if (!h_ || h_ == INVALID_HANDLE_VALUE) return;
  size_t at = 0;
  while (at < bytes.size()) {
    DWORD done = 0;
    // One call may write only part of the bytes, so the loop goes on from there; zero bytes
    // written ends it, or it could repeat forever.
    if (!::WriteFile(h_, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done, nullptr) || done == 0)
      return;
    at += done;
  }
}

}  // namespace tnx
