// Console output and the ANSI to UTF-8 conversion.
#include "uConsoleText.h"

namespace tnx {

namespace {

std::wstring ToWide(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
  const std::wstring wide = ToWide(CP_ACP, ansi);
  if (wide.empty()) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
  if (n <= 0) return std::string();
  std::string utf8(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n, nullptr, nullptr);
  return utf8;
}

bool IsConsoleHandle(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

TConsoleOut::TConsoleOut(DWORD stdHandle) : h_(::GetStdHandle(stdHandle)), console_(IsConsoleHandle(h_)) {}

int TConsoleOut::Width() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!console_ || !::GetConsoleScreenBufferInfo(h_, &info)) return 80;
  const int w = info.srWindow.Right - info.srWindow.Left + 1;
  return w > 10 ? w : 80;
}

void TConsoleOut::Write(const std::string& ansi) {
  if (console_) WriteWide(ToWide(CP_ACP, ansi));
  else WriteBytes(ansi);
}

void TConsoleOut::WriteUtf8(const std::string& utf8) {
  if (console_) WriteWide(ToWide(CP_UTF8, utf8));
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
    if (!::WriteFile(h_, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done, nullptr) || done == 0)
      return;
    at += done;
  }
}

}  // namespace tnx
