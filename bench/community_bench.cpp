// Community definitions benchmark: generates a definitions file of 4,000 entries (about 14,000
// FileKey, 3,700 RegKey and 3,300 DetectFile lines, a few hundred programs present in the
// profile), then times reading it and resolving every entry against this user's profile
// (variables, wildcards, detection) as a ratio to reading the shipped "applications.script"
// through the application list; then the engine's stage 2 with every entry turned on, which is
// what a scan pays for them (detection, resolution and folder items); then a whole in-process
// scan with every entry on beside one item of 20 masks over the 100,000-file tree of the scan
// benchmark, against the bare one-thread walk of that tree. About one entry in four nests its
// rules (a recursive rule on the program's folder around its other rules, as browser cache
// entries do), and one in a hundred has rules on the tree itself, recursive and flat.
//   community_bench [--keep]     --keep leaves the generated file, profile folders and tree
#include <windows.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>

#include "uAppScripts.h"
#include "uCommunityCache.h"
#include "uBenchSupport.h"
#include "uCommunityDefs.h"
#include "uCommunityDetect.h"
#include "uCommunityOptions.h"
#include "uCommunityResolve.h"
#include "uCore.h"
#include "uMiscLoad.h"
#include "uDefFiles.h"
#include "uShippedDefs.h"
#include "uFileIO.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace {

using namespace tnx;

constexpr int kEntries = 4000;
constexpr int kPresentEvery = 20;  // one program in 20 is installed in the profile
constexpr int kRounds = 5;
long long gDiskCalls = 0;

const char* const kVariables[] = {"%LocalAppData%", "%LocalAppData%", "%LocalAppData%", "%LocalAppData%",
                                  "%LocalAppData%", "%AppData%",      "%AppData%",      "%ProgramFiles%",
                                  "%ProgramData%",  "%UserProfile%"};

std::string Base(int i) { return std::string(kVariables[i % 10]) + StrFormat("\\TnxBench\\App%.4d", i); }

std::string Generate() {
  std::string s = "; Version: 240101\r\n; # of entries: 4,000\r\n";
  int fileKeys = 0, regKeys = 0, detectFiles = 0;
  for (int i = 0; i < kEntries; ++i) {
    const std::string base = Base(i);
    s += StrFormat("[Bench App %.4d *]\r\nLangSecRef=%d\r\n", i, 3021 + i % 11);
    if (i % 3 == 0) s += StrFormat("Detect=HKCU\\Software\\TnxBench\\App%.4d\r\n", i);
    if (i < 3300) {
      s += "DetectFile=" + base + "\r\n";
      ++detectFiles;
    }
    const int keys = i % 2 ? 4 : 3;
    for (int k = 1; k <= keys; ++k, ++fileKeys) {
      if (k == 1) s += StrFormat("FileKey%d=%s\\Logs|*.log;*.txt%s\r\n", k, base.c_str(), i % 7 == 0 ? "|REMOVESELF" : "");
      else if (k == 2) s += StrFormat("FileKey%d=%s\\User Data\\*\\Cache|*|RECURSE\r\n", k, base.c_str());
      else if (k == 3 && i % 4 == 0) s += StrFormat("FileKey%d=%s|*-journal;*.tmp|RECURSE\r\n", k, base.c_str());
      else if (k == 3) s += StrFormat("FileKey%d=%s|*.tmp;*.bak;crash*.dmp\r\n", k, base.c_str());
      else s += StrFormat("FileKey%d=%s\\Temp|*|RECURSE\r\n", k, base.c_str());
    }
    if (i % 100 == 0) {
      // Rules over the scan tree: a recursive one on a parent folder, a flat one inside it.
      const int p = (i / 100) % bench::kScanTree.Parents;
      s += StrFormat("FileKey5=%%SystemDrive%%\\tnx-bench\\p%.2d|*.e%.2d;*.zz|RECURSE\r\n", p, (i / 100) % 20);
      s += StrFormat("FileKey6=%%SystemDrive%%\\tnx-bench\\p%.2d\\f000|*.e%.2d\r\n", p, (i / 100 + 1) % 20);
      fileKeys += 2;
    }
    if (i % 5 == 0) s += "ExcludeKey1=FILE|" + base + "\\Logs\\|keep.log\r\n";
    if (i < 3700) {
      s += StrFormat("RegKey1=HKCU\\Software\\TnxBench\\App%.4d\\Recent\r\n", i);
      ++regKeys;
    }
    s += "\r\n";
  }
  std::printf("generated: %d entries, %d FileKey, %d RegKey, %d DetectFile lines, %zu bytes\n", kEntries, fileKeys,
              regKeys, detectFiles, s.size());
  return s;
}

void MakeFolder(const std::string& path) {
  for (size_t i = path.find('\\', 3); i != std::string::npos; i = path.find('\\', i + 1))
    ::CreateDirectoryW(Widen(path.substr(0, i)).c_str(), nullptr);
}

// The installed programs: their folders with two browser-style profiles and a few files.
void SeedProfile(const TCommunityEnvironment& env) {
  for (int i = 0; i < kEntries; i += kPresentEvery) {
    std::vector<TExpandedPath> paths;
    std::string why;
    if (!ExpandCommunityVariables(Base(i), env.Folders, paths, why)) continue;
    const std::string base = paths.back().Path + "\\";
    for (const char* sub : {"Logs\\", "User Data\\Default\\Cache\\", "User Data\\Profile 1\\Cache\\", "Temp\\"})
      MakeFolder(base + sub);
    for (const char* file : {"Logs\\a.log", "Logs\\keep.log", "User Data\\Default\\Cache\\data_0", "x.tmp"})
      WriteTextFile(base + file, "x");
  }
}

void RemoveProfile(const TCommunityEnvironment& env) {
  for (const char* var : {"%LocalAppData%", "%AppData%", "%ProgramFiles%", "%ProgramData%", "%UserProfile%"}) {
    std::vector<TExpandedPath> paths;
    std::string why;
    if (!ExpandCommunityVariables(std::string(var) + "\\TnxBench", env.Folders, paths, why)) continue;
    for (const TExpandedPath& p : paths) bench::RemoveTree(p.Path);
  }
}

struct TCommunityRun {
  double read = 0, detect = 0, resolve = 0;
  size_t entries = 0, detected = 0, folders = 0, messages = 0;
  long long diskCalls = 0;
};

TCommunityRun RunCommunity(const std::string& file, TCommunityEnvironment env, const TFileSystemProbe& disk) {
  TCommunityRun r;
  gDiskCalls = 0;
  env.Files = CachingFileSystemProbe(disk);  // a new one per scan, as a scan makes it
  double t0 = bench::Seconds();
  const TCommunityDefs defs = ReadCommunityDefs(TextFileToUtf8(ReadTextFile(file)));
  r.read = bench::Seconds() - t0;
  r.entries = defs.Entries.size();
  t0 = bench::Seconds();
  std::vector<const TCommunityEntry*> detected;
  for (const TCommunityEntry& e : defs.Entries)
    if (IsCommunityEntryDetected(e, env)) detected.push_back(&e);
  r.detect = bench::Seconds() - t0;
  r.detected = detected.size();
  // Every entry resolved, as if the user had turned all of them on: the most a scan pays.
  t0 = bench::Seconds();
  for (const TCommunityEntry& e : defs.Entries) {
    const TResolvedEntry res = ResolveCommunityEntry(e, env);
    r.folders += res.Folders.size();
    r.messages += res.Messages.size();
  }
  r.resolve = bench::Seconds() - t0;
  r.diskCalls = gDiskCalls;
  return r;
}

// Stage 2 of a scan with every entry on and every other option off: the community builder
// with one environment per scan, as the engine runs it.
double RunStage2(const std::string& file, size_t& items) {
  TCore core;
  TOptions& o = core.Init.Options;
  o.Main.ProgramFolder = ProgramFolder();
  o.Core.Community.File = file;
  o.Core.Community.Defs = LoadCommunityDefinitions(o, nullptr).Defs;
  if (!o.Core.Community.Defs) return -1;
  TCommunityChoice all(o.Core.Community);
  for (const TCommunityEntry& e : o.Core.Community.Defs->Entries) all.Set(e.Name, true);
  all.Store(o.Core.Community);
  const double t0 = bench::Seconds();
  if (!core.CompileFolders()) return -1;
  const double t = bench::Seconds() - t0;
  items = core.Items.size();
  return t;
}

// A whole scan with every entry on and the tree item beside them (an application's item of
// 20 masks, as the scan benchmark has it): stages 2 to 4 in this process. `walk` is the time of
// stages 3 and 4 alone, `stage3` that of the roots; `roots` the folders stage 4 walks.
double RunScan(const std::string& file, bench::TSink& sink, double& walk, double& stage3, TStringList& roots,
               size_t& items, size_t& objects) {
  FoundObjects.Clear();
  TCore core;
  TOptions& o = core.Init.Options;
  o.Main.ProgramFolder = ProgramFolder();
  o.SelFoundObjs = true;
  core.Init.Wnd = sink.Wnd();
  o.Core.Community.File = file;
  o.Core.Community.Defs = LoadCommunityDefinitions(o, nullptr).Defs;
  if (!o.Core.Community.Defs) return -1;
  TCommunityChoice all(o.Core.Community);
  for (const TCommunityEntry& e : o.Core.Community.Defs->Entries) all.Set(e.Name, true);
  all.Store(o.Core.Community);
  const double t0 = bench::Seconds();
  if (!core.CompileFolders()) return -1;
  auto item = std::make_unique<TFolderItem>();
  item->Folder = item->Root = LowerAZ(bench::kScanTree.Root);
  item->Type = CAT_CUSTOM;
  item->Nested = true;
  item->SubFolders = true;
  item->ExtInclude = std::make_unique<TStringList>(bench::kScanTree.AllMasks());
  core.Items.push_back(std::move(item));
  const double t1 = bench::Seconds();
  if (!core.CompileRoots()) return -1;
  const double tr = bench::Seconds();
  roots = core.Roots;
  if (!core.ProcessRoots()) return -1;
  const double t2 = bench::Seconds();
  stage3 = tr - t1;
  walk = t2 - t1;
  items = core.Items.size();
  objects = FoundObjects.Count();
  long long found = 0;
  sink.Drain(WM_CORE_FOUND, found);
  FoundObjects.Clear();
  return t2 - t0;
}

double RunScripts(const std::string& programFolder, size_t& applications) {
  const double t0 = bench::Seconds();
  TApplicationList list;
  std::string error;
  if (!list.Load(programFolder, nullptr, error)) {
    std::printf("cannot read the application script: %s\n", error.c_str());
    return -1;
  }
  applications = list.List().size();
  return bench::Seconds() - t0;
}

}  // namespace

// What a start with the file and its cache beside it pays, step by step, when the run cleans no
// entry of it (the console's tiny scan): reading the file and digesting it for the cache's key,
// reading the cache and digesting its payload, taking the entries' names from it; and the whole
// load. Best of the rounds.
void StartWithCache(const std::string& file) {
  TOptions o;
  o.Main.ProgramFolder = ExtractFilePath(file);
  o.Core.Community.File = file;
  LoadCommunityDefinitions(o, nullptr, nullptr);  // makes the cache
  const std::function<bool(const std::string&)> none = [](const std::string&) { return false; };
  // The shipped definitions of the program folder, which a start puts before the file's entries.
  TOptions shippedFrom;
  shippedFrom.Main.ProgramFolder = ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(file)));
  const auto shipped = LoadShippedDefinitions(shippedFrom, nullptr);
  double readFile = 1e9, digestFile = 1e9, readCache = 1e9, digestCache = 1e9, names = 1e9, whole = 1e9,
         combine = 1e9;
  size_t fileBytes = 0, cacheBytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    double t = bench::Seconds();
    std::string bytes, cached;
    DWORD error = 0;
    ReadWholeFile(file, MAX_READ_FILE_BYTES, bytes, error);
    readFile = std::min(readFile, bench::Seconds() - t);
    t = bench::Seconds();
    TCommunityCacheKey key;
    key.Size = bytes.size();
    key.Digest = CommunityDigest(bytes);
    digestFile = std::min(digestFile, bench::Seconds() - t);
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    if (::GetFileAttributesExW(WidePath(file).c_str(), GetFileExInfoStandard, &fa))
      key.WriteTime = (static_cast<uint64_t>(fa.ftLastWriteTime.dwHighDateTime) << 32) | fa.ftLastWriteTime.dwLowDateTime;
    t = bench::Seconds();
    ReadWholeFile(file + COMMUNITY_CACHE_SUFFIX, MAX_READ_FILE_BYTES, cached, error);
    readCache = std::min(readCache, bench::Seconds() - t);
    t = bench::Seconds();
    CommunityDigest(cached);
    digestCache = std::min(digestCache, bench::Seconds() - t);
    t = bench::Seconds();
    TCommunityDefs defs;
    const bool ok = ReadCommunityCache(cached, key, &none, defs);
    names = std::min(names, bench::Seconds() - t);
    if (!ok) std::printf("the cache did not read\n");
    t = bench::Seconds();
    const TCommunityLoad load = LoadCommunityDefinitions(o, nullptr, &none);
    whole = std::min(whole, bench::Seconds() - t);
    t = bench::Seconds();
    CombineDefinitions(shipped, load.Defs);
    combine = std::min(combine, bench::Seconds() - t);
    fileBytes = bytes.size();
    cacheBytes = cached.size();
  }
  std::printf("start with the cache, no entry cleaned: file %zu bytes read %.2f ms, digested %.2f ms; cache %zu bytes"
              " read %.2f ms, digested %.2f ms, names taken (digest included) %.2f ms; whole load %.2f ms; combined"
              " after the %zu shipped entries %.2f ms\n",
              fileBytes, readFile * 1e3, digestFile * 1e3, cacheBytes, readCache * 1e3, digestCache * 1e3, names * 1e3,
              whole * 1e3, shipped ? shipped->Entries.size() : size_t{0}, combine * 1e3);
}

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  // The benchmark lives in bin\bench\; the shipped data files are in bin\defines\.
  const std::string programFolder = ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder()));
  // The disk calls behind the scan's caching probe are counted.
  TCommunityEnvironment env = TCommunityEnvironment::OfSystem();
  TFileSystemProbe counted = SystemFileSystemProbe();
  counted.Attributes = [inner = counted.Attributes](const std::string& p, uint32_t& a) {
    ++gDiskCalls;
    return inner(p, a);
  };
  counted.List = [inner = counted.List](const std::string& f, std::vector<TDirEntry>& e) {
    ++gDiskCalls;
    return inner(f, e);
  };
  const std::string file = ProgramFolder() + "community-bench.ini";
  WriteTextFile(file, Generate());
  SeedProfile(env);

  size_t applications = 0;
  double scripts = 1e9;
  TCommunityRun best;
  double bestTotal = 1e9;
  RunCommunity(file, env, counted);  // warms the caches for both
  for (int round = 0; round < kRounds; ++round) {
    const double s = RunScripts(programFolder, applications);
    if (s < 0) return 2;
    scripts = std::min(scripts, s);
    const TCommunityRun r = RunCommunity(file, env, counted);
    if (r.read + r.detect + r.resolve < bestTotal) {
      bestTotal = r.read + r.detect + r.resolve;
      best = r;
    }
  }
  std::printf("applications.script: %zu applications read in %.4f s\n", applications, scripts);
  std::printf("community file: %zu entries read in %.4f s, %zu detected in %.4f s, resolved to %zu folders"
              " (%zu trace lines) in %.4f s\n",
              best.entries, best.read, best.detected, best.detect, best.folders, best.messages, best.resolve);
  std::printf("disk calls behind the caching probe: %lld\n", best.diskCalls);
  std::printf("reading alone: %.1f x the application script\n", best.read / scripts);
  std::printf("reading and resolving: %.4f s, %.1f x the application script\n", bestTotal, bestTotal / scripts);
  StartWithCache(file);
  if (LoadMisc(ProgramFolder() + "misc.dll") == TMiscLoadResult::Ok) {
    double stage2 = 1e9;
    size_t items = 0;
    for (int round = 0; round < kRounds; ++round) {
      const double s = RunStage2(file, items);
      if (s >= 0) stage2 = std::min(stage2, s);
    }
    std::printf("scan stage 2, every entry on: %zu folder items in %.4f s, %.1f x the application script\n", items,
                stage2, stage2 / scripts);
    const bench::TTree& tree = bench::kScanTree;
    const bool built = !FileExists(tree.Marker());
    if (tree.Build()) {
      bench::TSink sink;
      const std::wstring root = Widen(tree.Root);
      bench::BareWalk(root);  // warms the caches for both
      double bare = 1e9, bareAll = 1e9, scan = 1e9, walk = 1e9, stage3 = 1e9;
      size_t scanItems = 0, objects = 0;
      long long files = 0, allFiles = 0;
      TStringList roots;
      for (int round = 0; round < kRounds; ++round) {
        double t0 = bench::Seconds();
        files = bench::BareWalk(root);
        bare = std::min(bare, bench::Seconds() - t0);
        double w = 0, s3 = 0;
        const double t = RunScan(file, sink, w, s3, roots, scanItems, objects);
        if (t >= 0 && t < scan) {
          scan = t;
          walk = w;
          stage3 = s3;
        }
        // The same bare walk over every folder the scan walks: the tree and the programs' folders.
        t0 = bench::Seconds();
        allFiles = 0;
        for (const std::string& r : roots) allFiles += bench::BareWalk(Widen(r));
        bareAll = std::min(bareAll, bench::Seconds() - t0);
      }
      std::printf("bare listing walk of the tree: %lld files in %.3f s\n", files, bare);
      std::printf("scan with every entry on and the tree item: %zu folder items, %zu objects in %.3f s, ratio %.2f;"
                  " stages 3 and 4 %.3f s, ratio %.2f (stage 3, %zu roots: %.3f s)\n",
                  scanItems, objects, scan, scan / bare, walk, walk / bare, roots.size(), stage3);
      std::printf("bare listing walk of the scan's %zu roots: %lld files in %.3f s; stage 4 against it: ratio %.2f"
                  " (goal at most 0.8)\n",
                  roots.size(), allFiles, bareAll, (walk - stage3) / bareAll);
      if (built && !keep) tree.Remove();
    } else {
      std::printf("cannot build the tree: the scan with every entry on not measured\n");
    }
    UnloadMisc();
  } else {
    std::printf("misc.dll not bound: stage 2 not measured\n");
  }
  if (!keep) {
    RemoveProfile(env);
    ::DeleteFileW(Widen(file).c_str());
  }
  return 0;
}
