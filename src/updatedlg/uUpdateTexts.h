// The update dialog's language texts: the keys it asks for beyond its captions, and the one way
// a language text gets its numbers and names filled in.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tnx {

// A language text by key, already UTF-8 (the main window converts from the language's code page).
using TTextLookup = std::function<std::string(const std::string& key)>;

// Keys beyond the dialog's own captions and seven status texts.
extern const char* const KEY_NO_SERVER;          // "FormUpdater.NoServer": no update server is configured
extern const char* const KEY_BAD_SIGNATURE;      // "FormUpdater.BadSignature": the catalogue is not the publisher's
extern const char* const KEY_PROGRESS;           // "FormUpdater.Progress": "%s of %s, file %d of %d"
extern const char* const KEY_PROGRESS_NO_SIZE;   // "FormUpdater.ProgressNoSize": "%s, file %d of %d"
extern const char* const KEY_CANCELLED;          // "FormUpdater.Cancelled": a check or pass was stopped

// The dialog's own keys, for the list of the program's keys.
const std::vector<std::string>& UpdateWindowKeys();

// Fills the placeholders of a language text in order: each "%s" or "%d" takes the next of
// `args` (an empty text once they run out), "%%" is one "%", and any other "%" stays as it is.
// A translator's text is never a printf format.
std::string FillText(const std::string& text, const std::vector<std::string>& args);

}  // namespace tnx
