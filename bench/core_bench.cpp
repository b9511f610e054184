// Scan benchmark: a tree of 100,000 files in 2,000 folders, scanned by the engine with one item
// of 20 masks, against a bare walk that lists every folder once. Prints the time ratio and the
// memory that one found object takes beyond its path.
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

constexpr int kParents = 40;
constexpr int kFoldersPerParent = 50;  // 2,000 folders that hold files
constexpr int kFilesPerFolder = 50;    // 100,000 files
constexpr int kMasks = 20;
// The heap of a 32-bit Windows process spends 8 bytes on the header of every block.
constexpr long long kBlockOverhead = 8;

std::string Folder(const std::string& root, int p, int f) {
  return root + StrFormat("p%.2d\\f%.3d\\", p, f);
}

// Beside the tree, so that the tree holds exactly its 100,000 files.
std::string Marker(const std::string& root) { return ExcludeTrailingBackslash(root) + ".complete"; }

bool BuildTree(const std::string& root) {
  const std::string marker = Marker(root);
  if (FileExists(marker)) return true;
  std::printf("building the tree in %s ...\n", root.c_str());
  ::CreateDirectoryA(ExcludeTrailingBackslash(root).c_str(), nullptr);
  for (int p = 0; p < kParents; ++p) {
    ::CreateDirectoryA(ExcludeTrailingBackslash(root + StrFormat("p%.2d", p)).c_str(), nullptr);
    for (int f = 0; f < kFoldersPerParent; ++f) {
      const std::string dir = Folder(root, p, f);
      ::CreateDirectoryA(ExcludeTrailingBackslash(dir).c_str(), nullptr);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        const std::string file = dir + StrFormat("file%.4d.e%.2d", i, i % kMasks);
        HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD w;
        ::WriteFile(h, "x", 1, &w, nullptr);
        ::CloseHandle(h);
      }
    }
  }
  HANDLE h = ::CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::CloseHandle(h);
  return true;
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(dir + name + "\\");
      else ::DeleteFileA((dir + name).c_str());
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryA(ExcludeTrailingBackslash(dir).c_str());
}

// The reference: one listing of every folder, nothing else.
long long BareWalk(const std::string& dir) {
  long long files = 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const char* n = fd.cFileName;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) files += BareWalk(dir + n + "\\");
    else ++files;
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return files;
}

struct TScanResult {
  double seconds = 0;
  long long objects = 0;
  long long messages = 0;
  long long foundCount = 0;
  double bytesPerObject = 0;
  double pathBytesPerObject = 0;
};

TScanResult EngineScan(const std::string& root, TTrace* trace, TSink& sink, bool post) {
  TScanResult r;
  FoundObjects.Clear();
  TCore core;
  core.Init.Trace = trace;
  core.Init.Wnd = post ? sink.Wnd() : nullptr;  // without a window nothing is posted
  core.Init.Options.SelFoundObjs = true;
  auto item = std::make_unique<TFolderItem>();
  item->Folder = item->Root = LowerAZ(root);
  item->Type = CAT_CUSTOM;
  item->Nested = true;
  item->SubFolders = true;
  item->ExtInclude = std::make_unique<TStringList>();
  for (int m = 0; m < kMasks; ++m) item->ExtInclude->push_back(StrFormat("*.e%.2d", m));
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
  const std::string root = "C:\\tnx-bench\\";
  if (!BuildTree(root)) {
    std::printf("cannot build the tree\n");
    return 2;
  }
  // A trace log at the level a user runs with: the engine's lines are built and filtered.
  TTrace trace(ModuleFileName(), LVL_INFO, true, "traces", "bench", 1);
  TSink sink;

  BareWalk(root);  // warms the caches for both
  double bare = 1e9, scan = 1e9, quiet = 1e9;
  TScanResult best;
  long long files = 0;
  for (int round = 0; round < 5; ++round) {
    const double t0 = Seconds();
    files = BareWalk(root);
    bare = std::min(bare, Seconds() - t0);
    TScanResult r = EngineScan(root, &trace, sink, true);
    if (r.seconds < scan) {
      scan = r.seconds;
      best = r;
    }
    quiet = std::min(quiet, EngineScan(root, &trace, sink, false).seconds);
  }
  std::printf("tree: %lld files in %d folders, %d masks\n", files, kParents * kFoldersPerParent, kMasks);
  std::printf("bare listing walk: %.3f s\n", bare);
  std::printf("engine scan:       %.3f s (%lld objects, %lld messages, found counts %lld)\n", scan, best.objects,
              best.messages, best.foundCount);
  std::printf("scan time ratio:   %.2f (goal at most 1.3)\n", scan / bare);
  // Under Wine a posted message costs about 70 us; the message protocol (uCorePoster.h) posts
  // about one WM_CORE_FOUND and one WM_CORE_PROGRESS per 50 ms instead of one per mask and per
  // folder. What posting still costs shows against the same scan without a window to post to:
  std::printf("scan without posts: %.3f s, ratio %.2f\n", quiet, quiet / bare);
  std::printf("sizeof(TFileRec):  %u bytes\n", static_cast<unsigned>(sizeof(TFileRec)));
  std::printf("memory per object: %.1f bytes beyond its path (goal at most 200); the path %.1f bytes\n",
              best.bytesPerObject - best.pathBytesPerObject, best.pathBytesPerObject);
  FoundObjects.Clear();
  if (!keep) {
    ::DeleteFileA(Marker(root).c_str());
    RemoveTree(root);
  }
  return 0;
}
