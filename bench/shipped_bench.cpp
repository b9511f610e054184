// Shipped definitions benchmark: a whole scan with every shipped entry turned on against the same
// scan without them, (1) on a profile seeded from the shipped rules themselves (two profiles
// per wildcard, a few files per rule, beside the default preset's built-in categories) and (2)
// on the 100,000-file tree scanned as an added folder. Prints both time ratios.
//   shipped_bench [--keep]     --keep leaves the seeded files and the tree
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "uBenchSupport.h"
#include "uCommunityOptions.h"
#include "uCommunityPaths.h"
#include "uConfig.h"
#include "uCore.h"
#include "uMiscLoad.h"
#include "uShippedDefs.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace {

using namespace tnx;
using namespace tnx::bench;

constexpr int kRounds = 5;

// A folder of a rule made real: every "*" of a component becomes one of the two profile names.
std::string Concrete(const std::string& path, const char* profile) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t bs = path.find('\\', start);
    std::string part = path.substr(start, bs == std::string::npos ? std::string::npos : bs - start);
    if (HasWildcard(part)) {
      std::string made;
      for (char c : part) {
        if (c == '*') made += profile;
        else if (c == '?') made += 'x';
        else made += c;
      }
      part = made;
    }
    out += part;
    if (bs == std::string::npos) return out;
    out += '\\';
    start = bs + 1;
  }
}

// Every file the seeding made, removed at the end; the folders go only where that empties them.
TStringList gMadeFiles;

void MakeFile(const std::string& path) {
  if (FileExists(path)) return;  // never one the profile had, nor one made before
  gMadeFiles.push_back(path);
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD w;
  ::WriteFile(h, "junk", 4, &w, nullptr);
  ::CloseHandle(h);
}

TStringList gMadeFolders;

void MakeDirs(const std::string& folder) {
  for (size_t i = folder.find('\\', 3);; i = folder.find('\\', i + 1)) {
    const std::string f = i == std::string::npos ? folder : folder.substr(0, i);
    if (::CreateDirectoryW(WidePath(f).c_str(), nullptr)) gMadeFolders.push_back(f);
    if (i == std::string::npos) return;
  }
}

// Seeds every rule's folders; returns the folders made, for the removal.
TStringList Seed(const TCommunityDefs& defs, long long& files) {
  const TCommunityFolders folders = CommunityFoldersOfSystem();
  TStringList made;
  for (const TCommunityEntry& e : defs.Entries) {
    for (const TCommunityFileKey& k : e.FileKeys) {
      std::vector<TExpandedPath> expanded;
      std::string why;
      if (!ExpandCommunityVariables(k.Path, folders, expanded, why)) continue;
      for (const TExpandedPath& x : expanded) {
        for (const char* profile : {"Default", "Profile 1"}) {
          const std::string dir = IncludeTrailingBackslash(Concrete(x.Path, profile));
          MakeDirs(ExcludeTrailingBackslash(dir));
          made.push_back(dir);
          for (const std::string& p : k.Patterns) {
            // Five files for a mask, the one file a plain name names.
            const int count = HasWildcard(p) ? 5 : 1;
            for (int i = 0; i < count; ++i) {
              MakeFile(dir + Concrete(p, StrFormat("f%d", i).c_str()));
              ++files;
            }
          }
          if (k.Recurse || k.RemoveSelf) {
            MakeDirs(dir + "sub");
            MakeFile(dir + "sub\\" + Concrete(k.Patterns[0], "deep"));
            ++files;
          }
          if (!HasWildcard(x.Path)) break;  // one profile when nothing varies
        }
      }
    }
  }
  return made;
}

double ScanSeconds(const TOptions& options, TTrace* trace, TSink& sink, long long& objects) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    FoundObjects.Clear();
    TCore core;
    core.Init.Trace = trace;
    core.Init.Wnd = sink.Wnd();
    core.Init.Options = options;
    core.Operation = OPTYPE_SCAN;
    const double t0 = Seconds();
    core.Run();
    best = std::min(best, Seconds() - t0);
    long long found = 0;
    sink.Drain(WM_CORE_FOUND, found);
    objects = static_cast<long long>(FoundObjects.Count());
  }
  FoundObjects.Clear();
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  if (LoadMisc(ProgramFolder() + "misc.dll") != TMiscLoadResult::Ok) {
    std::printf("misc.dll not found beside the program\n");
    return 2;
  }
  TTrace trace(ModuleFileName(), LVL_INFO, true, "traces", "shipped", 1);
  TSink sink;

  // The program folder is the bench folder's parent: its "defines\" has the shipped file.
  TOptions base;
  base.Main.ProgramFolder = ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder()));
  ApplyScanPreset(base, TScanPreset::Default);
  base.SelFoundObjs = true;
  base.Core.System.FixedDrives = false;  // the whole drive would hide what the rules cost
  const auto shipped = LoadShippedDefinitions(base, &trace);
  if (!shipped) {
    std::printf("no shipped definitions in %s\n", ShippedDefinitionsPath(base).c_str());
    return 2;
  }
  TOptions with = base;
  with.Core.Community.Defs = shipped;
  TCommunityChoice all(with.Core.Community);
  for (const TCommunityEntry& e : shipped->Entries) all.Set(e.Name, true, true);
  all.Store(with.Core.Community);

  long long seeded = 0;
  const TStringList made = Seed(*shipped, seeded);
  long long objectsWithout = 0, objectsWith = 0;
  ScanSeconds(base, &trace, sink, objectsWithout);  // warms the caches for both
  const double without = ScanSeconds(base, &trace, sink, objectsWithout);
  const double withShipped = ScanSeconds(with, &trace, sink, objectsWith);
  std::printf("shipped definitions: %u entries; seeded profile: %lld files in %u folders\n",
              static_cast<unsigned>(shipped->Entries.size()), seeded, static_cast<unsigned>(made.size()));
  std::printf("default preset without them: %.3f s (%lld objects)\n", without, objectsWithout);
  std::printf("default preset with all on:  %.3f s (%lld objects)\n", withShipped, objectsWith);
  std::printf("seeded profile time ratio:   %.2f\n", withShipped / without);

  const TTree& tree = kScanTree;
  if (!tree.Build()) {
    std::printf("cannot build the tree\n");
    return 2;
  }
  TOptions treeOnly;
  treeOnly.Main.ProgramFolder = base.Main.ProgramFolder;
  treeOnly.SelFoundObjs = true;
  treeOnly.Core = TCoreOptions();
  treeOnly.Core.Cookies.Enabled = false;
  treeOnly.Core.System.FixedDrives = false;
  treeOnly.Core.System.SelFolders = true;
  treeOnly.Core.System.AddFolders = tree.Root;
  TOptions treeWith = treeOnly;
  treeWith.Core.Community = with.Core.Community;
  long long treeObjects = 0, treeObjectsWith = 0;
  ScanSeconds(treeOnly, &trace, sink, treeObjects);
  const double treeWithout = ScanSeconds(treeOnly, &trace, sink, treeObjects);
  const double treeWithShipped = ScanSeconds(treeWith, &trace, sink, treeObjectsWith);
  std::printf("100,000-file tree without them: %.3f s (%lld objects)\n", treeWithout, treeObjects);
  std::printf("100,000-file tree with all on:  %.3f s (%lld objects)\n", treeWithShipped, treeObjectsWith);
  std::printf("tree time ratio:                %.2f\n", treeWithShipped / treeWithout);

  if (!keep) {
    for (const std::string& f : gMadeFiles) ::DeleteFileW(WidePath(f).c_str());
    (void)made;
    for (auto it = gMadeFolders.rbegin(); it != gMadeFolders.rend(); ++it) ::RemoveDirectoryW(WidePath(*it).c_str());
    tree.Remove();
  }
  return 0;
}
