// delete.bin: the real program run on real files, free, read-only, held open by another process
// with and without delete sharing, and missing; its command-line parser and the long-path form.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "uDeleteArgs.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uTestFiles.h"
#include "uSysUtils.h"
#include "uUnicode.h"

using namespace tnx;

namespace {

// How long the cleaner waits for delete.bin before it gives up on it.
constexpr DWORD kCleanerWaitMs = 2500;

struct TRun {
  DWORD exitCode = 0xFFFFFFFF;
  // delete.bin's own life, from its creation to its exit as the system records them: what it
  // spends itself, without the time a loaded machine takes to start it or to notice its end.
  DWORD lifeMs = 0;
};

// Starts delete.bin as the cleaner does: "delete.bin" + blank + quoted path. It is waited for far
// longer than the cleaner would, so that its own answer is seen even on a loaded machine.
TRun RunDelete(const std::string& args) {
  std::string program = ProgramFolder() + "delete.bin";
  // The cleaner passes the path as Unicode.
  std::wstring cmd = Widen("delete.bin " + args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  TRun r;
  if (!::CreateProcessW(Widen(program).c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start delete.bin: " << ::GetLastError();
    return r;
  }
  THandle process(pi.hProcess), thread(pi.hThread);
  if (::WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.Get(), 99);
    ADD_FAILURE() << "delete.bin did not end";
  }
  ::GetExitCodeProcess(process.Get(), &r.exitCode);
  FILETIME created, exited, kernel, user;
  if (::GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) {
    const auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    r.lifeMs = static_cast<DWORD>((ticks(exited) - ticks(created)) / 10000);
  }
  return r;
}

std::string Quoted(const std::string& p) { return "\"" + p + "\""; }

bool Exists(const std::string& p) { return ::GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

class DeleteBin : public ::testing::Test {
 protected:
  // A blank in the folder's name: the path reaches delete.bin quoted.
  DeleteBin() : scratch_("delete bin", test::TScratch::USER_TEMP), folder_(scratch_.Path()) {}
  std::string File(const std::string& name, const std::string& content = "locked data") {
    std::string p = folder_ + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  // Another process holding `path` open until `holdMs` pass or Release().
  struct THolder {
    THandle process, ready, release;
  };
  void Hold(THolder& h, const std::string& path, bool deleteSharing, DWORD holdMs) {
    std::string readyName = StrFormat("tnx.delete.ready.%lu.%d", ::GetCurrentProcessId(), ++serial_);
    std::string releaseName = StrFormat("tnx.delete.release.%lu.%d", ::GetCurrentProcessId(), serial_);
    h.ready.Reset(::CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
    h.release.Reset(::CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str()));
    std::string cmd = StrFormat("holdfile \"%s\" %s %s %s %lu", path.c_str(), deleteSharing ? "share" : "noshare",
                                readyName.c_str(), releaseName.c_str(), static_cast<unsigned long>(holdMs));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessA((ProgramFolder() + "holdfile.exe").c_str(), &cmd[0], nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &si, &pi));
    ::CloseHandle(pi.hThread);
    h.process.Reset(pi.hProcess);
    HANDLE both[2] = {h.ready.Get(), h.process.Get()};
    ASSERT_EQ(::WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0) << "holder did not open the file";
  }
  void Release(THolder& h) {
    ::SetEvent(h.release.Get());
    ::WaitForSingleObject(h.process.Get(), 10000);
  }

  test::TScratch scratch_;
  std::string folder_;
  int serial_ = 0;
};

// Names outside every code page and a path of more than 300 characters.
TEST_F(DeleteBin, RemovesUnicodeNamesAndLongPaths) {
  std::string deep = folder_;
  for (int i = 0; deep.size() < 300; ++i) {
    deep += std::string(80, static_cast<char>('a' + i)) + "\xE6\x97\xA5\\";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(deep).c_str(), nullptr)) << deep;
  }
  for (const std::string& f : {folder_ + "\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88 index.dat",
                               folder_ + "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82-\xF0\x9F\x98\x80.dat",
                               deep + "index.dat"}) {
    {
      THandle h(::CreateFileW(WidePath(f).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      ASSERT_TRUE(h.Valid()) << f;
    }
    TRun r = RunDelete(Quoted(f));
    EXPECT_EQ(r.exitCode, 1u) << f;
    EXPECT_EQ(::GetFileAttributesW(WidePath(f).c_str()), INVALID_FILE_ATTRIBUTES) << f;
  }
  for (std::string d = deep; d.size() > folder_.size(); d = ExtractFilePath(ExcludeTrailingBackslash(d)))
    ::RemoveDirectoryW(WidePath(ExcludeTrailingBackslash(d)).c_str());
}

// What a path leads to other than the file it names stays: the target of a file link made from
// the Linux side (c:\tnx-hostile\, tests/console/CMakeLists.txt), the fresh file a short name
// now reaches, and the device behind a device name, whose file goes instead.
TEST_F(DeleteBin, RemovesOnlyTheFileItNames) {
  const std::string link = "c:\\tnx-hostile\\flink\\junk\\flink.tmp";
  ASSERT_EQ(test::ReadAll(link), "thesis-content") << "link fixture";
  EXPECT_EQ(RunDelete(Quoted(link)).exitCode, 7u);
  EXPECT_EQ(test::ReadAll("c:\\tnx-hostile\\keep\\thesis.doc"), "thesis-content");

  const std::string keeper = File("Important keeper report.tmp", "keeper");
  wchar_t shortName[MAX_PATH] = {};
  ASSERT_GT(::GetShortPathNameW(WidePath(keeper).c_str(), shortName, MAX_PATH), 0u);
  EXPECT_EQ(RunDelete(Quoted(Narrow(shortName))).exitCode, 7u) << Narrow(shortName);
  EXPECT_EQ(test::ReadAll(keeper), "keeper");

  const std::string device = "\\\\?\\" + folder_ + "AUX.tmp";
  test::WriteAll(device, "junk");
  EXPECT_EQ(RunDelete(Quoted(folder_ + "AUX.tmp")).exitCode, 1u);
  EXPECT_FALSE(Exists(device));
  EXPECT_EQ(test::ReadAll("\\\\.\\aux"), "decoy aux\n") << "the device keeps its decoy";
}

TEST_F(DeleteBin, RemovesAFreeFile) {
  std::string f = File("index.dat");
  TRun r = RunDelete(Quoted(f));
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_FALSE(Exists(f));
}

TEST_F(DeleteBin, RemovesAReadOnlyFile) {
  std::string f = File("ro.dat");
  ::SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(RunDelete(Quoted(f)).exitCode, 1u);
  EXPECT_FALSE(Exists(f));
}

TEST_F(DeleteBin, RemovesAFileHeldWithDeleteSharingOnceTheHolderLetsGo) {
  std::string f = File("shared.dat");
  THolder h;
  Hold(h, f, true, 600);  // the holder closes the file on its own while delete.bin waits
  TRun r = RunDelete(Quoted(f));
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_FALSE(Exists(f));
  EXPECT_LT(r.lifeMs, kCleanerWaitMs);
  Release(h);
}

TEST_F(DeleteBin, NeverReportsGoneWhileAHolderKeepsTheName) {
  std::string f = File("kept.dat");
  THolder h;
  Hold(h, f, true, INFINITE);  // until released: delete.bin must answer while it holds
  TRun r = RunDelete(Quoted(f));
  EXPECT_EQ(::WaitForSingleObject(h.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the holder still holds";
  EXPECT_LT(r.lifeMs, kCleanerWaitMs) << "its answer comes within the cleaner's wait";
  // Windows 10 removes the name at once; older Windows and Wine keep it until the holder
  // closes. Whatever the system does, 1 means the file is gone.
  EXPECT_EQ(r.exitCode == 1u, !Exists(f)) << "exit code " << r.exitCode;
  Release(h);
  EXPECT_FALSE(Exists(f)) << "the deletion takes effect when the holder closes";
}

TEST_F(DeleteBin, FailsOnAFileHeldWithoutDeleteSharingAndKeepsIt) {
  std::string f = File("noshare.dat", "must survive");
  THolder h;
  Hold(h, f, false, INFINITE);
  TRun r = RunDelete(Quoted(f));
  EXPECT_NE(r.exitCode, 1u);
  EXPECT_TRUE(Exists(f));
  EXPECT_LT(r.lifeMs, kCleanerWaitMs);
  Release(h);
  std::ifstream in(f, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "must survive");
}

TEST_F(DeleteBin, ReportsAMissingFileAsNotRemoved) {
  TRun r = RunDelete(Quoted(folder_ + "missing.dat"));
  EXPECT_EQ(r.exitCode, 3u);
  EXPECT_EQ(RunDelete(Quoted("C:\\tnx-no-such-folder\\missing.dat")).exitCode, 3u);
}

TEST_F(DeleteBin, LeavesFoldersAlone) {
  std::string d = folder_ + "sub";
  ::CreateDirectoryA(d.c_str(), nullptr);
  EXPECT_EQ(RunDelete(Quoted(d)).exitCode, 4u);
  EXPECT_TRUE(Exists(d));
}

TEST_F(DeleteBin, RefusesBadCommandLines) {
  std::string f = File("keep.dat");
  for (const std::string& args : {std::string(), Quoted("keep.dat"), Quoted(f) + " " + Quoted(f),
                                  Quoted(folder_ + "*.dat"), "\"" + f}) {
    EXPECT_EQ(RunDelete(args).exitCode, 2u) << args;
  }
  EXPECT_TRUE(Exists(f));
}

struct TArgCase {
  const char* line;
  bool ok;
  const char* path;
};

class DeleteArgs : public ::testing::TestWithParam<TArgCase> {};

TEST_P(DeleteArgs, TakeOneFullPath) {
  const std::wstring line = Widen(GetParam().line);
  wchar_t path[DELETE_PATH_CAPACITY];
  EXPECT_EQ(ParseDeleteCommandLine(line.c_str(), path, DELETE_PATH_CAPACITY), GetParam().ok) << GetParam().line;
  EXPECT_EQ(Narrow(path), GetParam().ok ? GetParam().path : "") << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteArgs,
    ::testing::Values(TArgCase{"delete.bin \"c:\\a b\\index.dat\"", true, "c:\\a b\\index.dat"},
                      TArgCase{"\"T:\\x y\\delete.bin\"   \"C:\\index.dat\"  ", true, "C:\\index.dat"},
                      TArgCase{"delete.bin C:\\plain.dat", true, "C:\\plain.dat"},
                      TArgCase{"delete.bin \"\\\\server\\share\\f.dat\"", true, "\\\\server\\share\\f.dat"},
                      TArgCase{"delete.bin", false, ""}, TArgCase{"delete.bin \"\"", false, ""},
                      TArgCase{"delete.bin \"c:\\a\" \"c:\\b\"", false, ""},
                      TArgCase{"delete.bin \"c:\\a\\\"", false, ""}, TArgCase{"delete.bin \"a.dat\"", false, ""},
                      TArgCase{"delete.bin \"c:\\*.dat\"", false, ""},
                      TArgCase{"delete.bin \"c:\\f.dat:stream\"", false, ""},
                      TArgCase{"delete.bin \"\\\\?\\c:\\f.dat\"", false, ""},
                      TArgCase{"delete.bin \"c:\\unterminated", false, ""},
                      TArgCase{"delete.bin \"c:\\<a>.dat\"", false, ""},
                      TArgCase{"delete.bin \"c:\\\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.dat\"", true,
                               "c:\\\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.dat"}));

// A path that does not fit the buffer is refused, not cut: the file removed must be the one named.
TEST(DeleteArgsBuffer, RefusesWhatDoesNotFit) {
  const std::wstring line = L"delete.bin \"c:\\" + std::wstring(40, L'x') + L".dat\"";
  wchar_t path[48];  // the 47 characters of the path and its terminator
  EXPECT_FALSE(ParseDeleteCommandLine(line.c_str(), path, 47));
  EXPECT_EQ(path[0], L'\0');
  EXPECT_TRUE(ParseDeleteCommandLine(line.c_str(), path, 48));
}

// The long-path form: a full path from the classic limit on gets its prefix, a shorter one or a
// relative one stays as it is, and what does not fit is refused.
struct TLongCase {
  std::wstring path;
  std::wstring expected;
};

class DeleteLongPath : public ::testing::TestWithParam<TLongCase> {};

TEST_P(DeleteLongPath, PrefixedFromTheClassicLimitOn) {
  wchar_t out[DELETE_PATH_CAPACITY + 8];
  ASSERT_TRUE(LongPathForm(GetParam().path.c_str(), out, DELETE_PATH_CAPACITY + 8));
  EXPECT_EQ(std::wstring(out), GetParam().expected);
}

const std::wstring kLong(DELETE_CLASSIC_PATH_LIMIT, L'a');
const std::wstring kShort(DELETE_CLASSIC_PATH_LIMIT - 8, L'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteLongPath,
    ::testing::Values(TLongCase{L"c:\\" + kShort, L"c:\\" + kShort},
                      TLongCase{L"c:\\" + kLong, L"\\\\?\\c:\\" + kLong},
                      TLongCase{L"C:/" + kLong + L"/f.dat", L"\\\\?\\C:\\" + kLong + L"\\f.dat"},
                      TLongCase{L"\\\\server\\share\\" + kLong, L"\\\\?\\UNC\\server\\share\\" + kLong},
                      TLongCase{L"relative\\" + kLong, L"relative\\" + kLong}));

TEST(DeleteLongPathBuffer, RefusesWhatDoesNotFit) {
  const std::wstring path = L"c:\\" + kLong;
  wchar_t out[DELETE_CLASSIC_PATH_LIMIT + 8];
  EXPECT_FALSE(LongPathForm(path.c_str(), out, DELETE_CLASSIC_PATH_LIMIT + 4));
  EXPECT_TRUE(LongPathForm(path.c_str(), out, DELETE_CLASSIC_PATH_LIMIT + 8));
}

}  // namespace
