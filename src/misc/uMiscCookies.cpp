// Cookie files on disk.
#include "uMiscCookies.h"

#include "uCookieDefs.h"
#include "uMiscCommon.h"

namespace tnx {
namespace mlib {

// An empty definition list answers false before the disk is touched, and so does a file that
// cannot be read.
bool IECookieFileMatches(const std::string& file, const TStringList& defs) {
  TCookieDefs d(defs);
  std::string text;
  return !d.Empty() && ReadWholeFile(file, text) && IECookieTextMatches(text, d);
}

// True needs at least one listed cookie: an unreadable file and a file without listed cookies both
// give false.
bool MozCookieFileMatches(const std::string& file, const TStringList& defs) {
  int64_t count = 0, size = 0;
  return MozCookieFileCount(file, defs, count, size) && count > 0;
}

bool MozCookieFileCount(const std::string& file, const TStringList& defs, int64_t& count, int64_t& size) {
  count = size = 0;
  TCookieDefs d(defs);
  std::string text;
  // Both totals are already 0 here, so a failed read never leaves the caller's old numbers
  // standing.
  if (!ReadWholeFile(file, text)) return false;
  NetscapeListedStats(text, d, count, size);
  return true;
}

bool MozCookieFileClean(const std::string& file, const TStringList& defs, bool eraseAll) {
  TCookieDefs d(defs);
  std::string text;
  if (!ReadWholeFile(file, text)) return false;
  int64_t removed = 0;
  std::string kept = NetscapeWithout(text, d, eraseAll, removed);
  // Nothing to remove counts as success.
  if (removed == 0) return true;
  return ReplaceFileContent(file, kept);
}

}  // namespace mlib
}  // namespace tnx
