// Clean benchmark: 50,000 checked files in 1,000 folders removed by the engine's clean (direct
// deletion, messages posted to a window, trace log at the user's level), against a bare
// DeleteFile loop over the same files in the same process. Prints the time ratio.
//   clean_bench [rounds [folders]]
// A name no file has marks where each part begins (the bare loop, the clean, the quiet clean):
// under WINEDEBUG=+server each part's requests can be told apart by it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "uBenchSupport.h"
#include "uCore.h"
#include "uMiscLoad.h"
#include "uReadAhead.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

namespace {

using namespace tnx;
using namespace tnx::bench;

int kFolders = 1000;
constexpr int kFilesPerFolder = 50;  // 50,000 files

void Mark(const char* part) {
  THandle h(::CreateFileW(WidePath(std::string("C:\\tnx-clean-bench-part-") + part).c_str(), 0, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr));
}

std::vector<std::string> Paths(const std::string& root) {
  std::vector<std::string> paths;
  for (int d = 0; d < kFolders; ++d)
    for (int i = 0; i < kFilesPerFolder; ++i) paths.push_back(root + StrFormat("d%03d\\file%02d.tmp", d, i));
  return paths;
}

bool MakeFiles(const std::string& root, const std::vector<std::string>& paths) {
  ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(root)).c_str(), nullptr);
  for (int d = 0; d < kFolders; ++d) ::CreateDirectoryW(WidePath(root + StrFormat("d%03d", d)).c_str(), nullptr);
  for (const std::string& p : paths) {
    HANDLE h = ::CreateFileW(WidePath(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD w;
    ::WriteFile(h, "x", 1, &w, nullptr);
    ::CloseHandle(h);
  }
  return true;
}

void RemoveFolders(const std::string& root) {
  for (int d = 0; d < kFolders; ++d) ::RemoveDirectoryW(WidePath(root + StrFormat("d%03d", d)).c_str());
  ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(root)).c_str());
}

// The reference: nothing but DeleteFile over the same paths.
double BareDelete(const std::vector<std::string>& paths, int& failed) {
  failed = 0;
  const double t0 = Seconds();
  for (const std::string& p : paths)
    if (!::DeleteFileW(WidePath(p).c_str())) ++failed;
  return Seconds() - t0;
}

struct TCleanResult {
  double seconds = 0;
  long long left = 0;
  long long messages = 0;
  long long cleaned = 0;
};

TCleanResult EngineClean(const std::string& root, const std::vector<std::string>& paths, TTrace* trace, TSink* sink) {
  TCleanResult r;
  FoundObjects.Clear();
  const TSharedText itemRoot(LowerAZ(root));
  // The records as a scan makes them: each with the identity its folder's listing gives, which
  // the clean checks before every removal.
  (void)paths;
  for (int d = 0; d < kFolders; ++d) {
    const std::string folder = LowerAZ(root + StrFormat("d%03d\\", d));
    TFolderListing listing;
    ListFolderEntries(folder, listing, [] { return false; });
    for (const TFolderEntry& e : listing.Entries) {
      auto* rec = new TFileRec;
      rec->Type = CAT_SYSJUNK;
      rec->Path = folder + e.Name;
      rec->Root = itemRoot;
      rec->Checked = true;
      rec->Count = 1;
      rec->Size = e.Size;
      rec->Attributes = e.Attributes;
      rec->Identified = e.Identified;
      rec->Volume = e.Volume;
      rec->FileIndex = e.FileIndex;
      rec->WrittenLow = e.Written.dwLowDateTime;
      FoundObjects.Add(rec);
    }
  }
  TCore core;
  core.Init.Trace = trace;
  core.Init.Wnd = sink ? sink->Wnd() : nullptr;  // without a window nothing is posted
  core.Init.Options.MoveRemInRB = false;
  core.Operation = OPTYPE_CLEAN;
  const double t0 = Seconds();
  core.Run();
  r.seconds = Seconds() - t0;
  if (sink) r.messages = sink->Drain(WM_CORE_CLEANED, r.cleaned);
  for (const TFileRec* rec : FoundObjects)
    if (rec) ++r.left;
  FoundObjects.Clear();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // The machine's other work makes single rounds noisy: the best of several is the figure.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  if (argc > 2) kFolders = std::max(1, std::atoi(argv[2]));
  if (LoadMisc(ProgramFolder() + "misc.dll") != TMiscLoadResult::Ok) {
    std::printf("misc.dll not found beside the program\n");
    return 2;
  }
  const std::string root = "C:\\tnx-clean-bench\\";
  const std::vector<std::string> paths = Paths(root);
  TTrace trace(ModuleFileName(), LVL_INFO, true, "traces", "clean-bench", 1);
  TSink sink;

  double bare = 1e9, clean = 1e9, quiet = 1e9;
  TCleanResult best;
  for (int round = 0; round < rounds; ++round) {
    // Alternating, each on freshly made files, so that both meet the same caches.
    if (!MakeFiles(root, paths)) {
      std::printf("cannot make the files in %s\n", root.c_str());
      return 2;
    }
    int failed = 0;
    Mark("bare");
    bare = std::min(bare, BareDelete(paths, failed));
    if (failed) std::printf("bare loop: %d files not deleted\n", failed);
    if (!MakeFiles(root, paths)) return 2;
    Mark("clean");
    TCleanResult r = EngineClean(root, paths, &trace, &sink);
    if (r.left) std::printf("clean: %lld records left\n", r.left);
    if (r.seconds < clean) {
      clean = r.seconds;
      best = r;
    }
    if (!MakeFiles(root, paths)) return 2;
    Mark("quiet");
    quiet = std::min(quiet, EngineClean(root, paths, nullptr, nullptr).seconds);
    Mark("end");
  }
  RemoveFolders(root);
  std::printf("files: %d in %d folders, %d rounds\n", kFolders * kFilesPerFolder, kFolders, rounds);
  std::printf("bare DeleteFile loop: %.3f s\n", bare);
  std::printf("engine clean:         %.3f s (%lld messages, cleaned counts %lld)\n", clean, best.messages,
              best.cleaned);
  std::printf("clean time ratio:     %.2f (goal at most 1.2)\n", clean / bare);
  std::printf("clean without posts or trace: %.3f s, ratio %.2f\n", quiet, quiet / bare);
  return 0;
}
