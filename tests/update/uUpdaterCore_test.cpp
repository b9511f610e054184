// The updater's work: closing a stand-in cleaner (and giving up on one that will not close),
// copying only what verifies and is newer (never a stray, unsigned or stale file), a file held
// open left whole and reported, the worker's messages and note, and update.bin itself as the
// cleaner starts it: the cleaner closes, the files are copied, the new version starts again.
#include "uUpdaterCore.h"

#include <gtest/gtest.h>

#include "uPublish.h"
#include "uSigningKey.h"
#include "uUpdateCheck.h"
#include "uUpdateDefines.h"
#include "uUpdateNote.h"
#include "uUpdateSettings.h"
#include "uUpdateSign.h"
#include "uUpdaterCommand.h"
#include "update_test_util.h"

using namespace tnx;
using tnx::test::NewKey;
using tnx::test::TScratch;

namespace {

// These ids index UpdateFiles, which is used from 1 up to UPDATE_FILE_COUNT.
constexpr int ID_TARNIX = 1, ID_DELETE = 2, ID_LNG = 5, ID_MISC = 6, ID_ENGLISH = 11;

std::string StandIn(int v) { return ProgramFolder() + "fakecleaner_v" + std::to_string(v) + ".exe"; }

// A running stand-in cleaner: its process and its window.
struct TCleaner {
  // Held open for the whole test, so waiting on the process still works after it has ended.
  THandle process;
  DWORD pid = 0;
  HWND window = nullptr;
};

// The stand-in's message-only window of process `pid`.
HWND WindowOf(DWORD pid) {
  for (HWND h = nullptr; (h = ::FindWindowExW(HWND_MESSAGE, h, L"TnxFakeCleaner", nullptr)) != nullptr;) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    if (owner == pid) return h;
  }
  return nullptr;
}

// The lines of "cleaner.log": one per start, "<pid> <version>".
std::vector<std::string> CleanerStarts(const std::string& folder) {
  std::vector<std::string> lines;
  std::string text = test::ReadAll(folder + "cleaner.log");
  // No log yet means no start yet, not an error.
  if (text == test::MISSING_FILE) return lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without its CRLF is still being written and is not counted, so each returned
    // line can be split into pid and version.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Asks the condition first and looks at the clock afterwards, so something already true returns at
// once, and even a timeout of 0 gets one try.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG until = ::GetTickCount64() + timeoutMs;
  while (!done()) {
    if (::GetTickCount64() >= until) return false;
    ::Sleep(20);
  }
  return true;
}

TCleaner StartCleaner(const std::string& folder, const std::string& args = "") {
  TCleaner c;
  // Counted before the start, because the log keeps the lines of earlier starts in the same
  // folder. The wait below is for one line more than this.
  const size_t startsBefore = CleanerStarts(folder).size();
  // CreateProcessW may write into the command line, so it needs a buffer of its own and not a
  // constant.
  std::wstring cmd = L"\"" + Widen(folder + "tarnix.exe") + L"\" " + Widen(args);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  c.process.Reset(pi.hProcess);
  ::CloseHandle(pi.hThread);
  c.pid = pi.dwProcessId;
  EXPECT_TRUE(WaitFor([&] { return CleanerStarts(folder).size() > startsBefore; }, 30000));
  // The log line does not promise a window, so this is a second wait. The condition also stores
  // the window it finds.
  EXPECT_TRUE(WaitFor([&] { return (c.window = WindowOf(c.pid)) != nullptr; }, 10000));
  return c;
}

// The stand-in that the updater started: closed at the end of a test.
void CloseStartedCleaner(const std::string& line) {
  DWORD pid = static_cast<DWORD>(std::stoul(line.substr(0, line.find(' '))));
  HWND w = nullptr;
  WaitFor([&] { return (w = WindowOf(pid)) != nullptr; }, 10000);
  // Opened before the close is posted, while the pid still belongs to this process. SYNCHRONIZE is
  // for the wait, PROCESS_TERMINATE for the fallback.
  THandle p(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
  if (w) ::PostMessageW(w, WM_CLOSE, 0, 0);
  if (p && ::WaitForSingleObject(p.Get(), 10000) != WAIT_OBJECT_0) ::TerminateProcess(p.Get(), 1);
}

class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"defines", "languages", "updates"}) test::MakeDirs(pf.Path() + sub);
    // One v1 program serves as all four binaries, so they start at the same version and v2 is
    // newer than each of them. Of the languages only english is installed.
    for (int id : {ID_TARNIX, ID_DELETE, ID_LNG, ID_MISC})
      ASSERT_TRUE(::CopyFileW(Widen(StandIn(1)).c_str(), Widen(InstalledPath(pf.Path(), id)).c_str(), FALSE));
    test::WriteAll(InstalledPath(pf.Path(), ID_ENGLISH), "[2.1.0]\r\nenglish in place\r\n");
    // Table files that were not installed get the missing-file marker here. Slot 0 stays unused
    // because ids start at 1.
    for (int id = 1; id <= UPDATE_FILE_COUNT; ++id) before[id] = test::ReadAll(InstalledPath(pf.Path(), id));
  }
  // Leaves table file `id` in "updates\" as the update client does: the file, its archive and
  // the signature by `signer`.
  void Leave(int id, const std::string& content, const TSigningKey* signer) {
    const TFileInfo& info = UpdateFiles[id];
    test::WriteAll(updates + info.FileName, content);
    test::WriteAll(updates + info.ArchiveName, BuildArchive(info.FileName, content));
    // Without a signer the file and its archive lie there unsigned, which is how a stray is made.
    if (signer) {
      std::string reason;
      // The signature is made over the unpacked file, although its own name follows the archive,
      // as in misc_dll.zip.sig.
      ASSERT_TRUE(SignUpdateFile(*signer, updates + info.FileName, id, updates + SignatureName(id), reason)) << reason;
    }
  }
  std::string Installed(int id) { return test::ReadAll(InstalledPath(pf.Path(), id)); }

  // Members are initialised in the order they stand here: updates is built from pf and keyText
  // from publisher, so neither may move above its source.
  TScratch pf{"updater_pf"};
  std::string updates = pf.Path() + "updates\\";
  TSigningKey publisher = NewKey();
  std::string keyText = PublicKeyText(publisher.Public);
  std::string before[UPDATE_FILE_COUNT + 1];
  std::vector<std::string> log;
  TUpdaterLog Log() {
    // The callback writes into this fixture's log and must not outlive the fixture.
    return [this](const std::string& l) { log.push_back(l); };
  }
};

TEST_F(Updater, ClosesTheCleanerOrGivesUpOnOneThatStaysOpen) {
  TCleaner c = StartCleaner(pf.Path());
  EXPECT_TRUE(CloseMainProgram(c.window));
  // A wait of 0 does not wait: the process has to be gone already when CloseMainProgram returns
  // true.
  EXPECT_EQ(::WaitForSingleObject(c.process.Get(), 0), WAIT_OBJECT_0);

  TCleaner stubborn = StartCleaner(pf.Path(), "--ignore-close");
  // The short limit keeps the test from sitting out the default one.
  EXPECT_FALSE(CloseMainProgram(stubborn.window, 300));
  // Still running: giving up does not kill the cleaner, so the test has to end it itself.
  EXPECT_EQ(::WaitForSingleObject(stubborn.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::TerminateProcess(stubborn.process.Get(), 1);
  ::WaitForSingleObject(stubborn.process.Get(), 10000);

  EXPECT_FALSE(CloseMainProgram(nullptr));
  EXPECT_FALSE(CloseMainProgram(stubborn.window));  // gone now
}

TEST_F(Updater, CopiesOnlyWhatVerifiesAndIsNewer) {
  const std::string v2 = test::ReadAll(StandIn(2));
  Leave(ID_TARNIX, v2, &publisher);
  Leave(ID_LNG, v2, &publisher);
  // The installed english file says [2.1.0], so [2.2.0] counts as newer. For language files the
  // version stands in the first line of the text.
  Leave(ID_ENGLISH, "[2.2.0]\r\nnew english\r\n", &publisher);  // one the client failed to copy
  Leave(ID_MISC, v2, nullptr);                                   // a stray: no signature
  const TSigningKey other = NewKey();
  Leave(ID_DELETE, v2, &other);                                  // signed by someone else
  Leave(12, "[9.0.0]\r\nitalian\r\n", &publisher);               // verifies, none installed: newer than nothing
  test::WriteAll(updates + "notes.txt", "not a table file");

  TCopyReport r = CopyDownloadedFiles(pf.Path(), keyText, Log());
  // The files were left in the order 1, 5, 11, 6, 2, 12, but the report lists them by rising id.
  EXPECT_EQ(r.Copied, (std::vector<int>{ID_TARNIX, ID_LNG, ID_ENGLISH, 12}));
  EXPECT_EQ(r.Refused, (std::vector<int>{ID_DELETE, ID_MISC}));
  // Refusing is kept apart from failing: a file that does not verify is dropped, while Failed is
  // for a copy that could not be done.
  EXPECT_TRUE(r.Failed.empty());
  EXPECT_EQ(Installed(ID_TARNIX), v2);
  EXPECT_EQ(Installed(ID_LNG), v2);
  EXPECT_EQ(Installed(ID_ENGLISH), "[2.2.0]\r\nnew english\r\n");
  EXPECT_EQ(Installed(12), "[9.0.0]\r\nitalian\r\n");
  EXPECT_EQ(Installed(ID_MISC), before[ID_MISC]);
  EXPECT_EQ(Installed(ID_DELETE), before[ID_DELETE]);
  // Copied files leave with their archives and signatures; refused ones are removed.
  EXPECT_EQ(test::NamesIn(updates), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return StartsWith(l, "update.exe: refused "); }),
            2);
  EXPECT_TRUE(test::NamesIn(pf.Path() + "languages") == (std::vector<std::string>{"english.lng", "italian.lng"}));

  // A verified file no newer than the installed one (a leftover of an earlier run) is not copied.
  Leave(ID_LNG, test::ReadAll(StandIn(1)), &publisher);
  r = CopyDownloadedFiles(pf.Path(), keyText, Log());
  EXPECT_EQ(r.Refused, std::vector<int>{ID_LNG});
  EXPECT_EQ(Installed(ID_LNG), v2);
}

TEST_F(Updater, AFileHeldOpenIsLeftWholeAndTheOthersAreCopied) {
  const std::string v2 = test::ReadAll(StandIn(2));
  Leave(ID_TARNIX, v2, &publisher);
  Leave(ID_MISC, v2, &publisher);
  // Others may read and write the file but not delete or rename it, because FILE_SHARE_DELETE is
  // missing. The updater can thus still read its version but cannot put a new file in its place.
  THandle held(::CreateFileW(Widen(InstalledPath(pf.Path(), ID_MISC)).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  TCopyReport r = CopyDownloadedFiles(pf.Path(), keyText, Log());
  held.Reset();
  EXPECT_EQ(r.Copied, std::vector<int>{ID_TARNIX});
  EXPECT_EQ(r.Failed, std::vector<int>{ID_MISC});
  EXPECT_EQ(Installed(ID_MISC), before[ID_MISC]);
  EXPECT_EQ(Installed(ID_TARNIX), v2);
  // The failed file keeps its archive and signature, so a later run can verify it again and retry.
  // The copied one has left.
  EXPECT_EQ(test::NamesIn(updates), (std::vector<std::string>{"misc.dll", "misc_dll.zip", "misc_dll.zip.sig"}));
  EXPECT_NE(std::find(log.begin(), log.end(), "update.exe: cannot copy " + updates + "misc.dll"), log.end());
  // No half-finished copy may stay beside the installed files.
  for (const std::string& n : test::NamesIn(pf.Path())) EXPECT_FALSE(EndsWith(n, ".new")) << n;
}

// The worker's messages, in order, with what it leaves behind.
struct TPosted {
  // messages and params grow together: entry i of one belongs to entry i of the other.
  std::vector<UINT> messages;
  std::vector<WPARAM> params;
  std::vector<std::string> failed;
};

TEST_F(Updater, WorkerStepsRestartEvenAfterAFailedCopyAndLeaveANote) {
  const std::string v2 = test::ReadAll(StandIn(2));
  Leave(ID_TARNIX, v2, &publisher);
  Leave(ID_MISC, v2, &publisher);
  TCleaner c = StartCleaner(pf.Path());
  THandle held(::CreateFileW(Widen(InstalledPath(pf.Path(), ID_MISC)).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  TPosted posted;
  TWorkerOptions o;
  o.KeyText = keyText;
  // No pause between the steps. The pause would only slow the test down.
  o.StepPauseMs = 0;
  o.Log = Log();
  // Takes the place of posting to a window, so the order of the messages can be checked without a
  // form.
  o.Post = [&](UINT m, WPARAM w, LPARAM l) {
    posted.messages.push_back(m);
    posted.params.push_back(w);
    // The message carries a pointer in its LPARAM. The names are copied out at once and the
    // pointer is not kept.
    if (m == WM_UPDATER_FAILED) posted.failed = TakeUpdaterFailures(l)->FileNames;
  };
  TThreadParams params{nullptr, c.window, pf.Path()};
  // Called directly on the test's own thread, so posted and log need no lock and are complete when
  // it returns.
  UpdateWorker(params, o);
  held.Reset();
  EXPECT_EQ(posted.messages, (std::vector<UINT>{WM_UPDATER_CLOSING, WM_UPDATER_COPYING, WM_UPDATER_FAILED,
                                                 WM_UPDATER_RESTARTING, WM_UPDATER_FINISHED}));
  // 1 although misc.dll failed: it stands for a cleaner that was closed and started again, not for
  // a perfect copy. The test with the stubborn cleaner gets 0.
  EXPECT_EQ(posted.params.back(), 1u);
  EXPECT_EQ(posted.failed, std::vector<std::string>{"misc.dll"});
  // "File copied..." ends the copy step and is logged even when one file failed. The line before
  // it names that file.
  EXPECT_EQ(log, (std::vector<std::string>{"UpdateFunc...", "Process Killed...",
                                           "update.exe: cannot copy " + updates + "misc.dll", "File copied...",
                                           "Restarting main..."}));
  TUpdateNote note;
  ASSERT_TRUE(ReadUpdateNote(updates, note));
  EXPECT_EQ(note.FailedFiles, std::vector<int>{ID_MISC});
  // The new cleaner started again, and the next run's clean copy removes the note.
  std::vector<std::string> starts;
  // One line from StartCleaner and one from the restart by the worker.
  ASSERT_TRUE(WaitFor([&] { return (starts = CleanerStarts(pf.Path())).size() == 2; }, 30000));
  EXPECT_EQ(starts[1].substr(starts[1].find(' ') + 1), "1.0.4.2");
  TCleaner again;
  // stoul stops at the blank, so the whole line can be passed.
  again.pid = static_cast<DWORD>(std::stoul(starts[1]));
  // The first window is gone with its process, and the worker can close a cleaner only through a
  // window that exists. The second run therefore needs the new one.
  ASSERT_TRUE(WaitFor([&] { return (again.window = WindowOf(again.pid)) != nullptr; }, 10000));
  posted = TPosted();
  log.clear();
  params.MainWindow = again.window;
  // misc.dll is no longer held and still lies in updates with its signature, so this run completes
  // the copy, removes the note and leaves the folder empty.
  UpdateWorker(params, o);
  EXPECT_EQ(Installed(ID_MISC), v2);
  EXPECT_FALSE(ReadUpdateNote(updates, note));
  EXPECT_TRUE(test::NamesIn(updates).empty());
  ASSERT_TRUE(WaitFor([&] { return (starts = CleanerStarts(pf.Path())).size() == 3; }, 30000));
  CloseStartedCleaner(starts[2]);
}

TEST_F(Updater, WorkerCopiesNothingWhenTheCleanerStaysOpen) {
  Leave(ID_TARNIX, test::ReadAll(StandIn(2)), &publisher);
  TCleaner stubborn = StartCleaner(pf.Path(), "--ignore-close");
  TPosted posted;
  TWorkerOptions o;
  o.KeyText = keyText;
  o.StepPauseMs = 0;
  // The stubborn cleaner ignores the close, so the worker waits this out in full.
  o.CloseTimeoutMs = 300;
  o.Log = Log();
  o.Post = [&](UINT m, WPARAM w, LPARAM) {
    posted.messages.push_back(m);
    posted.params.push_back(w);
  };
  UpdateWorker({nullptr, stubborn.window, pf.Path()}, o);
  ::TerminateProcess(stubborn.process.Get(), 1);
  ::WaitForSingleObject(stubborn.process.Get(), 10000);
  // From closing straight to finished: no copying, and no restart either, since the old cleaner is
  // still running.
  EXPECT_EQ(posted.messages, (std::vector<UINT>{WM_UPDATER_CLOSING, WM_UPDATER_FINISHED}));
  EXPECT_EQ(posted.params.back(), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"UpdateFunc...", "Process not closed..."}));
  EXPECT_EQ(Installed(ID_TARNIX), before[ID_TARNIX]);
  // The download stays complete for a later run, with the note beside it.
  EXPECT_EQ(test::NamesIn(updates),
            (std::vector<std::string>{"tarnix.exe", "tarnix_exe.zip", "tarnix_exe.zip.sig", "update.note"}));
  TUpdateNote note;
  ASSERT_TRUE(ReadUpdateNote(updates, note));
  EXPECT_TRUE(note.NotClosed);
}

// update.bin as the cleaner starts it. It trusts the machine's key setting, so the test puts
// its own key there (in the 64-bit view the programs read) and removes it afterwards.
class UpdaterProgram : public Updater {
 protected:
  void SetUp() override {
    // The base part makes the folders and installs the files; the copy below needs that folder.
    Updater::SetUp();
    ASSERT_TRUE(::CopyFileW(Widen(ProgramFolder() + "update.bin").c_str(), Widen(pf / "update.bin").c_str(), FALSE));
    TRegKey k;
    // Writing under HKEY_LOCAL_MACHINE needs administrator rights. Without them the set-up fails
    // here.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, k.Put(), nullptr),
              ERROR_SUCCESS);
    const std::wstring text = Widen(keyText);
    ASSERT_EQ(::RegSetValueExW(k.Get(), L"UpdateKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    // Read back through the function the programs use. If another key won, every file would be
    // refused and the tests would fail for a confusing reason.
    ASSERT_EQ(UpdateKeyText(), keyText);
  }
  // Runs even when the set-up failed halfway, so the key may not exist and opening it is checked.
  // Only the value is deleted; the registry key itself stays.
  void TearDown() override {
    TRegKey k;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(UPDATE_KEY_REGISTRY_PATH).c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                        k.Put()) == ERROR_SUCCESS)
      ::RegDeleteValueW(k.Get(), L"UpdateKey");
  }
  // Starts update.bin as the cleaner does and waits for the cleaner to come back.
  std::vector<std::string> RunUpdate(const TCleaner& c) {
    std::string reason;
    // Quotes and a trailing backslash are in the texts on purpose: badly escaped, they would shift
    // the handle and the updater would not find the cleaner.
    EXPECT_TRUE(StartUpdater(pf.Path(), "Tarnix Pro \"Update\"", "Closing C:\\Tarnix\\", "Installing", "Restarting",
                             c.window, reason))
        << reason;
    EXPECT_EQ(::WaitForSingleObject(c.process.Get(), 30000), WAIT_OBJECT_0) << "the cleaner did not close";
    std::vector<std::string> starts;
    // Expects exactly two log lines, so a test may start the cleaner only once before it calls
    // this.
    EXPECT_TRUE(WaitFor([&] { return (starts = CleanerStarts(pf.Path())).size() == 2; }, 30000));
    return starts;
  }
};

TEST_F(UpdaterProgram, ClosesCopiesAndStartsTheNewVersion) {
  const std::string v2 = test::ReadAll(StandIn(2));
  Leave(ID_TARNIX, v2, &publisher);
  Leave(ID_LNG, v2, &publisher);
  TCleaner c = StartCleaner(pf.Path());
  std::vector<std::string> starts = RunUpdate(c);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].substr(starts[0].find(' ') + 1), "1.0.4.1");
  EXPECT_EQ(starts[1].substr(starts[1].find(' ') + 1), "1.0.4.2");
  EXPECT_EQ(VersionText(ReadLocalVersion(pf / "tarnix.exe")), "1.0.4.2");
  EXPECT_EQ(Installed(ID_LNG), v2);
  // update.bin may still be finishing when the new cleaner logs its start, so the empty folder is
  // waited for.
  EXPECT_TRUE(WaitFor([&] { return test::NamesIn(updates).empty(); }, 10000));
  CloseStartedCleaner(starts[1]);
}

TEST_F(UpdaterProgram, AFileHeldByAnotherProcessStaysWholeTheRestIsCopiedTheCleanerRestarts) {
  const std::string v2 = test::ReadAll(StandIn(2));
  Leave(ID_TARNIX, v2, &publisher);
  Leave(ID_LNG, v2, &publisher);
  // Another program holds lng.dll open the way a running program holds its library.
  const std::wstring ready = L"TnxUpdaterHoldReady", release = L"TnxUpdaterHoldRelease";
  // Both events exist before the holder starts, so it can find them by name. They are manual-reset
  // and stay set once signalled.
  THandle readyEvent(::CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
  THandle releaseEvent(::CreateEventW(nullptr, TRUE, FALSE, release.c_str()));
  std::wstring cmd = L"\"" + Widen(ProgramFolder() + "holdfile.exe") + L"\" \"" + Widen(InstalledPath(pf.Path(), ID_LNG)) +
                     L"\" noshare " + ready + L" " + release + L" 60000";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  THandle holder(pi.hProcess), holderThread(pi.hThread);
  // Without this wait the updater could replace lng.dll before the holder has opened it, and
  // nothing would fail.
  ASSERT_EQ(::WaitForSingleObject(readyEvent.Get(), 30000), WAIT_OBJECT_0);

  TCleaner c = StartCleaner(pf.Path());
  std::vector<std::string> starts = RunUpdate(c);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].substr(starts[1].find(' ') + 1), "1.0.4.2") << "restarted although a copy failed";
  TUpdateNote note;
  // The restart can be seen before the updater is done, so the note is polled for and not read
  // once.
  EXPECT_TRUE(WaitFor([&] { return ReadUpdateNote(updates, note); }, 10000));
  EXPECT_EQ(note.FailedFiles, std::vector<int>{ID_LNG});
  ::SetEvent(releaseEvent.Get());
  ::WaitForSingleObject(holder.Get(), 10000);
  // Read after the holder has ended, so that its hold cannot get in the way of the test's own
  // reading.
  EXPECT_EQ(Installed(ID_LNG), before[ID_LNG]);
  EXPECT_EQ(VersionText(ReadLocalVersion(pf / "tarnix.exe")), "1.0.4.2");
  EXPECT_EQ(test::NamesIn(updates),
            (std::vector<std::string>{"lng.dll", "lng_dll.zip", "lng_dll.zip.sig", "update.note"}));
  CloseStartedCleaner(starts[1]);
}

TEST_F(UpdaterProgram, BadArgumentsEndAtOnceTouchingNothing) {
  Leave(ID_TARNIX, test::ReadAll(StandIn(2)), &publisher);
  // In turn: no handle, the handle 0, a handle that is no number, and a number although no cleaner
  // was started in this test. All four have to end with exit code 1.
  for (const std::wstring& args : {std::wstring(L"\"t\" \"c\" \"u\" \"r\""), std::wstring(L"\"t\" \"c\" \"u\" \"r\" 0"),
                                   std::wstring(L"\"t\" \"c\" \"u\" \"r\" abc"), std::wstring(L"\"t\" \"c\" \"u\" \"r\" 12345")}) {
    std::wstring cmd = L"\"" + Widen(pf / "update.bin") + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    THandle p(pi.hProcess), t(pi.hThread);
    // The program has to end by itself; a window waiting for somebody to close it would run into
    // this limit.
    ASSERT_EQ(::WaitForSingleObject(p.Get(), 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(p.Get(), &code);
    EXPECT_EQ(code, 1u);
  }
  EXPECT_EQ(Installed(ID_TARNIX), before[ID_TARNIX]);
  // Signed, newer files were ready to be copied, so their staying shows that the arguments are
  // checked before any copying.
  EXPECT_EQ(test::NamesIn(updates), (std::vector<std::string>{"tarnix.exe", "tarnix_exe.zip", "tarnix_exe.zip.sig"}));
}

}  // namespace
