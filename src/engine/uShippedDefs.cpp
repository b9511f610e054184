// The shipped cleaning definitions: their file, their version line, and their place before the
// community file's entries.
#include "uShippedDefs.h"

#include <exception>

#include "uDefFiles.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace tnx {

std::string ShippedDefinitionsPath(const TOptions& o) { return o.Main.ProgramFolder + SHIPPED_DEFS_FILE; }

TCommunityDefs ReadShippedDefs(const std::string& text) {
  // The version line would read as an entry named "1.0.0"; it is blanked rather than cut so
  // that the diagnostics keep the file's line numbers.
  std::string body = text;
  size_t start = StartsWith(body, "\xEF\xBB\xBF") ? 3 : 0;
  if (body.compare(start, 1, "[") == 0) {
    const size_t end = body.find_first_of("\r\n", start);
    const std::string first = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (first.find_first_not_of("[]0123456789.") == std::string::npos)
      body.erase(start, end == std::string::npos ? std::string::npos : end - start);
  }
  TCommunityDefs defs = ReadCommunityDefs(body);
  for (TCommunityEntry& e : defs.Entries) e.Shipped = true;
  return defs;
}

std::shared_ptr<const TCommunityDefs> LoadShippedDefinitions(const TOptions& o, TTrace* trace) {
  const std::string file = ShippedDefinitionsPath(o);
  if (!FileExists(file)) {
    if (trace) trace->Log(LVL_WARNING, "Shipped definitions not found: " + file);
    return nullptr;
  }
  std::string text;
  try {
    text = TextFileToUtf8(ReadTextFile(file));
  } catch (const std::exception& e) {
    if (trace) trace->Log(LVL_ERROR, "Cannot read the shipped definitions: " + std::string(e.what()));
    return nullptr;
  }
  auto defs = std::make_shared<TCommunityDefs>(ReadShippedDefs(text));
  if (trace) {
    for (const TCommunityDiagnostic& d : defs->Diagnostics)
      trace->Log(LVL_WARNING, "Shipped definitions line " + std::to_string(d.Line) + ": " + d.Text);
    trace->Log(LVL_NOTICE, "Shipped definitions version " + (defs->Version.empty() ? "?" : defs->Version) + ": " +
                               std::to_string(defs->Entries.size()) + " entries");
  }
  return defs;
}

std::shared_ptr<const TCommunityDefs> CombineDefinitions(const std::shared_ptr<const TCommunityDefs>& shipped,
                                                          const std::shared_ptr<const TCommunityDefs>& community) {
  if (!shipped || shipped->Entries.empty()) return community;
  if (!community) return shipped;
  // The community file's fields with both lists of entries, each entry copied once: a copy of
  // the whole community file first cost a start with a file of thousands of entries as much
  // again as reading them.
  auto all = std::make_shared<TCommunityDefs>();
  all->Version = community->Version;
  all->DeclaredEntries = community->DeclaredEntries;
  all->Diagnostics = community->Diagnostics;
  all->Complete = community->Complete;
  all->Entries.reserve(shipped->Entries.size() + community->Entries.size());
  all->Entries.insert(all->Entries.end(), shipped->Entries.begin(), shipped->Entries.end());
  all->Entries.insert(all->Entries.end(), community->Entries.begin(), community->Entries.end());
  return all;
}

}  // namespace tnx
