// The main options page over the real "tarnix.xml": its controls both ways, the log levels in
// level order, the language switch, the retention that must be a number, a failed write, and the
// automatic clean's controls over a scheduler that records what it is asked to set.
#include <gtest/gtest.h>

#include "uInterfaceTexts.h"
#include "uPagesFixture.h"
#include "uSchedule.h"

namespace tnx::test {
namespace {

// Checks the main options page as a link between its controls and "tarnix.xml". One direction
// writes the file, loads the config and then the page, and looks at the controls; the other
// changes a control, saves, and compares the whole file text with the expected one. The config,
// the texts, the trace log and the message list are shared with the page through the base fixture,
// so a test reloads or clears them before it counts on them. The schedule is not in that file:
// MainPageScheduleTest gives the page two callbacks that read and record it in memory.
struct TRow {
  const char* control;
  // The enclosing elements, outermost first; with the key they lead to one value, such as options,
  // scan, scanlowpriority.
  std::vector<std::string> path;
  const char* key;
};

// The check boxes and their keys (cbRemObjsInEnd shows its value but cannot be changed).
const TRow kFlags[] = {
    {"cbScanLowPriority", {"options", "scan"}, "scanlowpriority"},
    {"cbSelFoundObjs", {"options", "scan"}, "selfoundobjs"},
    {"cbRemObjsInEnd", {"options", "scan"}, "remobjsscanend"},
    {"cbObjsInRB", {"options", "scan"}, "movereminrb"},
    {"cbHidePath", {"options", "scan"}, "hidepath"},
    {"cbAskConfirm", {"options", "rbin"}, "askconfirm"},
    {"cbShowProgress", {"options", "rbin"}, "showprogress"},
    {"cbPlaySound", {"options", "rbin"}, "playsound"},
    {"cbEmptyRBin", {"options", "rbin"}, "emptyrbin"},
    {"cbDelSaveLog", {"options", "log"}, "delsavelog"},
};

// Adds short ways to reach the page, its check boxes and a changed options file.
class MainPageTest : public PagesTest {
 protected:
  TMainOptionsPage& page() { return pages->Main; }
  // The name must be that of a check box on the form, as the result is used without a test for
  // null.
  TCheckBoxEx& Box(const char* name) { return *dynamic_cast<TCheckBoxEx*>(form.FindControl(name)); }
  // The order counts: the page takes its values from the config, and the config takes them from
  // the file.
  void LoadFrom(const std::string& xml) {
    WriteAll(folder + "tarnix.xml", xml);
    config->Load();
    page().Load();
  }
};

TEST_F(MainPageTest, EveryControlShowsItsOptionBothWays) {
  const std::string defaults = Xml();
  // Both values are tried, so a control that always shows the same state fails one of the rounds.
  for (bool on : {true, false}) {
    std::string xml = defaults;
    for (const TRow& r : kFlags) xml = WithXmlText(xml, r.path, r.key, on ? "true" : "false");
    xml = WithXmlText(xml, {"options", "log"}, "level", on ? "4" : "5");
    xml = WithXmlText(xml, {"options", "log"}, "maxretention", on ? "9" : "0");
    // The file stores a language by its file name, while the box lists it by its own name.
    xml = WithXmlText(xml, {"options", "main"}, "lngfile", on ? "italian.lng" : "dutch.lng");
    LoadFrom(xml);
    for (const TRow& r : kFlags) EXPECT_EQ(Box(r.control).Checked(), on) << r.control;
    EXPECT_EQ(page().cbxLogLevel.ItemIndex(), on ? 4 : 5);
    EXPECT_EQ(page().eRetention.Text(), on ? "9" : "0");
    EXPECT_EQ(page().cbxLanguage.Item(page().cbxLanguage.ItemIndex()), on ? "Italiano" : "Nederlands");
    EXPECT_EQ(trace->GetLevel(), on ? 4 : 5) << "the trace log takes the level";
    EXPECT_EQ(trace->Retention(), on ? 9 : 0);
    // Filling the controls must not count as a change by the user, or Save would be enabled on a
    // page nobody touched.
    EXPECT_FALSE(page().bbmoSave.Enabled());
  }
  EXPECT_FALSE(page().cbRemObjsInEnd.Enabled()) << "shown, never changed";
}

TEST_F(MainPageTest, EveryControlWritesItsOptionAndNothingElse) {
  const std::string defaults = Xml();
  // Saving untouched controls must give back the same file, character for character. The
  // comparisons below rest on this.
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(Xml(), defaults);
  for (const TRow& r : kFlags) {
    if (std::string(r.control) == "cbRemObjsInEnd") continue;
    // Going back to the defaults each time leaves one key as the only difference, so comparing the
    // whole file also shows that no other key was written.
    LoadFrom(defaults);
    // The expected value is the opposite of the stored one, whichever default that is.
    const std::string before = XmlText(defaults, r.path, r.key);
    Box(r.control).Click();
    EXPECT_TRUE(page().bbmoSave.Enabled()) << r.control;
    ASSERT_TRUE(page().Save());
    EXPECT_EQ(Xml(), WithXmlText(defaults, r.path, r.key, before == "true" ? "false" : "true")) << r.control;
  }
  LoadFrom(defaults);
  page().eRetention.SetText("12");
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(Xml(), WithXmlText(defaults, {"options", "log"}, "maxretention", "12"));
  LoadFrom(defaults);
  page().cbxLogLevel.SetItemIndex(2, true);
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(Xml(), WithXmlText(defaults, {"options", "log"}, "level", "2"));
  EXPECT_EQ(trace->GetLevel(), 2);
}

// The position in the list is used as the stored level, so the order of the entries is part of the
// file's meaning: position 4, "Information", is stored as 4.
TEST_F(MainPageTest, LogLevelsAreListedInLevelOrder) {
  const char* names[] = {"Disabled", "Exceptions only", "Errors", "Warnings", "Information", "Notices", "Debug"};
  ASSERT_EQ(page().cbxLogLevel.Count(), 7);
  for (int level = 0; level < 7; ++level) EXPECT_EQ(page().cbxLogLevel.Item(level), names[level]) << level;
  // Picking "Information" stores the information level.
  page().cbxLogLevel.SetItemIndex(4, true);
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), {"options", "log"}, "level"), "4");
}

TEST_F(MainPageTest, ALevelTheListLacksIsKeptAndARefillKeepsTheChoice) {
  // The entries end at level 6, so 7 selects nothing.
  LoadFrom(WithXmlText(Xml(), {"options", "log"}, "level", "7"));
  EXPECT_EQ(page().cbxLogLevel.ItemIndex(), -1);
  // An unrelated change, so that there is something to save while no level is chosen.
  Box("cbHidePath").Click();
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), {"options", "log"}, "level"), "7") << "no entry chosen: the level stays";

  LoadFrom(WithXmlText(Xml(), {"options", "log"}, "level", "3"));
  texts->SetIndex(1);
  FillLogLevels(page().cbxLogLevel, env.text);  // what a language switch does
  // Refilling replaces the entries, and the chosen position has to survive it; otherwise the next
  // save would lose level 3.
  EXPECT_EQ(page().cbxLogLevel.ItemIndex(), 3);
  EXPECT_EQ(page().cbxLogLevel.Item(3), env.text("llWarning"));
  Box("cbHidePath").Click();
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), {"options", "log"}, "level"), "3");
}

TEST_F(MainPageTest, ChoosingALanguageSwitchesAtOnceAndSaveStoresIt) {
  int applied = 0;
  // Counts how often the page reports a language change.
  page().OnLanguageChanged = [&] { ++applied; };
  const std::string stored = Xml();
  const int spanish = languages->IndexOfFile("spanish.lng");
  page().cbxLanguage.SetItemIndex(spanish, true);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(texts->Index(), spanish);
  EXPECT_EQ(env.text("bbSave"), "Guardar");
  EXPECT_TRUE(page().bbmoSave.Enabled());
  // The switch is held in texts alone until a save; the options and the file still name English.
  EXPECT_EQ(config->Options.Main.LngFile, "english.lng") << "the file name changes with a save only";
  EXPECT_EQ(Xml(), stored);

  // Cancel shows the stored language in the box, the interface stays in the one chosen.
  page().bbmoCancel.Click();
  // Cancel reloads the box from the options but leaves texts alone, so from here the box and the
  // interface differ on purpose.
  EXPECT_EQ(page().cbxLanguage.ItemIndex(), languages->IndexOfFile("english.lng"));
  EXPECT_EQ(texts->Index(), spanish);
  EXPECT_EQ(shown, &pSettings);

  // The box moves from English to Spanish, but texts is already Spanish, so the callback stays at
  // 1. The save below must still store the new name.
  page().cbxLanguage.SetItemIndex(spanish, true);
  EXPECT_EQ(applied, 1) << "the same language again: nothing to apply";
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), {"options", "main"}, "lngfile"), "spanish.lng");
}

TEST_F(MainPageTest, NoLanguageSelectedKeepsTheCurrentOne) {
  // A file name that is not among the languages selects nothing. The save must then keep that name
  // and not replace it with an empty or first entry.
  LoadFrom(WithXmlText(Xml(), {"options", "main"}, "lngfile", "klingon.lng"));
  EXPECT_EQ(page().cbxLanguage.ItemIndex(), -1);
  Box("cbPlaySound").Click();
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), {"options", "main"}, "lngfile"), "klingon.lng");
  EXPECT_EQ(texts->Index(), 0);
}

TEST_F(MainPageTest, ARetentionThatIsNoCountIsRefusedWholly) {
  const std::string stored = Xml();
  ShowPage(pMainOptions);
  // Nothing typed, one more than the highest allowed value of 16, far too many, and no number at
  // all.
  for (const char* typed : {"", "17", "1000", "x"}) {
    // Undoes the click and the text of the round before, so the click below always turns the sound
    // on.
    page().Load();
    messages.clear();
    Box("cbPlaySound").Click();
    page().eRetention.SetText(typed);
    EXPECT_FALSE(page().Save()) << typed;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Files to keep"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("from 0 to 16"), std::string::npos) << messages[0].text;
    // The check box was changed too, yet the option stays off: the number is checked before any
    // control's value is taken over.
    EXPECT_FALSE(config->Options.PlaySound) << "nothing taken";
    EXPECT_EQ(Xml(), stored);
    EXPECT_TRUE(page().eRetention.Focused());
  }
}

TEST_F(MainPageTest, AFileThatCannotBeWrittenIsAnErrorAndThePageStays) {
  const std::string stored = Xml();
  ShowPage(pMainOptions);
  Box("cbPlaySound").Click();
  {
    // Another program holds the file open without letting it be replaced.
    THandle held(::CreateFileW(WidePath(folder + "tarnix.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    // A share mode of 0 shuts out other opens while the handle lives. The block ends before Xml()
    // is called, because the file could not be read until then either.
    ASSERT_TRUE(held.Valid());
    EXPECT_FALSE(page().Save());
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("tarnix.xml"), std::string::npos) << messages[0].text;
  EXPECT_EQ(messages[0].caption, "Tarnix Pro - Error");
  EXPECT_EQ(Xml(), stored);
  EXPECT_EQ(shown, &pMainOptions) << "a save that failed shows no other page";
  // The change is still unsaved, so the user can try again.
  EXPECT_TRUE(page().bbmoSave.Enabled());
}

// The scheduler behind the page: what it holds, what it was asked to set, whether it refuses.
class MainPageScheduleTest : public MainPageTest {
 protected:
  // The callbacks need the page that the base SetUp provides. They act on the fixture's members,
  // so what ApplySchedule accepts is what the next FindSchedule returns. A refusal changes neither
  // stored nor applied.
  void SetUp() override {
    MainPageTest::SetUp();
    page().FindSchedule = [this](TSchedule& s) {
      s = stored;
      return true;
    };
    page().ApplySchedule = [this](const TSchedule& s, std::string& error) {
      if (refuses) {
        error = "Access is denied.";
        return false;
      }
      applied.push_back(ScheduleText(s));
      stored = s;
      return true;
    };
  }
  // The setting is given in its text form, and Load makes the page ask FindSchedule for it.
  void Store(const std::string& text) {
    std::string error;
    ASSERT_TRUE(ParseScheduleText(text, stored, error)) << error;
    page().Load();
  }
  // The schedule the pretended scheduler holds now.
  TSchedule stored;
  // While true, ApplySchedule fails with an error text.
  bool refuses = false;
  // The accepted settings in text form, in the order they were set.
  std::vector<std::string> applied;
};

TEST_F(MainPageScheduleTest, TheControlsShowTheTasksSettingWithOnlyItsOwnFieldsEnabled) {
  // The kinds are 0 never, 1 logon, 2 daily and 3 weekly; days count from Sunday as 0, so Saturday
  // is 6. A setting without a day or time shows day 1 and 03:00. The day is enabled for weekly
  // only, the time for daily and weekly, and the conditions for all kinds but never.
  const struct {
    const char* setting;
    int kind, day;
    const char* time;
    bool idle, mains;
    bool dayOn, timeOn, conditionsOn;
  } cases[] = {
      {"never", 0, 1, "03:00", false, false, false, false, false},
      {"logon mains", 1, 1, "03:00", false, true, false, false, true},
      {"daily 07:05 idle", 2, 1, "07:05", true, false, false, true, true},
      {"weekly saturday 23:59 idle mains", 3, 6, "23:59", true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    Store(c.setting);
    EXPECT_EQ(page().cbxSchedule.ItemIndex(), c.kind);
    EXPECT_EQ(page().cbxScheduleDay.ItemIndex(), c.day);
    EXPECT_EQ(page().eScheduleTime.Text(), c.time);
    EXPECT_EQ(page().cbScheduleIdle.Checked(), c.idle);
    EXPECT_EQ(page().cbScheduleMains.Checked(), c.mains);
    EXPECT_EQ(page().cbxScheduleDay.Enabled(), c.dayOn);
    EXPECT_EQ(page().eScheduleTime.Enabled(), c.timeOn);
    EXPECT_EQ(page().cbScheduleIdle.Enabled(), c.conditionsOn);
    EXPECT_FALSE(page().bbmoSave.Enabled());
    // The page reads back what it shows.
    TSchedule shown;
    // Reading back must give the same text, so values standing in disabled fields do not slip into
    // a setting that has no use for them.
    ASSERT_TRUE(page().ShownSchedule(shown));
    EXPECT_EQ(ScheduleText(shown), c.setting);
  }
  EXPECT_EQ(page().cbxSchedule.Item(1), "At logon");
  EXPECT_EQ(page().cbxScheduleDay.Item(0), "Sunday") << "the day list starts on Sunday, as the setting counts";
}

TEST_F(MainPageScheduleTest, SaveSetsTheScheduleOnlyWhenItChanged) {
  Store("daily 03:00");
  // Changes an option that has nothing to do with the schedule.
  Box("cbHidePath").Click();
  ASSERT_TRUE(page().Save());
  EXPECT_TRUE(applied.empty()) << "other options need no scheduler";

  // The steps build on one another, since an accepted setting becomes the stored one. "daily
  // 03:00" turned weekly takes the shown day, Monday; position 4 makes it Thursday; "4:30" is
  // stored as "04:30"; and "never" drops day, time and conditions together.
  const struct {
    const char* what;
    std::function<void(TMainOptionsPage&)> change;
    const char* set;
  } steps[] = {
      {"weekly", [](TMainOptionsPage& p) { p.cbxSchedule.SetItemIndex(3, true); }, "weekly monday 03:00"},
      {"a day", [](TMainOptionsPage& p) { p.cbxScheduleDay.SetItemIndex(4, true); }, "weekly thursday 03:00"},
      {"a time", [](TMainOptionsPage& p) { p.eScheduleTime.SetText("4:30"); }, "weekly thursday 04:30"},
      {"idle", [](TMainOptionsPage& p) { p.cbScheduleIdle.Click(); }, "weekly thursday 04:30 idle"},
      {"mains", [](TMainOptionsPage& p) { p.cbScheduleMains.Click(); }, "weekly thursday 04:30 idle mains"},
      {"never", [](TMainOptionsPage& p) { p.cbxSchedule.SetItemIndex(0, true); }, "never"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    applied.clear();
    step.change(page());
    EXPECT_TRUE(page().bbmoSave.Enabled());
    ASSERT_TRUE(page().Save());
    EXPECT_EQ(applied, std::vector<std::string>{step.set});
    // Reads the schedule just set back in, so the next step is compared with it and starts with
    // nothing unsaved.
    page().Load();
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainPageScheduleTest, ATimeThatIsNoTimeOfDayIsRefusedAndNothingIsSaved) {
  Store("daily 03:00");
  // This local text hides the fixture's schedule of the same name; here it is the options file
  // before the attempts.
  const std::string stored = Xml();
  // An hour too high, no minutes, nothing, a minute too high, and letters.
  for (const char* time : {"25:00", "3", "", "12:60", "ab:cd"}) {
    SCOPED_TRACE(time);
    messages.clear();
    Box("cbHidePath").Click();
    page().eScheduleTime.SetText(time);
    EXPECT_FALSE(page().Save());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("HH:MM"), std::string::npos) << messages[0].text;
    // The other option was changed as well, so an unchanged file shows that a bad time stops the
    // whole save.
    EXPECT_EQ(Xml(), stored);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(page().eScheduleTime.Focused());
    page().Load();
  }
}

TEST_F(MainPageScheduleTest, AScheduleTheSchedulerRefusesIsAnErrorAndThePageStays) {
  Store("never");
  refuses = true;
  ShowPage(pMainOptions);
  page().cbxSchedule.SetItemIndex(1, true);
  EXPECT_FALSE(page().Save());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("Access is denied."), std::string::npos) << messages[0].text;
  EXPECT_EQ(messages[0].caption, "Tarnix Pro - Error");
  EXPECT_EQ(shown, &pMainOptions);
  EXPECT_TRUE(page().bbmoSave.Enabled()) << "the change can be saved again";
  refuses = false;
  // Saving again without touching a control succeeds. The list then holds one entry, because the
  // refused attempt was not recorded.
  ASSERT_TRUE(page().Save());
  EXPECT_EQ(applied, std::vector<std::string>{"logon"});
}

TEST_F(MainPageScheduleTest, TheListsFollowTheInterfaceLanguage) {
  Store("weekly friday 03:00");
  const int spanish = languages->IndexOfFile("spanish.lng");
  ASSERT_GE(spanish, 0);
  // Choosing the language in the box is enough; the lists are filled again without a save or a
  // reload.
  page().cbxLanguage.SetItemIndex(spanish, true);
  EXPECT_EQ(page().cbxSchedule.Item(3), env.text("scWeekly"));
  EXPECT_EQ(page().cbxScheduleDay.Item(5), env.text("dayFriday"));
  // Makes sure the text is really translated, as the comparison above would also hold if both
  // sides were still English.
  EXPECT_NE(page().cbxScheduleDay.Item(5), "Friday");
  EXPECT_EQ(page().cbxScheduleDay.ItemIndex(), 5) << "the choice stays";
}

// Expects nothing by itself; it takes pictures of the top and the foot of the page.
TEST_F(MainPageTest, Screenshots) {
  ShowPage(pMainOptions);
  Shot(form.Handle(), "main-options-top");
  page().sbMainOptions.ScrollTo(TMainOptionsPage::SCROLL_RANGE);
  Shot(form.Handle(), "main-options-bottom");
}

}  // namespace
}  // namespace tnx::test
