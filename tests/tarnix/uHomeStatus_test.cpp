// The home page's status over stand-ins of the main window's home controls: the start-up
// advice, the last-run figures, the definition versions and the Recycle Bin of the prefix seeded
// with files (the update command's steps around the dialog are the main window's, in
// tests/updatedlg).
#include <gtest/gtest.h>

#include "uHomeStatus.h"
#include "uMiscWrapper.h"
#include "uPagesFixture.h"
#include "uResources.h"

namespace tnx::test {
namespace {

// Drives a THomeStatus over controls built on a test form and reads back what it left there: label
// texts, visibility, colours, image index, hints and menu state. A test first puts the input in
// place, which is the options, the definition files or the contents of the Recycle Bin, then calls
// one method of home and compares. The start-up advice takes two steps: WorkOutStartupFlags turns
// the stored times into flags in the options, and ShowStartupStatus then reads those, so the order
// matters. The bin belongs to the whole prefix and outlives a single test, so the exact counts
// expected here depend on what it held before.
class HomeTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Rows name a control, its parent and its left, top, width and height. A parent stands before
    // its children, as gbStartupStatus does. The two buttons share one rectangle at 376, 40
    // because the advice offers either a scan or an update check, not both at once.
    const TLayout layout = {
        {&gbStartupStatus, &pDefault, 8, 8, 480, 90, "gbStartupStatus", "Advice"},
        {&lbStartupStatus, &gbStartupStatus, 64, 28, 300, 52, "lbStartupStatus"},
        {&btnScanNow, &gbStartupStatus, 376, 40, 92, 25, "btnScanNow", "Scan now"},
        {&btnCheckUpdate, &gbStartupStatus, 376, 40, 92, 25, "btnCheckUpdate", "Check now"},
        {&lbLastScanVal, &pDefault, 160, 120, 200, 15, "lbLastScanVal"},
        {&lbLastObjsFoundVal, &pDefault, 160, 140, 200, 15, "lbLastObjsFoundVal"},
        {&lbLastObjsRemVal, &pDefault, 160, 160, 200, 15, "lbLastObjsRemVal"},
        {&lbLastObjsRemSizeVal, &pDefault, 160, 180, 200, 15, "lbLastObjsRemSizeVal"},
        {&lbDefExtensions, &pDefault, 160, 210, 200, 15, "lbDefExtensions"},
        {&lbDefCookies, &pDefault, 160, 230, 200, 15, "lbDefCookies"},
        {&lbScriptApps, &pDefault, 160, 250, 200, 15, "lbScriptApps"},
        {&lbDefWindows, &pDefault, 160, 270, 200, 15, "lbDefWindows"},
        {&imgRBin, &pDefault, 560, 300, 75, 95, "imgRBin"},
    };
    ASSERT_TRUE(form.Build(layout));
    // The picture size equals that of imgRBin in the layout, 75 by 95.
    ilRBin.Create(75, 95);
    ASSERT_TRUE(pictures.Loaded()) << "tnxres.dll beside the test program";
    // The order of the two Add calls fixes the indexes the bin test relies on: empty is 0, full is
    // 1.
    ASSERT_GE(ilRBin.Add(pictures.GetBitmap("RBINEMPTY")), 0);
    ASSERT_GE(ilRBin.Add(pictures.GetBitmap("RBINFULL")), 0);
    imgRBin.SetImages(&ilRBin);
    hints.Create(form.Handle());
    // The handlers reach home through the fixture when an item is clicked, so the menu can be
    // filled before home exists.
    pmRecycleBin.Add("pmOpenRB", "Open Recycle Bin", [this] { home->OpenRecycleBin(); });
    pmRecycleBin.Add("pmUpdateRB", "Refresh", [this] { home->RefreshRecycleBin(); });
    pmRecycleBin.Add("pmEmptyRB", "Empty Recycle Bin", [this] { home->EmptyRecycleBin(); });
    // Starting from the real calls keeps querying and emptying at work on the prefix's bin; only
    // the opening is replaced below.
    TRecycleBinCalls calls = MiscRecycleBinCalls();
    // Under Wine the shell has no window for the bin: the call is what can be seen. The real
    // call is not made: Wine's explorer, asked for the bin's folder, fails and takes the
    // prefix's desktop down with it, and the next window of this process with it.
    calls.open = [this] {
      ++opened;
      return true;
    };
    // Built last, since it is handed the controls, the hint window and the changed set of calls
    // prepared above.
    home = std::make_unique<THomeStatus>(env, HomeControlsOf(*this, &hints), calls);
    ShowPage(pDefault);
  }
  void TearDown() override {
    // home goes first, before the base fixture takes down the things it was built over.
    home.reset();
    PagesTest::TearDown();
  }
  // Files of the test's own moved to the prefix's Recycle Bin (folders are not counted whole
  // by the bin under Wine, so only files).
  void SeedBin(int files, size_t bytes) {
    const std::string dir = folder + "bin-seed\\";
    ::CreateDirectoryW(WidePath(dir).c_str(), nullptr);
    // Recycling moves the file away, so the same names, junk0.tmp onwards, can be written again by
    // a later call. A failed assertion here leaves only SeedBin, not the calling test, which goes
    // on to its own count checks.
    for (int i = 0; i < files; ++i) {
      const std::string f = dir + "junk" + std::to_string(i) + ".tmp";
      WriteAll(f, std::string(bytes, 'x'));
      ASSERT_TRUE(misc::RecycleFile(f)) << f;
    }
  }
  int64_t BinCount() {
    int64_t count = 0, size = 0;
    // An EXPECT rather than an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(misc::QueryRecycleBin(count, size));
    return count;
  }

  // The stand-ins of the main window's home controls, by the window's names.
 public:
  // These are public because HomeControlsOf is given the fixture itself and has to reach them from
  // outside the class.
  TGroupBoxEx gbStartupStatus;
  TLabel lbStartupStatus, lbLastScanVal, lbLastObjsFoundVal, lbLastObjsRemVal, lbLastObjsRemSizeVal;
  TLabel lbDefExtensions, lbDefCookies, lbScriptApps, lbDefWindows;
  TButton btnScanNow, btnCheckUpdate;
  TImageEx imgRBin;
  TImageList ilRBin;
  TPopupMenu pmRecycleBin;

 protected:
  TToolTip hints;
  TResHandler pictures;
  std::unique_ptr<THomeStatus> home;
  // How often the replaced open call ran.
  int opened = 0;
};

// The rows sit on both sides of the two limits. A scan 9.2 days old counts as 9 days and brings
// the advice, one of 8.5 counts as 8 and does not; an update check is due at 16.1 days but not at
// 14.5. The last row has both due and shows that the scan advice wins.
TEST_F(HomeTest, StartupAdviceFollowsTheLastScanAndUpdateCheck) {
  const TDateTime now = NowDateTime();
  struct TCase {
    const char* what;
    double scanDaysAgo;    // -1: never scanned
    double updateDaysAgo;
    const char* text;      // empty: the group is hidden
    bool scanButton;
    COLORREF caption, border;
  } cases[] = {
      {"never scanned", -1, 1, "Your computer has not been analysed yet. Scan it now to find junk files and privacy traces.",
       true, RGB(0xFD, 0xBB, 0x00), RGB(0xEC, 0xBB, 0x00)},
      {"scanned 9 days ago", 9.2, 1, "9 days have passed since the last analysis of your computer. A new scan is recommended.",
       true, RGB(0xFD, 0xBB, 0x00), RGB(0xEC, 0xBB, 0x00)},
      {"scanned 8 days ago, checked 16 days ago", 8.5, 16.1,
       "The definitions have not been updated for more than two weeks. Check for updates now.", false,
       RGB(0x4B, 0x80, 0xBF), RGB(0x10, 0x1D, 0x2C)},
      {"scanned 3 days ago, checked 16 days ago", 3, 16.1,
       "The definitions have not been updated for more than two weeks. Check for updates now.", false,
       RGB(0x4B, 0x80, 0xBF), RGB(0x10, 0x1D, 0x2C)},
      {"scanned 3 days ago, checked 14 days ago", 3, 14.5, "", false, 0, 0},
      {"scanned 9 days ago, checked 16 days ago", 9.2, 16.1,
       "9 days have passed since the last analysis of your computer. A new scan is recommended.", true,
       RGB(0xFD, 0xBB, 0x00), RGB(0xEC, 0xBB, 0x00)},
  };
  // Counts only the cases that show the group, so the pictures are numbered 0 to 4 although there
  // are six rows.
  int shot = 0;
  for (const TCase& c : cases) {
    TOptions& o = config->Options;
    // A time of 0 stands for "never scanned". Otherwise a TDateTime counts in days, so subtracting
    // 9.2 goes back nine days and a few hours.
    o.OperTime = c.scanDaysAgo < 0 ? 0 : now - c.scanDaysAgo;
    o.UpdateTime = now - c.updateDaysAgo;
    WorkOutStartupFlags(o, now);
    // Hidden before the call, so that a visible group is the work of this case and not left over
    // from the one before.
    gbStartupStatus.SetVisible(false);
    home->ShowStartupStatus();
    Pump();
    if (!*c.text) {
      EXPECT_FALSE(gbStartupStatus.Visible()) << c.what;
      continue;
    }
    EXPECT_TRUE(gbStartupStatus.Visible()) << c.what;
    EXPECT_EQ(lbStartupStatus.Text(), c.text) << c.what;
    EXPECT_EQ(btnScanNow.Visible(), c.scanButton) << c.what;
    EXPECT_EQ(btnCheckUpdate.Visible(), !c.scanButton) << c.what;
    EXPECT_EQ(ColorToRGB(gbStartupStatus.CaptionColor()), c.caption) << c.what;
    EXPECT_EQ(ColorToRGB(gbStartupStatus.BorderColor()), c.border) << c.what;
    Shot(form.Handle(), "home-startup-" + std::to_string(shot++));
  }
}

TEST_F(HomeTest, AScanNeededTextWithoutItsNumberFallsBackToEnglish) {
  config->Options.OperTime = NowDateTime() - 12;
  WorkOutStartupFlags(config->Options, NowDateTime());
  TPageEnv e = env;
  // The lambda forwards other keys to the fixture's env, not to the changed copy e, so it does not
  // call itself.
  e.text = [this](const std::string& key) {
    return key == "StartupStatus.ScanNeeded" ? std::string("Time for a scan.") : env.text(key);
  };
  // A second THomeStatus with just the four controls the start-up advice uses. The replaced text
  // has no place for the day count, so the sentence with the 12 must come from the built-in
  // English one.
  THomeStatus h(e, THomeControls{&gbStartupStatus, &lbStartupStatus, &btnScanNow, &btnCheckUpdate});
  h.ShowStartupStatus();
  EXPECT_EQ(lbStartupStatus.Text(), "12 days are elapsed from the last system analysis.");
}

TEST_F(HomeTest, StartupFlagsCountWholeDays) {
  TOptions o;
  // 45000.75 and whole days taken from it are exact in binary, so the limits below are hit
  // exactly, without rounding noise.
  const TDateTime now = 45000.75;
  // Just under the limits: 8.99 days count as 8 and 15.99 as 15, so neither flag is set.
  o.OperTime = now - 8.99;
  o.UpdateTime = now - 15.99;
  WorkOutStartupFlags(o, now);
  EXPECT_EQ(o.Main.DaysSinceScan, 8);
  EXPECT_FALSE(o.Main.ScanOverdue);
  EXPECT_FALSE(o.Main.NeverScanned);
  EXPECT_FALSE(o.Main.UpdateCheckDue);
  // Exactly 9 and 16 days: both limits include their own value.
  o.OperTime = now - 9;
  o.UpdateTime = now - 16;
  WorkOutStartupFlags(o, now);
  EXPECT_TRUE(o.Main.ScanOverdue);
  EXPECT_TRUE(o.Main.UpdateCheckDue);
  o.OperTime = 0;
  WorkOutStartupFlags(o, now);
  EXPECT_TRUE(o.Main.NeverScanned);
  // The day count is still worked out from time 0: 45000.75 days, cut to 45000. NeverScanned is
  // therefore what tells this case from a very old scan.
  EXPECT_EQ(o.Main.DaysSinceScan, 45000);
}

TEST_F(HomeTest, LastRunFiguresFollowTheOptions) {
  config->Options.OperTime = 0;
  home->ShowLastScan();
  EXPECT_EQ(lbLastScanVal.Text(), "0");
  // After a clean: the figures it stored.
  config->Options.OperTime = EncodeDateTime(2026, 3, 7, 9, 5, 0, 0);
  config->Options.ObjsFound = 1234;
  config->Options.ObjsRem = 1200;
  config->Options.SizeRem = 5 * 1024 * 1024;
  home->ShowLastScan();
  // The separators come from the user's locale while the order year, month, day is fixed. With "/"
  // and ":" the label reads "2026/03/07 09:05"; the seconds are not shown.
  wchar_t d[8] = {}, t[8] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, d, 8);
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, t, 8);
  EXPECT_EQ(lbLastScanVal.Text(), "2026" + Narrow(d) + "03" + Narrow(d) + "07 09" + Narrow(t) + "05");
  EXPECT_EQ(lbLastObjsFoundVal.Text(), "1234");
  EXPECT_EQ(lbLastObjsRemVal.Text(), "1200");
  EXPECT_EQ(lbLastObjsRemSizeVal.Text(), misc::FormatSize(5 * 1024 * 1024));
  // Without this, a FormatSize that returned nothing would satisfy the comparison above with two
  // empty strings.
  EXPECT_FALSE(lbLastObjsRemSizeVal.Text().empty());
}

TEST_F(HomeTest, DefinitionVersionsComeFromTheShippedFiles) {
  home->LoadDefinitionVersions();
  // The script version is passed in from the applications page; the other three are read by home
  // itself.
  home->ShowScriptsVersion(pages->Apps.ScriptsVersion());
  struct TFile {
    const char* file;
    TLabel* label;
  } files[] = {{"cookies.def", &lbDefCookies}, {"extensions.def", &lbDefExtensions},
               {"windows.def", &lbDefWindows}, {"applications.script", &lbScriptApps}};
  for (const TFile& f : files) {
    const std::string first = ReadAll(folder + "defines\\" + f.file);
    // For "[1.0.0]" the closing bracket is at position 6, so five characters are taken from
    // position 1: "1.0.0".
    const std::string version = first.substr(1, first.find(']') - 1);  // "[1.0.0]"
    EXPECT_EQ(f.label->Text(), ": v" + version) << f.file;
  }
  // A replaced file shows its new version; a missing one nothing after the "v".
  WriteAll(folder + "defines\\cookies.def", "[2.3.4]\r\n*@tracker*\r\n");
  ::DeleteFileW(WidePath(folder + "defines\\windows.def").c_str());
  // A second call reads the files again, so the labels follow what is on disk now.
  home->LoadDefinitionVersions();
  EXPECT_EQ(lbDefCookies.Text(), ": v2.3.4");
  EXPECT_EQ(lbDefWindows.Text(), ": v");
}

TEST_F(HomeTest, RecycleBinImageHintAndMenuAgainstThePrefixBin) {
  // Emptied first, because files left in the prefix's bin would spoil the count of 0 and the later
  // count of 3.
  ASSERT_TRUE(misc::EmptyRecycleBin(false, false, true));
  ASSERT_EQ(BinCount(), 0);
  home->RefreshRecycleBin();
  EXPECT_EQ(imgRBin.ImageIndex(), 0);
  EXPECT_EQ(hints.Hint(imgRBin), "The Recycle Bin is empty");
  EXPECT_FALSE(pmRecycleBin.Enabled(pmRecycleBin.IdOf("pmEmptyRB")));
  Shot(form.Handle(), "home-bin-empty");

  SeedBin(3, 1000);
  EXPECT_EQ(imgRBin.ImageIndex(), 0) << "the picture shows the last refresh only";
  ASSERT_TRUE(pmRecycleBin.Click(pmRecycleBin.IdOf("pmUpdateRB")));
  int64_t count = 0, size = 0;
  ASSERT_TRUE(misc::QueryRecycleBin(count, size));
  ASSERT_EQ(count, 3);
  EXPECT_EQ(imgRBin.ImageIndex(), 1);
  // The expected size is the one the bin itself reports, not 3 times 1000 worked out here.
  EXPECT_EQ(hints.Hint(imgRBin), "Objects: 3\r\nSize: " + misc::FormatSize(size));
  EXPECT_TRUE(pmRecycleBin.Enabled(pmRecycleBin.IdOf("pmEmptyRB")));
  Shot(form.Handle(), "home-bin-full");

  // Emptying without a confirmation really empties it, and the picture turns.
  config->Options.AskConfirm = false;
  // With AskConfirm off no question holds up the test. The click also has to refresh the picture,
  // the hint and the menu item, since no separate refresh follows.
  ASSERT_TRUE(pmRecycleBin.Click(pmRecycleBin.IdOf("pmEmptyRB")));
  EXPECT_EQ(BinCount(), 0);
  EXPECT_EQ(imgRBin.ImageIndex(), 0);
  EXPECT_EQ(hints.Hint(imgRBin), "The Recycle Bin is empty");
  EXPECT_FALSE(pmRecycleBin.Click(pmRecycleBin.IdOf("pmEmptyRB"))) << "disabled now";

  ASSERT_TRUE(pmRecycleBin.Click(pmRecycleBin.IdOf("pmOpenRB")));
  EXPECT_EQ(opened, 1);
}

TEST_F(HomeTest, TheBinIsEmptiedOnCloseOnlyWhenAsked) {
  SeedBin(2, 10);
  // Rules out the confirmation, so that EmptyRBin alone decides between the two calls below.
  config->Options.AskConfirm = false;
  config->Options.EmptyRBin = false;
  home->EmptyOnClose();
  // The exact 2 holds only if the bin had nothing in it before SeedBin.
  EXPECT_EQ(BinCount(), 2);
  config->Options.EmptyRBin = true;
  home->EmptyOnClose();
  EXPECT_EQ(BinCount(), 0);
  EXPECT_NE(TraceText().find("Empty Recycle Bin..."), std::string::npos);
}

}  // namespace
}  // namespace tnx::test
