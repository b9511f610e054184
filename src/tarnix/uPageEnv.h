// What the option pages and the home page take from the window around them: the options, the
// texts of the current language, the message box and the folder dialog (tests answer both).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "uLanguageTexts.h"

namespace tnx {

class TConfig;
class TForm;

// A message box: text, caption and MB_ flags; the button pressed (IDOK, IDYES, ...).
using TMessageFn = std::function<int(const std::string& text, const std::string& caption, UINT flags)>;
// The folder dialog: its caption; true with the chosen folder.
using TFolderPickFn = std::function<bool(const std::string& caption, std::string& folder)>;

struct TPageEnv {
  TConfig* config = nullptr;
  TTextFn text;
  TMessageFn message;       // empty: MessageBoxUtf8 over the form
  TFolderPickFn pickFolder;  // empty: the shell's folder browser over the form
};

// The message box of `env` over `owner`.
int ShowMessage(const TPageEnv& env, HWND owner, const std::string& text, UINT flags);
// The error box's caption: the language's "capError" ("Tarnix - Error" while none is open).
std::string ErrorCaption(const TPageEnv& env);
// A language text with "%s" and "%d" filled in order by `args` (as texts); a text that lacks a
// placeholder gets nothing for it, and extra placeholders stay as they are.
std::string FormatText(const std::string& pattern, const std::vector<std::string>& args);

}  // namespace tnx
