// The community definitions file of the options, and the user's choice of its entries.
#include "uCommunityOptions.h"

#include <exception>

#include "uCommunityCache.h"
#include "uCommunityDetect.h"
#include "uDefFiles.h"
#include "uDelimited.h"
#include "uFileIO.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

namespace {

// A drive letter counts only with a slash or backslash after the colon: "C:\x.ini" and "C:/x.ini"
// are full, while "C:x.ini" has 'x' at position 2 and is treated as a name below the program
// folder.
bool IsFullPath(const std::string& p) {
  const bool drive = p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/') &&
                     ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
  return drive || StartsWith(p, "\\\\");
}

void Log(TTrace* trace, int32_t level, const std::string& text) {
  if (trace) trace->Log(level, text);
}

}  // namespace

std::string CommunityFilePath(const TOptions& o) {
  const std::string file = Trim(o.Core.Community.File).empty() ? COMMUNITY_FILE_DEFAULT : Trim(o.Core.Community.File);
  // The two strings are joined with nothing between them, so ProgramFolder has to end with its own
  // backslash.
  return IsFullPath(file) ? file : o.Main.ProgramFolder + file;
}

// Ends in one of three ways: Missing set, Error set, or Defs filled. Defs is assigned only at the
// very end, so a caller can test it alone to know whether there are definitions to use.
TCommunityLoad LoadCommunityDefinitions(const TOptions& o, TTrace* trace,
                                        const std::function<bool(const std::string&)>* wanted) {
  TCommunityLoad r;
  r.File = CommunityFilePath(o);
  Log(trace, LVL_NOTICE, "Community definitions: " + r.File);
  if (!FileExists(r.File)) {
    r.Missing = true;
    Log(trace, LVL_INFO, "Community definitions not found: " + r.File);
    return r;
  }
  std::string bytes;
  try {
    bytes = ReadTextFile(r.File);
  } catch (const std::exception& e) {
    r.Error = e.what();
    Log(trace, LVL_ERROR, "Cannot read the community definitions: " + r.Error);
    return r;
  }
  TCommunityCacheKey key;
  key.Size = bytes.size();
  WIN32_FILE_ATTRIBUTE_DATA fa{};
  // The two 32-bit halves make one 64-bit time: high 1 and low 2 give 0x100000002. A time of zero
  // counts as unknown and keeps the cache from being read below.
  if (::GetFileAttributesExW(WidePath(r.File).c_str(), GetFileExInfoStandard, &fa))
    key.WriteTime = (static_cast<uint64_t>(fa.ftLastWriteTime.dwHighDateTime) << 32) | fa.ftLastWriteTime.dwLowDateTime;
  // Taken from the raw bytes, before any conversion to UTF-8, so an edit that keeps both size and
  // write time still changes the key.
  key.Digest = CommunityDigest(bytes);
  const std::string cacheFile = r.File + COMMUNITY_CACHE_SUFFIX;
  auto defs = std::make_shared<TCommunityDefs>();
  std::string cached;
  DWORD error = 0;
  // The tests run left to right, so the cache file is not even opened without a write time. A
  // cache read that fails may have left something in *defs; the parse below assigns the whole
  // object and so replaces it.
  r.FromCache = key.WriteTime != 0 && ReadWholeFile(cacheFile, MAX_READ_FILE_BYTES, cached, error) &&
                ReadCommunityCache(cached, key, wanted, *defs);
  cached.clear();
  if (!r.FromCache) {
    *defs = ReadCommunityDefs(TextFileToUtf8(bytes));
    // A cache that cannot be written (a folder of Program Files without the rights) costs the
    // next start the parse again, nothing else.
    TAtomicFile file(cacheFile);
    if (!file.Open() || !file.Write(WriteCommunityCache(*defs, key)) || !file.Commit())
      Log(trace, LVL_DEBUG, "Community definitions cache not written: " + cacheFile);
  }
  // Runs after both routes, since the diagnostics are taken from the definitions and not from the
  // parse.
  for (const TCommunityDiagnostic& d : defs->Diagnostics) Log(trace, LVL_WARNING, CommunityDiagnosticLine(d));
  Log(trace, LVL_NOTICE, "Community definitions version " + (defs->Version.empty() ? "?" : defs->Version) + ": " +
                             std::to_string(defs->Entries.size()) + " entries");
  r.Defs = std::move(defs);
  return r;
}

std::vector<size_t> DetectedCommunityEntries(const TCommunityDefs& defs) {
  std::vector<size_t> out;
  if (defs.Entries.empty()) return out;
  // Built once and shared by the whole loop; the return above spares this work when there are no
  // entries.
  const TCommunityEnvironment env = TCommunityEnvironment::OfSystem();
  for (size_t i = 0; i < defs.Entries.size(); ++i)
    if (IsCommunityEntryDetected(defs.Entries[i], env)) out.push_back(i);
  return out;
}

TCommunityChoice::TCommunityChoice(const TCOCommunity& options) : onlyEnabled_(options.OnlyEnabled) {
  // Enabled first, so that a name on both lists (a hand-edited file) ends up off.
  for (const std::string& name : ParseDelimited(options.Enabled, LIST_SEP_FOLDERS)) Set(name, true);
  for (const std::string& name : ParseDelimited(options.Disabled, LIST_SEP_FOLDERS)) Set(name, false);
  // The last argument selects the shipped list. The order is the same as above, so a name in both
  // shipped lists also ends up off: the second Set overwrites the flag of the first.
  for (const std::string& name : ParseDelimited(options.ShippedEnabled, LIST_SEP_FOLDERS)) Set(name, true, true);
  for (const std::string& name : ParseDelimited(options.ShippedDisabled, LIST_SEP_FOLDERS)) Set(name, false, true);
}

// A choice by name decides first, even when onlyEnabled_ is set; that flag only silences the
// defaults of entries nobody chose.
bool TCommunityChoice::IsEnabled(const TCommunityEntry& e) const {
  const TList& l = lists_[e.Shipped ? 1 : 0];
  const auto it = l.index.find(LowerAZ(e.Name));
  if (it != l.index.end()) return l.choices[it->second].enabled;
  // The definitions the program ships follow their own default flags. Default=True of a file the
  // user downloaded only suggests the entry: it cleans nothing the user did not choose by name.
  return e.Shipped && !onlyEnabled_ && e.Default;
}

bool TCommunityChoice::IsEnabledName(const std::string& name) const {
  // Default=True of a file the user downloaded only suggests the entry: it cleans nothing the
  // user did not choose by name.
  const TList& l = lists_[0];
  // Reads list 0 only, so it gives the answer IsEnabled gives for an entry that is not shipped.
  const auto it = l.index.find(LowerAZ(name));
  return it != l.index.end() && l.choices[it->second].enabled;
}

bool TCommunityChoice::IsSuggested(const TCommunityEntry& e) const { return !e.Shipped && !onlyEnabled_ && e.Default; }

// Tells a recorded "off" from no choice at all, which IsEnabled cannot do: both may come back as
// false there.
bool TCommunityChoice::IsChosen(const std::string& name, bool shipped) const {
  return lists_[shipped ? 1 : 0].index.count(LowerAZ(name)) != 0;
}

// One record per name and list. Choosing "Foo" on and later "foo" off leaves a single record,
// still spelled "Foo" and in its first place, now off.
bool TCommunityChoice::Set(const std::string& name, bool enabled, bool shipped) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  TList& l = lists_[shipped ? 1 : 0];
  const std::string key = LowerAZ(name);
  const auto it = l.index.find(key);
  if (it != l.index.end()) {
    l.choices[it->second].enabled = enabled;
    return true;
  }
  // The size before the push is the position the new record gets: with two choices stored, the
  // third is indexed as 2. The two statements must keep this order. Positions, unlike pointers,
  // stay valid when the vector grows.
  l.index.emplace(key, l.choices.size());
  l.choices.push_back({name, enabled});
  return true;
}

// Overwrites all four strings, so names no longer in a list disappear from the options. The rows
// of the table follow lists_ (0 community, 1 shipped), the columns are on and off. OnlyEnabled is
// not written back.
void TCommunityChoice::Store(TCOCommunity& options) const {
  std::string* lists[2][2] = {{&options.Enabled, &options.Disabled}, {&options.ShippedEnabled, &options.ShippedDisabled}};
  for (int s = 0; s < 2; ++s) {
    TStringList on, off;
    for (const TChoice& c : lists_[s].choices) (c.enabled ? on : off).push_back(c.name);
    *lists[s][0] = on.empty() ? std::string() : JoinDelimited(on, LIST_SEP_FOLDERS);
    *lists[s][1] = off.empty() ? std::string() : JoinDelimited(off, LIST_SEP_FOLDERS);
  }
}

}  // namespace tnx
