// The update dialog's language keys and the placeholder filling of their texts.
#include "uUpdateTexts.h"

namespace tnx {

const char* const KEY_NO_SERVER = "FormUpdater.NoServer";
const char* const KEY_BAD_SIGNATURE = "FormUpdater.BadSignature";
const char* const KEY_PROGRESS = "FormUpdater.Progress";
const char* const KEY_PROGRESS_NO_SIZE = "FormUpdater.ProgressNoSize";
const char* const KEY_CANCELLED = "FormUpdater.Cancelled";

const std::vector<std::string>& UpdateWindowKeys() {
  static const std::vector<std::string> keys = {KEY_NO_SERVER, KEY_BAD_SIGNATURE, KEY_PROGRESS, KEY_PROGRESS_NO_SIZE,
                                                KEY_CANCELLED};
  return keys;
}

std::string FillText(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" that ends the text has no character after it to look at, so it is copied as it is.
    if (text[i] != '%' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[i + 1];
    if (c == '%') {
      out += '%';
      ++i;
    } else if (c == 's' || c == 'd') {
      if (next < args.size()) out += args[next];
      // Counts on past the end of args too, so with {"a"} the text "%s-%d-%%" gives "a--%".
      ++next;
      ++i;
    } else {
      // Only the "%" is used up; the next pass handles the character after it, so "%x" stays "%x".
      out += '%';
    }
  }
  return out;
}

}  // namespace tnx
