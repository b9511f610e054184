// The command line between the cleaner and the updater program.
#include "uUpdaterCommand.h"

#include "uHandles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

std::wstring QuoteArgument(const std::wstring& arg) {
  // Inside quotes, backslashes are literal unless a run of them precedes a quote: then each is
  // doubled, and the quote itself escaped; a run at the very end is doubled because the
  // closing quote follows it.
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
      out += L'"';
    } else {
      out.append(backslashes, L'\\');
      out += c;
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring BuildUpdaterCommandLine(const std::string& updaterPath, const std::string& title,
                                     const std::string& closingText, const std::string& copyingText,
                                     const std::string& restartingText, HWND mainWindow) {
  // The program name is read up to the next quote with no escapes; a path cannot hold one.
  std::wstring cmd = L"\"" + Widen(updaterPath) + L"\" ";
  cmd += QuoteArgument(Widen(title)) + L" ";
  cmd += QuoteArgument(Widen(closingText + "...")) + L" ";
  cmd += QuoteArgument(Widen(copyingText + "...")) + L" ";
  cmd += QuoteArgument(Widen(restartingText + "...")) + L" ";
  cmd += Widen(StrFormat("%d", static_cast<int>(reinterpret_cast<intptr_t>(mainWindow))));
  return cmd;
}

bool StartUpdater(const std::string& programFolder, const std::string& title, const std::string& closingText,
                  const std::string& copyingText, const std::string& restartingText, HWND mainWindow,
                  std::string& reason) {
  std::wstring cmd = BuildUpdaterCommandLine(IncludeTrailingBackslash(programFolder) + UPDATER_FILE_NAME, title,
                                             closingText, copyingText, restartingText, mainWindow);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  TProcessInfo pi;
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &si, pi.Put())) {
    reason = "Cannot start " + IncludeTrailingBackslash(programFolder) + UPDATER_FILE_NAME + ". " +
             SysErrorMessage(::GetLastError());
    return false;
  }
  return true;
}

int32_t StrToIntDef(const std::string& text, int32_t fallback) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return fallback;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return fallback;
    v = v * 10 + (text[i] - '0');
    if (v > 2147483648LL) return fallback;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return fallback;
  return static_cast<int32_t>(v);
}

bool ParseUpdaterArgs(const std::vector<std::string>& argv, TUpdaterArgs& args) {
  if (argv.size() < 6) return false;
  args.Title = argv[1];
  args.ClosingText = argv[2];
  args.CopyingText = argv[3];
  args.RestartingText = argv[4];
  args.MainWindow = StrToIntDef(argv[5], 0);
  return true;
}

}  // namespace tnx
