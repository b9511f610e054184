// Console benchmark: "tarnixc scan" as a whole process over 100,000 files in 2,000 folders (one
// item of 20 masks) against a bare one-listing walk run as a process the same way; and the peak
// memory of "scan --json FILE" per found object beyond its path, at 300,000 objects, against the
// same run that finds nothing.
//   console_bench [rounds] [--keep]     --keep leaves the trees for the next run
// The memory figure comes from the process's own counters: this program runs the console's code
// (the TConsoleApp that tarnixc.exe runs) in a child process of its own, started as
//   console_bench --peak scan --json FILE
// from the console program folder, which prints its peak working set when the run is done. The
// bare walk is this program too: console_bench --walk FOLDER. For bench/pairs.sh, which times
// whole processes from outside, it also writes the options of a program folder
//   console_bench --options PROGRAM SCAN_FOLDER MASKS   (PROGRAM: a folder below this program's,
//                                                        MASKS: "*.a|*.b"; removed for good)
// and deletes every file below a folder the plainest way: console_bench --delete FOLDER.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "uBenchSupport.h"
#include "uComPtr.h"
#include "uConfig.h"
#include "uConsoleApp.h"
#include "uConsoleArgs.h"
#include "uFileIO.h"
#include "uHandles.h"
#include "uMiscLoad.h"
#include "uReadAhead.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace {

using namespace tnx;
using namespace tnx::bench;

// 300,000 files of no bytes in 1,000 folders; paths of 32 characters ("c:\tnx-mem\p00\f000\file0000.e00").
const TTree kMemoryTree{"C:\\tnx-mem\\", 20, 50, 300, 20, true};
const char kEmptyFolder[] = "C:\\tnx-mem-none\\";
// The program folder of the runs, below this program's own.
const char kProgram[] = "console\\";

// The heap of a 32-bit process: blocks in steps of 8 bytes with a header of 8.
long long HeapBlock(size_t bytes) { return static_cast<long long>((bytes + 7) / 8 * 8 + 8); }

// What the record's path takes on the heap: its characters and NUL in a block of their own.
long long PathBytes(const TTree& t) {
  const size_t length = t.Folder(0, 0).size() + t.FileName(0).size();
  return length > 15 ? HeapBlock(length + 1) : 0;
}

struct TRun {
  DWORD code = 0xFFFFFFFF;
  double seconds = 0;
  std::string out;
};

// Runs `exe` with `args` from `folder` (its program folder), standard output into a file.
TRun Start(const std::string& exe, const std::string& args, const std::string& folder) {
  TRun run;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  // A file of its own per run: Wine may still hold the last run's file when this one starts, and
  // a run whose output could not be opened would read that run's output as its own.
  static int runs = 0;
  const std::string outFile = folder + StrFormat("bench-out-%d.txt", ++runs);
  {
    THandle out(::CreateFileW(WidePath(outFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
    if (!out.Valid()) return run;
    THandle in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in.Get();
    si.hStdOutput = out.Get();
    si.hStdError = out.Get();
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + Widen(exe) + L"\" " + Widen(args);
    const double t0 = Seconds();
    if (!::CreateProcessW(WidePath(exe).c_str(), &cmd[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          WidePath(folder).c_str(), &si, &pi))
      return run;
    THandle process(pi.hProcess), thread(pi.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    run.seconds = Seconds() - t0;
    ::GetExitCodeProcess(process.Get(), &run.code);
  }
  DWORD error = 0;
  ReadWholeFile(outFile, MAX_READ_FILE_BYTES, run.out, error);
  ::DeleteFileW(WidePath(outFile).c_str());
  return run;
}

// The options of every run: the scan of one folder's junk with the tree's masks, nothing else;
// a trace log at the information level.
bool WriteOptions(const std::string& folder, const TTree& tree) {
  TConfig cfg(std::string(kProgram) + "tarnix.xml");
  cfg.SetDefaults();
  TOptions& o = cfg.Options;
  o.Core = TCoreOptions();
  o.Core.System.SelFolders = true;
  o.Core.System.AddFolders = folder;
  o.Core.System.UseDefExts = false;
  o.Core.System.AddExts = JoinDelimited(tree.AllMasks(), '|');
  o.Core.System.DaysOlder = 0;
  o.ScanLowPriority = false;
  o.LogLevel = LVL_INFO;
  return cfg.Save();
}

// The child's side of the memory figure: the console's run in this process, then its peak.
int PeakRun(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  ComApartment() = COINIT_MULTITHREADED;  // as tarnixc.exe runs it
  TConsoleApp app(ParseConsoleArgs(args));
  const int code = app.Run();
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c);
  std::printf("\npeak-working-set %lu\n", static_cast<unsigned long>(c.PeakWorkingSetSize));
  return code;
}

// The yardstick of a clean: one listing per folder and a DeleteFileW per file, nothing else.
long long BareDelete(const std::wstring& dir) {
  long long files = 0;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const wchar_t* n = fd.cFileName;
    if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) files += BareDelete(dir + n + L"\\");
    else if (::DeleteFileW((dir + n).c_str())) ++files;
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
  return files;
}

// Options of a program folder (below this program's) that scan one folder with the given masks.
int WriteFolderOptions(const std::string& program, const std::string& folder, const std::string& masks) {
  TConfig cfg(IncludeTrailingBackslash(program) + "tarnix.xml");
  cfg.SetDefaults();
  TOptions& o = cfg.Options;
  o.Core = TCoreOptions();
  o.Core.System.SelFolders = true;
  o.Core.System.AddFolders = folder;
  o.Core.System.UseDefExts = false;
  o.Core.System.AddExts = masks;
  o.Core.System.DaysOlder = 0;
  o.ScanLowPriority = false;
  o.MoveRemInRB = false;
  o.LogLevel = LVL_INFO;
  return cfg.Save() ? 0 : 2;
}

long long PeakOf(const TRun& run) {
  const size_t at = run.out.rfind("peak-working-set ");
  return at == std::string::npos ? -1 : std::atoll(run.out.c_str() + at + 17);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--walk") {
    std::printf("%lld files\n", BareWalk(Widen(argv[2])));
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--peak") return PeakRun(argc, argv);
  if (argc > 2 && std::string(argv[1]) == "--delete") {
    std::printf("%lld files deleted\n", BareDelete(Widen(IncludeTrailingBackslash(argv[2]))));
    return 0;
  }
  if (argc > 4 && std::string(argv[1]) == "--options") return WriteFolderOptions(argv[2], argv[3], argv[4]);

  int rounds = 5;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--keep") keep = true;
    else rounds = std::max(1, std::atoi(argv[i]));
  }
  if (LoadMisc(ProgramFolder() + "misc.dll") != TMiscLoadResult::Ok) {
    std::printf("misc.dll not found beside the program\n");
    return 2;
  }
  const std::string prog = ProgramFolder() + kProgram;
  ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(prog)).c_str(), nullptr);
  const std::string self = ModuleFileName();
  const std::string tarnixc = ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder())) + "tarnixc.exe";
  const std::pair<std::string, std::string> copies[] = {
      {tarnixc, prog + "tarnixc.exe"}, {ProgramFolder() + "misc.dll", prog + "misc.dll"}, {self, prog + "console_bench.exe"}};
  for (const auto& c : copies)
    if (!::CopyFileW(WidePath(c.first).c_str(), WidePath(c.second).c_str(), FALSE)) {
      std::printf("cannot copy %s\n", c.first.c_str());
      return 2;
    }
  if (!kScanTree.Build() || !kMemoryTree.Build()) {
    std::printf("cannot build the trees\n");
    return 2;
  }
  ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(kEmptyFolder)).c_str(), nullptr);

  // Time: the whole process, the best of the rounds, each run of the pair in turn.
  if (!WriteOptions(kScanTree.Root, kScanTree)) return 2;
  const std::string walker = prog + "console_bench.exe";
  Start(walker, "--walk " + kScanTree.Root, prog);  // warms the caches for both
  double bare = 1e9, scan = 1e9;
  std::string scanOut;
  for (int r = 0; r < rounds; ++r) {
    const TRun w = Start(walker, "--walk " + kScanTree.Root, prog);
    bare = std::min(bare, w.seconds);
    const TRun s = Start(prog + "tarnixc.exe", "scan", prog);
    if (s.code != 0) std::printf("tarnixc scan ended with %lu:\n%s\n", static_cast<unsigned long>(s.code), s.out.c_str());
    // Only a run that reports its finds counts: one that ended early would flatter the figure.
    if (s.out.find("Found") == std::string::npos) {
      std::printf("tarnixc scan printed no result, not counted: \"%s\"\n", s.out.c_str());
      continue;
    }
    if (s.seconds < scan) {
      scan = s.seconds;
      scanOut = s.out;
    }
  }
  const size_t cores = ProcessCores();
  std::printf("processes: %u cores, %u listing threads, best of %d rounds\n", static_cast<unsigned>(cores),
              static_cast<unsigned>(ListersFor(cores)), rounds);
  std::printf("bare walk process:   %.3f s (%lld files)\n", bare, kScanTree.Count());
  std::printf("tarnixc scan:        %.3f s\n", scan);
  std::printf("process time ratio:  %.2f (goal at most 0.9)\n", scan / bare);
  const size_t found = scanOut.find("Found");
  if (found != std::string::npos) std::printf("  %s", scanOut.substr(found, scanOut.find('\n', found) - found + 1).c_str());

  // Memory: the peak of the run that finds 300,000 objects against the one that finds none.
  long long peak = -1, none = -1;
  for (int r = 0; r < 2; ++r) {
    if (!WriteOptions(kMemoryTree.Root, kMemoryTree)) return 2;
    const TRun big = Start(walker, "--peak scan --json found.json", prog);
    if (!WriteOptions(kEmptyFolder, kMemoryTree)) return 2;
    const TRun empty = Start(walker, "--peak scan --json none.json", prog);
    if (PeakOf(big) < 0 || PeakOf(empty) < 0) {
      std::printf("no peak figure:\n%s\n%s\n", big.out.c_str(), empty.out.c_str());
      return 2;
    }
    peak = peak < 0 ? PeakOf(big) : std::min(peak, PeakOf(big));
    none = none < 0 ? PeakOf(empty) : std::min(none, PeakOf(empty));
  }
  const long long objects = kMemoryTree.Count();
  const double perObject = static_cast<double>(peak - none) / static_cast<double>(objects);
  const long long path = PathBytes(kMemoryTree);
  std::printf("scan --json, peak working set: %.1f MB with %lld objects, %.1f MB with none\n", peak / 1048576.0,
              objects, none / 1048576.0);
  std::printf("memory per object:   %.1f bytes beyond its path (goal at most 200); the path %lld bytes\n",
              perObject - static_cast<double>(path), path);
  for (const char* f : {"found.json", "none.json"}) ::DeleteFileW(WidePath(prog + f).c_str());
  if (!keep) {
    kScanTree.Remove();
    kMemoryTree.Remove();
  }
  ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(kEmptyFolder)).c_str());
  return 0;
}
