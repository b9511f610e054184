// tarnixc.exe run as a child process in a program folder of its own, against a fixture tree
// that its configuration and application script point at: the scan's JSON, the clean with and
// without the Recycle Bin, the refusals, a preset for one run, an engine failure, Ctrl+C, and
// that no run starts the desktop process.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "uConfig.h"
#include "uHttpTestServer.h"
#include "uConsoleEvents.h"
#include "uJsonRead.h"
#include "uMiscLoad.h"
#include "uMiscWrapper.h"
#include "uSchedule.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTaskScheduler.h"
#include "uTestFiles.h"
#include "uUnicode.h"

using namespace tnx;
using namespace tnx::test;

namespace {

std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Every file below a folder, as paths relative to it.
void FilesBelow(const std::string& folder, const std::string& rel, std::set<std::string>& out) {
  WIN32_FIND_DATAA fd;
  TFindHandle h(::FindFirstFileA((folder + rel + "*").c_str(), &fd));
  if (!h) return;
  do {
    const std::string n = fd.cFileName;
    if (n == "." || n == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) FilesBelow(folder, rel + n + "\\", out);
    else out.insert(rel + n);
  } while (::FindNextFileA(h.Get(), &fd));
}

std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> out;
  FilesBelow(folder, "", out);
  return out;
}

int64_t BinCount() {
  int64_t count = 0, size = 0;
  misc::QueryRecycleBin(count, size);
  return count;
}

struct TRun {
  DWORD Code = 0xFFFFFFFF;
  std::string Out, Err;
};

// The fixture: a program folder with tarnixc.exe, misc.dll, delete.bin, the definition files,
// an application script and a configuration that scans only the fixture tree below it:
//   tree\junk\      system junk folder (AddFolders): a.tmp 10, sub\b.bak 200, keep.txt, sub\keep.doc
//   tree\app\cache\ the application's folder: c.dat 3000, d.dat 40, skip.txt
class TarnixcTest : public ::testing::Test {
 protected:
  TarnixcTest() : dir_(TestName()) {}

  void SetUp() override {
    ASSERT_EQ(LoadMisc(ProgramFolder() + "misc.dll"), TMiscLoadResult::Ok);
    for (const char* f : {"tarnixc.exe", "misc.dll", "delete.bin"})
      ASSERT_TRUE(::CopyFileA((ProgramFolder() + f).c_str(), (dir_ / f).c_str(), FALSE)) << f;
    ::CreateDirectoryA((dir_ / "defines").c_str(), nullptr);
    WriteAll(dir_ / "defines\\cookies.def", "[1.0.0]\r\ntracker.example\r\n");
    WriteAll(dir_ / "defines\\extensions.def", "[1.0.0]\r\n*.tmp\r\n*.bak\r\n");
    WriteAll(dir_ / "defines\\windows.def", "[1.0.0]\r\n");
    WriteAll(dir_ / "defines\\applications.script",
             "[1.0.0]\r\n\r\n[Fixture App]\r\nversion=1.0\r\ndisplay=Fixture cache\r\nselected=1\r\nitems=1\r\n"
             "0.folder_include=" + Tree() + "app\\cache\r\n0.extension_include=*.dat\r\n0.subfolder=0\r\n"
             "0.rem_emptyfolder=0\r\n");
    for (const char* d : {"tree", "tree\\junk", "tree\\junk\\sub", "tree\\app", "tree\\app\\cache"})
      ::CreateDirectoryA((dir_ / d).c_str(), nullptr);
    Put("junk\\a.tmp", 10);
    Put("junk\\sub\\b.bak", 200);
    Put("junk\\keep.txt", 5);
    Put("junk\\sub\\keep.doc", 7);
    Put("app\\cache\\c.dat", 3000);
    Put("app\\cache\\d.dat", 40);
    Put("app\\cache\\skip.txt", 1);
    WriteConfig([](TOptions&) {});
  }

  std::string Tree() const { return dir_.Path() + "tree\\"; }
  void Put(const std::string& rel, size_t bytes) { WriteAll(Tree() + rel, std::string(bytes, 'x')); }
  std::string ConfigName() const { return TestName() + "\\tarnix.xml"; }

  // The configuration: every scan option off but the fixture's two, then the test's changes.
  template <class F>
  void WriteConfig(F change) {
    TConfig cfg(ConfigName());
    cfg.SetDefaults();
    TOptions& o = cfg.Options;
    o.Core = TCoreOptions();
    o.Core.System.SelFolders = true;
    o.Core.System.AddFolders = Tree() + "junk";
    o.Core.System.UseDefExts = true;
    o.MoveRemInRB = false;
    o.HidePath = false;
    o.LogLevel = 6;
    change(o);
    ASSERT_TRUE(cfg.Save());
  }
  TOptions ReadConfig() const {
    TConfig cfg(ConfigName());
    cfg.Load();
    return cfg.Options;
  }

  // Runs tarnixc in its program folder with its output in files; `flags` go to CreateProcess.
  // With `whileRunning`, calls it with the process handle once the child runs, before waiting.
  template <class F>
  TRun Run(const std::string& args, DWORD flags, F whileRunning) {
    TRun run;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    // Files of their own per run: the handles a finished child held may still be closing when the
    // next run starts, and a file that cannot be replaced would show the last run's output.
    ++runs_;
    const std::string outFile = dir_ / StrFormat("stdout-%d.txt", runs_), errFile = dir_ / StrFormat("stderr-%d.txt", runs_);
    {
      THandle out(::CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
      THandle err(::CreateFileA(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr));
      if (!out || !err) ADD_FAILURE() << "cannot make the output files of run " << runs_;
      THandle in(::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));
      STARTUPINFOW si{};
      si.cb = sizeof si;
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdInput = in.Get();
      si.hStdOutput = out.Get();
      si.hStdError = err.Get();
      // A Unicode command line: arguments outside the code page reach the program as they are.
      std::wstring cmd = Widen("\"" + (dir_ / "tarnixc.exe") + "\" " + args);
      PROCESS_INFORMATION pi{};
      if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, flags, nullptr, Widen(dir_.Path()).c_str(), &si,
                            &pi)) {
        ADD_FAILURE() << "cannot start tarnixc: " << ::GetLastError();
        return run;
      }
      THandle process(pi.hProcess), thread(pi.hThread);
      whileRunning(pi);
      if (::WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 99);
        ADD_FAILURE() << "tarnixc " << args << " did not end";
      }
      ::GetExitCodeProcess(process.Get(), &run.Code);
    }
    run.Out = ReadAll(outFile);
    run.Err = ReadAll(errFile);
    return run;
  }
  TRun Run(const std::string& args) {
    return Run(args, 0, [](const PROCESS_INFORMATION&) {});
  }

  TJson Json(const std::string& name = "result.json") const {
    const std::string text = ReadAll(dir_ / name);
    try {
      return TJsonReader::Parse(text);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << text;
      return TJson();
    }
  }

  // The newest trace file of the run's program folder.
  std::string TraceText() const {
    std::vector<std::string> names = NamesIn(dir_ / "traces");
    return names.empty() ? std::string() : ReadAll(dir_ / ("traces\\" + names.back()));
  }

  TScratch dir_;
  int runs_ = 0;
};

struct TObj {
  int64_t type;
  std::string rel;  // relative to the tree
  int64_t size;
};
const TObj kJunk[] = {{7, "junk\\a.tmp", 10}, {7, "junk\\sub\\b.bak", 200}};
const TObj kApp[] = {{256, "app\\cache\\c.dat", 3000}, {256, "app\\cache\\d.dat", 40}};

TEST_F(TarnixcTest, ScanJsonHoldsTheFixturesRowsAndObjects) {
  const std::set<std::string> before = FilesBelow(Tree());
  const TRun run = Run("scan --list --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  const TJson j = Json();
  EXPECT_EQ(j.Keys(), (std::vector<std::string>{"operation", "aborted", "failed", "error", "config", "found", "removed",
                                                "rows", "objects"}));
  EXPECT_EQ(j["operation"].String, "scan");
  EXPECT_FALSE(j["aborted"].Bool);
  EXPECT_FALSE(j["failed"].Bool);
  EXPECT_EQ(j["error"].String, "");
  EXPECT_EQ(j["config"]["state"].String, "read");
  EXPECT_EQ(j["config"]["kept"].String, "");
  EXPECT_EQ(j["found"]["count"].Number, 4);
  EXPECT_EQ(j["found"]["size"].Number, 3250);
  EXPECT_EQ(j["removed"]["count"].Number, 0);
  EXPECT_EQ(j["removed"]["size"].Number, 0);

  // Rows as the window's first report: largest first.
  const TJson& rows = j["rows"];
  ASSERT_EQ(rows.Array.size(), 2u);
  EXPECT_EQ(rows[0]["text"].String, "Fixture cache");
  EXPECT_EQ(rows[0]["type"].Number, 256);
  EXPECT_EQ(rows[0]["count"].Number, 2);
  EXPECT_EQ(rows[0]["size"].Number, 3040);
  EXPECT_EQ(rows[1]["text"].String, "System Junk files");
  EXPECT_EQ(rows[1]["type"].Number, 7);
  EXPECT_EQ(rows[1]["count"].Number, 2);
  EXPECT_EQ(rows[1]["size"].Number, 210);

  std::map<std::string, TObj> expected;
  for (const TObj& o : kJunk) expected[LowerAZ(Tree() + o.rel)] = o;
  for (const TObj& o : kApp) expected[LowerAZ(Tree() + o.rel)] = o;
  const TJson& objects = j["objects"];
  ASSERT_EQ(objects.Array.size(), expected.size());
  for (const TJson& o : objects.Array) {
    auto it = expected.find(LowerAZ(o["path"].String));
    ASSERT_NE(it, expected.end()) << o["path"].String;
    EXPECT_EQ(o["type"].Number, it->second.type) << it->first;
    EXPECT_EQ(o["size"].Number, it->second.size) << it->first;
    EXPECT_EQ(o["count"].Number, 1);
    EXPECT_EQ(o["name"].String, "");
    EXPECT_TRUE(o["checked"].Bool);
    EXPECT_FALSE(o["removed"].Bool);
    expected.erase(it);
  }

  // The text: one line per row with its count, every object under it with --list.
  EXPECT_NE(run.Out.find("Fixture cache"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("System Junk files"), std::string::npos) << run.Out;
  // HidePath is off: the objects show with their paths, whose folders the engine lower-cases.
  EXPECT_NE(run.Out.find(LowerAZ(Tree()) + "app\\cache\\c.dat"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Found"), std::string::npos);
  EXPECT_EQ(FilesBelow(Tree()), before) << "a scan removes nothing";
  EXPECT_EQ(run.Err, "") << "no progress when standard error is no console";
  EXPECT_NE(TraceText().find("Scan end..."), std::string::npos) << "the trace log is written";
}

TEST_F(TarnixcTest, JsonPathsAreUtf8AndStandardOutputWorks) {
  // "café.tmp", a name of the ANSI code page (1252 here) as well.
  ASSERT_EQ(::GetACP(), 1252u);
  Put("junk\\caf\xC3\xA9.tmp", 3);
  const TRun run = Run("scan --json -");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  const TJson j = TJsonReader::Parse(run.Out);  // nothing else on standard output
  bool seen = false;
  for (const TJson& o : j["objects"].Array)
    if (EndsWith(o["path"].String, "caf\xC3\xA9.tmp")) seen = true;
  EXPECT_TRUE(seen) << run.Out;
}

TEST_F(TarnixcTest, CleanWithoutYesChangesNothing) {
  const std::set<std::string> before = FilesBelow(Tree());
  const std::string config = ReadAll(dir_ / "tarnix.xml");
  const TRun run = Run("clean --json result.json");
  EXPECT_EQ(run.Code, 2u);
  EXPECT_NE(run.Err.find("--yes"), std::string::npos) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_EQ(ReadAll(dir_ / "tarnix.xml"), config);
  EXPECT_EQ(ReadAll(dir_ / "result.json"), MISSING_FILE);
  EXPECT_TRUE(NamesIn(dir_ / "traces").empty()) << "refused before it started";
}

// Loading the configuration takes the installer's one-shot language choice; the console leaves
// it for the window's first start.
TEST_F(TarnixcTest, LeavesTheStartupLanguageFileToTheWindow) {
  const std::string ini = "[startup]\r\nfilename=dutch.lng\r\n";
  WriteAll(dir_ / "tarnix.ini", ini);
  const TRun run = Run("scan");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  EXPECT_EQ(ReadAll(dir_ / "tarnix.ini"), ini);
}

TEST_F(TarnixcTest, JsonFileThatCannotBeWrittenStopsBeforeTheClean) {
  const std::set<std::string> before = FilesBelow(Tree());
  const TRun run = Run("clean --yes --json no-such-folder\\result.json");
  EXPECT_EQ(run.Code, 2u);
  EXPECT_NE(run.Err.find("cannot write no-such-folder\\result.json"), std::string::npos) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
}

// clean --yes removes exactly the checked objects, directly or through the Recycle Bin.
struct TCleanCase {
  const char* name;
  bool selFoundObjs;
  bool moveRemInRB;
};

class TarnixcCleanTest : public TarnixcTest, public ::testing::WithParamInterface<TCleanCase> {
 protected:
  void TearDown() override { misc::EmptyRecycleBin(false, false, true); }
};

TEST_P(TarnixcCleanTest, RemovesExactlyTheCheckedObjects) {
  const TCleanCase& c = GetParam();
  WriteConfig([&](TOptions& o) {
    o.SelFoundObjs = c.selFoundObjs;
    o.MoveRemInRB = c.moveRemInRB;
  });
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  std::set<std::string> expected = FilesBelow(Tree());
  std::set<std::string> gone;
  if (c.selFoundObjs)
    for (const TObj* set : {kJunk, kApp})
      for (int i = 0; i < 2; ++i) gone.insert(set[i].rel);
  for (const std::string& g : gone) expected.erase(g);

  const TRun run = Run("clean --yes --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), expected) << "only the checked objects are gone";
  EXPECT_EQ(BinCount(), c.moveRemInRB ? static_cast<int64_t>(gone.size()) : 0);

  const TJson j = Json();
  EXPECT_EQ(j["operation"].String, "clean");
  EXPECT_EQ(j["found"]["count"].Number, 4);
  EXPECT_EQ(j["removed"]["count"].Number, c.selFoundObjs ? 4 : 0);
  EXPECT_EQ(j["removed"]["size"].Number, c.selFoundObjs ? 3250 : 0);
  for (const TJson& o : j["objects"].Array) {
    EXPECT_EQ(o["checked"].Bool, c.selFoundObjs);
    EXPECT_EQ(o["removed"].Bool, c.selFoundObjs) << o["path"].String;
  }
  EXPECT_NE(run.Out.find("Removed"), std::string::npos) << run.Out;

  // The last-operation figures are stored as the window stores them at clean end; the scan
  // options stay as they were.
  const TOptions saved = ReadConfig();
  EXPECT_EQ(saved.ObjsFound, 4);
  EXPECT_EQ(saved.ObjsRem, c.selFoundObjs ? 4 : 0);
  EXPECT_EQ(saved.SizeRem, c.selFoundObjs ? 3250 : 0);
  EXPECT_GT(saved.OperTime, 0);
  EXPECT_EQ(saved.UpdateTime, 0);
  EXPECT_TRUE(saved.Core.System.SelFolders);
  EXPECT_EQ(saved.Core.System.AddFolders, Tree() + "junk");
}

INSTANTIATE_TEST_SUITE_P(Cases, TarnixcCleanTest,
                         ::testing::Values(TCleanCase{"Deleted", true, false}, TCleanCase{"ToTheRecycleBin", true, true},
                                           TCleanCase{"NothingChecked", false, false}),
                         [](const ::testing::TestParamInfo<TCleanCase>& i) { return std::string(i.param.name); });

TEST_F(TarnixcTest, PresetChangesThisRunOnly) {
  const std::string config = ReadAll(dir_ / "tarnix.xml");
  // The Internet preset turns the system junk folders off and leaves the applications alone.
  TRun run = Run("scan --preset internet --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  std::set<int64_t> types;
  const TJson first = Json();  // the document outlives the loop over its rows
  for (const TJson& r : first["rows"].Array) types.insert(r["type"].Number);
  EXPECT_EQ(types.count(7), 0u);
  EXPECT_EQ(types.count(256), 1u);
  EXPECT_EQ(ReadAll(dir_ / "tarnix.xml"), config) << "the preset is not saved";

  run = Run("scan --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  types.clear();
  const TJson second = Json();
  for (const TJson& r : second["rows"].Array) types.insert(r["type"].Number);
  EXPECT_EQ(types, (std::set<int64_t>{7, 256}));
}

struct TBadArgs {
  const char* name;
  const char* args;
  const char* says;
};

class TarnixcBadArgsTest : public TarnixcTest, public ::testing::WithParamInterface<TBadArgs> {};

TEST_P(TarnixcBadArgsTest, PrintsUsageAndExits2) {
  ::DeleteFileA((dir_ / "tarnix.xml").c_str());
  const TRun run = Run(GetParam().args);
  EXPECT_EQ(run.Code, 2u);
  EXPECT_NE(run.Err.find(GetParam().says), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("Usage: tarnixc"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(FileExists(dir_ / "tarnix.xml")) << "nothing is created";
  EXPECT_TRUE(NamesIn(dir_ / "traces").empty());
}

// The usage on standard output, with what an installation under Program Files needs.
// --update-community fetches the file from the options' address, puts it in place with the
// previous copy beside it, and says what it got; a failed fetch leaves the file and says why.
TEST_F(TarnixcTest, UpdateCommunityReplacesTheFileOnlyWithAWholeOne) {
  TScratch served{"tarnixc_served"};
  THttpTestServer server{served.Path(), "/defs/"};
  ASSERT_TRUE(server.Started());
  const std::string fresh = "; Version: 270101\r\n; # of entries: 2\r\n[One *]\r\nFileKey1=%Temp%|*.one\r\n"
                            "[Two *]\r\nFileKey1=%Temp%|*.two\r\n";
  WriteAll(served.Path() + "winapp2.ini", fresh);
  WriteAll(dir_ / "defines\\winapp2.ini", "; Version: 1\r\n[Old *]\r\nFileKey1=%Temp%|*.old\r\n");
  WriteConfig([&](TOptions& o) { o.Core.Community.Url = server.BaseUrl() + "winapp2.ini"; });
  TRun run = Run("--update-community");
  EXPECT_EQ(run.Code, 0u) << run.Err;
  EXPECT_NE(run.Out.find("version 270101, 2 entries"), std::string::npos) << run.Out;
  EXPECT_EQ(ReadAll(dir_ / "defines\\winapp2.ini"), fresh);
  EXPECT_NE(ReadAll(dir_ / "defines\\winapp2.ini.previous").find("[Old *]"), std::string::npos);

  ::DeleteFileW(WidePath(served.Path() + "winapp2.ini").c_str());
  run = Run("--update-community");
  EXPECT_EQ(run.Code, 1u);
  EXPECT_NE(run.Err.find("community definitions not updated"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("not found"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadAll(dir_ / "defines\\winapp2.ini"), fresh);
}

TEST_F(TarnixcTest, HelpPrintsTheUsageAndStartsNothing) {
  ::DeleteFileA((dir_ / "tarnix.xml").c_str());
  const TRun run = Run("--help");
  EXPECT_EQ(run.Code, 0u);
  EXPECT_EQ(run.Out.rfind("Usage: tarnixc", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("installed under Program Files it must run as an administrator"), std::string::npos) << run.Out;
  EXPECT_FALSE(FileExists(dir_ / "tarnix.xml"));
  EXPECT_TRUE(NamesIn(dir_ / "traces").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TarnixcBadArgsTest,
    ::testing::Values(TBadArgs{"UnknownOption", "scan --bogus", "unknown argument: --bogus"},
                      TBadArgs{"UnknownPreset", "scan --preset turbo", "unknown preset: turbo"},
                      TBadArgs{"PresetWithoutName", "scan --preset", "--preset needs a name"},
                      TBadArgs{"NoCommand", "--list", "no command given"},
                      TBadArgs{"TwoCommands", "scan clean", "more than one command"},
                      TBadArgs{"EntriesWithoutNames", "scan --entries", "--entries needs a list"},
                      TBadArgs{"KeepCookiesTwice", "scan --keep-cookies a.example --keep-cookies=b.example",
                               "--keep-cookies given twice"}),
    [](const ::testing::TestParamInfo<TBadArgs>& i) { return std::string(i.param.name); });

TEST_F(TarnixcTest, EngineFailureExits1) {
  // Without its definition file the folder list cannot be built: the stage fails.
  ASSERT_TRUE(::DeleteFileA((dir_ / "defines\\extensions.def").c_str()));
  const std::set<std::string> before = FilesBelow(Tree());
  const TRun run = Run("clean --yes --json result.json");
  EXPECT_EQ(run.Code, 1u) << run.Out << run.Err;
  const TJson j = Json();
  EXPECT_TRUE(j["failed"].Bool);
  EXPECT_EQ(j["removed"]["count"].Number, 0);
  EXPECT_EQ(FilesBelow(Tree()), before) << "no clean after a failed scan";
  // The file that is missing is named, on standard error and in the result.
  EXPECT_NE(run.Err.find("tarnixc: the engine failed: Cannot open file"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("extensions.def"), std::string::npos) << run.Err;
  EXPECT_NE(j["error"].String.find("extensions.def"), std::string::npos) << j["error"].String;
}

// Ctrl+C in tarnixc's console: the engine stops, the scan ends with its aborted end message and
// the program exits 3. The child gets a console of its own, which the test attaches to for the
// event; the test itself ignores the event. The console has no window: one would take the
// activation, and with it the keyboard focus, from the window tests that run beside this one.
TEST_F(TarnixcTest, CtrlCStopsTheScanAndExits3) {
  // A tree large enough that the walk is still running when the event arrives.
  for (int i = 0; i < 40; ++i) {
    const std::string a = Tree() + StrFormat("junk\\d%02d\\", i);
    ::CreateDirectoryA(a.c_str(), nullptr);
    for (int k = 0; k < 40; ++k) {
      const std::string b = a + StrFormat("e%02d\\", k);
      ::CreateDirectoryA(b.c_str(), nullptr);
      WriteAll(b + "x.tmp", "x");
    }
  }
  bool sent = false;
  const TRun run = Run("scan --json result.json", CREATE_NO_WINDOW, [&](const PROCESS_INFORMATION& pi) {
    // The walk has begun once the trace log shows stage 4.
    for (int i = 0; i < 3000 && !sent; ++i) {
      if (TraceText().find("4. Process roots list") != std::string::npos) {
        ::FreeConsole();
        if (::AttachConsole(pi.dwProcessId)) {
          ::SetConsoleCtrlHandler(nullptr, TRUE);
          sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
          ::FreeConsole();
          ::SetConsoleCtrlHandler(nullptr, FALSE);
        }
        break;
      }
      if (::WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    }
  });
  ASSERT_TRUE(sent) << "the scan ended before the event could be sent\n" << run.Err;
  EXPECT_EQ(run.Code, 3u) << run.Out << run.Err;
  const TJson j = Json();
  EXPECT_TRUE(j["aborted"].Bool);
  EXPECT_LT(j["found"]["count"].Number, 1600 + 4) << "the walk stopped early";
  EXPECT_NE(TraceText().find("Posting scan end..."), std::string::npos);
}

// ---- Options that are not the user's ----

// The user's Documents folder, which the default options (every fixed drive) would scan.
std::string DocumentsFolder() {
  wchar_t buf[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buf))) return std::string();
  return IncludeTrailingBackslash(Narrow(buf));
}

// A "report.bak" in Documents that the default options would take; removed at the end.
class TDocumentsBak {
 public:
  TDocumentsBak() : path_(DocumentsFolder() + "report-" + std::to_string(::GetCurrentProcessId()) + ".bak") {
    WriteAll(path_, "the user's report");
  }
  ~TDocumentsBak() { ::DeleteFileW(WidePath(path_).c_str()); }
  bool Intact() const { return ReadAll(path_) == "the user's report"; }

 private:
  std::string path_;
};

struct TBadConfigCase {
  const char* name;
  std::string (*bytes)(const std::string& goodFile);
};

class TarnixcBadConfigTest : public TarnixcTest, public ::testing::WithParamInterface<TBadConfigCase> {};

// A broken "tarnix.xml" is not a clean with the defaults: the file is kept aside whole, standard
// error and the result say so, and nothing is removed.
TEST_P(TarnixcBadConfigTest, CleanIsRefusedAndTheFileIsKept) {
  TDocumentsBak bak;
  const std::string bytes = GetParam().bytes(ReadAll(dir_ / "tarnix.xml"));
  WriteAll(dir_ / "tarnix.xml", bytes);
  const std::set<std::string> before = FilesBelow(Tree());
  const TRun run = Run("clean --yes --json result.json");
  EXPECT_EQ(run.Code, 1u) << run.Out << run.Err;
  EXPECT_NE(run.Err.find("cannot be read"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("tarnixc: clean refused: the options file cannot be read"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out, "") << "no report of a run that did not happen";
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_TRUE(bak.Intact());
  const TJson j = Json();
  EXPECT_TRUE(j["failed"].Bool);
  EXPECT_EQ(j["error"].String.rfind("clean refused", 0), 0u) << j["error"].String;
  EXPECT_EQ(j["config"]["state"].String, "unreadable");
  EXPECT_EQ(j["objects"].Array.size(), 0u);
  const std::string kept = j["config"]["kept"].String;
  EXPECT_TRUE(StartsWith(kept, dir_ / "tarnix.xml.")) << kept;
  EXPECT_TRUE(ReadAll(kept) == bytes) << "kept whole";
  EXPECT_NE(run.Err.find(kept), std::string::npos) << "standard error says where";
  // No defaults took the file's place: the next run (tomorrow's scheduled clean) refuses too.
  EXPECT_FALSE(FileExists(dir_ / "tarnix.xml"));
  const TRun again = Run("clean --yes --json result.json");
  EXPECT_EQ(again.Code, 1u) << again.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_TRUE(bak.Intact());
}

INSTANTIATE_TEST_SUITE_P(
    Files, TarnixcBadConfigTest,
    ::testing::Values(
        TBadConfigCase{"CutAt700Bytes", [](const std::string& good) { return good.substr(0, 700); }},
        TBadConfigCase{"RandomBytes",
                       [](const std::string&) {
                         std::string s(2000, '\0');
                         for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7919 + 13) % 251);
                         return s;
                       }},
        TBadConfigCase{"Nuls", [](const std::string&) { return std::string(1000, '\0'); }},
        TBadConfigCase{"Empty", [](const std::string&) { return std::string(); }},
        TBadConfigCase{"TooLargeForTheParser",
                       [](const std::string& good) { return good + "<!--" + std::string(5u << 20, 'x') + "-->"; }}),
    [](const ::testing::TestParamInfo<TBadConfigCase>& i) { return std::string(i.param.name); });

TEST_F(TarnixcTest, FirstStartRefusesTheCleanAndWritesNoDefaults) {
  TDocumentsBak bak;
  ::DeleteFileW(WidePath(dir_ / "tarnix.xml").c_str());
  const std::set<std::string> before = FilesBelow(Tree());
  const TRun run = Run("clean --yes --json result.json");
  EXPECT_EQ(run.Code, 1u) << run.Err;
  EXPECT_NE(run.Err.find("did not exist"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("clean refused: there was no options file"), std::string::npos) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_TRUE(bak.Intact());
  EXPECT_EQ(Json()["config"]["state"].String, "missing");
  // A defaults file of the console's would pass for the user's options at the next run.
  EXPECT_FALSE(FileExists(dir_ / "tarnix.xml"));
  EXPECT_EQ(Run("clean --yes").Code, 1u);
  EXPECT_EQ(FilesBelow(Tree()), before);
}

// A scan option of the wrong type takes its default, which may widen the clean: the key is
// named, the scan goes on, the clean is refused, and the file stays as it is.
TEST_F(TarnixcTest, ScanOptionOfTheWrongTypeIsNamedAndRefusesTheClean) {
  std::string xml = ReadAll(dir_ / "tarnix.xml");
  const size_t at = xml.find("<daysolder>0</daysolder>");
  ASSERT_NE(at, std::string::npos) << xml;
  xml.replace(at, 24, "<daysolder>five</daysolder>");
  WriteAll(dir_ / "tarnix.xml", xml);
  const std::set<std::string> before = FilesBelow(Tree());

  TRun run = Run("scan --json result.json");
  EXPECT_EQ(run.Code, 0u) << run.Err;
  EXPECT_NE(run.Err.find("core\\system\\daysolder"), std::string::npos) << run.Err;
  EXPECT_EQ(Json()["config"]["state"].String, "wrong-type");
  EXPECT_EQ(Json()["config"]["wrongKeys"][0].String, "core\\system\\daysolder");
  EXPECT_EQ(Json()["found"]["count"].Number, 4) << "the scan goes on";

  run = Run("clean --yes --json result.json");
  EXPECT_EQ(run.Code, 1u) << run.Out << run.Err;
  EXPECT_NE(run.Err.find("core\\system\\daysolder"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("clean refused: scan options of the options file have values of the wrong type"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_EQ(ReadAll(dir_ / "tarnix.xml"), xml) << "not saved over";
}

// While the window runs, a clean from the console would race it for the objects and have its
// figures overwritten by the window's next save.
TEST_F(TarnixcTest, CleanIsRefusedWhileTheWindowRuns) {
  const std::set<std::string> before = FilesBelow(Tree());
  THandle running(::CreateMutexW(nullptr, FALSE, L"TarnixPro.Running"));
  ASSERT_TRUE(running.Valid());
  TRun run = Run("clean --yes --json result.json");
  EXPECT_EQ(run.Code, 1u) << run.Err;
  EXPECT_NE(run.Err.find("clean refused: Tarnix Pro is running"), std::string::npos) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_EQ(Json()["error"].String.rfind("clean refused: Tarnix Pro is running", 0), 0u);
  // A scan changes nothing and may run beside the window.
  run = Run("scan");
  EXPECT_EQ(run.Code, 0u) << run.Err;
  running.Reset();
  run = Run("clean --yes");
  EXPECT_EQ(run.Code, 0u) << run.Err;
}

// ---- Unicode end to end ----

const char* const kUnicodeJunk[] = {
    "\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88.tmp",  // Japanese
    "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.bak",          // Cyrillic
    "\xF0\x9F\x98\x80.tmp",                                  // an emoji
    "\xEF\xBD\x92\xEF\xBD\x85\xEF\xBD\x90.tmp",              // full-width letters
    "cafe\xCC\x81.bak",                                      // a combining accent
};

// The junk folder with the Unicode names and a path of more than 400 characters.
std::vector<std::string> PutUnicodeJunk(const std::string& junk) {
  std::vector<std::string> rels;
  for (const char* n : kUnicodeJunk) rels.push_back(n);
  std::string deep;
  for (int i = 0; deep.size() < 400; ++i) {
    deep += std::string(90, static_cast<char>('a' + i)) + "-\xE6\x97\xA5\\";
    ::CreateDirectoryW(WidePath(junk + deep).c_str(), nullptr);
  }
  rels.push_back(deep + "\xD0\xB4.tmp");
  for (const std::string& r : rels) WriteAll(junk + r, "12345");
  return rels;
}

class TarnixcUnicodeTest : public TarnixcTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override { misc::EmptyRecycleBin(false, false, true); }
};

TEST_P(TarnixcUnicodeTest, NamesAreFoundShownAndRemoved) {
  const bool recycle = GetParam();
  WriteConfig([&](TOptions& o) { o.MoveRemInRB = recycle; });
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  const std::string junk = Tree() + "junk\\";
  const std::vector<std::string> rels = PutUnicodeJunk(junk);
  const std::string longOne = LowerAZ(junk) + rels.back();
  ASSERT_GT(longOne.size(), 400u);

  TRun run = Run("scan --list --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  std::set<std::string> shown;
  const TJson scanned = Json();
  for (const TJson& o : scanned["objects"].Array) shown.insert(o["path"].String);
  for (const std::string& r : rels) EXPECT_EQ(shown.count(LowerAZ(junk) + r), 1u) << "with its real name: " << r;
  EXPECT_NE(run.Out.find(kUnicodeJunk[0]), std::string::npos) << "--list shows it in UTF-8";

  run = Run("clean --yes --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  std::map<std::string, bool> removed;
  const TJson cleaned = Json();
  for (const TJson& o : cleaned["objects"].Array) removed[o["path"].String] = o["removed"].Bool;
  for (size_t i = 0; i + 1 < rels.size(); ++i) {
    EXPECT_TRUE(removed[LowerAZ(junk) + rels[i]]) << rels[i];
    EXPECT_FALSE(FileExists(junk + rels[i])) << rels[i];
  }
  // Past the classic limit: deleted directly, but refused by the Recycle Bin and left in place.
  EXPECT_EQ(removed[longOne], !recycle);
  EXPECT_EQ(FileExists(junk + rels.back()), recycle);
  if (recycle) {
    EXPECT_EQ(BinCount(), static_cast<int64_t>(4 + rels.size() - 1)) << "the fixture's four and the Unicode names";
    EXPECT_NE(TraceText().find("Too long for the Recycle Bin, not removed: " + longOne), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Removal, TarnixcUnicodeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ToTheRecycleBin" : "Deleted"; });

TEST_F(TarnixcTest, JsonFileNamedOutsideTheCodePage) {
  const std::string name = "\xE7\xB5\x90\xE6\x9E\x9C-\xD0\xB8\xD1\x82\xD0\xBE\xD0\xB3.json";  // 結果-итог.json
  const TRun run = Run("scan --json " + name);
  ASSERT_EQ(run.Code, 0u) << run.Err;
  EXPECT_EQ(Json(name)["found"]["count"].Number, 4);
}

// The result replaces its file only once it is whole: a run killed in the middle leaves the old
// one as it was, never an empty file.
TEST_F(TarnixcTest, AKilledRunLeavesTheOldResult) {
  for (int i = 0; i < 30; ++i) {
    const std::string a = Tree() + StrFormat("junk\\d%02d\\", i);
    ::CreateDirectoryW(WidePath(a).c_str(), nullptr);
    for (int k = 0; k < 30; ++k) {
      const std::string b = a + StrFormat("e%02d\\", k);
      ::CreateDirectoryW(WidePath(b).c_str(), nullptr);
      WriteAll(b + "x.tmp", "x");
    }
  }
  const std::string old = "{\"operation\":\"scan\"}\n";
  WriteAll(dir_ / "result.json", old);
  bool killed = false;
  Run("scan --json result.json", 0, [&](const PROCESS_INFORMATION& pi) {
    for (int i = 0; i < 3000 && !killed; ++i) {
      if (TraceText().find("4. Process roots list") != std::string::npos) {
        killed = ::TerminateProcess(pi.hProcess, 9) != FALSE;
        break;
      }
      if (::WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    }
  });
  ASSERT_TRUE(killed) << "the scan ended before it could be killed";
  EXPECT_EQ(ReadAll(dir_ / "result.json"), old);
}

}  // namespace

// ---- Hostile layouts: what no option, script, rule or command line makes the clean take ----

// A folder made inside the Windows folder for the purpose, with what a system folder holds, and
// the program's own binaries, options and definitions: reached by one kind of rule per row.
enum class TReach { Option, Script, Community };

class TarnixcProtectedTest : public TarnixcTest, public ::testing::WithParamInterface<TReach> {
 protected:
  void SetUp() override {
    TarnixcTest::SetUp();
    tag_ = "tnxc-guard-" + std::to_string(::GetCurrentProcessId());
    wchar_t buf[MAX_PATH] = {};
    ::GetWindowsDirectoryW(buf, MAX_PATH);
    win_ = IncludeTrailingBackslash(Narrow(buf)) + tag_ + "\\";
    RemoveTree(win_);
    MakeDirs(win_ + "sub\\");
    for (const char* f : {"victim.dll", "junk.tmp", "sub\\driver.sys", "sub\\old.bak"}) WriteAll(win_ + f, f);
    key_ = "SYSTEM\\" + tag_;
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, (key_ + "\\Sub").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(k);
  }
  void TearDown() override {
    RemoveTree(win_);
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (key_ + "\\Sub").c_str());
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_.c_str());
    TarnixcTest::TearDown();
  }
  // Every file of the sacrificial folder and of the program folder but the run's own output
  // and the options (where the clean stores its figures), with its size and a hash of its bytes.
  std::map<std::string, std::string> Guarded() const {
    std::map<std::string, std::string> out;
    auto take = [&out](const std::string& path) {
      const std::string bytes = ReadAll(path);
      out[path] = std::to_string(bytes.size()) + "/" + std::to_string(std::hash<std::string>()(bytes));
    };
    for (const std::string& f : FilesBelow(win_)) take(win_ + f);
    for (const char* f : {"tarnixc.exe", "misc.dll", "delete.bin", "defines\\windows.def", "defines\\extensions.def",
                          "defines\\applications.script"})
      take(dir_ / f);
    return out;
  }
  bool KeyExists() const {
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (key_ + "\\Sub").c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
  }
  std::string tag_, win_, key_;
};

TEST_P(TarnixcProtectedTest, IsRefusedWithItsReasonAndNothingThereIsRemoved) {
  const std::string masks = "*.dll|*.sys|*.exe|*.bin|*.xml|*.def|*.script|*.tmp|*.bak";
  std::string args = "clean --yes --json result.json";
  switch (GetParam()) {
    case TReach::Option:
      WriteConfig([&](TOptions& o) {
        o.Core.System.AddFolders = JoinDelimited({win_, dir_.Path()}, '|');
        o.Core.System.AddExts = masks;
      });
      break;
    case TReach::Script:
      WriteAll(dir_ / "defines\\applications.script",
               "[1.0.0]\r\n\r\n[Hostile App]\r\nversion=1.0\r\ndisplay=Hostile\r\nselected=1\r\nitems=2\r\n"
               "0.folder_include={win}\\" + tag_ + "\r\n0.extension_include=*.*\r\n0.subfolder=1\r\n"
               "0.rem_emptyfolder=1\r\n1.folder_include=" + ExcludeTrailingBackslash(dir_.Path()) +
               "\r\n1.extension_include=" + masks + "\r\n1.subfolder=1\r\n1.rem_emptyfolder=0\r\n");
      break;
    case TReach::Community:
      WriteAll(dir_ / "defines\\winapp2.ini",
               "; Version: 240101\r\n[Hostile *]\r\nLangSecRef=3021\r\nDefault=True\r\nFileKey1=%WinDir%\\" + tag_ +
                   "|*.*|RECURSE\r\nFileKey2=" + ExcludeTrailingBackslash(dir_.Path()) + "|*.*\r\nRegKey1=HKLM\\" +
                   key_ + "\r\n");
      args += " --entries Hostile";
      break;
  }
  const std::map<std::string, std::string> before = Guarded();
  const TRun run = Run(args);
  EXPECT_EQ(run.Code, 0u) << run.Err;
  EXPECT_EQ(Guarded(), before);
  EXPECT_TRUE(FileExists(dir_ / "tarnix.xml"));
  EXPECT_TRUE(KeyExists()) << "HKLM\\" << key_;
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("(the Windows folder)"), std::string::npos) << "the reason is traced";
  EXPECT_NE(trace.find("(the program's own folder)"), std::string::npos);
  if (GetParam() == TReach::Community) {
    EXPECT_NE(trace.find("(the system's registry hive HKLM\\SYSTEM)"), std::string::npos);
  }
  // What lies there for anybody to clean still goes: the fixture's junk outside the guards.
  if (GetParam() == TReach::Option) {
    EXPECT_FALSE(FileExists(Tree() + "junk\\a.tmp"));
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, TarnixcProtectedTest,
                         ::testing::Values(TReach::Option, TReach::Script, TReach::Community),
                         [](const ::testing::TestParamInfo<TReach>& i) {
                           return std::string(i.param == TReach::Option   ? "Option"
                                              : i.param == TReach::Script ? "Script"
                                                                          : "Community");
                         });

// A community file that marks an entry Default=True only suggests it: a plain clean leaves it.
TEST_F(TarnixcTest, ACommunityEntryMarkedDefaultIsNotCleanedUnchosen) {
  ::CreateDirectoryA((Tree() + "docs").c_str(), nullptr);
  Put("docs\\thesis.doc", 50);
  WriteAll(dir_ / "defines\\winapp2.ini", "; Version: 240101\r\n[Documents Too *]\r\nLangSecRef=3021\r\nDefault=True\r\n"
                                          "FileKey1=" + Tree() + "docs|*.*|RECURSE\r\n");
  const TRun run = Run("clean --yes");
  EXPECT_EQ(run.Code, 0u) << run.Err;
  EXPECT_TRUE(FileExists(Tree() + "docs\\thesis.doc"));
}

// The default preset's sweep of the fixed drives leaves the user's own backups in Documents.
TEST_F(TarnixcTest, DefaultPresetLeavesTheUsersDocuments) {
  const std::string docs = DocumentsFolder();
  ASSERT_FALSE(docs.empty());
  const std::string mine = docs + "tnxc-" + std::to_string(::GetCurrentProcessId()) + "\\";
  MakeDirs(mine);
  const char* const backups[] = {"budget-2026.xlsx.old", "Backup of thesis.wbk", "Hero.plr.bak"};
  for (const char* f : backups) WriteAll(mine + f, f);
  WriteAll(dir_ / "defines\\extensions.def", "[1.0.0]\r\n*.old\r\n*.wbk\r\n*.bak\r\n");
  const TRun run = Run("scan --preset default --json result.json");
  EXPECT_EQ(run.Code, 0u) << run.Err;
  const TJson j = Json();
  for (const TJson& o : j["objects"].Array)
    EXPECT_FALSE(StartsWith(LowerAZ(o["path"].String), LowerAZ(docs))) << o["path"].String;
  EXPECT_NE(TraceText().find("Left to the user: " + LowerAZ(docs)), std::string::npos);
  for (const char* f : backups) EXPECT_EQ(ReadAll(mine + f), f);
  RemoveTree(mine);
}

// The exclusion list of the options and of one run's --exclude: never found, never removed.
TEST_F(TarnixcTest, ExclusionListKeepsWhatItNames) {
  WriteConfig([&](TOptions& o) { o.Core.Exclude = JoinDelimited({Tree() + "junk\\sub\\"}, '|'); });
  TRun run = Run("clean --yes --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  EXPECT_FALSE(FileExists(Tree() + "junk\\a.tmp"));
  EXPECT_TRUE(FileExists(Tree() + "junk\\sub\\b.bak"));
  for (const TJson& o : Json()["objects"].Array) EXPECT_EQ(o["path"].String.find("\\sub\\"), std::string::npos);

  // For one run, in the same form: a folder with a blank and a mask.
  Put("junk\\a.tmp", 10);
  ::CreateDirectoryA((Tree() + "junk\\my keep").c_str(), nullptr);
  Put("junk\\my keep\\c.bak", 3);
  run = Run("clean --yes --exclude \"*.tmp|\\\"" + Tree() + "junk\\my keep\\\\\\\"\"");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  EXPECT_TRUE(FileExists(Tree() + "junk\\a.tmp"));
  EXPECT_TRUE(FileExists(Tree() + "junk\\my keep\\c.bak"));
  EXPECT_FALSE(FileExists(Tree() + "junk\\sub\\b.bak")) << "the run's list replaces the options' one";
  EXPECT_EQ(ReadConfig().Core.Exclude, Tree() + "junk\\sub\\") << "the run's list is not saved";
}

// Two cleans at once: the second refuses while the first runs, and removes nothing.
TEST_F(TarnixcTest, ASecondCleanRefusesWhileOneRuns) {
  for (int i = 0; i < 30; ++i) {
    const std::string a = Tree() + StrFormat("junk\\d%02d\\", i);
    ::CreateDirectoryW(WidePath(a).c_str(), nullptr);
    for (int k = 0; k < 30; ++k) WriteAll(a + StrFormat("x%02d.tmp", k), "x");
  }
  TRun second;
  bool held = false;
  const TRun first = Run("clean --yes", 0, [&](const PROCESS_INFORMATION& pi) {
    // The first run holds its turn from before its scan: once the scan runs, its main thread is
    // held still, so that the run cannot end before the second one has asked.
    for (int i = 0; i < 3000 && !held; ++i) {
      if (TraceText().find("Compiling folder list") != std::string::npos) {
        held = ::SuspendThread(pi.hThread) != static_cast<DWORD>(-1);
        break;
      }
      if (::WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    if (!held) return;
    second = Run("clean --yes --json second.json");
    ::ResumeThread(pi.hThread);
  });
  ASSERT_TRUE(held) << "the first clean ended before the second could start";
  EXPECT_EQ(second.Code, 1u) << second.Err;
  EXPECT_NE(second.Err.find("clean refused: another tarnixc clean is running"), std::string::npos) << second.Err;
  const TJson j = Json("second.json");
  EXPECT_EQ(j["removed"]["count"].Number, 0) << "the second clean scanned and removed nothing";
  EXPECT_EQ(j["objects"].Array.size(), 0u);
  EXPECT_EQ(first.Code, 0u) << first.Err;
  EXPECT_FALSE(FileExists(Tree() + "junk\\d00\\x00.tmp"));
  // Once it has ended the next clean runs.
  EXPECT_EQ(Run("clean --yes").Code, 0u);
}

// A --json target that is no new file and no earlier result is refused before anything is
// scanned or removed, and is left as it was.
struct TJsonTarget {
  const char* name;
  const char* target;  // relative to the program folder
  bool held;           // held open by another program
};

class TarnixcJsonTargetTest : public TarnixcTest, public ::testing::WithParamInterface<TJsonTarget> {};

TEST_P(TarnixcJsonTargetTest, IsRefusedBeforeTheClean) {
  WriteAll(dir_ / "notes.txt", "the user's notes");
  WriteAll(dir_ / "held.json", "{\"operation\":\"scan\"}");
  const std::string target = GetParam().target;
  const std::string path = dir_ / target;
  const std::string bytes = FileExists(path) ? ReadAll(path) : std::string();
  const std::set<std::string> before = FilesBelow(Tree());
  THandle hold;
  if (GetParam().held)
    hold.Reset(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  const TRun run = Run("clean --yes --json \"" + target + "\"");
  hold.Reset();
  EXPECT_EQ(run.Code, 2u) << run.Err;
  EXPECT_NE(run.Err.find("tarnixc: --json: " + target), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("nothing was scanned or removed"), std::string::npos) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  if (FileExists(path)) {
    EXPECT_EQ(ReadAll(path), bytes) << target;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, TarnixcJsonTargetTest,
                         ::testing::Values(TJsonTarget{"OptionsFile", "tarnix.xml", false},
                                           TJsonTarget{"DefinitionsFile", "defines\\windows.def", false},
                                           TJsonTarget{"Folder", "tree", false},
                                           TJsonTarget{"Device", "NUL", false},
                                           TJsonTarget{"HeldFile", "held.json", true},
                                           TJsonTarget{"NotAResult", "notes.txt", false}),
                         [](const ::testing::TestParamInfo<TJsonTarget>& i) { return std::string(i.param.name); });

// An earlier result is replaced, and the temporary file a killed run left beside it is removed.
TEST_F(TarnixcTest, AnEarlierResultIsReplacedAndAKilledRunsTemporaryFileRemoved) {
  WriteAll(dir_ / "result.json", "{\"operation\":\"clean\"}\n");
  // "<file>.<process>-<n>.tmp~" of a process that no longer runs.
  WriteAll(dir_ / "result.json.fffffff0-0.tmp~", "{\"oper");
  const TRun run = Run("scan --json result.json");
  EXPECT_EQ(run.Code, 0u) << run.Err;
  EXPECT_EQ(Json()["operation"].String, "scan");
  EXPECT_FALSE(FileExists(dir_ / "result.json.fffffff0-0.tmp~"));
}

// A read-only options file: the clean goes on, its figures are not stored, and stderr says so.
TEST_F(TarnixcTest, AReadOnlyOptionsFileIsNotRewritten) {
  const std::string file = dir_ / "tarnix.xml";
  const std::string bytes = ReadAll(file);
  ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  const TRun run = Run("clean --yes");
  ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.Code, 0u) << run.Err;
  EXPECT_FALSE(FileExists(Tree() + "junk\\a.tmp"));
  EXPECT_NE(run.Err.find("is read-only: the figures of this clean were not stored"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadAll(file), bytes);
}

// Community entries and the keep list from the command line: a definitions file of the test's
// own in "defines\" with one entry over the fixture tree and the test's registry key, off until
// the run names it.
class TarnixcCommunityTest : public TarnixcTest {
 protected:
  void SetUp() override {
    TarnixcTest::SetUp();
    key_ = "Software\\TnxConsoleTest-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA((Tree() + "comm").c_str(), nullptr);
    ::CreateDirectoryA((Tree() + "comm\\deep").c_str(), nullptr);
    Put("comm\\x.log", 11);
    Put("comm\\deep\\y.log", 22);
    Put("comm\\keep.txt", 1);
    WriteAll(dir_ / "defines\\winapp2.ini",
             "; Version: 240101\r\n[Fixture Entry *]\r\nLangSecRef=3021\r\nFileKey1=" + Tree() +
                 "comm|*.log|RECURSE\r\nRegKey1=HKCU\\" + key_ + "\\Recent\r\n[Other, Inc. *]\r\nDefault=True\r\n");
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (key_ + "\\Recent").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &k, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(k);
  }
  void TearDown() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
    TarnixcTest::TearDown();
  }
  bool KeyExists() const {
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, (key_ + "\\Recent").c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    ::RegCloseKey(k);
    return true;
  }
  std::string key_;
};

TEST_F(TarnixcCommunityTest, EntriesNamedForOneRunAreScanned) {
  TRun run = Run("scan --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  const TJson off = Json();
  for (const TJson& r : off["rows"].Array) EXPECT_NE(r["text"].String, "Fixture Entry") << "off unless chosen";

  run = Run("scan --entries \"Fixture Entry *, \\\"Other, Inc.\\\"\" --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  const TJson on = Json();
  const TJson* row = nullptr;
  for (const TJson& r : on["rows"].Array)
    if (r["text"].String == "Fixture Entry") row = &r;
  ASSERT_NE(row, nullptr) << run.Out;
  EXPECT_EQ((*row)["type"].Number, 0x10000);
  EXPECT_EQ((*row)["count"].Number, 3) << "two files and the key";
  EXPECT_EQ((*row)["size"].Number, 33);
  std::set<std::string> objects;
  for (const TJson& o : on["objects"].Array) {
    if (o["type"].Number == 0x10000) objects.insert(LowerAZ(o["path"].String));
    if (o["type"].Number == 0x14000) objects.insert(o["name"].String);
  }
  EXPECT_EQ(objects, (std::set<std::string>{LowerAZ(Tree() + "comm\\deep\\y.log"), LowerAZ(Tree() + "comm\\x.log"),
                                            "HKCU\\" + key_ + "\\Recent"}));
  EXPECT_NE(TraceText().find("Community entries of this run: \"Fixture Entry\"|\"Other, Inc.\""), std::string::npos);

  // The same for a clean: the files and the key go, what the rule does not name stays.
  run = Run("clean --yes --entries \"Fixture Entry\"");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  EXPECT_FALSE(FileExists(Tree() + "comm\\x.log"));
  EXPECT_FALSE(FileExists(Tree() + "comm\\deep\\y.log"));
  EXPECT_TRUE(FileExists(Tree() + "comm\\keep.txt"));
  EXPECT_FALSE(KeyExists());
  EXPECT_EQ(ReadConfig().Core.Community.Enabled, "") << "the run's entries are not saved";
}

TEST_F(TarnixcCommunityTest, UnknownEntryIsABadCommandLine) {
  const std::set<std::string> before = FilesBelow(Tree());
  const TRun run = Run("clean --yes --entries \"Fixture Entry,No Such Entry\"");
  EXPECT_EQ(run.Code, 2u);
  EXPECT_NE(run.Err.find("has no entry named \"No Such Entry\""), std::string::npos) << run.Err;
  EXPECT_EQ(FilesBelow(Tree()), before);
  EXPECT_TRUE(KeyExists());
}

// The options' own choice: what the applications page stores.
TEST_F(TarnixcCommunityTest, EntriesChosenInTheOptions) {
  WriteConfig([](TOptions& o) { o.Core.Community.Enabled = "\"Fixture Entry\""; });
  const TRun run = Run("scan --json result.json");
  ASSERT_EQ(run.Code, 0u) << run.Err;
  const TJson j = Json();
  bool seen = false;
  for (const TJson& r : j["rows"].Array) seen = seen || r["text"].String == "Fixture Entry";
  EXPECT_TRUE(seen) << run.Out;
}

// Internet Explorer cookie files in the user's real cookie folder, with "erase all": the kept
// domain's file is not found with --keep-cookies, the other one is. A scan only: other programs'
// files in that folder stay untouched.
TEST_F(TarnixcTest, KeepCookiesForOneRun) {
  std::string cookies;
  ASSERT_TRUE(misc::GetFolder(MF_COOKIES, cookies));
  cookies = IncludeTrailingBackslash(cookies);
  ::SHCreateDirectoryExW(nullptr, Widen(cookies).c_str(), nullptr);
  const std::string tag = "tnxc" + std::to_string(::GetCurrentProcessId());
  const std::string kept = cookies + tag + "@www.bank.example[1].txt", other = cookies + tag + "@other.example[1].txt";
  WriteAll(kept, "id\nv\nwww.bank.example/\n1024\n1\n2\n3\n4\n*\n");
  WriteAll(other, "id\nv\nother.example/\n1024\n1\n2\n3\n4\n*\n");
  WriteConfig([](TOptions& o) {
    o.Core.Cookies.Enabled = true;
    o.Core.Cookies.EraseAll = true;
    o.Core.Cookies.UseDefault = true;
  });
  auto found = [&](const std::string& args) {
    std::set<std::string> paths;
    const TRun run = Run(args);
    EXPECT_EQ(run.Code, 0u) << run.Err;
    const TJson j = TJsonReader::Parse(run.Out);
    for (const TJson& o : j["objects"].Array)
      if (o["type"].Number == 1 && StartsWith(LowerAZ(ExtractFileName(o["path"].String)), tag))
        paths.insert(LowerAZ(o["path"].String));
    return paths;
  };
  EXPECT_EQ(found("scan --json -"), (std::set<std::string>{LowerAZ(kept), LowerAZ(other)}));
  EXPECT_EQ(found("scan --keep-cookies bank.example --json -"), (std::set<std::string>{LowerAZ(other)}));
  ::DeleteFileA(kept.c_str());
  ::DeleteFileA(other.c_str());
}

namespace {

// Hostile layouts, scanned and cleaned by one run each (tests/console/CMakeLists.txt makes the
// links from the Linux side below c:\tnx-hostile\). What must stay is checked byte for byte
// through the long form of its path, so that a device name is the file and never the device.
const char kHostile[] = "c:\\tnx-hostile\\";
const char kGone[] = "\x01gone";
const char kFolder[] = "\x01folder";

struct THostileCase {
  const char* name;
  const char* folders;  // the folder list (relative to c:\tnx-hostile\), '|' between folders
  bool recycle;
  bool binRefuses;  // the prefix's Recycle Bin cannot take anything
  bool emptyFolders;  // the application script takes profile\ of the tree, emptied folders with it
  std::vector<std::pair<const char*, const char*>> put;    // written before the run (long form)
  std::vector<std::pair<const char*, const char*>> after;  // what is there afterwards: bytes, kGone, kFolder
  std::vector<const char*> trace;  // lines the trace holds ({} stands for c:\tnx-hostile\)
  bool decoys;  // the devices behind the names still hold their decoys
  bool shortForm = false;  // the folder list names its folders by their short names
  // An update's uninstall folder in the Windows folder ("%" in the paths of the row): its
  // uninstall file in spuninst, file.dll and keep\notes.txt; the options clean updates.
  bool update = false;
  const char* exclude = nullptr;  // the exclusion list, "%" the update's folder
};

void PrintTo(const THostileCase& c, std::ostream* os) { *os << c.name; }

// The uninstall folder of the table's update, with its backslash.
std::string UpdateFolder() {
  wchar_t buf[MAX_PATH] = {};
  ::GetWindowsDirectoryW(buf, MAX_PATH);
  return IncludeTrailingBackslash(Narrow(buf)) + "$NtUninstallKB96" + std::to_string(::GetCurrentProcessId()) + "$\\";
}

// Where a path of the table lies: "@" the fixture's tree, "%" the update's folder, else
// c:\tnx-hostile\.
std::string HostilePath(const std::string& tree, const std::string& rel) {
  return rel[0] == '@' ? tree + rel.substr(1) : rel[0] == '%' ? UpdateFolder() + rel.substr(1) : kHostile + rel;
}

// A trace line of the table: {} is c:\tnx-hostile\, @ the fixture's tree, % the update's folder.
std::string Expand(const std::string& tree, const std::string& line) {
  std::string out = line;
  size_t at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, kHostile);
  at = out.find('@');
  if (at != std::string::npos) out.replace(at, 1, tree);
  for (at = out.find('%'); at != std::string::npos; at = out.find('%', at + 1)) out.replace(at, 1, UpdateFolder());
  return out;
}

// The prefix's Recycle Bin made unusable for as long as it lives: the XDG trash folder moved
// aside and a file put in its place.
class TRefusingBin {
 public:
  TRefusingBin() {
    using TDosName = WCHAR*(CDECL*)(LPCSTR);
    const auto dosName = reinterpret_cast<TDosName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    char xdg[MAX_PATH] = {};
    if (!dosName || !::GetEnvironmentVariableA("XDG_DATA_HOME", xdg, sizeof xdg)) return;
    WCHAR* dos = dosName((std::string(xdg) + "/Trash").c_str());
    if (!dos) return;
    trash_ = dos;
    ::HeapFree(::GetProcessHeap(), 0, dos);
    aside_ = trash_ + L".aside";
    if (!::MoveFileW(trash_.c_str(), aside_.c_str())) return;
    moved_ = true;
    THandle f(::CreateFileW(trash_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    refuses_ = f.Valid();
  }
  ~TRefusingBin() {
    if (!moved_) return;
    ::DeleteFileW(trash_.c_str());
    ::MoveFileW(aside_.c_str(), trash_.c_str());
  }
  bool Refuses() const { return refuses_; }

 private:
  std::wstring trash_, aside_;
  bool moved_ = false, refuses_ = false;
};

class TarnixcHostileTest : public TarnixcTest, public ::testing::WithParamInterface<THostileCase> {
 protected:
  void TearDown() override {
    if (GetParam().update) RemoveTree(UpdateFolder());
    misc::EmptyRecycleBin(false, false, true);
  }
};

TEST_P(TarnixcHostileTest, TheCleanRemovesOnlyWhatItShowed) {
  const THostileCase& c = GetParam();
  if (c.update) {
    const std::string u = UpdateFolder();
    RemoveTree(u);
    MakeDirs(u + "spuninst\\");
    MakeDirs(u + "keep\\");
    WriteAll(u + "spuninst\\spuninst.inf", "[Version]\r\nNtServicePackVersionText=KB96" +
                                              std::to_string(::GetCurrentProcessId()) + "\r\n");
    WriteAll(u + "file.dll", "update-dll");
    WriteAll(u + "keep\\notes.txt", "my notes");
  }
  for (const auto& p : c.put) WriteAll("\\\\?\\" + HostilePath(Tree(), p.first), p.second);
  if (c.emptyFolders) {
    // An application script's folder with rem_emptyfolder: the folders empty before the clean
    // are the user's (the desktop and music of a profile, a fresh project), the one emptied by
    // this clean goes.
    WriteAll(dir_ / "defines\\applications.script",
             "[1.0.0]\r\n\r\n[Fixture App]\r\nversion=1.0\r\ndisplay=Fixture profile\r\nselected=1\r\nitems=1\r\n"
             "0.folder_include=" + Tree() + "profile\r\n0.extension_include=*.dat\r\n0.subfolder=1\r\n"
             "0.rem_emptyfolder=1\r\n");
    for (const char* d : {"profile\\Desktop\\", "profile\\Music\\", "profile\\project\\", "profile\\cache\\"})
      MakeDirs(Tree() + d);
    Put("profile\\junk.dat", 4);
    Put("profile\\cache\\x.dat", 6);
  }
  std::string folders;
  for (std::string f : ParseDelimited(c.folders, '|')) {
    f = kHostile + f;
    if (c.shortForm) {
      wchar_t shortName[MAX_PATH] = {};
      ASSERT_GT(::GetShortPathNameW(Widen(f).c_str(), shortName, MAX_PATH), 0u) << f;
      ASSERT_NE(Narrow(shortName).find('~'), std::string::npos) << "a short form: " << Narrow(shortName);
      f = Narrow(shortName);
    }
    folders += (folders.empty() ? "" : "|") + f;
  }
  WriteConfig([&](TOptions& o) {
    if (!folders.empty()) o.Core.System.AddFolders = folders;
    o.MoveRemInRB = c.recycle;
    if (c.update) {
      o.Core.WinUpdates = o.Core.WinUpdatesOptional = true;
      o.Core.WinUpdatesDays = 0;  // the folder is as old as the test
    }
    if (c.exclude) o.Core.Exclude = Expand(Tree(), c.exclude);
  });
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  TRun run;
  {
    std::unique_ptr<TRefusingBin> bin;
    if (c.binRefuses) {
      bin = std::make_unique<TRefusingBin>();
      ASSERT_TRUE(bin->Refuses()) << "the fixture's bin";
    }
    run = Run("clean --yes");
  }
  EXPECT_EQ(run.Code, 0u) << run.Err;
  for (const auto& a : c.after) {
    const std::string path = "\\\\?\\" + HostilePath(Tree(), a.first);
    const DWORD attr = ::GetFileAttributesW(Widen(path).c_str());
    if (a.second == kGone) {
      EXPECT_EQ(attr, INVALID_FILE_ATTRIBUTES) << a.first;
    } else if (a.second == kFolder) {
      EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) << a.first;
    } else {
      EXPECT_EQ(ReadAll(path), a.second) << a.first;
    }
  }
  const std::string trace = LowerAZ(TraceText());
  for (const char* line : c.trace)
    EXPECT_NE(trace.find(LowerAZ(Expand(Tree(), line))), std::string::npos) << Expand(Tree(), line);
  if (c.decoys) {
    for (const char* d : {"aux", "prn", "lpt1", "com2"})
      EXPECT_EQ(ReadAll(std::string("\\\\.\\") + d), std::string("decoy ") + d + "\n") << "the device behind " << d;
  }
}

const std::string kTwoHundredBytes(200, 'x');
const char* const kTwoHundred = kTwoHundredBytes.c_str();

const std::vector<std::pair<const char*, const char*>> kDeviceFiles = {
    {"devices\\junk\\AUX.tmp", "junk AUX.tmp"},
    {"devices\\junk\\PRN.bak", "junk PRN.bak"},
    {"devices\\junk\\LPT1.tmp", "junk LPT1.tmp"},
    {"devices\\junk\\COM2.bak", "junk COM2.bak"}};

INSTANTIATE_TEST_SUITE_P(
    Layouts, TarnixcHostileTest,
    ::testing::Values(
        // A file link in a scanned folder: the link is not removed (Wine cannot tell it from its
        // target but by its final path), its target stays, in either mode.
        THostileCase{"AFileLink", "flink\\junk", false, false, false, {},
                     {{"keep\\thesis.doc", "thesis-content"}, {"flink\\junk\\flink.tmp", "thesis-content"},
                      {"flink\\junk\\a.tmp", kGone}},
                     {"Changed since the scan, not removed: {}flink\\junk\\flink.tmp"}, false},
        THostileCase{"AFileLinkToTheBin", "flink\\junk", true, false, false, {{"flink\\junk\\c.tmp", "junk-c"}},
                     {{"keep\\thesis.doc", "thesis-content"}, {"flink\\junk\\c.tmp", kGone}},
                     {"Changed since the scan, not removed: {}flink\\junk\\flink.tmp"}, false},
        // A folder link as the root, above the root and below it: nothing behind any of them goes.
        THostileCase{"FolderLinksAtAboveAndBelowTheRoot", "links\\junk|links\\rootlink|links\\viaabove\\junk", false,
                     false, false, {},
                     {{"links\\junk\\b.tmp", kGone}, {"keep\\inner.tmp", "keep-inner"}, {"other\\x.tmp", "other-x"},
                      {"other2\\junk\\y.tmp", "other2-y"}},
                     {"Changed since the scan, not removed: {}links\\viaabove\\junk\\y.tmp"}, false},
        // Device names: the files themselves go, the devices keep what they hold; the Recycle Bin,
        // which would open the device, is not given them.
        THostileCase{"DeviceNamesToTheBin", "devices\\junk", true, false, false, kDeviceFiles,
                     {{"devices\\junk\\AUX.tmp", "junk AUX.tmp"}, {"devices\\junk\\COM2.bak", "junk COM2.bak"}},
                     {"A device name, not moved to the Recycle Bin: {}devices\\junk\\AUX.tmp"}, true},
        THostileCase{"DeviceNames", "devices\\junk", false, false, false, kDeviceFiles,
                     {{"devices\\junk\\AUX.tmp", kGone}, {"devices\\junk\\PRN.bak", kGone},
                      {"devices\\junk\\LPT1.tmp", kGone}, {"devices\\junk\\COM2.bak", kGone}},
                     {}, true},
        // A folder the options name by its short name ("TNX-HO~1"): what the scan shows there is
        // still removed, and nothing behind its link.
        THostileCase{"AShortNameInTheFolderList", "links\\junk", false, false, false, {{"links\\junk\\s.tmp", "junk-s"}},
                     {{"links\\junk\\s.tmp", kGone}, {"keep\\inner.tmp", "keep-inner"}}, {}, false, true},
        // Folders that were empty before the clean stay; the one it emptied goes.
        THostileCase{"EmptyFoldersBeforeTheClean", "", false, false, true, {},
                     {{"@profile\\junk.dat", kGone}, {"@profile\\cache\\", kGone}, {"@profile\\Desktop\\", kFolder},
                      {"@profile\\Music\\", kFolder}, {"@profile\\project\\", kFolder}},
                     {}, false},
        // An update whose folder holds what the user excluded stays whole: not found, not removed.
        THostileCase{"AnUpdateHoldingAnExcludedFile", "", false, false, false, {},
                     {{"%keep\\notes.txt", "my notes"}, {"%file.dll", "update-dll"}, {"%spuninst\\", kFolder},
                      {"@junk\\a.tmp", kGone}},
                     {"Excluded by the user, its update is left whole: %keep (%keep\\)"}, false, false, true, "%keep\\"},
        // A Recycle Bin that cannot take the objects: they stay, never deleted for good.
        THostileCase{"ABinThatRefuses", "", true, true, false, {},
                     {{"@junk\\a.tmp", "xxxxxxxxxx"}, {"@junk\\sub\\b.bak", kTwoHundred}},
                     {"Could not move to the Recycle Bin, not removed: @junk\\a.tmp"}, false}),
    [](const ::testing::TestParamInfo<THostileCase>& info) { return std::string(info.param.name); });


// ---- The scheduled clean ----

// The text of the one element `name` of a task definition, its markup resolved.
std::string ElementText(const std::string& xml, const std::string& name) {
  const size_t open = xml.find("<" + name + ">");
  const size_t close = xml.find("</" + name + ">");
  if (open == std::string::npos || close == std::string::npos) return std::string();
  std::string t = xml.substr(open + name.size() + 2, close - open - name.size() - 2);
  const std::pair<std::string, std::string> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& e : entities)
    for (size_t at = t.find(e.first); at != std::string::npos; at = t.find(e.first, at + 1)) t.replace(at, e.first.size(), e.second);
  return t;
}

// One event as the record file holds it.
struct TRecordedEvent {
  std::string type;
  unsigned id = 0;
  std::vector<std::string> strings;
};

std::vector<TRecordedEvent> RecordedEvents(const std::string& file) {
  std::vector<TRecordedEvent> out;
  const std::string text = ReadAll(file);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    const size_t a = line.find(' '), b = line.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    TRecordedEvent e;
    e.type = line.substr(0, a);
    e.id = static_cast<unsigned>(std::stoul(line.substr(a + 1, b - a - 1)));
    std::string rest = line.substr(b + 1);
    for (size_t at = 0;;) {
      const size_t bar = rest.find('|', at);
      e.strings.push_back(rest.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    out.push_back(e);
  }
  return out;
}

// The scheduled clean's task set by tarnixc of the fixture's program folder, and its action run
// as the scheduler runs it: the command of the definition with its arguments in its working
// folder, no console and no standard handles; the event the run reports goes to a record file.
class TarnixcScheduledTest : public TarnixcTest {
 protected:
  void TearDown() override {
    std::string error;
    RemoveScheduleTask(error);
    misc::EmptyRecycleBin(false, false, true);
  }

  // The action of the registered task. The platform may store a task without its action: then
  // the definition tarnixc registered, built again for its folder, stands for it.
  void TaskAction(std::string& command, std::string& arguments, std::string& folder) {
    const TRun set = Run("schedule set daily 03:00");
    ASSERT_EQ(set.Code, 0u) << set.Err;
    TScheduledTask task;
    std::string error;
    ASSERT_TRUE(FindScheduleTask(task, error)) << error;
    ASSERT_TRUE(task.Present);
    std::string xml = task.Xml;
    if (ElementText(xml, "Command").empty()) xml = BuildScheduleTaskXml(task.Schedule, dir_.Path(), TodayForTrigger());
    command = ElementText(xml, "Command");
    arguments = ElementText(xml, "Arguments");
    folder = ElementText(xml, "WorkingDirectory");
  }

  // Runs the task's action; the exit code, and the events it reported.
  DWORD RunAsScheduled(std::vector<TRecordedEvent>& events) {
    std::string command, arguments, folder;
    TaskAction(command, arguments, folder);
    EXPECT_EQ(command, dir_ / "tarnixc.exe");
    EXPECT_EQ(arguments, "clean --yes");
    EXPECT_EQ(folder + "\\", dir_.Path());
    const std::string record = dir_ / "events.txt";
    ::DeleteFileA(record.c_str());
    ::SetEnvironmentVariableA(EVENT_RECORD_VARIABLE, record.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring cmd = Widen("\"" + command + "\" " + arguments);
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessW(Widen(command).c_str(), &cmd[0], nullptr, nullptr, FALSE,
                                          CREATE_NO_WINDOW, nullptr, Widen(folder).c_str(), &si, &pi);
    ::SetEnvironmentVariableA(EVENT_RECORD_VARIABLE, nullptr);
    if (!started) {
      ADD_FAILURE() << "cannot start " << command << ": " << ::GetLastError();
      return 0xFFFFFFFF;
    }
    THandle process(pi.hProcess), thread(pi.hThread);
    DWORD code = 0xFFFFFFFF;
    if (::WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.Get(), 99);
      ADD_FAILURE() << "the scheduled clean did not end";
    }
    ::GetExitCodeProcess(process.Get(), &code);
    events = RecordedEvents(record);
    return code;
  }
};

struct TScheduledCase {
  const char* name;
  enum TSetup { Normal, HeldOpen, NoOptions, NoDefinitions } setup;
  DWORD code;
  const char* type;
  unsigned id;
  const char* removed;  // objects removed, bytes removed, objects not removed
  const char* removedSize;
  const char* notRemoved;
  const char* says;  // what the last string holds: the reason, the trace folder ("@traces"), or nothing
};

void PrintTo(const TScheduledCase& c, std::ostream* os) { *os << c.name; }

class TarnixcScheduledCaseTest : public TarnixcScheduledTest, public ::testing::WithParamInterface<TScheduledCase> {};

TEST_P(TarnixcScheduledCaseTest, TheTasksCommandCleansAndReportsOneEvent) {
  const TScheduledCase& c = GetParam();
  if (c.setup == TScheduledCase::NoOptions) {
    ASSERT_TRUE(::DeleteFileA((dir_ / "tarnix.xml").c_str()));
  }
  if (c.setup == TScheduledCase::NoDefinitions) {
    ASSERT_TRUE(::DeleteFileA((dir_ / "defines\\extensions.def").c_str()));
  }
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  const std::set<std::string> before = FilesBelow(Tree());
  std::vector<TRecordedEvent> events;
  DWORD code = 0;
  {
    // Another program holds one checked object open without letting it go: it stays.
    THandle held;
    if (c.setup == TScheduledCase::HeldOpen) {
      held.Reset(::CreateFileW(Widen(Tree() + "app\\cache\\c.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr));
      ASSERT_TRUE(held.Valid());
    }
    code = RunAsScheduled(events);
  }
  EXPECT_EQ(code, c.code);
  ASSERT_EQ(events.size(), 1u) << ReadAll(dir_ / "events.txt");
  const TRecordedEvent& e = events[0];
  EXPECT_EQ(e.type, c.type);
  EXPECT_EQ(e.id, c.id);
  ASSERT_EQ(e.strings.size(), 5u);
  EXPECT_EQ(e.strings[0], c.removed);
  EXPECT_EQ(e.strings[1], c.removedSize);
  EXPECT_EQ(e.strings[2], c.notRemoved);
  EXPECT_GE(std::stod(e.strings[3]), 0.0);
  const std::string says = std::string(c.says) == "@traces" ? dir_ / "traces\\" : std::string(c.says);
  if (says.empty()) {
    EXPECT_EQ(e.strings[4], "");
  } else {
    EXPECT_NE(e.strings[4].find(says), std::string::npos) << e.strings[4];
  }
  // The objects are gone as the event says.
  EXPECT_EQ(FilesBelow(Tree()).size(), before.size() - std::stoul(c.removed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TarnixcScheduledCaseTest,
    ::testing::Values(
        TScheduledCase{"Cleaned", TScheduledCase::Normal, 0, "information", EVENT_CLEANED, "4", "3250", "0", ""},
        TScheduledCase{"ObjectsStayed", TScheduledCase::HeldOpen, 0, "warning", EVENT_OBJECTS_STAYED, "3", "250", "1",
                       "@traces"},
        TScheduledCase{"RefusedWithoutTheUsersOptions", TScheduledCase::NoOptions, 1, "error", EVENT_REFUSED, "0", "0",
                       "0", "there was no options file"},
        TScheduledCase{"EngineFailed", TScheduledCase::NoDefinitions, 1, "error", EVENT_FAILED, "0", "0", "0",
                       "extensions.def"}),
    [](const ::testing::TestParamInfo<TScheduledCase>& i) { return std::string(i.param.name); });

// Only a clean reports: a scan and a schedule command write no event.
TEST_F(TarnixcScheduledTest, AScanAndTheScheduleCommandReportNothing) {
  const std::string record = dir_ / "events.txt";
  ::SetEnvironmentVariableA(EVENT_RECORD_VARIABLE, record.c_str());
  const TRun scan = Run("scan");
  const TRun show = Run("schedule show");
  ::SetEnvironmentVariableA(EVENT_RECORD_VARIABLE, nullptr);
  EXPECT_EQ(scan.Code, 0u) << scan.Err;
  EXPECT_EQ(show.Code, 0u) << show.Err;
  EXPECT_FALSE(FileExists(record));
}

// The schedule command: set, shown and removed, each setting in its own text form; a bad WHEN
// is a bad command line.
TEST_F(TarnixcScheduledTest, TheScheduleCommandSetsShowsAndRemovesTheTask) {
  const char kTask[] = "Task: \\Tarnix Pro\\Scheduled clean\n";
  const struct {
    const char* args;
    DWORD code;
    std::string shows;  // standard output, or for exit 2 what standard error says
  } steps[] = {
      {"schedule remove", 0, "Clean automatically: never\n"},
      {"schedule show", 0, "Clean automatically: never\n"},
      {"schedule set weekly fri 21:15 idle mains", 0, std::string("Clean automatically: weekly friday 21:15 idle mains\n") + kTask},
      {"schedule show", 0, std::string("Clean automatically: weekly friday 21:15 idle mains\n") + kTask},
      {"schedule set daily 24:00", 2, "not a time of day (HH:MM): 24:00"},
      {"schedule show", 0, std::string("Clean automatically: weekly friday 21:15 idle mains\n") + kTask},
      {"schedule set LOGON", 0, std::string("Clean automatically: logon\n") + kTask},
      {"schedule show", 0, std::string("Clean automatically: logon\n") + kTask},
      {"schedule set", 2, "schedule set needs WHEN"},
      {"schedule show now", 2, "schedule show takes nothing after it"},
      {"schedule", 2, "schedule needs show, set WHEN or remove"},
      {"schedule set never", 0, "Clean automatically: never\n"},
      {"schedule show", 0, "Clean automatically: never\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args);
    const TRun run = Run(step.args);
    EXPECT_EQ(run.Code, step.code) << run.Err;
    if (step.code == 0) {
      EXPECT_EQ(run.Out, step.shows);
    } else {
      EXPECT_NE(run.Err.find(step.shows), std::string::npos) << run.Err;
      EXPECT_EQ(run.Out, "");
    }
  }
}

// Every event id has its text in tarnixc.exe's message table, with the five strings in it.
TEST(TarnixcMessageTable, FormatMessageFindsEveryEventsText) {
  HMODULE exe = ::LoadLibraryExW(Widen(ProgramFolder() + "tarnixc.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  const struct {
    uint32_t id;
    const char* text;
  } events[] = {
      {EVENT_CLEANED, "The clean removed 11 objects (22 bytes) in 44 seconds; 33 objects were not removed."},
      {EVENT_OBJECTS_STAYED,
       "The clean removed 11 objects (22 bytes) in 44 seconds; 33 objects stayed where they were (see the trace log in S5)."},
      {EVENT_REFUSED, "The clean was refused, nothing was removed: S5."},
      {EVENT_FAILED, "The clean failed after 11 objects (22 bytes) were removed in 44 seconds: S5."},
  };
  const wchar_t* args[] = {L"11", L"22", L"33", L"44", L"S5"};
  for (const auto& e : events) {
    wchar_t* buf = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, exe, e.id,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&buf), 0,
        reinterpret_cast<va_list*>(const_cast<wchar_t**>(args)));
    ASSERT_GT(n, 0u) << e.id << ": " << ::GetLastError();
    EXPECT_EQ(Trim(Narrow(buf)), e.text) << e.id;
    ::LocalFree(buf);
  }
  ::FreeLibrary(exe);
}

}  // namespace

namespace {

// Whether a run starts the desktop process. Under Wine the first window or single-threaded COM
// apartment of a desktop starts "explorer.exe /desktop" for it, as a child of the process that
// needed it, and it stays while the desktop is in use. Each run below gets a desktop of its own,
// which no other test uses, so that a desktop process the rest of the suite started for the
// ordinary desktop neither hides nor fakes one of this run; it is watched while the child runs.
struct TDesktopRun {
  DWORD Code = 0xFFFFFFFF;
  bool StartedDesktop = false;
};

bool HasExplorerChild(DWORD parent) {
  THandle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snap || snap.Get() == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  for (BOOL ok = ::Process32FirstW(snap.Get(), &pe); ok; ok = ::Process32NextW(snap.Get(), &pe))
    if (pe.th32ParentProcessID == parent && _wcsicmp(pe.szExeFile, L"explorer.exe") == 0) return true;
  return false;
}

TDesktopRun RunOnOwnDesktop(const std::string& commandLine, const std::string& folder) {
  static int desktops = 0;
  const std::wstring name = Widen(StrFormat("TnxOwnDesktop%lu_%d", ::GetCurrentProcessId(), ++desktops));
  TDesktopRun run;
  HDESK desk = ::CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (!desk) {
    ADD_FAILURE() << "cannot make a desktop: " << ::GetLastError();
    return run;
  }
  std::wstring deskName = name;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.lpDesktop = &deskName[0];
  std::wstring cmd = Widen(commandLine);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, Widen(folder).c_str(), &si,
                        &pi)) {
    ADD_FAILURE() << "cannot start " << commandLine << ": " << ::GetLastError();
    ::CloseDesktop(desk);
    return run;
  }
  THandle process(pi.hProcess), thread(pi.hThread);
  // Looked for until the child has ended, and once more after: a desktop process it started
  // outlives it.
  for (int i = 0; i < 6000 && !run.StartedDesktop; ++i) {
    run.StartedDesktop = HasExplorerChild(pi.dwProcessId);
    if (::WaitForSingleObject(process.Get(), 20) == WAIT_OBJECT_0) break;
  }
  if (!run.StartedDesktop) run.StartedDesktop = HasExplorerChild(pi.dwProcessId);
  if (::WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.Get(), 99);
    ADD_FAILURE() << commandLine << " did not end";
  }
  ::GetExitCodeProcess(process.Get(), &run.Code);
  ::CloseDesktop(desk);
  return run;
}

// The watch's own proof: run as a child (with TNX_DESKTOP_PROBE set) this makes what starts the
// desktop process, a message-only window and a single-threaded apartment; else it is skipped.
TEST(TarnixcDesktopProbe, MakesAMessageWindow) {
  if (!::GetEnvironmentVariableA("TNX_DESKTOP_PROBE", nullptr, 0)) GTEST_SKIP() << "only as the watch's child";
  HWND wnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_NE(wnd, nullptr);
  if (wnd) ::DestroyWindow(wnd);
  ::CoUninitialize();
}

TEST(TarnixcDesktopWatch, SeesTheDesktopProcessOfAWindow) {
  char self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  ::SetEnvironmentVariableA("TNX_DESKTOP_PROBE", "1");
  const TDesktopRun run =
      RunOnOwnDesktop(std::string("\"") + self + "\" --gtest_filter=TarnixcDesktopProbe.MakesAMessageWindow", ProgramFolder());
  ::SetEnvironmentVariableA("TNX_DESKTOP_PROBE", nullptr);
  EXPECT_EQ(run.Code, 0u);
  EXPECT_TRUE(run.StartedDesktop) << "the watch no longer sees a desktop process start";
}

// A console scan or clean, for good or to the Recycle Bin, starts no desktop process.
struct TNoDesktopCase {
  const char* name;
  const char* args;
  bool recycleBin;
};

class TarnixcNoDesktopTest : public TarnixcTest, public ::testing::WithParamInterface<TNoDesktopCase> {};

TEST_P(TarnixcNoDesktopTest, StartsNoDesktopProcess) {
  const TNoDesktopCase& c = GetParam();
  WriteConfig([&](TOptions& o) { o.MoveRemInRB = c.recycleBin; });
  const TDesktopRun run = RunOnOwnDesktop("\"" + (dir_ / "tarnixc.exe") + "\" " + c.args, dir_.Path());
  EXPECT_EQ(run.Code, 0u);
  EXPECT_FALSE(run.StartedDesktop);
  if (std::string(c.args).find("clean") != std::string::npos) {
    EXPECT_FALSE(FileExists(Tree() + "junk\\a.tmp")) << "the clean ran";
  } else {
    EXPECT_TRUE(FileExists(Tree() + "junk\\a.tmp"));
  }
}

const TNoDesktopCase kNoDesktopCases[] = {
    {"Scan", "scan --list --json result.json", false},
    {"CleanForGood", "clean --yes --json result.json", false},
    {"CleanToTheRecycleBin", "clean --yes --json result.json", true},
};
INSTANTIATE_TEST_SUITE_P(Runs, TarnixcNoDesktopTest, ::testing::ValuesIn(kNoDesktopCases),
                         [](const ::testing::TestParamInfo<TNoDesktopCase>& i) { return std::string(i.param.name); });

}  // namespace
