// Cookie definitions and the two cookie file formats the library reads.
#include "uCookieDefs.h"

#include "uMasks.h"
#include "uStrUtils.h"

namespace tnx {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

TCookieDefs::TCookieDefs(const TStringList& lines) {
  for (const std::string& line : lines) {
    std::string d = LowerAZ(Trim(line));
    if (d.empty() || d[0] == ';' || d[0] == '#') continue;
    const bool keep = d[0] == '!';
    // The mark goes first, then blanks, then dots, so "! .Example.com" ends as the keep mask
    // "example.com".
    if (keep) d = Trim(d.substr(1));
    while (!d.empty() && d[0] == '.') d.erase(0, 1);
    if (d.empty()) continue;
    // Both masks are compiled before the definition is added, so an exception never leaves half a
    // definition in a list.
    try {
      TDef def;
      def.self.reset(new TMask(d));
      def.below.reset(new TMask("*." + d));
      (keep ? keeps_ : masks_).push_back(std::move(def));
    } catch (const EMaskError&) {
      // A broken definition lists nothing (a broken keep mask keeps nothing); the others still count.
    }
  }
}

bool TCookieDefs::TDef::Matches(const std::string& host) const { return self->Matches(host) || below->Matches(host); }

// Defined here because the header only declares TMask, and unique_ptr needs the complete type to
// delete it.
TCookieDefs::~TCookieDefs() = default;

std::string CookieHost(const std::string& hostPath) {
  std::string h = hostPath;
  size_t slash = h.find('/');
  if (slash != std::string::npos) h.resize(slash);
  h = LowerAZ(Trim(h));
  size_t colon = h.find(':');
  if (colon != std::string::npos) h.resize(colon);
  while (!h.empty() && h[0] == '.') h.erase(0, 1);
  return h;
}

bool TCookieDefs::Matches(const std::string& host) const {
  std::string h = CookieHost(host);
  if (h.empty()) return false;
  // Keep masks are asked first, so a host that fits both kinds is not listed.
  for (const TDef& d : keeps_)
    if (d.Matches(h)) return false;
  for (const TDef& d : masks_)
    if (d.Matches(h)) return true;
  return false;
}

bool TCookieDefs::Keeps(const std::string& host) const {
  std::string h = CookieHost(host);
  // An empty host is neither listed nor kept, so NetscapeWithout still takes such a cookie when
  // eraseAll is set.
  if (h.empty()) return false;
  for (const TDef& d : keeps_)
    if (d.Matches(h)) return true;
  return false;
}

// Splits text into lines, remembering each line's break.
static std::vector<TNetscapeLine> SplitLines(const std::string& text) {
  std::vector<TNetscapeLine> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find_first_of("\r\n", i);
    TNetscapeLine l;
    if (e == std::string::npos) {
      l.text = text.substr(i);
      i = text.size();
    } else {
      l.text = text.substr(i, e - i);
      // The break is stored exactly as found, so joining text and newline of all lines rebuilds
      // the input byte for byte; NetscapeWithout depends on this.
      size_t n = (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1;
      l.newline = text.substr(e, n);
      i = e + n;
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

std::vector<std::string> IECookieHosts(const std::string& text) {
  std::vector<std::string> hosts;
  std::vector<TNetscapeLine> lines = SplitLines(text);
  size_t inRecord = 0;  // line number within the current record
  for (const TNetscapeLine& l : lines) {
    if (l.text == "*") {
      inRecord = 0;
      continue;
    }
    // Counting starts at 0 after each "*", so 2 is the third line of a record, its host/path.
    if (inRecord == 2) hosts.push_back(CookieHost(l.text));
    ++inRecord;
  }
  return hosts;
}

bool IECookieTextMatches(const std::string& text, const TCookieDefs& defs) {
  if (defs.Empty()) return false;
  bool listed = false;
  for (const std::string& h : IECookieHosts(text)) {
    // One kept host decides for the whole file, even after a listed one, so a match is only
    // remembered until every host has been seen.
    if (defs.Keeps(h)) return false;
    listed = listed || defs.Matches(h);
  }
  return listed;
}

static const char kHttpOnly[] = "#HttpOnly_";

std::vector<TNetscapeLine> ParseNetscapeCookies(const std::string& text) {
  std::vector<TNetscapeLine> lines = SplitLines(text);
  for (TNetscapeLine& l : lines) {
    std::string t = l.text;
    if (StartsWith(t, kHttpOnly)) {
      // The array size includes the NUL, hence the minus 1. Only the copy is shortened; l.text
      // keeps the prefix for output and for the byte count.
      t.erase(0, sizeof kHttpOnly - 1);
    } else if (t.empty() || t[0] == '#') {
      continue;
    }
    // A cookie line has seven tab-separated fields (the value may be empty).
    size_t tabs = 0;
    for (char c : t) tabs += (c == '\t');
    // Seven fields have six tabs between them; a line with more tabs is accepted as well.
    if (tabs < 6) continue;
    std::string domain = t.substr(0, t.find('\t'));
    if (domain.empty() || IsBlank(domain[0])) continue;
    l.cookie = true;
    l.host = CookieHost(domain);
  }
  return lines;
}

void NetscapeListedStats(const std::string& text, const TCookieDefs& defs, int64_t& count, int64_t& size) {
  count = size = 0;
  for (const TNetscapeLine& l : ParseNetscapeCookies(text)) {
    if (!l.cookie || !defs.Matches(l.host)) continue;
    ++count;
    // Counts the whole original line with its break, the same bytes that NetscapeWithout drops
    // when eraseAll is false.
    size += static_cast<int64_t>(l.text.size() + l.newline.size());
  }
}

std::string NetscapeWithout(const std::string& text, const TCookieDefs& defs, bool eraseAll, int64_t& removed) {
  removed = 0;
  std::string out;
  out.reserve(text.size());
  for (const TNetscapeLine& l : ParseNetscapeCookies(text)) {
    // The cookie flag must be tested as well: comments and unknown lines have an empty host, which
    // is not kept, so eraseAll would otherwise remove them.
    if (l.cookie && !defs.Keeps(l.host) && (eraseAll || defs.Matches(l.host))) {
      ++removed;
      continue;
    }
    out += l.text;
    out += l.newline;
  }
  return out;
}

}  // namespace tnx
