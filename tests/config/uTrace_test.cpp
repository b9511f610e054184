// Trace log: file naming, byte layout of header, lines and footer, level filter, day roll-over,
// purge of old files, share mode and the non-blocking lock.
#include "uTrace.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uUtf8.h"
#include "uTestFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// 80 times the » sign, in UTF-8 as the whole file is.
std::string RuleText() {
  // Each pass adds one two-byte sequence, so the result is 160 bytes long for 80 characters.
  // Anything that counts in bytes must allow for that.
  std::string r;
  for (int i = 0; i < 80; ++i) r += "\xC2\xBB";
  return r;
}
// Built once during static initialisation. Header and Footer both wrap their text in it, so a
// change to the rule shifts every exact file comparison below.
const std::string kRule = RuleText();

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s, int ms) {
  return DateTimeToSystemTime(EncodeDateTime(y, mo, d, h, mi, s, ms));
}

// A clock the test sets. It can be armed to hold one thread inside its n-th reading, which is
// how a test keeps the log's lock taken: the log reads the clock under its lock for the day check.
class TTestClock {
 public:
  // The clock stands still between calls to Set, which lets tests predict stamps down to the
  // millisecond.
  explicit TTestClock(SYSTEMTIME now) : now_(now) {}
  void Set(SYSTEMTIME now) {
    std::lock_guard<std::mutex> g(m_);
    now_ = now;
  }
  // Arms a single hold. The count restarts at zero here, so nthRead is counted from this call and
  // not from the start of the test. The two event handles are borrowed: the caller has to keep
  // them open until the held thread has moved on.
  void HoldThread(DWORD thread, int nthRead, HANDLE entered, HANDLE release) {
    std::lock_guard<std::mutex> g(m_);
    holdThread_ = thread;
    holdAt_ = nthRead;
    reads_ = 0;
    entered_ = entered;
    release_ = release;
  }
  // Time and handles are copied under m_, but the wait happens after m_ is released. If the held
  // thread slept with m_ taken, other threads would block on the clock itself and the lock test
  // would measure the wrong lock.
  SYSTEMTIME Read() {
    HANDLE entered = nullptr, release = nullptr;
    SYSTEMTIME now;
    {
      std::lock_guard<std::mutex> g(m_);
      // Taken before any wait, so a held thread returns the time at which it entered, even if Set
      // is called meanwhile.
      now = now_;
      // The thread test comes first, so readings by other threads do not advance the count. With
      // nthRead 2, the first reading makes reads_ 1 and passes, and the second makes it 2 and
      // holds.
      if (holdThread_ == ::GetCurrentThreadId() && ++reads_ == holdAt_) {
        entered = entered_;
        release = release_;
        // Disarms the hold, since no running thread has the id 0. Later readings by the same
        // thread pass straight through.
        holdThread_ = 0;
      }
    }
    // Signals that the thread has arrived, then waits for at most ten seconds, so a test that
    // fails to release it does not hang the run.
    if (entered) {
      ::SetEvent(entered);
      ::WaitForSingleObject(release, 10000);
    }
    return now;
  }
  // The returned function keeps a bare pointer to this clock, so the clock must outlive every log
  // that was given it.
  TTrace::TClock Fn() {
    return [this] { return Read(); };
  }

 private:
  std::mutex m_;
  SYSTEMTIME now_;
  DWORD holdThread_ = 0;
  int holdAt_ = 0;
  int reads_ = 0;
  HANDLE entered_ = nullptr;
  HANDLE release_ = nullptr;
};

// Formats with the user's regional settings instead of a fixed pattern, so the expected text
// follows the machine the tests run on.
std::string LocaleBanner(const char* label, const SYSTEMTIME& st) {
  char d[128], t[128];
  ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, d, sizeof d);
  ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, t, sizeof t);
  return std::string(label) + d + " - " + t;
}

// Expected bytes of a header, ending in an empty line before the first entry. Level 7 gives "LOG
// Level: 7 [LVL_TRASH]". The program name is fixed, so this fits only logs made for tarnix.exe.
std::string Header(const std::string& version, int level, const std::string& levelName, const SYSTEMTIME& st) {
  return kRule + "\r\n" + "tarnix.exe, v" + version + "\r\n" + StrFormat("LOG Level: %d [", level) + levelName +
         "]\r\n" + LocaleBanner("LOG Start: ", st) + "\r\n\r\n";
}

// Starts with a line break of its own, which leaves an empty line between the last entry and the
// end banner.
std::string Footer(const SYSTEMTIME& st) { return "\r\n" + LocaleBanner("LOG End: ", st) + "\r\n" + kRule + "\r\n"; }

// The text starts at a fixed offset: "[06] " is 5 characters, the time 10, three blanks, and the
// thread id in eight hex digits with brackets and blank 11, together 29. The interleaving test
// relies on that number.
std::string Line(int level, const char* hhnnsszzz, DWORD thread, const std::string& text) {
  return StrFormat("[%.2d] %s   [%.8lX] ", level, hhnnsszzz, static_cast<unsigned long>(thread)) + text + "\r\n";
}

// Default time of the fixture's clock. It shows up as 20090115 in file names and as 134502.123 in
// lines.
const SYSTEMTIME kMidday = At(2009, 1, 15, 13, 45, 2, 123);

// Each test gets a folder of its own that stands in for the program folder.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For parameterised tests both parts contain a slash, such as "Levels/TraceLevelTest" and a
    // test name ending in "/0". Windows would read a slash as a folder separator, so the loop
    // below turns each into an underscore.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // Shared by the tests, so it may exist already; the result of creating it is therefore not
    // checked.
    root_ = ProgramFolder() + "work\\";
    ::CreateDirectoryA(root_.c_str(), nullptr);
    folder_ = root_ + name + "\\";
    // Clears what an aborted earlier run may have left. CreateDirectoryA fails on an existing
    // folder, so without this the assertion below would stop the test.
    RemoveTree(folder_);
    ASSERT_TRUE(::CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
    // Just a path: no such file is created here. That is why the expected headers show ?.?.?.? as
    // the version.
    program_ = folder_ + "tarnix.exe";
    // Not created here either. Tests that need files in place before the log starts create this
    // folder themselves.
    traces_ = folder_ + "traces\\";
  }
  void TearDown() override {
    // Logs are locals of the test bodies and are gone by now, so their files are closed and can be
    // deleted.
    RemoveTree(folder_);
    ::RemoveDirectoryA(root_.c_str());  // only once empty
  }
  // The constructor already reads the clock for the file name and, with a retention above zero,
  // purges old files. Set the clock and place any old files before calling this.
  std::unique_ptr<TTrace> Make(int level, bool perRun, int retention = 0, const std::string& suffix = "") {
    return std::make_unique<TTrace>(program_, level, perRun, "traces", suffix, retention, nullptr, clock_.Fn());
  }

  // A member of the fixture, so it outlives the logs that the test bodies create and that read it.
  TTestClock clock_{kMidday};
  std::string root_, folder_, program_, traces_;
};

TEST_F(TraceTest, FirstLineCreatesFolderAndFileWithHeaderBeforeIt) {
  auto trace = Make(LVL_TRASH, true);
  EXPECT_TRUE(DirectoryExists(traces_));  // the folder is made with the name
  EXPECT_EQ(trace->FileName(), traces_ + "tarnix.20090115-134502-123.txt");
  EXPECT_EQ(trace->DayStamp(), "20090115");
  EXPECT_FALSE(FileExists(trace->FileName()));
  EXPECT_FALSE(trace->Started());

  trace->Log(LVL_DEBUG, "Loading languages...");
  EXPECT_TRUE(trace->Started());
  const DWORD me = ::GetCurrentThreadId();
  // The two levels differ on purpose: 7 in the header is the level of the log, 6 in the line is
  // the level of that entry.
  const std::string expected =
      Header("?.?.?.?", 7, "LVL_TRASH", kMidday) + Line(6, "134502.123", me, "Loading languages...");
  // Compared while the log still has the file open, so a line must be readable as soon as Log
  // returns.
  EXPECT_EQ(ReadAll(trace->FileName()), expected);

  // A later hour of the same day, so no new file is due.
  clock_.Set(At(2009, 1, 15, 20, 0, 0, 5));
  trace->Log(LVL_EXCEPT, "##### EXCEPTION: boom");
  trace->Stop();
  EXPECT_FALSE(trace->Started());
  // The header keeps the time at which the file was opened, while the new line and the footer
  // carry the later one.
  EXPECT_EQ(ReadAll(trace->FileName()), expected + Line(1, "200000.005", me, "##### EXCEPTION: boom") +
                                            Footer(At(2009, 1, 15, 20, 0, 0, 5)));
  trace.reset();  // a stopped log writes no second footer
  EXPECT_EQ(NamesIn(traces_), std::vector<std::string>{"tarnix.20090115-134502-123.txt"});
}

TEST_F(TraceTest, LevelZeroCreatesNoFile) {
  auto trace = Make(LVL_NONE, true);
  // The loop includes level 0 itself: a line of level 0 is not written although it does not exceed
  // the log's level.
  for (int level = LVL_NONE; level <= LVL_TRASH; ++level) trace->Log(level, "never");
  trace->LogRaw("never");
  // On an open log a new retention leaves a line in the file; here it must not bring a file into
  // being.
  trace->SetRetention(3);
  trace.reset();
  EXPECT_TRUE(NamesIn(traces_).empty());
}

struct TLevelCase {
  int traceLevel;
  int lineLevel;
  bool written;
};

class TraceLevelTest : public TraceTest, public ::testing::WithParamInterface<TLevelCase> {};

TEST_P(TraceLevelTest, LineWrittenOnlyUpToTheCurrentLevel) {
  const TLevelCase& c = GetParam();
  auto trace = Make(c.traceLevel, false);
  trace->Log(c.lineLevel, "the line");
  // The file's existence is checked as well as its text, because a line that is filtered out must
  // not open the file and write a header.
  EXPECT_EQ(FileExists(trace->FileName()), c.written);
  EXPECT_EQ(ReadAll(trace->FileName()).find("the line") != std::string::npos, c.written);
}

// Lower numbers are more important. The pairs cover both sides of the limit: 6 in a log of level 6
// is written, 7 is not.
INSTANTIATE_TEST_SUITE_P(Levels, TraceLevelTest,
                         ::testing::Values(TLevelCase{6, 7, false}, TLevelCase{6, 6, true}, TLevelCase{6, 1, true},
                                           TLevelCase{1, 2, false}, TLevelCase{7, 7, true}));

struct TNameCase {
  bool perRun;
  const char* suffix;
  const char* name;
};

class TraceNameTest : public TraceTest, public ::testing::WithParamInterface<TNameCase> {};

TEST_P(TraceNameTest, NameCarriesTheStampAndSuffix) {
  const TNameCase& c = GetParam();
  // Single-digit fields show the zero padding: month 3 becomes 03 and 7 milliseconds become 007.
  // The clock is set before the log is made because the stamp is taken on construction.
  clock_.Set(At(2009, 3, 7, 4, 5, 6, 7));
  auto trace = Make(LVL_DEBUG, c.perRun, 0, c.suffix);
  EXPECT_EQ(trace->FileName(), traces_ + c.name);
  EXPECT_EQ(trace->DayStamp(), "20090307");
}

// A log per run adds time and milliseconds to the day. A suffix goes before the extension with a
// dash of its own, and an empty one adds no dash.
INSTANTIATE_TEST_SUITE_P(Names, TraceNameTest,
                         ::testing::Values(TNameCase{true, "", "tarnix.20090307-040506-007.txt"},
                                           TNameCase{false, "", "tarnix.20090307.txt"},
                                           TNameCase{true, "x", "tarnix.20090307-040506-007-x.txt"},
                                           TNameCase{false, "scan", "tarnix.20090307-scan.txt"}));

TEST_F(TraceTest, ProgramFileWithoutFolderTakesTheModulesName) {
  // With no folder in the path, both the folder and the base name come from the running module,
  // hence trace_test and not tarnix. The log folder then lies outside the fixture's own, so the
  // test removes it itself.
  TTrace trace("tarnix.exe", LVL_DEBUG, false, "traces_module", "", 0, nullptr, clock_.Fn());
  EXPECT_EQ(trace.FileName(), ProgramFolder() + "traces_module\\trace_test.20090115.txt");
  RemoveTree(ProgramFolder() + "traces_module\\");
}

TEST_F(TraceTest, ExistingDailyFileIsAppendedTo) {
  ASSERT_TRUE(::CreateDirectoryA(traces_.c_str(), nullptr));
  WriteAll(traces_ + "tarnix.20090115.txt", "earlier run\r\n");
  auto trace = Make(LVL_DEBUG, false);
  trace->Log(LVL_DEBUG, "second run");
  const std::string text = ReadAll(trace->FileName());
  // A daily file collects several runs, so the new header follows the earlier content instead of
  // replacing it.
  EXPECT_EQ(text, "earlier run\r\n" + Header("?.?.?.?", 6, "LVL_DEBUG", kMidday) +
                      Line(6, "134502.123", ::GetCurrentThreadId(), "second run"));
}

TEST_F(TraceTest, RawLinesLevelAndRetentionChanges) {
  auto trace = Make(LVL_TRASH, false);
  // A raw line does not open the file, so this text is lost and must be missing from the
  // comparison at the end.
  trace->LogRaw("before any line");
  trace->SetLevel(LVL_NOTICE);  // changes the level though nothing is written
  EXPECT_EQ(trace->GetLevel(), LVL_NOTICE);
  EXPECT_FALSE(FileExists(trace->FileName()));

  trace->Log(LVL_NOTICE, "first");
  trace->SetLevel(LVL_DEBUG);
  // Retention is limited to 0 to 16, so 20 becomes 16 and -3 becomes 0. The lines in the file show
  // the limited value, not the one passed in.
  trace->SetRetention(20);
  EXPECT_EQ(trace->Retention(), 16);
  trace->SetRetention(-3);
  EXPECT_EQ(trace->Retention(), 0);
  trace->LogRaw("raw text");
  // The header says 5 because that was the level when the first line opened the file; the change
  // to 6 appears as a line after it. Raw text has no level, time or thread prefix.
  EXPECT_EQ(ReadAll(trace->FileName()), Header("?.?.?.?", 5, "LVL_NOTICE", kMidday) +
                                            Line(5, "134502.123", ::GetCurrentThreadId(), "first") +
                                            "Level: 6\r\nRetention #: 16\r\nRetention #: 0\r\nraw text\r\n");
}

TEST_F(TraceTest, LevelOutsideTheNamedRangeIsTakenAsNone) {
  auto trace = Make(9, false);
  EXPECT_EQ(trace->GetLevel(), LVL_NONE);
  // Moves away from LVL_NONE first, so the next check can tell a reset to none from a call that
  // was ignored.
  trace->SetLevel(LVL_DEBUG);
  trace->SetLevel(-1);
  EXPECT_EQ(trace->GetLevel(), LVL_NONE);
  trace->SetLevel(8);
  EXPECT_EQ(trace->GetLevel(), LVL_NONE);
  EXPECT_EQ(LevelName(8), "");
  EXPECT_EQ(LevelName(LVL_WARNING), "LVL_WARNING");
}

TEST_F(TraceTest, MidnightClosesTheOpenFileAndStartsTheNextDay) {
  const SYSTEMTIME before = At(2009, 1, 15, 23, 59, 59, 900);
  const SYSTEMTIME after = At(2009, 1, 16, 0, 0, 0, 50);
  clock_.Set(before);
  auto trace = Make(LVL_DEBUG, true);
  trace->Log(LVL_DEBUG, "late");
  // Kept now, because FileName moves on to the new file once the day changes.
  const std::string oldFile = trace->FileName();

  clock_.Set(after);
  trace->Log(LVL_DEBUG, "early");
  const DWORD me = ::GetCurrentThreadId();
  // The day change is noticed when the next line is logged, so the old file's footer carries the
  // time of that line, 50 ms past midnight, and not the end of the old day.
  EXPECT_EQ(ReadAll(oldFile), Header("?.?.?.?", 6, "LVL_DEBUG", before) + Line(6, "235959.900", me, "late") +
                                  Footer(after));
  EXPECT_EQ(trace->FileName(), traces_ + "tarnix.20090116-000000-050.txt");
  EXPECT_EQ(trace->DayStamp(), "20090116");
  EXPECT_EQ(ReadAll(trace->FileName()),
            Header("?.?.?.?", 6, "LVL_DEBUG", after) + Line(6, "000000.050", me, "early"));
}

TEST_F(TraceTest, FirstLineAfterMidnightWithNoFileOpenGoesToTheNewDay) {
  clock_.Set(At(2009, 1, 15, 23, 0, 0, 0));
  auto trace = Make(LVL_DEBUG, false);
  EXPECT_EQ(trace->FileName(), traces_ + "tarnix.20090115.txt");
  const SYSTEMTIME after = At(2009, 1, 16, 0, 30, 0, 0);
  clock_.Set(after);
  trace->Log(LVL_DEBUG, "next day");
  // The name made for the 15th was dropped before any file was opened under it, so that day leaves
  // no empty file behind.
  EXPECT_EQ(NamesIn(traces_), std::vector<std::string>{"tarnix.20090116.txt"});
  EXPECT_EQ(ReadAll(traces_ + "tarnix.20090116.txt"),
            Header("?.?.?.?", 6, "LVL_DEBUG", after) + Line(6, "003000.000", ::GetCurrentThreadId(), "next day"));
}

TEST_F(TraceTest, RetentionKeepsTheNewestFilesOnly) {
  ASSERT_TRUE(::CreateDirectoryA(traces_.c_str(), nullptr));
  // Oldest first. The upper-case name must count as this program's file too, as it is among the
  // three expected to be deleted.
  const char* eight[] = {"tarnix.20090101-100000-000.txt", "TARNIX.20090102-100000-000.txt",
                         "tarnix.20090103-100000-000.txt", "tarnix.20090104-100000-000.txt",
                         "tarnix.20090105-100000-000.txt", "tarnix.20090106-100000-000.txt",
                         "tarnix.20090107-100000-000.txt", "tarnix.20090108-100000-000.txt"};
  for (const char* n : eight) WriteAll(traces_ + n, "x");
  // Not trace files of this program, or not plain files: never counted, never deleted.
  WriteAll(traces_ + "other.20080101.txt", "x");
  WriteAll(traces_ + "tarnix.20080101.log", "x");
  // A Windows search for *.txt can also return longer extensions through their short names, so
  // this one checks that the extension is matched exactly.
  WriteAll(traces_ + "tarnix.20080101.txtx", "x");
  // Dated before all eight, so it would be the first to go if hidden files were counted.
  WriteAll(traces_ + "tarnix.20080102.txt", "hidden");
  ::SetFileAttributesA((traces_ + "tarnix.20080102.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(::CreateDirectoryA((traces_ + "tarnix.20080103.txt").c_str(), nullptr));
  // The other program's file, the .log, the .txtx, the hidden file and the folder.
  const size_t others = 5;

  auto trace = Make(LVL_DEBUG, true, 0);  // 0 keeps all
  EXPECT_EQ(NamesIn(traces_).size(), 8 + others);
  trace->SetRetention(-3);
  EXPECT_EQ(NamesIn(traces_).size(), 8 + others);

  // Purges on construction: of the eight, the three oldest go. The new log has no file yet, so it
  // does not use up one of the five places.
  auto five = Make(LVL_DEBUG, true, 5);
  std::vector<std::string> left = NamesIn(traces_);
  EXPECT_EQ(left.size(), 5 + others);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(FileExists(traces_ + eight[i])) << eight[i];
  for (int i = 3; i < 8; ++i) EXPECT_TRUE(FileExists(traces_ + eight[i])) << eight[i];
  EXPECT_TRUE(FileExists(traces_ + "tarnix.20080102.txt"));
  EXPECT_TRUE(DirectoryExists(traces_ + "tarnix.20080103.txt"));

  // The current file is the newest and survives a retention of one.
  five->Log(LVL_DEBUG, "current");
  // Purges at once on an open log. The current file is stamped 20090115, after the last of the
  // eight, so it takes the single place.
  five->SetRetention(1);
  EXPECT_TRUE(FileExists(five->FileName()));
  EXPECT_FALSE(FileExists(traces_ + eight[7]));
}

// The cleaner and the console program keep their logs in the same folder; each purge counts and
// deletes only the files of its own program, however many the other one has written.
struct TPurgeCase {
  const char* program;  // the program whose log purges
  const char* own;      // the base name of its files
  const char* other;    // the other program's base name
};

class TracePurgeTest : public TraceTest, public ::testing::WithParamInterface<TPurgeCase> {};

TEST_P(TracePurgeTest, KeepsTheOtherProgramsLogs) {
  const TPurgeCase& c = GetParam();
  ASSERT_TRUE(::CreateDirectoryA(traces_.c_str(), nullptr));
  std::vector<std::string> own, other;
  for (int day = 1; day <= 6; ++day) {
    own.push_back(StrFormat("%s.200901%02d-100000-000.txt", c.own, day));
    // The other program's files sort before and after this program's.
    other.push_back(StrFormat("%s.200812%02d-100000-000.txt", c.other, day));
    other.push_back(StrFormat("%s.200902%02d-100000-000.txt", c.other, day));
  }
  for (const std::string& n : own) WriteAll(traces_ + n, "own");
  for (const std::string& n : other) WriteAll(traces_ + n, "other");
  // Names that start with the base name but are no log of this program.
  const char* strangers[] = {"tarnixcx.20090101-100000-000.txt", "tarnix-old.20090101.txt", "tarnix.txt"};
  for (const char* n : strangers) WriteAll(traces_ + n, "x");

  auto trace = std::make_unique<TTrace>(folder_ + c.program, LVL_DEBUG, true, "traces", "", 2, nullptr, clock_.Fn());
  // A retention of 2 keeps days 5 and 6, which are the indexes 4 and 5.
  for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(FileExists(traces_ + own[i]), i >= 4) << own[i];
  for (const std::string& n : other) EXPECT_TRUE(FileExists(traces_ + n)) << n;
  for (const char* n : strangers) EXPECT_TRUE(FileExists(traces_ + n)) << n;
  // The current file of this run is the newest of its own and survives the next purge.
  trace->Log(LVL_DEBUG, "current");
  trace->SetRetention(1);
  EXPECT_TRUE(FileExists(trace->FileName()));
  EXPECT_FALSE(FileExists(traces_ + own[5]));
  // The current file, the other program's twelve and the three strangers, 16 in all.
  EXPECT_EQ(NamesIn(traces_).size(), 1 + other.size() + 3);
}

// One base name is the beginning of the other, so matching by prefix alone would let tarnix purge
// the files of tarnixc. The last argument names each case after its program, which must give
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Programs, TracePurgeTest,
                         ::testing::Values(TPurgeCase{"tarnix.exe", "tarnix", "tarnixc"},
                                           TPurgeCase{"tarnixc.exe", "tarnixc", "tarnix"}),
                         [](const ::testing::TestParamInfo<TPurgeCase>& i) { return std::string(i.param.own); });

TEST_F(TraceTest, OthersMayReadTheOpenFileButNotWriteIt) {
  auto trace = Make(LVL_DEBUG, true);
  trace->Log(LVL_DEBUG, "open now");
  const std::string name = trace->FileName();

  // Offers to share everything, so the refusal can only come from the share mode the log opened
  // the file with.
  THandle writer(::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.Valid());
  // The error code belongs to the thread's last failing call, so no other system call should come
  // between the open and this check.
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // Must share writing, because the log already holds the file open for it.
  THandle reader(::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(reader.Valid());
  char buf[4096];
  DWORD n = 0;
  ASSERT_TRUE(::ReadFile(reader.Get(), buf, sizeof buf, &n, nullptr));
  EXPECT_NE(std::string(buf, n).find("open now"), std::string::npos);

  // A reader that would not share writing cannot open it either: the log holds it for writing.
  THandle exclusive(::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(exclusive.Valid());

  trace->Log(LVL_DEBUG, "still writing");  // the reader does not disturb the writer
  EXPECT_NE(ReadAll(name).find("still writing"), std::string::npos);
}

TEST_F(TraceTest, LineThatCannotGetTheLockIsDroppedNotWaitedFor) {
  auto trace = Make(LVL_DEBUG, true);
  // Opens the file beforehand, so the holder's call does not have to and its clock readings are
  // the two the test counts on.
  trace->Log(LVL_DEBUG, "file open");
  // Manual-reset events stay signalled, so it does not matter whether the signal or the wait comes
  // first.
  THandle entered(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  THandle release(::CreateEventA(nullptr, TRUE, FALSE, nullptr));

  // The holder's second clock reading is the day check, made under the log's lock.
  std::thread holder([&] {
    // Armed from inside the thread because the clock recognises the thread to hold by its id.
    clock_.HoldThread(::GetCurrentThreadId(), 2, entered.Get(), release.Get());
    trace->Log(LVL_DEBUG, "holder");
  });
  // The second thread may start only once the lock is known to be taken; otherwise its lines could
  // get through.
  ASSERT_EQ(::WaitForSingleObject(entered.Get(), 10000), WAIT_OBJECT_0);

  THandle done(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // Runs on a thread of its own so that the main thread can time the calls and still release the
  // holder.
  std::thread blocked([&] {
    trace->Log(LVL_DEBUG, "dropped line");
    trace->LogRaw("dropped raw");
    ::SetEvent(done.Get());
  });
  // Both calls return while the holder still has the lock; had they waited, this would time out.
  const bool returnedWhileHeld = ::WaitForSingleObject(done.Get(), 10000) == WAIT_OBJECT_0;
  ::SetEvent(release.Get());
  // Both threads are joined before the results are checked, so the file is read when nobody writes
  // to it any more.
  holder.join();
  blocked.join();
  EXPECT_TRUE(returnedWhileHeld);

  const std::string text = ReadAll(trace->FileName());
  EXPECT_NE(text.find("holder"), std::string::npos);
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  trace->Log(LVL_DEBUG, "after");  // the lock is free again
  EXPECT_NE(ReadAll(trace->FileName()).find("after"), std::string::npos);
}

TEST_F(TraceTest, LinesOfTwoThreadsNeverInterleave) {
  auto trace = Make(LVL_DEBUG, true);
  trace->Log(LVL_DEBUG, "start");
  const std::string payload(200, 'p');
  auto writer = [&](char tag) {
    // The same tag opens and closes each line, so a mix of two lines shows as tags that differ or
    // a length that is off.
    for (int i = 0; i < 200; ++i) trace->Log(LVL_DEBUG, std::string(1, tag) + payload + std::string(1, tag));
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  const std::string text = ReadAll(trace->FileName());
  // Skips "start" and its line break, 5 + 2 bytes, to land on the first line of the two threads.
  // The log is still open, so no footer follows the lines.
  size_t pos = text.find("start\r\n") + 7, lines = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    // 29 bytes of prefix, 200 of payload and 2 tags: 231.
    ASSERT_EQ(line.size(), 29u + payload.size() + 2) << line;
    char tag = line[29];
    EXPECT_TRUE(tag == 'a' || tag == 'b');
    EXPECT_EQ(line.back(), tag);
    pos = end + 2;
    ++lines;
  }
  EXPECT_GT(lines, 0u);  // under contention a line may be dropped, never torn
}

// Runs started in the same millisecond each get a file of their own; the second name sorts
// after the first, so the purge still takes the oldest first.
TEST_F(TraceTest, RunsOfTheSameMillisecondKeepFilesOfTheirOwn) {
  auto first = Make(LVL_TRASH, true);
  auto second = Make(LVL_TRASH, true);
  // The names are equal while neither file exists. The second log finds its name taken when it
  // opens its file and changes it then, so the names are read again after the first lines.
  EXPECT_EQ(first->FileName(), second->FileName()) << "the same stamp";
  first->Log(LVL_DEBUG, "first run");
  second->Log(LVL_DEBUG, "second run");
  const std::string a = first->FileName(), b = second->FileName();
  EXPECT_EQ(a, traces_ + "tarnix.20090115-134502-123.txt");
  EXPECT_EQ(b, traces_ + "tarnix.20090115-134502-123_2.txt");
  // The dot sorts before the underscore, so "-123.txt" comes ahead of "-123_2.txt".
  EXPECT_LT(LowerAZ(a), LowerAZ(b));
  first->Log(LVL_DEBUG, "first again");
  first.reset();
  second.reset();
  const std::string textA = ReadAll(a), textB = ReadAll(b);
  EXPECT_NE(textA.find("first run"), std::string::npos);
  EXPECT_NE(textA.find("first again"), std::string::npos) << "a run keeps writing to its own file";
  EXPECT_EQ(textA.find("second run"), std::string::npos);
  EXPECT_NE(textB.find("second run"), std::string::npos);
  EXPECT_EQ(textB.find("first"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // test.
  EXPECT_EQ(textB.rfind(kRule, 0), 0u) << "a header of its own";
}

// Paths and names in the lines are UTF-8, as is the rest of the file.
TEST_F(TraceTest, LinesAreUtf8) {
  auto trace = Make(LVL_TRASH, true);
  // Holds three-byte characters and a four-byte one, which needs a surrogate pair in UTF-16 and
  // would suffer in a conversion that handles single units.
  const std::string name = "c:\\junk\\\xE3\x83\xAC\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88-\xF0\x9F\x98\x80.tmp";
  trace->Log(LVL_DEBUG, "FT 7 FN " + name);
  const std::string file = trace->FileName();
  trace.reset();
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("FT 7 FN " + name), std::string::npos);
  EXPECT_TRUE(IsValidUtf8(text)) << "the rules and the lines";
}

TEST_F(TraceTest, HeaderShowsTheProgramsVersionResource) {
  // The test program itself carries a version resource (tests/config/trace.cmake).
  const std::string self = ModuleFileName(nullptr);
  EXPECT_EQ(FileVersionText(self), TRACE_TEST_VERSION);
  // Uses the test program's real path, so the log folder lies beside it and outside the fixture's
  // folder.
  TTrace trace(self, LVL_DEBUG, true, "traces_version", "", 0, nullptr, clock_.Fn());
  trace.Log(LVL_DEBUG, "x");
  const std::string text = ReadAll(trace.FileName());
  const std::string expected = kRule + "\r\ntrace_test.exe, v" TRACE_TEST_VERSION "\r\n";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  // Closes the file while the log is still in scope, so that the folder can be removed.
  trace.Stop();
  RemoveTree(ProgramFolder() + "traces_version\\");
}

TEST_F(TraceTest, FileWithoutVersionResourceShowsQuestionMarks) {
  WriteAll(program_, "not a program");
  // An existing file without a version resource and a missing file give the same text.
  EXPECT_EQ(FileVersionText(program_), "?.?.?.?");
  EXPECT_EQ(FileVersionText(folder_ + "missing.exe"), "?.?.?.?");
}

TEST_F(TraceTest, FolderThatCannotBeMadeLeavesTheLogUnstartedAndRetries) {
  // Two parent folders are missing, so the log folder cannot be made on construction, and the
  // constructor must not fail over it.
  TTrace trace(folder_ + "no\\such\\tarnix.exe", LVL_DEBUG, false, "traces", "", 0, nullptr, clock_.Fn());
  trace.Log(LVL_DEBUG, "lost");
  EXPECT_FALSE(trace.Started());
  ASSERT_TRUE(::CreateDirectoryA((folder_ + "no").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((folder_ + "no\\such").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((folder_ + "no\\such\\traces").c_str(), nullptr));
  // The same log object tries again on its next line. The earlier line was not kept for later, so
  // only this one reaches the file.
  trace.Log(LVL_DEBUG, "kept");
  EXPECT_TRUE(trace.Started());
  const std::string text = ReadAll(trace.FileName());
  EXPECT_EQ(text.find("lost"), std::string::npos);
  EXPECT_NE(text.find("kept"), std::string::npos);
}

}  // namespace
