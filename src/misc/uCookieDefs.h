// Cookie definitions and the two cookie file formats the library reads: Internet Explorer's
// cookie files and the Netscape "cookies.txt". Text only, no Windows header.
//
// A cookie definition (one line of "cookies.def" after its version line) is a domain mask:
// - blanks and control characters around it are ignored; an empty line, or one whose first
//   character is ";" or "#", is no definition;
// - a leading "." is dropped ("." + domain and domain mean the same);
// - the mask is compared, ignoring the case of A to Z, with the host of each cookie (without a
//   leading "."): it matches the host itself and every host below it, so "doubleclick.net"
//   matches "doubleclick.net" and "ad.doubleclick.net", never "notdoubleclick.net";
// - "*", "?" and "[set]" have the meaning of file masks ("*" also spans dots): "ads.*" matches
//   "ads.example.com"; a mask that cannot be compiled (an unclosed "[") matches nothing.
// A line whose first character is "!" is a keep mask: the rest is a domain mask as above, and a
// cookie whose host it matches is never listed, and never taken by "erase all" either. The
// cleaner appends the user's keep list to the definitions in this form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uDelimited.h"

namespace tnx {

class TMask;

class TCookieDefs {
 public:
  explicit TCookieDefs(const TStringList& lines);
  ~TCookieDefs();
  TCookieDefs(const TCookieDefs&) = delete;
  TCookieDefs& operator=(const TCookieDefs&) = delete;

  // No definition that lists a cookie (keep masks alone list nothing).
  bool Empty() const { return masks_.empty(); }
  size_t Count() const { return masks_.size(); }
  // Whether a cookie of this host (a port, a path after "/" and a leading "." are ignored) is
  // listed and not kept.
  bool Matches(const std::string& host) const;
  // Whether a cookie of this host is kept: no clean may take it.
  bool Keeps(const std::string& host) const;

 private:
  struct TDef {
    std::unique_ptr<TMask> self;  // the host itself
    std::unique_ptr<TMask> below; // "*." + mask: the hosts below it
    bool Matches(const std::string& host) const;
  };
  std::vector<TDef> masks_;
  std::vector<TDef> keeps_;
};

// The host of a cookie's "host/path" text ("www.Example.com/path" -> "www.example.com").
std::string CookieHost(const std::string& hostPath);

// Internet Explorer cookie file: records of nine lines (name, value, host/path, flags, two
// expiry words, two creation words) each ending in a line "*". Returns the hosts of the records
// in file order; a last record without its "*" still counts when its host line is there.
std::vector<std::string> IECookieHosts(const std::string& text);
// A file of one site: it is listed when one of its cookies is, unless one of them is kept (the
// file can only go whole).
bool IECookieTextMatches(const std::string& text, const TCookieDefs& defs);

// Netscape "cookies.txt": one cookie per line, seven fields separated by tabs (domain, subdomain
// flag, path, secure flag, expiry, name, value). Lines beginning with "#" are comments, except
// "#HttpOnly_" + domain, which is a cookie of that domain marked HTTP-only. Empty lines and lines
// that are not cookies are kept as they are.
struct TNetscapeLine {
  std::string text;     // the line without its line break
  std::string newline;  // "\r\n", "\n", "\r" or "" for the last line
  bool cookie = false;
  std::string host;     // cookies only: the domain without "#HttpOnly_" and a leading "."
};
std::vector<TNetscapeLine> ParseNetscapeCookies(const std::string& text);

// Number and byte size (the line with its line break) of the listed cookies; kept ones are not.
void NetscapeListedStats(const std::string& text, const TCookieDefs& defs, int64_t& count, int64_t& size);
// The file without the listed cookies (with eraseAll: without any cookie that is not kept);
// kept cookies, comments, empty and unknown lines and every line break stay as they were. `removed` is the number of cookies taken.
std::string NetscapeWithout(const std::string& text, const TCookieDefs& defs, bool eraseAll, int64_t& removed);

}  // namespace tnx
