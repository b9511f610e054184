// Window benchmark: the real main window in this process with the real engine. Prints
//  - start to first paint of tarnix.exe against a bare Win32 window program started the same way;
//  - the window's answer to WM_NULL, sent every 10 ms from another thread while it scans
//    100,000 files (the 99th percentile of the round trips);
//  - report build and first paint for the 100,000 records of that scan and for 1,000,000 made
//    records, as a ratio to the scan, and the report's own memory per record;
//  - one category row of 1,000,000 items: open it, scroll one page, jump to the end, toggle its
//    check.
//   window_bench [--starts N] [--start-only] [--community] [--tarnix NAME]
//   (with a display; build/wine-run takes its absolute path). --community puts a generated
//   community file of 4,000 entries, one of them chosen, beside tarnix.exe for the starts;
//   --tarnix starts another build's program copied beside it (NAME.exe) in its place.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "uApplication.h"
#include "uBenchSupport.h"
#include "uCommunityOptions.h"
#include "uConfig.h"
#include "uMain.h"
#include "uReportRows.h"
#include "uStartup.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUnicode.h"

namespace {

using namespace tnx;
using namespace tnx::bench;

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;  // 100,000 junk files
constexpr int kBigRecords = 1000000;

std::string Here() { return ProgramFolder(); }

void CopyFolder(const std::string& from, const std::string& to) {
  ::CreateDirectoryW(WidePath(to).c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileW(WidePath(from + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name;
    if (!TryNarrow(fd.cFileName, wcslen(fd.cFileName), name)) continue;
    ::CopyFileW(WidePath(from + name).c_str(), WidePath(to + name).c_str(), FALSE);
  } while (::FindNextFileW(h, &fd));
  ::FindClose(h);
}

// The junk the scan finds: kept between runs (the marker beside it says it is whole).
bool BuildTree(const std::string& root) {
  const std::string marker = ExcludeTrailingBackslash(root) + ".complete";
  if (FileExists(marker)) return true;
  std::printf("building %d files in %s ...\n", kFolders * kFilesPerFolder, root.c_str());
  std::fflush(stdout);
  ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(root)).c_str(), nullptr);
  for (int f = 0; f < kFolders; ++f) {
    const std::string dir = root + StrFormat("d%.4d\\", f);
    ::CreateDirectoryW(WidePath(ExcludeTrailingBackslash(dir)).c_str(), nullptr);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      HANDLE h = ::CreateFileW(WidePath(dir + StrFormat("junk%.3d.tmp", i)).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) return false;
      DWORD w;
      ::WriteFile(h, "xx", 2, &w, nullptr);
      ::CloseHandle(h);
    }
  }
  HANDLE h = ::CreateFileW(WidePath(marker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  ::CloseHandle(h);
  return true;
}

// The system junk of the tree only; direct deletes, every object checked, a quiet trace.
bool WriteConfig(const std::string& root) {
  TConfig cfg("tarnix.xml");
  cfg.SetDefaults();
  TOptions& o = cfg.Options;
  o.Core = TCoreOptions();
  o.Core.System.SelFolders = true;
  o.Core.System.AddFolders = ExcludeTrailingBackslash(root);
  o.Core.System.UseDefExts = true;
  o.MoveRemInRB = false;
  o.HidePath = false;
  o.SelFoundObjs = true;
  o.LogLevel = 1;
  o.Main.LngFile = "english.lng";
  // One entry of the generated community file (--community) chosen, as a user chooses a few.
  o.Core.Community.Enabled = "\"Start Bench App 0007\"";
  return cfg.Save();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void PaintNow(HWND w) { ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

// ---- start to first paint

struct TFindWindow {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindProc(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<TFindWindow*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid == f->pid && ::IsWindowVisible(w) && !::GetWindow(w, GW_OWNER)) {
    f->found = w;
    return FALSE;
  }
  return TRUE;
}

// Seconds from CreateProcess to the program's first window shown and painted (the program
// idle with its window on screen); the program is closed again. Negative on a failure.
double StartToPaint(const std::string& exe) {
  std::wstring cmd = L"\"" + WidePath(exe) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  const double t0 = Seconds();
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, WidePath(Here()).c_str(), &si, &pi))
    return -1;
  TFindWindow f{pi.dwProcessId, nullptr};
  const double deadline = t0 + 60;
  while (!f.found && Seconds() < deadline) {
    ::EnumWindows(FindProc, reinterpret_cast<LPARAM>(&f));
    if (!f.found) ::Sleep(1);
  }
  double t = -1;
  if (f.found && ::WaitForInputIdle(pi.hProcess, 30000) == 0) t = Seconds() - t0;
  if (f.found) ::PostMessageW(f.found, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return t;
}

void StartBenchmark(int rounds, const std::string& program) {
  std::vector<double> bare, tarnix;
  StartToPaint(Here() + "bare_window.exe");  // the first start of a process pays for Wine's own warm-up
  StartToPaint(Here() + program);            // and the first start with a community file makes its cache
  for (int i = 0; i < rounds; ++i) {
    bare.push_back(StartToPaint(Here() + "bare_window.exe"));
    tarnix.push_back(StartToPaint(Here() + program));
  }
  const double b = Median(bare), t = Median(tarnix);
  std::printf("start to first paint (median of %d): bare window %.1f ms, %s %.1f ms, ratio %.2f (goal <= 2)\n",
              rounds, b * 1000, program.c_str(), t * 1000, b > 0 ? t / b : 0);
}

// A community file of `entries` entries as the published one is shaped: detection, a few file
// rules with wildcards and flags, registry keys, groups.
std::string GeneratedCommunityFile(int entries) {
  std::string s = StrFormat("; Version: 240101\r\n; # of entries: %d\r\n", entries);
  for (int i = 0; i < entries; ++i) {
    const std::string base = StrFormat("%%LocalAppData%%\\TnxStartBench\\App%.4d", i);
    s += StrFormat("[Start Bench App %.4d *]\r\nLangSecRef=%d\r\n", i, 3021 + i % 11);
    if (i % 3 == 0) s += StrFormat("Detect=HKCU\\Software\\TnxStartBench\\App%.4d\r\n", i);
    s += "DetectFile=" + base + "\r\n";
    s += "FileKey1=" + base + "\\Logs|*.log;*.txt\r\n";
    s += "FileKey2=" + base + "\\User Data\\*\\Cache|*|RECURSE\r\n";
    s += "FileKey3=" + base + "|*.tmp;*.bak;crash*.dmp\r\n";
    if (i % 5 == 0) s += "ExcludeKey1=FILE|" + base + "\\Logs\\|keep.log\r\n";
    s += StrFormat("RegKey1=HKCU\\Software\\TnxStartBench\\App%.4d\\Recent\r\n\r\n", i);
  }
  return s;
}

// ---- records made for the large reports

void MakeRecords(TFileRecList& list, int n, bool oneCategory) {
  // Temporary Windows files, System Junk files, User Junk files, Prefetch files.
  static const int32_t kTypes[] = {6, 7, 0, 8};
  for (int i = 0; i < n; ++i) {
    auto* r = new TFileRec;
    r->Type = oneCategory ? 7 : kTypes[i % 4];
    r->Path = StrFormat("c:\\bench\\folder%.4d\\junk file %.7d.tmp", i / 1000, i);
    r->Size = 1000 + (static_cast<int64_t>(i) * 7919) % 100000;
    r->Count = 1;
    r->Checked = true;
    list.Add(r);
  }
}

// Report build with its sort, and the first paint of the tree.
double BuildAndPaint(TFormMain& form, const TFileRecList& records) {
  const double t0 = Seconds();
  form.Report().Build(records, TReportSettings::From(form.Options()));
  form.vtReport.Reset();
  form.HeaderClick(REPORT_COL_SIZE);
  PaintNow(form.vtReport.Handle());
  return Seconds() - t0;
}

double Timed(TFormMain& form, const std::function<void()>& step) {
  const double t0 = Seconds();
  step();
  PaintNow(form.vtReport.Handle());
  return Seconds() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  bool startOnly = false, community = false;
  std::string program = "tarnix.exe";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--starts") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--start-only") == 0) startOnly = true;
    if (std::strcmp(argv[i], "--community") == 0) community = true;
    if (std::strcmp(argv[i], "--tarnix") == 0 && i + 1 < argc) program = std::string(argv[i + 1]) + ".exe";
  }
  const std::string shipped = ExtractFilePath(ExcludeTrailingBackslash(Here()));
  CopyFolder(shipped + "languages\\", Here() + "languages\\");
  CopyFolder(shipped + "defines\\", Here() + "defines\\");
  const std::string root = Here() + "window-bench-tree\\";
  if (!BuildTree(root) || !WriteConfig(root)) {
    std::printf("cannot prepare the benchmark's files in %s\n", Here().c_str());
    return 1;
  }

  const std::string communityFile = Here() + "defines\\winapp2.ini";
  if (community) {
    const std::string text = GeneratedCommunityFile(4000);
    HANDLE h = ::CreateFileW(WidePath(communityFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool ok = h != INVALID_HANDLE_VALUE && ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    if (!ok) {
      std::printf("cannot write %s\n", communityFile.c_str());
      return 1;
    }
    std::printf("community file: 4,000 entries, %zu bytes, 1 chosen\n", text.size());
  }
  StartBenchmark(rounds, program);
  if (community) {
    // The start's own read of the file from its cache: every entry whole, as before, against
    // the chosen one alone, as the window's start reads it now.
    TConfig cfg("tarnix.xml");
    cfg.Load();
    const TCommunityChoice chosen(cfg.Options.Core.Community);
    const std::function<bool(const std::string&)> wanted = [&](const std::string& n) { return chosen.IsEnabledName(n); };
    std::vector<double> whole, partial;
    for (int i = 0; i < 9; ++i) {
      double t0 = Seconds();
      LoadCommunityDefinitions(cfg.Options, nullptr);
      whole.push_back(Seconds() - t0);
      t0 = Seconds();
      LoadCommunityDefinitions(cfg.Options, nullptr, &wanted);
      partial.push_back(Seconds() - t0);
    }
    std::printf("community file read at the start (median of 9): every entry whole %.1f ms, the chosen one only %.1f ms\n",
                Median(whole) * 1000, Median(partial) * 1000);
    ::DeleteFileW(WidePath(communityFile).c_str());
    ::DeleteFileW(WidePath(communityFile + ".cache").c_str());
  }
  if (startOnly) return 0;

  TStartup startup;
  if (startup.BindMisc() != TMiscLoadResult::Ok) {
    std::printf("cannot bind misc.dll\n");
    return 1;
  }
  startup.CreateTrace();
  {
    TFormMain form(startup);
    if (!form.Make()) {
      std::printf("the main window could not be made\n");
      return 1;
    }
    form.ShowMain();
    app::ProcessMessages();

    // Responsiveness: WM_NULL every 10 ms from another thread while the scan runs.
    std::atomic<bool> stop{false};
    std::vector<double> trips;
    int timeouts = 0;
    const HWND wnd = form.Handle();
    std::thread probe([&] {
      while (!stop) {
        const double t0 = Seconds();
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) ++timeouts;
        trips.push_back((Seconds() - t0) * 1000);
        ::Sleep(10);
      }
    });
    const double s0 = Seconds();
    form.StartScan();
    app::WaitUntil([&] { return form.Runs().Phase() == TRunPhase::ScanEnded; }, 900000);
    const double scan = Seconds() - s0;
    stop = true;
    probe.join();
    const size_t found = FoundObjects.Count();
    std::printf("scan of %d files in the window: %.2f s, %zu objects found\n", kFolders * kFilesPerFolder, scan, found);
    std::printf("WM_NULL round trips during the scan: %zu probes, median %.2f ms, 99th percentile %.2f ms, max %.2f ms, "
                "%d timed out (goal: 99th percentile < 50 ms)\n",
                trips.size(), Median(trips), Percentile(trips, 0.99), trips.empty() ? 0 : *std::max_element(trips.begin(), trips.end()),
                timeouts);

    form.NextClick();
    app::ProcessMessages();
    std::vector<double> builds;
    for (int i = 0; i < 3; ++i) builds.push_back(BuildAndPaint(form, FoundObjects));
    const double b100 = Median(builds);
    const double mem100 =
        static_cast<double>(form.Report().MemoryUsed() + form.vtReport.MemoryUsed()) / static_cast<double>(std::max<size_t>(found, 1));
    std::printf("report of %zu records: build and first paint %.1f ms = %.3f of the scan; tree memory %.2f bytes per record "
                "(goal <= 32)\n",
                found, b100 * 1000, scan > 0 ? b100 / scan : 0, mem100);

    {
      TFileRecList big;
      MakeRecords(big, kBigRecords, false);
      std::vector<double> t;
      for (int i = 0; i < 3; ++i) t.push_back(BuildAndPaint(form, big));
      const double b1m = Median(t);
      // A scan of 1,000,000 files is not run: its time is the 100,000-file scan's, scaled.
      const double scan1m = scan * (static_cast<double>(kBigRecords) / static_cast<double>(std::max<size_t>(found, 1)));
      const double mem1m = static_cast<double>(form.Report().MemoryUsed() + form.vtReport.MemoryUsed()) / kBigRecords;
      std::printf("report of %d records in 4 categories: build and first paint %.1f ms = %.3f of a scan scaled to them "
                  "(%.1f s); tree memory %.2f bytes per record\n",
                  kBigRecords, b1m * 1000, scan1m > 0 ? b1m / scan1m : 0, scan1m, mem1m);
      form.Report().Clear();
      form.vtReport.Reset();
    }
    {
      TFileRecList big;
      MakeRecords(big, kBigRecords, true);
      const double build = BuildAndPaint(form, big);
      TTreeList& tree = form.vtReport;
      const HWND tw = tree.Handle();
      const double open = Timed(form, [&] { tree.SetExpanded(0, true); });
      const double page = Timed(form, [&] { ::SendMessageW(tw, WM_VSCROLL, SB_PAGEDOWN, 0); });
      tree.Select(tree.RowAt(1));
      const double end = Timed(form, [&] { ::SendMessageW(tw, WM_KEYDOWN, VK_END, 0); });
      const TTreeRow group{0, -1};
      const double off = Timed(form, [&] { tree.SetChecked(group, false); });
      const double on = Timed(form, [&] { tree.SetChecked(group, true); });
      const bool allOn = tree.CheckState(group) == tcChecked && big[kBigRecords - 1]->Checked;
      std::printf("one category of %d items: build %.1f ms, open %.2f ms, scroll one page %.2f ms, End %.2f ms, "
                  "uncheck %.2f ms, check %.2f ms%s (goal: each < 100 ms)\n",
                  kBigRecords, build * 1000, open * 1000, page * 1000, end * 1000, off * 1000, on * 1000,
                  allOn ? "" : " -- THE CHECK DID NOT REACH EVERY RECORD");
      form.Report().Clear();
      form.vtReport.Reset();
    }
    form.Report().Build(FoundObjects, TReportSettings::From(form.Options()));
    form.vtReport.Reset();
  }
  startup.Shutdown();
  return 0;
}
