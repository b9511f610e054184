// Scan benchmark: a tree of 100,000 files in 2,000 folders, scanned by the engine with one item
// of 20 masks, against a bare walk that lists every folder once on one thread, in this process.
// Prints the time ratio (with and without the read-ahead) and the memory that one found object
// takes beyond its path.
//   core_bench [--keep]     --keep leaves the tree for the next run
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "uBenchSupport.h"
#include "uCore.h"
#include "uMiscLoad.h"
#include "uReadAhead.h"
#include "uStrUtils.h"
#include "uSysUtils.h"

// Every allocation of the program is counted: the bytes asked for and the blocks.
namespace {
std::atomic<long long> gBytes{0};
std::atomic<long long> gBlocks{0};
}  // namespace

void* operator new(size_t n) {
  // The size rides in front of the block so that delete can count it off again.
  void* p = std::malloc(n + sizeof(max_align_t));
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  gBytes += static_cast<long long>(n);
  ++gBlocks;
  return static_cast<char*>(p) + sizeof(max_align_t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - sizeof(max_align_t);
  gBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(base));
  --gBlocks;
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace tnx;
using namespace tnx::bench;

// The heap of a 32-bit Windows process spends 8 bytes on the header of every block.
constexpr long long kBlockOverhead = 8;

struct TScanResult {
  double seconds = 0;
  long long objects = 0;
  long long messages = 0;
  long long foundCount = 0;
  double bytesPerObject = 0;
  double pathBytesPerObject = 0;
};

TScanResult EngineScan(const std::string& root, TTrace* trace, TSink& sink, bool post, int32_t workers) {
  TScanResult r;
  FoundObjects.Clear();
  TCore core;
  core.Init.Trace = trace;
  core.Init.Wnd = post ? sink.Wnd() : nullptr;  // without a window nothing is posted
  core.Init.Options.SelFoundObjs = true;
  core.ReadAheadWorkers = workers;
  auto item = std::make_unique<TFolderItem>();
  item->Folder = item->Root = LowerAZ(root);
  item->Type = CAT_CUSTOM;
  item->Nested = true;
  item->SubFolders = true;
  item->ExtInclude = std::make_unique<TStringList>(kScanTree.AllMasks());
  core.Items.push_back(std::move(item));

  const long long bytes0 = gBytes, blocks0 = gBlocks;
  const double t0 = Seconds();
  core.CompileRoots();
  core.ProcessRoots();
  r.seconds = Seconds() - t0;
  core.FreeItems();
  r.messages = sink.Drain(WM_CORE_FOUND, r.foundCount);

  r.objects = static_cast<long long>(FoundObjects.Count());
  long long pathBytes = 0;
  for (const TFileRec* rec : FoundObjects)
    if (rec->Path.capacity() > 15) pathBytes += static_cast<long long>(rec->Path.capacity() + 1) + kBlockOverhead;
  const long long bytes = (gBytes - bytes0) + (gBlocks - blocks0) * kBlockOverhead;
  if (r.objects) {
    r.bytesPerObject = static_cast<double>(bytes) / r.objects;
    r.pathBytesPerObject = static_cast<double>(pathBytes) / r.objects;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  if (LoadMisc(ProgramFolder() + "misc.dll") != TMiscLoadResult::Ok) {
    std::printf("misc.dll not found beside the program\n");
    return 2;
  }
  const TTree& tree = kScanTree;
  if (!tree.Build()) {
    std::printf("cannot build the tree\n");
    return 2;
  }
  // A trace log at the level a user runs with: the engine's lines are built and filtered.
  TTrace trace(ModuleFileName(), LVL_INFO, true, "traces", "bench", 1);
  TSink sink;
  const std::wstring root = Widen(tree.Root);

  BareWalk(root);  // warms the caches for both
  double bare = 1e9, scan = 1e9, quiet = 1e9, alone = 1e9;
  TScanResult best;
  long long files = 0;
  // The machine's other work makes single rounds noisy: the best of several is the figure.
  for (int round = 0; round < 5; ++round) {
    const double t0 = Seconds();
    files = BareWalk(root);
    bare = std::min(bare, Seconds() - t0);
    TScanResult r = EngineScan(tree.Root, &trace, sink, true, -1);
    if (r.seconds < scan) {
      scan = r.seconds;
      best = r;
    }
    quiet = std::min(quiet, EngineScan(tree.Root, &trace, sink, false, -1).seconds);
    alone = std::min(alone, EngineScan(tree.Root, &trace, sink, true, 0).seconds);
  }
  const size_t cores = ProcessCores();
  std::printf("tree: %lld files in %d folders, %d masks; %u cores, %u listing threads\n", files,
              tree.Parents * tree.Folders, tree.Masks, static_cast<unsigned>(cores),
              static_cast<unsigned>(ListersFor(cores)));
  std::printf("bare listing walk: %.3f s\n", bare);
  std::printf("engine scan:       %.3f s (%lld objects, %lld messages, found counts %lld)\n", scan, best.objects,
              best.messages, best.foundCount);
  std::printf("scan time ratio:   %.2f (goal at most 0.8 with 4 cores or more)\n", scan / bare);
  // Under Wine a posted message costs about 70 us; the message protocol (uCorePoster.h) posts
  // about one WM_CORE_FOUND and one WM_CORE_PROGRESS per 50 ms instead of one per mask and per
  // folder. What posting still costs shows against the same scan without a window to post to:
  std::printf("scan without posts: %.3f s, ratio %.2f\n", quiet, quiet / bare);
  std::printf("scan without read-ahead: %.3f s, ratio %.2f\n", alone, alone / bare);
  std::printf("sizeof(TFileRec):  %u bytes\n", static_cast<unsigned>(sizeof(TFileRec)));
  std::printf("memory per object: %.1f bytes beyond its path (goal at most 200); the path %.1f bytes\n",
              best.bytesPerObject - best.pathBytesPerObject, best.pathBytesPerObject);
  FoundObjects.Clear();
  if (!keep) tree.Remove();
  return 0;
}
