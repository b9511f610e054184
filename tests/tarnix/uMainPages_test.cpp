// The real main window with its option pages and home status plugged in, in this process: every
// page in every shipped language after a live switch (every text set, none clipped, a
// screenshot of each and a contact sheet per language), pages made at their first showing in
// the language of then, a close with pages never made leaving the options file as it was, and
// options changed on each page kept through a save, a close and the next start.
#include "uMainPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "uCommunityOptions.h"
#include "uConfig.h"
#include "uContrastTest.h"
#include "uScreenshot.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"
#include "uTextFit.h"
#include "uWindowTest.h"

namespace tnx {
namespace {

// The tests run the application's own startup, window and pages against files in the program
// folder, which are copied from the shipped folders first. SetUp writes an options file with
// defaults, Open builds the objects and shows the window, and Close takes them down, so a test can
// start the program a second time and see only what reached the disk. Pages come into being when
// first opened, so a test has to open a page before it touches that page's controls. Posted
// messages are pumped after steps whose effect is read next.
std::string Here() { return ProgramFolder(); }
// Goes two folders up: from "C:\a\b\c\" the inner call gives "C:\a\b\" and the outer one "C:\a\".
// The trailing backslash must be taken off each time, or ExtractFilePath would return the same
// folder again.
std::string ShippedFolder() { return ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(Here())))); }

// Copies the files of one folder, overwriting those already there. Both names must end in a
// backslash, as file names are appended directly. A folder that exists already is fine, since the
// result of creating it is not looked at. A failed copy ends this function only, not its caller.
void CopyFolder(const std::string& from, const std::string& to) {
  ::CreateDirectoryW(WidePath(to).c_str(), nullptr);
  for (const std::string& n : test::NamesIn(from))
    ASSERT_TRUE(::CopyFileW(WidePath(from + n).c_str(), WidePath(to + n).c_str(), FALSE)) << from + n;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Screenshots side by side at half size, three to a row, for one look at a language.
TPixels ContactSheet(const std::vector<TPixels>& shots) {
  // Every picture gets a cell as large as the largest one after halving, so smaller ones leave the
  // grey background showing. An empty list gives a sheet of gaps only.
  const int cols = 3, gap = 8;
  int cellW = 0, cellH = 0;
  for (const TPixels& p : shots) {
    // Halving rounds down, so the last column or row of an odd size is dropped: a width of 801
    // gives 400 pixels, and the highest column read is 2 * 399 + 1 = 799.
    cellW = std::max(cellW, p.width / 2);
    cellH = std::max(cellH, p.height / 2);
  }
  // Rounds up to full rows: 8 shots give (8 + 2) / 3 = 3 rows, 9 also give 3, and 10 give 4.
  const int rows = (static_cast<int>(shots.size()) + cols - 1) / cols;
  TPixels sheet;
  // Each column brings one gap and a last one closes the right edge: with cells 400 wide this is 3
  // * 408 + 8 = 1232.
  sheet.width = cols * (cellW + gap) + gap;
  sheet.height = rows * (cellH + gap) + gap;
  sheet.rgb.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0x808080);
  for (size_t i = 0; i < shots.size(); ++i) {
    const TPixels& p = shots[i];
    // The index runs along the rows. Shot 4 lands in column 1 of row 1, so with cells 400 wide its
    // left edge is at 8 + 408 = 416.
    const int ox = gap + static_cast<int>(i % cols) * (cellW + gap), oy = gap + static_cast<int>(i / cols) * (cellH + gap);
    for (int y = 0; y < p.height / 2; ++y)
      for (int x = 0; x < p.width / 2; ++x) {
        // The average of each 2 x 2 block, channel by channel.
        uint32_t sum[3] = {};
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const uint32_t c = p.At(2 * x + dx, 2 * y + dy);
            // The channels are summed apart so that no carry runs from one into the next. The
            // largest sum is 4 * 255 = 1020, which divided by 4 fits 8 bits again.
            sum[0] += (c >> 16) & 0xFF;
            sum[1] += (c >> 8) & 0xFF;
            sum[2] += c & 0xFF;
          }
        // Rows lie one after another, so a pixel's place is its row times the sheet's width plus
        // its column. The cast comes before the multiplication to keep the product out of int
        // range limits.
        sheet.rgb[static_cast<size_t>(oy + y) * static_cast<size_t>(sheet.width) + static_cast<size_t>(ox + x)] =
            ((sum[0] / 4) << 16) | ((sum[1] / 4) << 8) | (sum[2] / 4);
      }
  }
  return sheet;
}

// The fixture owns one running program at a time. Everything a test reads through form_ or pages_
// is valid only between Open and Close.
class MainPagesTest : public ::testing::Test {
 protected:
  // Runs once before the first test, as the language and definition files serve all of them.
  static void SetUpTestSuite() {
    CopyFolder(ShippedFolder() + "languages\\", Here() + "languages\\");
    CopyFolder(ShippedFolder() + "defines\\", Here() + "defines\\");
  }

  void SetUp() override {
    ::SetCursorPos(1010, 750);
    // Traces of an earlier test are removed and the application script is copied afresh, so a
    // change made to either does not carry over into this test.
    test::RemoveTree(Here() + "traces");
    ::CopyFileW(WidePath(ShippedFolder() + "defines\\applications.script").c_str(),
                WidePath(Here() + "defines\\applications.script").c_str(), FALSE);
    TConfig cfg("tarnix.xml");
    // The defaults are stored before any window exists, because Open takes its options from the
    // file.
    cfg.SetDefaults();
    cfg.Options.Main.LngFile = "english.lng";
    ASSERT_TRUE(cfg.Save());
  }
  // Also covers a test that has closed the program itself, since Close accepts empty pointers.
  void TearDown() override { Close(); }

  // Starts the program as a user would and returns its window; the reference is dead after the
  // next Close. The startup object comes first because the form is built on it, and the pages are
  // attached before Make and ShowMain, so they are in place when the window first appears.
  TFormMain& Open() {
    startup_ = std::make_unique<TStartup>();
    EXPECT_EQ(startup_->BindMisc(), TMiscLoadResult::Ok);
    startup_->CreateTrace();
    form_ = std::make_unique<TFormMain>(*startup_);
    TPageEnv env;
    // No box may wait for a click: each is noted and answered No / OK.
    env.message = [this](const std::string& text, const std::string&, UINT flags) {
      messages_.push_back(text);
      // The flags carry icon and button bits together, so the type is masked out first: MB_YESNO
      // with a question icon is 0x24, and the mask leaves 4, which is MB_YESNO.
      return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    };
    // Answers every folder choice as if the user had cancelled it.
    env.pickFolder = [](const std::string&, std::string&) { return false; };
    pages_ = std::make_unique<TMainPages>(*form_, env);
    EXPECT_TRUE(form_->Make());
    form_->ShowMain();
    test::Pump();
    return *form_;
  }
  // Closes the window, lets the messages of the close run, and only then destroys the objects. The
  // form goes before the pages, and the startup object last, as the form was built on it. A second
  // call finds nothing to close.
  void Close() {
    if (form_) form_->Close();
    test::Pump();
    form_.reset();
    pages_.reset();
    startup_.reset();
  }
  TOptionsPages& Pages() { return pages_->Pages(); }
  int LanguageIndex(const std::string& file) { return form_->Languages()->IndexOfFile(file); }
  // The main options page must have been opened before, because the language box is on it. Passing
  // true makes the box report the change, and the pump lets the switch finish before texts are
  // read.
  void ChooseLanguage(int index) {
    Pages().Main.cbxLanguage.SetItemIndex(index, true);
    test::Pump();
  }

  std::unique_ptr<TStartup> startup_;
  std::unique_ptr<TFormMain> form_;
  std::unique_ptr<TMainPages> pages_;
  // Not cleared by Open or Close, so the check at the end of a test covers every start made in it.
  std::vector<std::string> messages_;
};

TEST_F(MainPagesTest, EveryPageInEveryLanguageAfterALiveSwitch) {
  TFormMain& f = Open();
  ASSERT_EQ(test::RealizedFace(f.FormFont()), "Tahoma") << "the layout is made for Tahoma (fonts-wine)";
  // Kept to show that other languages really change the text, and to compare with after the way
  // back.
  const std::string englishSettings = f.bbSettings.Text();
  // Each page is made at its first showing; once all were, every text has its control.
  f.SettingsClick();
  Pages().OpenScanOptions();
  Pages().OpenAppsOptions();
  Pages().OpenMainOptions();
  // And the running page with the report and the final status, which the first scan makes.
  ASSERT_TRUE(f.MakeRunParts());
  EXPECT_TRUE(pages_->MissingTexts().empty()) << JoinLines(pages_->MissingTexts());
  for (TImageEx* i : {&Pages().Main.imgMainOptions, &Pages().Scan.imgScanOptions, &Pages().Apps.imgAppsOptions,
                      &Pages().Settings.iMainOptions, &Pages().Settings.iScanOptions, &Pages().Settings.iAppsOptions})
    EXPECT_TRUE(i->HasPicture()) << i->Name() << ": the page's picture";
  std::string report;
  const std::vector<std::string> files = {"english.lng", "dutch.lng", "italian.lng", "portbr.lng", "spanish.lng"};
  for (const std::string& file : files) {
    // The index is looked up by file name, as the order of the list in the window need not be the
    // order written here.
    const int index = LanguageIndex(file);
    ASSERT_GE(index, 0) << file;
    const std::string lang = file.substr(0, file.find('.'));
    ChooseLanguage(index);
    ASSERT_EQ(f.CurrentLanguage(), index) << lang << ": the choice switches the language at once";
    EXPECT_TRUE(pages_->MissingTexts().empty()) << lang << ": " << JoinLines(pages_->MissingTexts());
    // Texts of the window, of each page and of the menus follow without a restart.
    for (const char* key : {"bbHome", "lbCapScanOptions", "lbCapOptions", "lbCapAppsOptions", "bbMainOptions",
                            "lbLastScan", "btnScanNow"})
      EXPECT_EQ(f.FindControl(key)->Text(), f.Lng(key)) << lang << " " << key;
    EXPECT_EQ(f.lbStartupStatus.Text(), f.Lng("StartupStatus.FirstScan")) << lang << ": the advice of a first start";
    EXPECT_EQ(pages_->Hints().Hint(f.bbHelp), f.Lng("bbHelp")) << lang << ": the picture button's name as its hint";
    EXPECT_EQ(Pages().Scan.leKeepDomains.LabelText(), f.Lng("leKeepDomains")) << lang;
    // Menu items are not controls and cannot be found by name on the form, so the caption is
    // fetched by the item's id.
    EXPECT_EQ(f.pmRecycleBin.Caption(f.pmRecycleBin.IdOf("pmEmptyRB")), f.Lng("pmEmptyRB")) << lang;
    EXPECT_EQ(f.FindControl("lbLngFileVersion")->Text(), "v" + f.Languages()->VersionOf(index)) << lang;
    // Comparing a control with the language's own text could not tell a switch that never happened
    // in both places; a difference from English can. English itself is left out.
    if (file != "english.lng") {
      EXPECT_NE(f.bbSettings.Text(), englishSettings) << lang;
    }

    struct TPage {
      const char* name;
      TPanel* panel;
    } shown[] = {{"home", &f.pDefault},
                 {"settings", &f.pSettings},
                 {"scan-options", &f.pScanOptions},
                 {"main-options", &f.pMainOptions},
                 {"apps-options", &f.pAppsOptions}};
    std::vector<TPixels> sheet;
    for (const TPage& pg : shown) {
      f.ShowPage(*pg.panel);
      test::Pump();
      // The whole window: the top bar with the page in front.
      const auto misfits = test::FindTextMisfits(f.Handle());
      // Gathered over all pages and languages, so one failing page does not hide the others.
      if (!misfits.empty()) report += "[" + lang + " " + pg.name + "]\n" + test::DescribeMisfits(misfits);
      test::Shot(f.Handle(), "window-" + lang + "-" + pg.name);
      sheet.push_back(CaptureWindow(f.Handle()));
      if (pg.panel == &f.pScanOptions) {
        // Three more views of the long page, which makes eight pictures and three rows on each
        // language's sheet.
        for (int pos : {360, 720, TScanOptionsPage::SCROLL_RANGE}) {
          Pages().Scan.sbScanOptions.ScrollTo(pos);
          test::Shot(f.Handle(), "window-" + lang + "-" + pg.name + "-" + std::to_string(pos));
          sheet.push_back(CaptureWindow(f.Handle()));
        }
        Pages().Scan.sbScanOptions.ScrollTo(0);
      }
    }
    EXPECT_TRUE(WritePng(ContactSheet(sheet), test::ShotDir() + "window-" + lang + "-sheet.png"));
    // Leaves the page with the language box in front for the next choice.
    f.ShowPage(f.pMainOptions);
  }
  EXPECT_TRUE(report.empty()) << report;
  // And back: the first language's texts again.
  ChooseLanguage(LanguageIndex("english.lng"));
  EXPECT_EQ(f.bbSettings.Text(), englishSettings);
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// At 150 and 200 % (the window told of a new DPI, as Windows tells it when it moves to another
// screen) every page keeps room for its texts, and the pages' pictures are those of the scale.
// (The window grows past the test desktop here: the end-to-end run pictures the pages at each
// scale, in prefixes of those DPIs.)
TEST_F(MainPagesTest, EveryPageAtEachScaleHasRoomForItsTextsAndPicturesOfItsScale) {
  TFormMain& f = Open();
  f.SettingsClick();
  Pages().OpenScanOptions();
  Pages().OpenAppsOptions();
  Pages().OpenMainOptions();
  ASSERT_TRUE(f.MakeRunParts());
  std::string report;
  for (int dpi : {144, 192, 96}) {
    RECT r;
    ::GetWindowRect(f.Handle(), &r);
    ::SendMessageW(f.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    test::Pump();
    const int scale = PictureScale(dpi);
    for (TImageEx* i : {&Pages().Main.imgMainOptions, &Pages().Scan.imgScanOptions, &Pages().Apps.imgAppsOptions,
                        &Pages().Settings.iMainOptions, &Pages().Settings.iScanOptions, &Pages().Settings.iAppsOptions}) {
      BITMAP bm{};
      ASSERT_TRUE(i->HasPicture() && ::GetObjectW(i->Picture(), sizeof bm, &bm)) << i->Name() << " " << dpi;
      EXPECT_EQ(bm.bmWidth, 48 * scale / 100) << i->Name() << " " << dpi;
    }
    EXPECT_EQ(Pages().Scan.cbTemp.GlyphSize(), 16 * scale / 100) << dpi;
    struct TPage {
      const char* name;
      TPanel* panel;
    } shown[] = {{"home", &f.pDefault},
                 {"settings", &f.pSettings},
                 {"scan-options", &f.pScanOptions},
                 {"main-options", &f.pMainOptions},
                 {"apps-options", &f.pAppsOptions}};
    for (const TPage& pg : shown) {
      f.ShowPage(*pg.panel);
      test::Pump();
      const auto misfits = test::FindTextMisfits(f.Handle());
      if (!misfits.empty()) report += "[" + std::to_string(dpi) + " DPI " + pg.name + "]\n" + test::DescribeMisfits(misfits);
    }
  }
  EXPECT_TRUE(report.empty()) << report;
}

// High contrast on the option pages: with the mode on and a high-contrast scheme in the system's
// colours, every page shows nothing in the window's own colours but its pictures.
TEST_F(MainPagesTest, HighContrastPaintsTheOptionPagesInTheSystemColours) {
  TFormMain& f = Open();
  f.SettingsClick();
  Pages().OpenScanOptions();
  Pages().OpenAppsOptions();
  Pages().OpenMainOptions();
  // The mode comes while the window is open: the system tells the form, which tells its controls.
  test::TContrastScope scope;
  ::SendMessageW(f.Handle(), WM_SYSCOLORCHANGE, 0, 0);
  test::Pump();
  auto inForm = [&](TWindow& w) {
    RECT r = w.Bounds();
    ::MapWindowPoints(w.ParentHandle(), f.Handle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  struct TPage {
    const char* name;
    TPanel* panel;
    TImageEx* picture;
  } shown[] = {{"settings", &f.pSettings, nullptr},
               {"scan-options", &f.pScanOptions, &Pages().Scan.imgScanOptions},
               {"main-options", &f.pMainOptions, &Pages().Main.imgMainOptions},
               {"apps-options", &f.pAppsOptions, &Pages().Apps.imgAppsOptions}};
  for (const TPage& pg : shown) {
    f.ShowPage(*pg.panel);
    test::Pump();
    test::Shot(f.Handle(), std::string("contrast-") + pg.name);
    // The page alone: the top bar's pictures are the home test's.
    std::vector<RECT> pictures;
    RECT page = inForm(*pg.panel);
    if (pg.picture) pictures.push_back(inForm(*pg.picture));
    if (pg.panel == &f.pSettings)
      for (TImageEx* i : {&Pages().Settings.iMainOptions, &Pages().Settings.iScanOptions, &Pages().Settings.iAppsOptions})
        pictures.push_back(inForm(*i));
    for (RECT& r : pictures) ::OffsetRect(&r, -page.left, -page.top);
    ::MapWindowPoints(f.Handle(), nullptr, reinterpret_cast<POINT*>(&page), 2);
    EXPECT_EQ(test::OffSchemePixels(CaptureScreen(page), pictures), "") << pg.name;
  }
}

TEST_F(MainPagesTest, OptionsSavedOnEachPageAreKeptAtTheNextStart) {
  // Declared outside the block because the values set in the first run are compared in the second.
  bool temp = false, hidePath = false, app = false;
  {
    TFormMain& f = Open();
    f.SettingsClick();
    Pages().OpenScanOptions();
    // The opposite of what is shown is chosen, so the change is a real one whatever the default
    // may be.
    temp = !Pages().Scan.cbTemp.Checked();
    Pages().Scan.cbTemp.Click();
    Pages().Scan.leKeepDomains.SetText("mail.example.com, bank.example");
    ASSERT_TRUE(Pages().Scan.bbcoSave.Enabled());
    Pages().Scan.bbcoSave.Click();
    EXPECT_EQ(form_->FindControl("pSettings")->Visible(), true) << "back to the settings page";

    Pages().OpenMainOptions();
    hidePath = !Pages().Main.cbHidePath.Checked();
    Pages().Main.cbHidePath.Click();
    ChooseLanguage(LanguageIndex("italian.lng"));
    Pages().Main.bbmoSave.Click();

    Pages().OpenAppsOptions();
    // Row 0 is used below, so an empty list has to end the test here.
    ASSERT_GT(Pages().Apps.lvApps.Count(), 0) << "the shipped script lists applications";
    app = !Pages().Apps.lvApps.Checked(0);
    Pages().Apps.lvApps.SetChecked(0, app);
    // Lets the list's messages be handled before the page is closed. This page has no save step
    // here: ticking and closing must be enough to keep the choice.
    test::Pump();
    Pages().Apps.bbaoClose.Click();
    // Ends the first run while its reference goes out of scope; the next Open builds new objects,
    // so what they show can only come from the disk.
    Close();
  }
  TFormMain& g = Open();
  g.SettingsClick();
  Pages().OpenScanOptions();
  Pages().OpenMainOptions();
  Pages().OpenAppsOptions();
  EXPECT_EQ(Pages().Scan.cbTemp.Checked(), temp);
  EXPECT_EQ(Pages().Scan.leKeepDomains.Text(), "mail.example.com, bank.example");
  // The box shows the text again, and this makes sure the options used by the scan hold it too.
  EXPECT_EQ(g.Options().Core.Cookies.KeepDomains, "mail.example.com, bank.example");
  EXPECT_EQ(Pages().Main.cbHidePath.Checked(), hidePath);
  EXPECT_EQ(g.CurrentLanguage(), LanguageIndex("italian.lng"));
  EXPECT_EQ(g.bbHome.Text(), g.Lng("bbHome"));
  EXPECT_EQ(Pages().Main.cbxLanguage.ItemIndex(), LanguageIndex("italian.lng"));
  ASSERT_GT(Pages().Apps.lvApps.Count(), 0);
  EXPECT_EQ(Pages().Apps.lvApps.Checked(0), app);
  test::Shot(g.Handle(), "window-kept-italian");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The real window by the keys alone: Space on the top bar's Settings, Enter on a settings link,
// Space on an option and Enter on Save; each page shown takes the focus from the one it hides.
TEST_F(MainPagesTest, TheKeyboardAloneOpensAPageAndSavesAnOption) {
  TFormMain& f = Open();
  TControl& settings = *form_->FindControl("pSettings");
  TControl& scan = *form_->FindControl("pScanOptions");
  auto tabTo = [](const std::string& name) {
    for (int i = 0; i < 80 && test::FocusName() != name; ++i) test::PressKey(VK_TAB);
    return test::FocusName();
  };
  f.bbSettings.SetFocus();
  test::PressKey(VK_SPACE);
  ASSERT_TRUE(settings.Visible());
  ASSERT_EQ(tabTo("bbScanOptions"), "bbScanOptions");
  test::PressKey(VK_RETURN);
  ASSERT_TRUE(scan.Visible());
  EXPECT_TRUE(::IsChild(scan.Handle(), ::GetFocus())) << "the page shown takes the focus: " << test::FocusName();
  const bool temp = Pages().Scan.cbTemp.Checked();
  ASSERT_EQ(tabTo("cbTemp"), "cbTemp");
  test::PressKey(VK_SPACE);
  ASSERT_EQ(tabTo("bbcoSave"), "bbcoSave");
  test::PressKey(VK_RETURN);
  EXPECT_EQ(f.Options().Core.UserTemp, !temp);
  EXPECT_TRUE(settings.Visible()) << "back to the settings page";
  EXPECT_TRUE(::IsChild(settings.Handle(), ::GetFocus())) << test::FocusName();
  test::Shot(f.Handle(), "window-keyboard-saved");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(MainPagesTest, APageMadeAtItsFirstShowingTakesTheLanguageAndOptionsOfThen) {
  using P = TOptionsPages::TPage;
  TFormMain& f = Open();
  for (P p : {P::Settings, P::Scan, P::Main, P::Apps}) EXPECT_FALSE(Pages().Made(p)) << "the start makes no page";
  // A control of a page not yet made cannot be found by name, so null here confirms what Made
  // says.
  EXPECT_EQ(f.FindControl("cbTemp"), nullptr);
  EXPECT_FALSE(f.RunPartsMade()) << "nor the running page";
  EXPECT_EQ(f.FindControl("gbCurrStatus"), nullptr);
  EXPECT_EQ(f.FindControl("vtReport"), nullptr);
  f.SettingsClick();
  EXPECT_TRUE(Pages().Made(P::Settings));
  EXPECT_FALSE(Pages().Made(P::Scan));
  Pages().OpenMainOptions();
  EXPECT_EQ(Pages().Main.cbxLanguage.ItemIndex(), f.CurrentLanguage()) << "loaded from the options when made";
  EXPECT_EQ(Pages().Main.cbxLogLevel.ItemIndex(), f.Options().LogLevel);
  EXPECT_FALSE(Pages().Main.bbmoSave.Enabled());
  // At this point the settings and main options pages exist and the other two do not, so those two
  // meet the new language only when they are made.
  ChooseLanguage(LanguageIndex("dutch.lng"));
  ASSERT_EQ(f.CurrentLanguage(), LanguageIndex("dutch.lng"));

  // Made now, in Dutch: every text, the pictures and the lists.
  const struct {
    const char* name;
    // A pointer to the member function that opens the page, so one loop can go through both.
    void (TOptionsPages::*open)();
    P page;
    std::vector<const char*> keys;
  } later[] = {
      {"scan-options", &TOptionsPages::OpenScanOptions, P::Scan, {"lbCapScanOptions", "cbTemp", "lbOptionsUser"}},
      {"apps-options", &TOptionsPages::OpenAppsOptions, P::Apps, {"lbCapAppsOptions", "lbOptionsApps"}},
  };
  for (const auto& l : later) {
    // Also shows, in the second round, that opening the scan options did not make the applications
    // page along with it.
    EXPECT_FALSE(Pages().Made(l.page)) << l.name;
    (Pages().*l.open)();
    test::Pump();
    ASSERT_TRUE(Pages().Made(l.page)) << l.name;
    for (const char* key : l.keys) EXPECT_EQ(f.FindControl(key)->Text(), f.Lng(key)) << l.name << " " << key;
    const auto misfits = test::FindTextMisfits(f.Handle());
    EXPECT_TRUE(misfits.empty()) << l.name << "\n" << test::DescribeMisfits(misfits);
    test::Shot(f.Handle(), "first-showing-dutch-" + std::string(l.name));
  }
  EXPECT_EQ(Pages().Scan.leKeepDomains.LabelText(), f.Lng("leKeepDomains"));
  EXPECT_EQ(Pages().Scan.bbcoSave.Text(), f.Lng("bbSave"));
  EXPECT_FALSE(Pages().Scan.bbcoSave.Enabled()) << "loaded, nothing changed";
  EXPECT_EQ(Pages().Scan.cbTemp.Checked(), f.Options().Core.UserTemp);
  EXPECT_TRUE(Pages().Scan.imgScanOptions.HasPicture());
  EXPECT_TRUE(Pages().Apps.imgAppsOptions.HasPicture());
  // The running page, the report and the final status, made now, are Dutch as well.
  ASSERT_TRUE(f.MakeRunParts());
  for (const char* key : {"lbScanStartTime", "lbScanCurrFolder", "bbNext", "bbStop", "bbClean", "bbFinish", "lbObjsFound"})
    EXPECT_EQ(f.FindControl(key)->Text(), f.Lng(key)) << key;
  EXPECT_FALSE(f.pRunning.Visible()) << "made, not shown";
  EXPECT_FALSE(f.vtReport.Visible());
  EXPECT_FALSE(f.gbFinalStatus.Visible());
  EXPECT_TRUE(pages_->MissingTexts().empty()) << JoinLines(pages_->MissingTexts());
  TApplicationList& apps = f.Startup().Applications();
  ASSERT_GT(apps.List().size(), 0u) << "the shipped script";
  // Row and list entry share their index, so the counts must agree before row 0 is compared with
  // entry 0.
  ASSERT_EQ(Pages().Apps.lvApps.Count(), static_cast<int>(apps.List().size())) << "listed when made";
  EXPECT_EQ(Pages().Apps.lvApps.Checked(0), apps.List()[0]->Selected);
  const auto defs = f.Options().Core.Community.Defs;
  // Without loaded definitions the pointer is null and the list must be empty; otherwise it has
  // one row for each detected entry.
  EXPECT_EQ(Pages().Apps.lvCommunity.Count(), defs ? static_cast<int>(DetectedCommunityEntries(*defs).size()) : 0);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The start reads from the community file's cache only the rules of the entries the user chose;
// the applications page reads the rest when it lists them, each entry at its index, and an
// entry turned on there is scanned with its rules.
TEST_F(MainPagesTest, TheStartReadsOnlyTheChosenCommunityEntriesWholeAndThePageTheRest) {
  const std::string file = Here() + "defines\\winapp2.ini";
  struct TRemove {
    std::string path;
    ~TRemove() {
      ::DeleteFileW(WidePath(path).c_str());
      ::DeleteFileW(WidePath(path + COMMUNITY_CACHE_SUFFIX).c_str());
    }
  } remove{file};
  test::WriteAll(file, "; Version: 1\r\n[Chosen One *]\r\nLangSecRef=3021\r\nFileKey1=%Temp%\\tnx-one|*.one\r\n\r\n"
                       "[Other Two *]\r\nLangSecRef=3021\r\nFileKey1=%Temp%\\tnx-two|*.two\r\n\r\n"
                       "[Other Three *]\r\nLangSecRef=3021\r\nFileKey1=%Temp%\\tnx-three|*.three\r\n");
  {
    TConfig cfg("tarnix.xml");
    cfg.Load();
    cfg.Options.Core.Community.Enabled = "\"Chosen One\"";
    ASSERT_TRUE(cfg.Save());
    // A start before this one made the cache.
    ASSERT_TRUE(LoadCommunityDefinitions(cfg.Options, nullptr).Defs);
  }
  TFormMain& f = Open();
  auto entry = [&](const std::string& name, size_t* index = nullptr) -> const TCommunityEntry* {
    const auto& defs = f.Options().Core.Community.Defs;
    for (size_t i = 0; defs && i < defs->Entries.size(); ++i)
      if (defs->Entries[i].Name == name) {
        if (index) *index = i;
        return &defs->Entries[i];
      }
    return nullptr;
  };
  size_t two = 0;
  ASSERT_TRUE(entry("Chosen One") && entry("Other Two", &two) && entry("Other Three"));
  EXPECT_FALSE(f.Options().Core.Community.Defs->Complete);
  EXPECT_EQ(entry("Chosen One")->FileKeys.size(), 1u);
  EXPECT_TRUE(entry("Other Two")->FileKeys.empty()) << "not chosen: its rules are not read at the start";

  Pages().OpenAppsOptions();
  test::Pump();
  std::vector<std::string> listed;
  for (int r = 0; r < Pages().Apps.lvCommunity.Count(); ++r) listed.push_back(Pages().Apps.lvCommunity.ItemText(r, 0));
  for (const char* name : {"Chosen One", "Other Two", "Other Three"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  EXPECT_TRUE(f.Options().Core.Community.Defs->Complete);
  size_t twoNow = 0;
  ASSERT_TRUE(entry("Other Two", &twoNow));
  EXPECT_EQ(twoNow, two) << "the entry keeps its index";
  const int row = static_cast<int>(std::find(listed.begin(), listed.end(), "Other Two") - listed.begin());
  Pages().Apps.lvCommunity.SetChecked(row, true);
  EXPECT_EQ(f.Options().Core.Community.Enabled, "\"Chosen One\"|\"Other Two\"");
  EXPECT_EQ(entry("Other Two")->FileKeys.size(), 1u) << "the next scan has its rules";
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(MainPagesTest, AStartAndCloseWithThePagesNeverMadeLeavesTheOptionsFileAsItWas) {
  // Values the pages would show otherwise than stored: a level the list lacks, a folder list
  // that cannot be read, a retention and a keep list of the user's.
  {
    TConfig cfg("tarnix.xml");
    // The stored options are loaded first, so only the five values below differ from the defaults.
    cfg.Load();
    cfg.Options.LogLevel = 7;
    cfg.Options.MaxRetention = 3;
    cfg.Options.Core.System.AddFolders = "\"C:\\Never closed";
    cfg.Options.Core.Cookies.KeepDomains = "bank.example";
    cfg.Options.Main.LngFile = "portbr.lng";
    ASSERT_TRUE(cfg.Save());
  }
  const std::string file = Here() + "tarnix.xml";
  // Read after the save above, so the comparison starts from the unusual values as the config
  // itself writes them.
  const std::string before = test::ReadAll(file);
  struct TRun {
    const char* name;
    bool settings;
  } runs[] = {{"home page only", false}, {"the settings page shown", true}};
  // The second run starts from the file the first one left, and both are held against the same
  // text, so no small change can build up between them.
  for (const TRun& r : runs) {
    TFormMain& f = Open();
    EXPECT_EQ(f.CurrentLanguage(), LanguageIndex("portbr.lng")) << r.name;
    // This makes the settings page alone; the three pages that hold options stay unmade.
    if (r.settings) f.SettingsClick();
    f.HomeClick();
    Close();
    // The file is read after Close, so something written during the shutdown would show as well.
    EXPECT_EQ(test::ReadAll(file), before) << r.name;
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace tnx
