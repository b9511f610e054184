// The engine's records and run pipeline: categories, counting, posting, the five stages with
// their trace lines and failure handling, stage 1 (cookie definitions) and the dumps.
#include <thread>

#include "uCoreTest.h"
#include "uDefFiles.h"

using namespace tnx;
using namespace tnx::test;

namespace {

// One id and the exact name expected for it. The comparison is with the whole text, so a spelling
// in the table has to match the engine's letter for letter.
struct TNameCase {
  int32_t id;
  const char* name;
};

class CategoryNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(CategoryNameTest, NamesEveryId) { EXPECT_EQ(CategoryName(GetParam().id), GetParam().name); }

// Ids 1 to 22 each have a name of their own. The custom ones share bit 0x100: 256, 300 (0x12C),
// 511 (0x1FF) and 0x1100 all carry it, while 600 (0x258) does not and is undefined. The bit alone
// does not decide it, because -1 has every bit set and must still come out as undefined.
INSTANTIATE_TEST_SUITE_P(Ids, CategoryNameTest,
                         ::testing::Values(TNameCase{1, "Cookies"}, TNameCase{2, "Internet Explorer Cache"},
                                           TNameCase{3, "Recents files"}, TNameCase{4, "User Junk files"},
                                           TNameCase{5, "Windows Updates Uninstallation files"},
                                           TNameCase{6, "Windows Temp files"}, TNameCase{7, "System Junk files"},
                                           TNameCase{8, "Prefetch files"},
                                           TNameCase{9, "Internet Explorer Updates Unistallation files"},
                                           TNameCase{10, "Outlook Deleted Items"}, TNameCase{11, "Outlook Junk Items"},
                                           TNameCase{12, "Outlook Sent Items"},
                                           TNameCase{13, "Outlook Express Deleted Items"},
                                           TNameCase{14, "Mozilla Firefox Cache"},
                                           TNameCase{15, "Mozilla Firefox Cookies"},
                                           TNameCase{16, "Windows Updates Orphan Uninstallation files"},
                                           TNameCase{17, "Internet History"}, TNameCase{18, "IE's Address Bar History"},
                                           TNameCase{19, "Flock Cache"}, TNameCase{20, "Flock Cookies"},
                                           TNameCase{21, "MRU History"}, TNameCase{22, "User db Cache"},
                                           TNameCase{256, "Custom files"}, TNameCase{300, "Custom files"},
                                           TNameCase{511, "Custom files"}, TNameCase{0x1100, "Custom files"},
                                           TNameCase{600, "Undefined files"}, TNameCase{0, "Undefined files"},
                                           TNameCase{23, "Undefined files"}, TNameCase{-1, "Undefined files"}));

// Any negative count stands for a single object, whatever its size, so -100 gives 1 and not 100.
// Zero has to stay zero, or an empty entry would add to the totals.
TEST(EffectiveCountTest, NegativeCountsAsOne) {
  EXPECT_EQ(EffectiveCount(-1), 1);
  EXPECT_EQ(EffectiveCount(-100), 1);
  EXPECT_EQ(EffectiveCount(0), 0);
  EXPECT_EQ(EffectiveCount(7), 7);
}

// Free must not shift the slots behind it: after Free(0) the count is still 2 and the second
// record is still at index 1. Code that walks the list therefore has to expect null slots, and
// Count() is the number of slots, not of living records.
TEST(FileRecListTest, FreeLeavesAnEmptySlotAndClearFreesTheRest) {
  TFileRecList list;
  list.Add(new TFileRec);
  list.Add(new TFileRec);
  list.Free(0);
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0], nullptr);
  EXPECT_NE(list[1], nullptr);
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

// A caller that reports what a clean removed has the list keep those records aside: the slot
// is empty as always, the record still readable until the list is cleared.
TEST(FileRecListTest, KeepsRemovedRecordsAsideWhenAsked) {
  TFileRecList list;
  for (const char* p : {"c:\\a", "c:\\b", "c:\\c"}) {
    auto* r = new TFileRec;
    r->Path = p;
    list.Add(r);
  }
  list.Free(0);
  // Keeping was off when slot 0 was freed, so nothing was set aside for it.
  EXPECT_FALSE(list.HoldsRemoved()) << "freed as usual";
  list.KeepRemoved(true);
  TFileRec* b = list[1];
  list.Free(1);
  // Turning the switch off affects later calls of Free only; the record already set aside from
  // slot 1 stays readable under its old index.
  list.KeepRemoved(false);
  EXPECT_EQ(list[1], nullptr);
  EXPECT_EQ(list.Removed(1), b);
  EXPECT_EQ(list.Removed(1)->Path, "c:\\b");
  // Null comes back for three different reasons: slot 0 was freed before keeping was on, slot 2
  // still holds its record, and 99 lies past the end of the list, which must not raise.
  EXPECT_EQ(list.Removed(0), nullptr);
  EXPECT_EQ(list.Removed(2), nullptr);
  EXPECT_EQ(list.Removed(99), nullptr);
  EXPECT_TRUE(list.HoldsRemoved());
  // Clear also drops the records set aside, so the pointer b must not be used after this line.
  list.Clear();
  EXPECT_FALSE(list.HoldsRemoved());
}

// A record's date-times keep whole seconds from 1970 on; 0 stays "none".
TEST(PackedTimeTest, KeepsSecondsAndNone) {
  // Input and expected result after a trip through the four-byte field. Fractions round to the
  // nearest second, so 7.600 s becomes 8 s. Dates outside the range are clamped: 1601 to the start
  // of 1970, 2200 to the last value. Of the 2^32 values one is spent on "none", which leaves
  // seconds 0 to 4294967294, and the last of these is 2106-02-07 06:28:14. The first second of
  // 1970 must not be mistaken for "none".
  const struct {
    TDateTime in;
    TDateTime out;
  } cases[] = {
      {0, 0},
      {EncodeDateTime(2024, 2, 29, 13, 45, 7, 0), EncodeDateTime(2024, 2, 29, 13, 45, 7, 0)},
      {EncodeDateTime(2024, 2, 29, 13, 45, 7, 600), EncodeDateTime(2024, 2, 29, 13, 45, 8, 0)},
      {EncodeDateTime(1970, 1, 1, 0, 0, 0, 0), EncodeDateTime(1970, 1, 1, 0, 0, 0, 0)},
      {EncodeDateTime(1980, 1, 1, 0, 0, 0, 0), EncodeDateTime(1980, 1, 1, 0, 0, 0, 0)},
      {EncodeDateTime(1601, 1, 1, 0, 0, 0, 0), EncodeDateTime(1970, 1, 1, 0, 0, 0, 0)},
      {EncodeDateTime(2106, 2, 7, 6, 28, 14, 0), EncodeDateTime(2106, 2, 7, 6, 28, 14, 0)},
      {EncodeDateTime(2200, 1, 1, 0, 0, 0, 0), EncodeDateTime(2106, 2, 7, 6, 28, 14, 0)},
  };
  for (const auto& c : cases) {
    TFileRec r;
    r.Written = c.in;
    // A TDateTime counts days, so 0.1 / 86400 is a tenth of a second: wide enough for
    // floating-point error, narrow enough to tell one second from the next.
    EXPECT_NEAR(r.Written, c.out, 0.1 / 86400) << c.in;
  }
  // The size is part of the contract, since a scan can hold very many records.
  EXPECT_EQ(sizeof(TPackedTime), 4u);
}

// The texts only some records carry read, compare and join like strings, and copy deeply.
TEST(RecordTextTest, ReadsLikeAString) {
  TFileRec a;
  EXPECT_TRUE(a.Name.empty());
  EXPECT_EQ(a.Name, "");
  a.Name = std::string("Outlook Deleted Items");
  a.Extra = "KB123";
  // The copy is changed first and the original later, so sharing in either direction would show:
  // b.Name must not reach a, and clearing a.Extra below must leave b.Extra alone.
  TFileRec b = a;
  b.Name = "other";
  EXPECT_EQ(a.Name, "Outlook Deleted Items");
  EXPECT_EQ("Cannot delete: " + a.Name, "Cannot delete: Outlook Deleted Items");
  EXPECT_EQ(a.Extra + ".log", "KB123.log");
  EXPECT_EQ(std::string("c:\\windows\\") + a.Extra, "c:\\windows\\KB123");
  EXPECT_TRUE(b.Extra == a.Extra.str());
  a.Extra.clear();
  EXPECT_TRUE(a.Extra.empty());
  EXPECT_EQ(b.Extra, "KB123");
  // Assigning an empty string has to leave the same state as never having set the text.
  a.Name = "";
  EXPECT_TRUE(a.Name.empty());
}

// Records of one item point to a single root string instead of each holding a copy.
TEST(SharedTextTest, RecordsShareTheirItemsRoot) {
  const TSharedText root(std::string("c:\\some\\long\\folder\\of\\an\\item\\"));
  TFileRec a, b;
  a.Root = root;
  b.Root = root;
  // The addresses are compared, not the texts; equal contents in two separate strings would fail
  // here.
  EXPECT_EQ(&a.Root.str(), &b.Root.str());
  EXPECT_TRUE(a.Root == std::string("c:\\some\\long\\folder\\of\\an\\item\\"));
  EXPECT_TRUE(TSharedText().empty());
  EXPECT_EQ(TSharedText().str(), "");
  // The last holder frees the text; a moved-from holder holds nothing.
  TSharedText moved = std::move(a.Root);
  EXPECT_TRUE(a.Root.empty());
  EXPECT_EQ(&moved.str(), &b.Root.str());
  // Giving b a new text only lets go of b's hold. The old string has to survive, because moved
  // still refers to it.
  b.Root = std::string();
  EXPECT_EQ(moved, std::string("c:\\some\\long\\folder\\of\\an\\item\\"));
  // A holder must cost a record no more than one pointer, so a length or a second pointer cannot
  // be added to it unnoticed.
  EXPECT_EQ(sizeof(TSharedText), sizeof(void*));
}

// The compiled mask list answers as the engine's mask test does, name by name, including its
// shortcut for masks of the shape "*.ext".
TEST(MaskSetTest, AgreesWithMatchesMask) {
  // Each mask probes a different path: "*.log" and "*.LOG" the extension shortcut and letter case,
  // "*.lo?" and "*[0-9].txt" look like an extension but need the full test, "*.tar.gz" has a
  // second dot, and "*." has nothing behind its dot. The names include an empty one and one that
  // is only an extension.
  const TStringList masks = {"*.log", "*.LOG", "*", "*.*", "a*", "*.lo?", "*[0-9].txt", "*]", "*.", "x", "*.tar.gz"};
  const TStringList names = {"setup.log", "SETUP.LOG", "setup.logx", "a", "", "file1.txt", "filex.txt", "x]",
                             "x.", "x", "b.tar.gz", "gz", ".log"};
  const TMaskSet set(&masks);
  ASSERT_EQ(set.Count(), masks.size());
  // The set expects names already in lower case, while MatchesMask gets the name as it is and
  // folds case itself. Passing "SETUP.LOG" to the set without LowerAZ would break the agreement.
  for (size_t m = 0; m < masks.size(); ++m)
    for (const std::string& n : names)
      EXPECT_EQ(set.Matches(m, LowerAZ(n)), MatchesMask(n, masks[m])) << n << " ~ " << masks[m];
  // No list at all is a valid input: the set reports itself as not present, and nothing matches.
  EXPECT_FALSE(TMaskSet(nullptr).Present());
  EXPECT_FALSE(MatchesAny("a", nullptr));
}

// Building the set does not raise; the error waits until a test gets as far as the bad mask.
// "*.log" is well formed but stands behind "[abc", so asking for it raises too. The order of the
// masks therefore decides whether a name gets an answer or an exception.
TEST(MaskSetTest, AMalformedMaskRaisesWhenReached) {
  const TStringList masks = {"*.tmp", "[abc", "*.log"};
  const TMaskSet set(&masks);
  EXPECT_TRUE(set.Matches(0, "a.tmp"));
  EXPECT_THROW(set.Matches(1, "a.tmp"), EMaskError);
  EXPECT_THROW(set.Matches(2, "a.log"), EMaskError);
  EXPECT_TRUE(set.MatchesAny("a.tmp")) << "the first mask matches before the bad one is reached";
  EXPECT_THROW(set.MatchesAny("a.log"), EMaskError);
}

class PipelineTest : public CoreTest {};

// An unknown operation is reported by the return value alone. No end message is posted, so a
// caller that waits for one must look at the result of Run. The first trace line is still written,
// because it comes before the operation is examined.
TEST_F(PipelineTest, OtherOperationRunsNothingAndPostsNothing) {
  core_.Operation = 7;
  EXPECT_FALSE(core_.Run());
  sink_.Drain();
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_TRUE(trace_.Has(LVL_DEBUG, "Running core procedure..."));
  EXPECT_FALSE(trace_.HasText("1. Init engine"));
}

TEST_F(PipelineTest, ScanWithEveryOptionOffRunsAllStagesAndFindsNothing) {
  EXPECT_TRUE(core_.Run());
  sink_.Drain();
  // Exactly one message: a scan that finds nothing posts its end and no progress on the way.
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  EXPECT_FALSE(sink_.Last().Item.Aborted);
  EXPECT_FALSE(sink_.Last().Item.Failed);
  EXPECT_TRUE(FoundObjects.Empty());
  EXPECT_TRUE(core_.Items.empty());
  EXPECT_TRUE(core_.Roots.empty());
  // Every search starts behind the line found last, so the loop checks the order as well as the
  // presence. When a line is missing, last stays where it was and the remaining lines are still
  // searched from there, which keeps one gap from failing all that follow.
  int last = -1;
  for (const char* line : {"Running core procedure...", "1. Init engine", "Loading Cookies list...",
                           "Cookies scan not enabled", "2. Compile folders list", "Compiling folder list...",
                           "Folder list:", "Count:0", "3. Compile roots list", "Roots list:", "4. Process roots list",
                           "5. Process others items", "Posting scan end..."}) {
    const int at = trace_.IndexOf(line, last + 1);
    EXPECT_GT(at, last) << line;
    if (at > last) last = at;
  }
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "1. Init engine"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "5. Process others items"));
}

// The failed flag is not an argument of PostUpdate; it is taken from the core at the time of the
// call, whereas the aborted flag is passed in. The size, 12345678901, does not fit in 32 bits and
// so would expose a narrowing on the way to the window.
TEST_F(PipelineTest, PostUpdateFillsTheRecordAndCopiesTheFailedFlag) {
  core_.Failed = true;
  EXPECT_TRUE(core_.PostUpdate(WM_CORE_FOUND, "text", true, 12345678901LL, 3));
  sink_.Drain();
  ASSERT_EQ(sink_.Messages().size(), 1u);
  const TSinkMessage m = sink_.Last();
  EXPECT_EQ(m.Message, WM_CORE_FOUND);
  EXPECT_EQ(m.Item.Text, "text");
  EXPECT_TRUE(m.Item.Aborted);
  EXPECT_TRUE(m.Item.Failed);
  EXPECT_EQ(m.Item.Size, 12345678901LL);
  EXPECT_EQ(m.Item.Count, 3);
  sink_.Clear();  // a message without records
}

// Two ways to have no receiver: a null handle, and a handle that was valid until its window was
// destroyed. The second is not null, so only the failing post can reveal it, and PostUpdate has to
// pass that failure on.
TEST_F(PipelineTest, PostToAMissingWindowFails) {
  core_.Init.Wnd = nullptr;
  EXPECT_FALSE(core_.PostUpdate(WM_CORE_SCANEND, "", false, 0, 0));
  TMessageSink gone;
  core_.Init.Wnd = gone.Wnd();
  ::DestroyWindow(gone.Wnd());
  EXPECT_FALSE(core_.PostUpdate(WM_CORE_SCANEND, "", false, 0, 0));
}

TEST_F(PipelineTest, ScanEndsWithItsEndMessageAfterAFailedStage) {
  // Stage 2 fails on a missing "windows.def".
  TScratch prog("pipeline-prog", TScratch::DRIVE_C);
  core_.Init.Options.Main.ProgramFolder = prog.Path();
  // This option is what makes stage 2 read "windows.def"; with it off, as in the second run below,
  // the same empty program folder does no harm.
  core_.Init.Options.Core.WinTemp = true;
  EXPECT_FALSE(core_.Run());
  sink_.Drain();
  ASSERT_FALSE(sink_.Messages().empty());
  // The window learns of the failure through the usual end message. Without it the receiver would
  // wait for a scan that is already over.
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  EXPECT_TRUE(sink_.Last().Item.Failed);
  EXPECT_TRUE(core_.Failed);
  EXPECT_FALSE(trace_.HasText("3. Compile roots list"));
  bool exceptLine = false;
  for (const auto& l : trace_.Lines())
    if (l.Level == LVL_EXCEPT && StartsWith(l.Text, "##### EXCEPTION: ") && l.Text.find("windows.def") != std::string::npos)
      exceptLine = true;
  EXPECT_TRUE(exceptLine);
  EXPECT_TRUE(core_.Items.empty()) << "the scan end frees the items built so far";

  // The engine stays usable: the next run starts with Failed cleared.
  core_.Init.Options.Core.WinTemp = false;
  // Old messages are removed so that Last() can only mean the end of the second run.
  sink_.Clear();
  EXPECT_TRUE(core_.Run());
  sink_.Drain();
  EXPECT_FALSE(sink_.Last().Item.Failed);
}

// Items remaining from before would be walked along with the new ones, so compiling starts by
// emptying the list. That is noted in the trace and is not a failure.
TEST_F(PipelineTest, CompileFoldersEmptiesALeftOverList) {
  AddItem("c:\\left\\over\\", CAT_CUSTOM, "*");
  EXPECT_TRUE(core_.CompileFolders());
  EXPECT_TRUE(trace_.Has(LVL_INFO, "List not empty! Removing objects..."));
  EXPECT_TRUE(core_.Items.empty());
}

// Stage 1: the cookie definitions.
class CookieDefsTest : public CoreTest {
 protected:
  // The options are set after the base's SetUp, so nothing it does can overwrite them. The program
  // folder is the scratch folder, and with UseDefault the definitions are looked for in
  // "defines\\cookies.def" below it.
  void SetUp() override {
    CoreTest::SetUp();
    core_.Init.Options.Main.ProgramFolder = prog_.Path();
    core_.Init.Options.Core.Cookies.UseDefault = true;
  }
  void WriteDefs(const std::string& text) { WriteFile(prog_.Path() + "defines\\cookies.def", text); }
  TScratch prog_{"cookiedefs", TScratch::DRIVE_C};
};

// The first line is always taken as the version and never as a definition, so this file of two
// lines counts 1.
TEST_F(CookieDefsTest, VersionLineAndOneDefinition) {
  WriteDefs("[1.2.3]\r\nexample.com\r\n");
  core_.Init.Options.Core.Cookies.Enabled = true;
  EXPECT_TRUE(core_.LoadCookieDefs());
  EXPECT_EQ(core_.CookieDefs, TStringList{"example.com"});
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Definition file: " + prog_.Path() + "defines\\cookies.def"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Version: [1.2.3]"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Count: 1"));
  EXPECT_TRUE(core_.Init.Options.Core.Cookies.Enabled);
}

// With all three cookie options off the call succeeds without touching the file. If it tried to
// open it, every scan without cookies would fail in a program folder that lacks the definitions.
TEST_F(CookieDefsTest, NotReadWhenNoCookieCategoryIsOn) {
  EXPECT_TRUE(core_.LoadCookieDefs());  // the file does not exist
  EXPECT_TRUE(trace_.Has(LVL_INFO, "Cookies scan not enabled"));
  EXPECT_TRUE(core_.CookieDefs.empty());
}

// Firefox cookies alone are enough to have the file read. It also uses bare line feeds and has no
// line end after its last entry, and both entries must still arrive.
TEST_F(CookieDefsTest, UserFileInsteadOfTheDefaultOne) {
  WriteFile(prog_.Path() + "mine.def", "[9.9.9]\nads.example\ntrack.example");
  core_.Init.Options.Core.Cookies.UseDefault = false;
  core_.Init.Options.Core.Cookies.DefsFile = prog_.Path() + "mine.def";
  core_.Init.Options.Core.FirefoxCookies = true;
  EXPECT_TRUE(core_.LoadCookieDefs());
  EXPECT_EQ(core_.CookieDefs, (TStringList{"ads.example", "track.example"}));
}

TEST_F(CookieDefsTest, FlockAloneLoadsTheDefinitionsToo) {
  WriteDefs("[1.0.0]\r\nexample.com\r\n");
  core_.Init.Options.Core.FlockCookies = true;
  EXPECT_TRUE(core_.LoadCookieDefs());
  EXPECT_EQ(core_.CookieDefs.size(), 1u);
}

TEST_F(CookieDefsTest, MissingFileEndsTheScanAfterStageOneAsFailed) {
  core_.Init.Options.Core.Cookies.Enabled = true;
  EXPECT_FALSE(core_.Run());
  sink_.Drain();
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  EXPECT_TRUE(sink_.Last().Item.Failed);
  EXPECT_FALSE(trace_.HasText("2. Compile folders list"));
  // A failure in stage 1 is traced as the plain error message, which starts with "Cannot open
  // file". A failing stage 2 puts "##### EXCEPTION: " in front, so the two must not be searched
  // for in the same way.
  bool bare = false;
  for (const auto& l : trace_.Lines())
    if (l.Level == LVL_EXCEPT && StartsWith(l.Text, "Cannot open file") && l.Text.find("cookies.def") != std::string::npos)
      bare = true;
  EXPECT_TRUE(bare) << "the bare message of the error";
}

// A file without definitions, the "erase all" setting, and whether the Internet Explorer category
// survives it.
struct TNoDefsCase {
  const char* text;
  bool eraseAll;
  bool ieStaysOn;
};

class CookieDefsEmptyTest : public CookieDefsTest, public ::testing::WithParamInterface<TNoDefsCase> {};

// Having no definitions is a warning and not an error: the call returns true and the scan goes on.
// It changes the caller's options, though. The Firefox and Flock categories go off in each case,
// while the Internet Explorer one stays on if everything is to be erased, since that needs no list
// to choose from.
TEST_P(CookieDefsEmptyTest, DisablesTheCategoriesThatNeedDefinitionsAndGoesOn) {
  WriteDefs(GetParam().text);
  TCoreOptions& o = core_.Init.Options.Core;
  o.Cookies.Enabled = o.FirefoxCookies = o.FlockCookies = true;
  o.Cookies.EraseAll = GetParam().eraseAll;
  EXPECT_TRUE(core_.LoadCookieDefs());
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Disabling cookies for this scan!"));
  EXPECT_EQ(o.Cookies.Enabled, GetParam().ieStaysOn);
  EXPECT_FALSE(o.FirefoxCookies);
  EXPECT_FALSE(o.FlockCookies);
}

INSTANTIATE_TEST_SUITE_P(Files, CookieDefsEmptyTest,
                         ::testing::Values(TNoDefsCase{"", false, false}, TNoDefsCase{"[1.0.0]\r\n", false, false},
                                           TNoDefsCase{"[1.0.0]", true, true}));

// The dumps written after stages 2 and 3.
TEST_F(PipelineTest, FolderListAndRootsDumps) {
  TScratch dir("dumps", TScratch::DRIVE_C);
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  // Folders are separated by bars, and one that contains a blank may stand in quotes. Neither has
  // a closing backslash here, yet the dump must show both with one and without the quotes.
  s.AddFolders = "\"" + dir.Path() + "with blank\"|" + dir.Path() + "plain";
  s.AddExts = "*.tmp|*.bak";
  MakeDirs(dir.Path() + "with blank\\");
  MakeDirs(dir.Path() + "plain\\");
  EXPECT_TRUE(core_.Run());
  const std::vector<std::string> t = trace_.Texts();
  // Whole lines are compared, so "Count:2" from the folder dump is not satisfied by "Count: 2",
  // the separate line about additional folders checked at the end.
  auto has = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
  EXPECT_TRUE(has("Folder list:"));
  EXPECT_TRUE(has("Count:2"));
  EXPECT_TRUE(has("Type: 7 System Junk files"));
  EXPECT_TRUE(has("Folder: " + dir.Path() + "with blank\\"));
  EXPECT_TRUE(has("Sub-folders: True"));
  EXPECT_TRUE(has("Folder Exclude: *recycled\\,*recycler\\,*$recycle.bin\\"));
  EXPECT_TRUE(has("Extens Include: *.tmp|*.bak"));
  EXPECT_TRUE(has("Roots list:"));
  EXPECT_TRUE(has("Root0000: " + dir.Path() + "with blank\\"));
  EXPECT_TRUE(has("Root0001: " + dir.Path() + "plain\\"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Scan additonal folders"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Count: 2"));
}

// A stop during stage 4 ends the walk early, stage 5 adds nothing, and the end message says so.
TEST_F(PipelineTest, StopDuringTheWalk) {
  TScratch dir("stop", TScratch::DRIVE_C);
  // Each file has a folder of its own, which gives the walk 300 steps. The stop is sent after the
  // first find and has to arrive while folders are still left.
  for (int i = 0; i < 300; ++i) WriteFile(dir.Path() + "d" + std::to_string(i) + "\\f.tmp", "x");
  TCOSystem& s = core_.Init.Options.Core.System;
  s.SelFolders = true;
  s.AddFolders = dir.Path();
  s.AddExts = "*.tmp";
  // Gives stage 5 something to do. With no such option on, finding nothing from that stage would
  // prove nothing about the stop.
  core_.Init.Options.Core.MruHistory = true;

  // Written by the worker and read only after join, so it needs no lock.
  bool result = true;
  std::thread worker([&] { result = core_.Run(); });
  ASSERT_TRUE(sink_.WaitFor(WM_CORE_FOUND, 30000));
  core_.SetStop(true);
  EXPECT_TRUE(sink_.WaitFor(WM_CORE_SCANEND, 60000));
  worker.join();
  // A stopped scan counts as successful: Run returns true, and only the Aborted flag of the end
  // message tells it from a complete one.
  EXPECT_TRUE(result);
  EXPECT_TRUE(sink_.Last().Item.Aborted);
  EXPECT_EQ(sink_.Last().Message, WM_CORE_SCANEND);
  const size_t found = FoundBelow(dir.Path()).size();
  EXPECT_GE(found, 1u);
  EXPECT_LT(found, 300u);
  EXPECT_EQ(FoundObjects.Count(), found) << "stage 5 adds nothing after a stop";
  EXPECT_TRUE(trace_.HasText("5. Process others items"));
  for (const std::string& text : sink_.Texts(WM_CORE_PROGRESS)) EXPECT_NE(text, "MRU History");
  ExpectFoundSumsMatch();
  core_.SetStop(false);
}

}  // namespace
