// tarnix.exe started as a child process in program folders of the test's own: the fatal start-up
// boxes with their exact texts (misc.dll missing or of another version, no language file), a
// broken language file beside a good one, a second start that ends silently, the boxes of an
// unreadable options file and of the updater's note, and the program icon in every size.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "uForm.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Milliseconds allowed for a box, for the main window and for the end of a program. The waits
// return as soon as their condition holds, so the 30 seconds pass in full only in a run that
// fails.
const DWORD kTimeout = 30000;

// Joins suite and test name and turns everything but letters and digits into an underscore, so
// StartTest.NoLanguageFile becomes "StartTest_NoLanguageFile". It needs a running test, since
// current_test_info() is null outside one.
std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // isalnum is undefined for negative values, hence the cast before each call.
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Goes up two folders from the test program: from "C:\b\tests\tarnix\" to "C:\b\tests\" and then
// to "C:\b\". The backslash is taken off before each step, as ExtractFilePath would otherwise
// return the same folder. The result ends in a backslash, so callers append names directly.
std::string Build() { return ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder())))); }

// Sends WM_GETTEXT because GetWindowTextW does not read the text of a control in another process.
// A hung window costs at most five seconds and gives an empty string, as the buffer starts zeroed.
// Text beyond 2047 characters is cut off.
std::string TextOf(HWND h) {
  wchar_t buf[2048] = {};
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(h, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &got);
  return Narrow(buf);
}

// Search terms and results in one struct, since EnumWindows hands its callback a single LPARAM. A
// pid of 0 matches windows of every process.
struct TFind {
  DWORD pid;
  const wchar_t* cls;
  std::vector<HWND> found;
};

BOOL CALLBACK FindProc(HWND h, LPARAM lp) {
  TFind* f = reinterpret_cast<TFind*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 64);
  if ((!f->pid || pid == f->pid) && ::IsWindowVisible(h) && wcscmp(cls, f->cls) == 0) f->found.push_back(h);
  // TRUE keeps the enumeration going, so all matches are collected and not just the first.
  return TRUE;
}

// Finds visible top-level windows only; controls inside a window are not among them. EnumWindows
// makes its callbacks before it returns, so the address of the local f stays valid throughout.
std::vector<HWND> Windows(DWORD pid, const wchar_t* cls) {
  TFind f{pid, cls, {}};
  ::EnumWindows(FindProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Tests the condition before the clock, so it is evaluated at least once, even with a limit of 0.
// Callers use conditions with a side effect: the lambda stores the window it found for use after
// the wait.
bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!done()) {
    if (::GetTickCount64() > end) return false;
    ::Sleep(20);
  }
  return true;
}

// A program folder with tarnix.exe and what it loads, and the runs of the program in it.
class StartTest : public ::testing::Test {
 protected:
  StartTest() : dir_(TestName()) {}
  // Ends what still runs, for example after a failed ASSERT, and waits for it before closing the
  // handle. This body runs before the members are destroyed, so the children have been waited for
  // by the time dir_ goes. Exit code 99 cannot be taken for the 0 or 1 the tests expect.
  ~StartTest() override {
    for (HANDLE p : processes_) {
      if (::WaitForSingleObject(p, 0) == WAIT_TIMEOUT) ::TerminateProcess(p, 99);
      ::WaitForSingleObject(p, kTimeout);
      ::CloseHandle(p);
    }
  }

  // Takes a full source path and a target relative to the test's folder, and overwrites an
  // existing target. A failed ASSERT leaves only this helper; the calling test is marked as failed
  // but runs on.
  void Copy(const std::string& from, const std::string& to) {
    ASSERT_TRUE(::CopyFileW(WidePath(from).c_str(), WidePath(dir_ / to).c_str(), FALSE)) << from;
  }
  void Install(bool misc = true, bool languages = true) {
    for (const char* f : {"tarnix.exe", "lng.dll", "tnxres.dll", "delete.bin"}) Copy(Build() + f, f);
    if (misc) Copy(Build() + "misc.dll", "misc.dll");
    // Both folders are made even when no language files are wanted: CopyFileW creates no folders,
    // and some tests put their own files into "languages".
    for (const char* d : {"languages", "defines"}) ::CreateDirectoryW(WidePath(dir_ / d).c_str(), nullptr);
    for (const std::string& n : test::NamesIn(Build() + "defines")) Copy(Build() + "defines\\" + n, "defines\\" + n);
    if (languages)
      for (const std::string& n : test::NamesIn(Build() + "languages"))
        Copy(Build() + "languages\\" + n, "languages\\" + n);
  }

  // Starts the program with its own folder as current directory. The handle belongs to processes_
  // and is closed by the destructor, so callers must not close it. Each call overwrites pid_,
  // which AnswerBox and MainWindow search by.
  HANDLE Start() {
    // Quoted in case the path holds blanks, and kept in a modifiable string because CreateProcessW
    // may write into its command line.
    std::wstring cmd = L"\"" + WidePath(dir_ / "tarnix.exe") + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 WidePath(dir_.Path()).c_str(), &si, &pi));
    ::CloseHandle(pi.hThread);
    processes_.push_back(pi.hProcess);
    pid_ = pi.dwProcessId;
    return pi.hProcess;
  }
  DWORD ExitCode(HANDLE p) {
    EXPECT_EQ(::WaitForSingleObject(p, kTimeout), WAIT_OBJECT_0) << "the program does not end";
    // A start value no test expects, so a failed query is not read as a normal end.
    DWORD code = 0xFFFF;
    ::GetExitCodeProcess(p, &code);
    return code;
  }
  // The message box the program shows: its caption and text; then OK.
  void AnswerBox(std::string& caption, std::string& text) {
    HWND box = nullptr;
    // ASSERT_TRUE needs a function that returns void, which is why caption and text come back
    // through references. "#32770" is the window class of system dialogs, message boxes included.
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<HWND> w = Windows(pid_, L"#32770");
      box = w.empty() ? nullptr : w.front();
      return box != nullptr;
    }, kTimeout)) << "no message box";
    caption = TextOf(box);
    // The message text is the static control with id 0xFFFF. Both texts are read before OK is
    // posted, since the box closes after that.
    text = TextOf(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
  }
  // Returns null after a timeout, with the failure already recorded, so callers check the result
  // before using it. The caption is compared as well because the class name alone does not single
  // out the main window.
  HWND MainWindow() {
    HWND main = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      for (HWND h : Windows(pid_, L"TnxForm"))
        if (TextOf(h) == "Tarnix Pro") main = h;
      return main != nullptr;
    }, kTimeout)) << "no main window";
    return main;
  }
  // A control of the main window by its layout name, as the driver asks for it.
  std::string ControlText(HWND main, const std::string& name) {
    // A string pointer means nothing in another process, so the name travels as a global atom. The
    // atom can be deleted right after the send, which returns only once the window has answered or
    // the time is up.
    const ATOM atom = ::GlobalAddAtomW(Widen(name).c_str());
    DWORD_PTR id = 0;
    ::SendMessageTimeoutW(main, TForm::ControlIdMessage(), atom, 0, SMTO_ABORTIFHUNG, 5000, &id);
    ::GlobalDeleteAtom(atom);
    // An id of 0 covers both an unknown name and a timeout; the marker text then shows up in the
    // failed comparison.
    return id ? TextOf(::GetDlgItem(main, static_cast<int>(id))) : "<no control " + name + ">";
  }
  // Joins all trace files of the folder. The tests call it after the program has ended, when
  // nothing more is being written.
  std::string TraceText() {
    std::string all;
    for (const std::string& n : test::NamesIn(dir_ / "traces")) all += test::ReadAll(dir_ / ("traces\\" + n));
    return all;
  }

  test::TScratch dir_;
  std::vector<HANDLE> processes_;
  DWORD pid_ = 0;
};

TEST_F(StartTest, FatalBoxesOfMiscDll) {
  struct {
    const char* library;  // "" for none
    const char* text;
  } const cases[] = {
      {"", "Unable to load misc.dll library. Application will be closed."},
      {"tests\\misc_load_test\\badversion\\misc.dll", "Invalid misc.dll interface library. Reinstall application."},
      {"tests\\misc_load_test\\noexport\\misc.dll", "Unable to load misc.dll library. Application will be closed."},
  };
  Install(false);
  // The cases share one folder, so the library of the previous case is deleted first. That works
  // because ExitCode has waited for the previous process, which would otherwise still hold the
  // file.
  for (const auto& c : cases) {
    ::DeleteFileW(WidePath(dir_ / "misc.dll").c_str());
    if (*c.library) Copy(Build() + c.library, "misc.dll");
    HANDLE p = Start();
    std::string caption, text;
    AnswerBox(caption, text);
    EXPECT_EQ(caption, "Fatal error") << c.library;
    EXPECT_EQ(text, c.text) << c.library;
    EXPECT_EQ(ExitCode(p), 1u);
    EXPECT_TRUE(Windows(pid_, L"TnxForm").empty());
  }
}

TEST_F(StartTest, NoLanguageFile) {
  Install(true, false);
  // The only file in "languages", so the program finds a candidate, rejects it and has nothing to
  // fall back on.
  test::WriteAll(dir_ / "languages\\broken.lng", "not a language file");
  HANDLE p = Start();
  std::string caption, text;
  AnswerBox(caption, text);
  EXPECT_EQ(caption, "Tarnix - Error");
  EXPECT_EQ(text, "Cannot load language files! Contact support team!");
  EXPECT_EQ(ExitCode(p), 1u);
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("Language File: broken.lng"), std::string::npos);
  EXPECT_NE(trace.find("Language not loaded!"), std::string::npos);
  EXPECT_NE(trace.find("Cannot load language files! Contact support team!"), std::string::npos) << "traced as an error";
}

TEST_F(StartTest, BrokenLanguageFileBesideAGoodOne) {
  Install(true, false);
  Copy(Build() + "languages\\english.lng", "languages\\english.lng");
  test::WriteAll(dir_ / "languages\\broken.lng", "[1.0.0]\r\n[Texts]\r\nbbScan=Broken\r\n");  // no [Language]
  HANDLE p = Start();
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  // "Scan" and not "Broken": no text of the rejected file reached the window.
  EXPECT_EQ(ControlText(main, "bbScan"), "Scan");
  EXPECT_TRUE(Windows(pid_, L"#32770").empty()) << "no box for one broken file";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(p), 0u);
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("Language File: broken.lng"), std::string::npos);
  EXPECT_NE(trace.find("Language not loaded!"), std::string::npos);
  EXPECT_NE(trace.find("Language File: english.lng"), std::string::npos);
}

TEST_F(StartTest, SecondStartEndsSilently) {
  Install();
  HANDLE first = Start();
  // Kept because the second Start overwrites pid_.
  const DWORD firstPid = pid_;
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  HANDLE second = Start();
  const DWORD secondPid = pid_;
  // Within a few seconds, without a word, and the first window stays the only one.
  ASSERT_EQ(::WaitForSingleObject(second, 5000), WAIT_OBJECT_0);
  DWORD code = 0xFFFF;
  ::GetExitCodeProcess(second, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(Windows(secondPid, L"#32770").empty());
  int mains = 0;
  // A pid of 0 counts main windows of all processes, so a window opened by the second start would
  // raise the count to 2.
  for (HWND h : Windows(0, L"TnxForm"))
    if (TextOf(h) == "Tarnix Pro") ++mains;
  EXPECT_EQ(mains, 1);
  EXPECT_TRUE(::IsWindow(main));
  pid_ = firstPid;
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(first), 0u);
}

TEST_F(StartTest, UnreadableOptionsFileIsReported) {
  Install();
  test::WriteAll(dir_ / "tarnix.xml", "<application><options>broken");
  HANDLE p = Start();
  std::string caption, text;
  AnswerBox(caption, text);
  EXPECT_EQ(caption, "Tarnix Pro");
  // It names the file and where the copy that could not be read was kept.
  EXPECT_NE(text.find(dir_ / "tarnix.xml"), std::string::npos) << text;
  std::string kept;
  // The part of the name between prefix and suffix varies, so the copy is looked up by both ends.
  for (const std::string& n : test::NamesIn(dir_.Path()))
    if (StartsWith(n, "tarnix.xml.") && EndsWith(n, ".unreadable")) kept = n;
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(text.find(kept), std::string::npos) << text;
  EXPECT_EQ(test::ReadAll(dir_ / kept), "<application><options>broken");
  // The window then runs with the defaults.
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(p), 0u);
}

TEST_F(StartTest, UpdaterNoteIsShownOnceInTheUsersLanguage) {
  Install();
  ::CreateDirectoryW(WidePath(dir_ / "updates").c_str(), nullptr);
  // After the heading line, "notclosed" leads to the first sentence checked below and "failed"
  // with a file name to the second.
  test::WriteAll(dir_ / "updates\\update.note", "Tarnix update note 1\r\nnotclosed\r\nfailed english.lng\r\n");
  HANDLE p = Start();
  std::string caption, text;
  AnswerBox(caption, text);
  EXPECT_EQ(caption, "Tarnix Pro Update");
  EXPECT_NE(text.find("The last update could not be installed because Tarnix Pro did not close."), std::string::npos)
      << text;
  EXPECT_NE(text.find("These files could not be replaced at the last update: english.lng."), std::string::npos) << text;
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  // Checked while the program still runs: the note is removed at the start, not when the window
  // closes.
  EXPECT_FALSE(FileExists(dir_ / "updates\\update.note")) << "shown once";
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(ExitCode(p), 0u);
}

// The icon group the task bar, the title bar and Explorer take: one picture for each size.
TEST(ProgramIcon, EverySizeWindowsAsksFor) {
  // Mapped as data: the resources can be read without running any code of the program.
  HMODULE exe = ::LoadLibraryExW(WidePath(Build() + "tarnix.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  // The cast keeps the call valid when UNICODE is not defined and RT_GROUP_ICON is a narrow
  // pointer.
  HRSRC res = ::FindResourceW(exe, L"MAINICON", reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  ASSERT_NE(res, nullptr);
  const BYTE* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(exe, res)));
  ASSERT_NE(dir, nullptr);
  // GRPICONDIR: reserved, type, count; then 14-byte entries whose first byte is the width (0: 256).
  const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    // Entry i starts at 6 + 14 * i, so the third one (i = 2) has its width at byte 34.
    const BYTE w = dir[6 + i * 14];
    sizes.push_back(w == 0 ? 256 : w);
  }
  // Sorting makes the order in the file irrelevant; a size stored twice still fails the
  // comparison.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
  ::FreeLibrary(exe);
}

}  // namespace
}  // namespace tnx
