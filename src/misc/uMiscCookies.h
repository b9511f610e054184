// Cookie files on disk: Internet Explorer's cookie files and Netscape "cookies.txt", matched
// against the cookie definitions (syntax in uCookieDefs.h and in the shipped "cookies.def").
#pragma once

#include <cstdint>
#include <string>

#include "uDelimited.h"

namespace tnx {
namespace mlib {

bool IECookieFileMatches(const std::string& file, const TStringList& defs);
bool MozCookieFileMatches(const std::string& file, const TStringList& defs);
bool MozCookieFileCount(const std::string& file, const TStringList& defs, int64_t& count, int64_t& size);
// Removes the listed cookies (every cookie with eraseAll); the file is rewritten only when
// something goes, and a failed rewrite leaves the old file whole.
bool MozCookieFileClean(const std::string& file, const TStringList& defs, bool eraseAll);

}  // namespace mlib
}  // namespace tnx
