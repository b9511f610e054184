// The message box, the error caption and the filling of language texts.
#include "uPageEnv.h"

#include <vector>

#include "uDialogs.h"
#include "uLanguage.h"
#include "uTrace.h"

namespace tnx {

// Puts together what the pages tell the user: the message box, its caption and texts with filled
// placeholders. ShowMessage takes the caption from ErrorCaption for error flags, logs such texts
// before the box opens, and prefers the environment's own box to the real one.
int ShowMessage(const TPageEnv& env, HWND owner, const std::string& text, UINT flags) {
  const bool error = (flags & MB_ICONMASK) == MB_ICONERROR;
  const std::string caption = error ? ErrorCaption(env) : std::string("Tarnix Pro");
  if (error && Trace) Trace->Log(LVL_ERROR, text);
  if (env.message) return env.message(text, caption, flags);
  return MessageBoxUtf8(owner, text, caption, flags);
}

std::string ErrorCaption(const TPageEnv& env) {
  const std::string c = env.text ? env.text("capError") : std::string(LNG_NULL_TEXT);
  return c.empty() || c == LNG_NULL_TEXT ? std::string("Tarnix - Error") : c;
}

std::string FormatText(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Both placeholders take the next argument as text: "%s of %d" with only "3" gives "3 of %d".
    // Inserted text is not scanned again, so a "%s" inside an argument stays.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
        next < args.size()) {
      out += args[next++];
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace tnx
