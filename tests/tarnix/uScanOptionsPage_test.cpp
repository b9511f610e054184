// The scan options page over the real "tarnix.xml": every control in both directions, the
// capability overrides, the enabling rules, the presets, Save and Cancel, the folder list and
// the refused numbers.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "uDefFiles.h"
#include "uAccessibleTest.h"
#include "uFolderList.h"
#include "uPagesFixture.h"

namespace tnx::test {
namespace {

// Checks the scan options page against three places that hold the same settings: the controls,
// config->Options and the text of "tarnix.xml". A test typically patches the file text, has
// LoadFrom carry it into the options and then the page, acts on controls, and compares after Save
// or Cancel. The table of rows ties a control's name to its key and drives the load, save,
// keyboard and reader tests, while presets, enabling rules and the lists have cases of their own.
// The dialogs are answered from the fixture's `folders` and `answers`, and message boxes are
// collected in `messages`. The page reads the options and not the file, so config->Load() has to
// come before page().Load().
enum TKind { kCheck, kNumber, kText };

// Control -> its key in the file (below application\options), with two values a test writes.
struct TRow {
  // The name under which the form finds the control; Find reports a name that does not exist.
  const char* control;
  // Sections below "options", outermost first; Options() puts that first element in front.
  std::vector<std::string> path;
  // Must match the file letter for letter, even where the spelling looks odd, as in "dbcahce".
  const char* key;
  // Decides how Shown reads the control and how the write test changes it.
  TKind kind;
  // The two values must differ, and numbers must lie in the range the page accepts, or Save would
  // refuse them. The write test types `first` into a text row unconditionally, so for those rows
  // it must also differ from the default file's text.
  const char* first;
  const char* second;
};

// An option control missing here is not covered by the load, save, Tab and reader tests, so a new
// one needs its row. Some numbers sit on a limit on purpose: 7 for sewuDays and 60 for sepfDays
// are the ends of "from 7 to 60", and 0 for seDays is the low end of "from 0 to 30".
const TRow kScanTable[] = {
    {"cbTrackCookies", {"core", "cookies"}, "enabled", kCheck, "true", "false"},
    {"cbEraseAll", {"core", "cookies"}, "eraseall", kCheck, "true", "false"},
    {"cbCookiesIndexDat", {"core", "cookies"}, "indexdat", kCheck, "true", "false"},
    {"leCookiesDef", {"core", "cookies"}, "defsfile", kText, "C:\\Defs\\mine.def", ""},
    {"cbUseDef", {"core", "cookies"}, "usedefault", kCheck, "true", "false"},
    {"leKeepDomains", {"core", "cookies"}, "keepdomains", kText, "mail.example.com, bank.example", ""},
    {"cbTemp", {"core", "temp"}, "temp", kCheck, "true", "false"},
    {"cbMRUHistory", {"core", "temp"}, "mru", kCheck, "true", "false"},
    {"cbCache", {"core", "iexp"}, "cache", kCheck, "true", "false"},
    {"cbForceDel", {"core", "iexp"}, "forcedel", kCheck, "true", "false"},
    {"cbShowFiles", {"core", "iexp"}, "showfiles", kCheck, "true", "false"},
    {"cbIEIndexDat", {"core", "iexp"}, "indexdat", kCheck, "true", "false"},
    {"cbIEUpdates", {"core", "iexp"}, "ieupdates", kCheck, "true", "false"},
    {"cbHistory", {"core", "iexp"}, "history", kCheck, "true", "false"},
    {"cbAddressBarUrls", {"core", "iexp"}, "addrbarurls", kCheck, "true", "false"},
    {"cbOleDeleted", {"core", "olexp"}, "oledeleted", kCheck, "true", "false"},
    {"cbWinRecents", {"core", "recents"}, "windows", kCheck, "true", "false"},
    {"cbOffRecents", {"core", "recents"}, "office", kCheck, "true", "false"},
    {"cbOlDeleted", {"core", "office"}, "oldeleted", kCheck, "true", "false"},
    {"cbOlJunk", {"core", "office"}, "oljunk", kCheck, "true", "false"},
    {"cbDBcache", {"core", "other"}, "dbcahce", kCheck, "true", "false"},
    {"cbWinUpdates", {"core", "windows"}, "winupdates", kCheck, "true", "false"},
    {"sewuDays", {"core", "windows"}, "winupdatesdays", kNumber, "45", "7"},
    {"cbwuOptionalUpdates", {"core", "windows"}, "winupdatesoptional", kCheck, "true", "false"},
    {"cbwuOrphanUpdates", {"core", "windows"}, "winupdatesorphan", kCheck, "true", "false"},
    {"cbWinTemp", {"core", "windows"}, "wintemp", kCheck, "true", "false"},
    {"cbPrefetch", {"core", "windows"}, "prefetch", kCheck, "true", "false"},
    {"sepfDays", {"core", "windows"}, "prefetchdays", kNumber, "60", "8"},
    {"cbFixedDrives", {"core", "system"}, "fixeddrives", kCheck, "true", "false"},
    {"cbAddFolders", {"core", "system"}, "selfolders", kCheck, "true", "false"},
    {"cbDefExts", {"core", "system"}, "usedefexts", kCheck, "true", "false"},
    {"eAddExts", {"core", "system"}, "addexts", kText, "*.old|*.bak", ""},
    {"seDays", {"core", "system"}, "daysolder", kNumber, "12", "0"},
    {"cbFireFoxCache", {"core", "firefox"}, "cache", kCheck, "true", "false"},
    {"cbFireFoxCookies", {"core", "firefox"}, "cookies", kCheck, "true", "false"},
    {"cbFlockCache", {"core", "flock"}, "cache", kCheck, "true", "false"},
    {"cbFlockCookies", {"core", "flock"}, "cookies", kCheck, "true", "false"},
};

// Turns a table path into the full one the XML helpers take: {"core", "temp"} becomes {"options",
// "core", "temp"}, and {"log"} becomes {"options", "log"}.
std::vector<std::string> Options(const std::vector<std::string>& path) {
  std::vector<std::string> p{"options"};
  p.insert(p.end(), path.begin(), path.end());
  return p;
}

// Adds to the shared pages fixture the lookups by control name and the one load sequence the tests
// use, so that a table of strings can drive the real page.
class ScanPageTest : public PagesTest {
 protected:
  TScanOptionsPage& page() { return pages->Scan; }
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. A wrong name is
  // therefore reported and null still returned, so callers must pass names that are on the form.
  TControl* Find(const char* name) {
    TControl* c = form.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Only for names of check boxes: the cast result is dereferenced at once.
  TCheckBoxEx& Box(const char* name) { return *dynamic_cast<TCheckBoxEx*>(Find(name)); }
  // The control's value as the file writes it.
  std::string Shown(const TRow& r) {
    // A check box is turned into the file's "true" or "false", so that one string comparison
    // serves all three kinds.
    TControl* c = Find(r.control);
    if (r.kind == kCheck) return dynamic_cast<TCheckBoxEx*>(c)->Checked() ? "true" : "false";
    return c->Text();
  }
  // Writes the file, loads the options and the page from it.
  void LoadFrom(const std::string& xml) {
    // The order matters: the file first, then the options from it, then the page from the options.
    // Loading the page alone would show the options as they were before the write.
    WriteAll(folder + "tarnix.xml", xml);
    config->Load();
    page().Load();
  }
  // Goes through Click, so the page's own handlers run and the enabling rules and the Save button
  // follow. A box already in the wanted state is left alone, which means nothing runs for it.
  void SetCheck(const char* name, bool on) {
    TCheckBoxEx& b = Box(name);
    if (b.Checked() != on) b.Click();
  }
};

// All rows are loaded together, once with their first values and once with their second. Within a
// pass every check box holds the same state, so two boxes with swapped keys would still pass here;
// the next test, which changes one control at a time, tells them apart.
TEST_F(ScanPageTest, EveryControlShowsItsOptionBothWays) {
  const std::string defaults = Xml();
  for (bool first : {true, false}) {
    std::string xml = defaults;
    for (const TRow& r : kScanTable) xml = WithXmlText(xml, Options(r.path), r.key, first ? r.first : r.second);
    LoadFrom(xml);
    for (const TRow& r : kScanTable) EXPECT_EQ(Shown(r), first ? r.first : r.second) << r.control;
    EXPECT_FALSE(page().bbcoSave.Enabled()) << "a loaded page has nothing to save";
  }
}

// Changes one control per round, saves, and compares the whole file with the default text in which
// only that row's key was replaced. The comparison catches a missing write, a write to the wrong
// key and a side effect on another option alike.
TEST_F(ScanPageTest, EveryControlWritesItsOptionAndNothingElse) {
  const std::string defaults = Xml();
  // Saving an untouched page rewrites the file as it was.
  ASSERT_TRUE(page().Save());
  // The later comparisons rest on this: if saving alone changed the layout or any value, every row
  // below would fail for a reason of its own.
  EXPECT_EQ(Xml(), defaults);
  for (const TRow& r : kScanTable) {
    // Back to the defaults for each row, so that the change saved in the round before does not
    // show up in this one.
    LoadFrom(defaults);
    const std::string before = XmlText(defaults, Options(r.path), r.key);
    std::string after;
    TControl* c = Find(r.control);
    switch (r.kind) {
      case kCheck:
        dynamic_cast<TCheckBoxEx*>(c)->Click();
        after = before == "true" ? "false" : "true";
        break;
      case kNumber:
        // Picks whichever value is not in the file already, since typing the same number would be
        // no change. For sewuDays a stored "45" gives "7", and anything else gives "45".
        after = before == r.first ? r.second : r.first;
        c->SetText(after);
        break;
      case kText:
        after = r.first;
        c->SetText(after);
        break;
    }
    EXPECT_TRUE(page().bbcoSave.Enabled()) << r.control;
    ASSERT_TRUE(page().Save()) << r.control;
    EXPECT_EQ(Xml(), WithXmlText(defaults, Options(r.path), r.key, after)) << r.control;
  }
}

// A capability that is absent wins over what the file says. The same file, with all seven options
// set to "true", is loaded once with both capabilities and once with neither, so an unchecked box
// in the second half can come only from the override.
TEST_F(ScanPageTest, CapabilitiesOverrideTheirOptions) {
  std::string xml = Xml();
  struct TForced {
    const char* control;
    std::vector<std::string> path;
    const char* key;
  };
  // The boxes are split by the switch that governs them: these five follow UpdateOptionsOff, the
  // two below follow OutlookEnabled.
  const TForced updates[] = {{"cbIEUpdates", {"core", "iexp"}, "ieupdates"},
                             {"cbOleDeleted", {"core", "olexp"}, "oledeleted"},
                             {"cbWinUpdates", {"core", "windows"}, "winupdates"},
                             {"cbwuOptionalUpdates", {"core", "windows"}, "winupdatesoptional"},
                             {"cbwuOrphanUpdates", {"core", "windows"}, "winupdatesorphan"}};
  const TForced outlook[] = {{"cbOlDeleted", {"core", "office"}, "oldeleted"},
                             {"cbOlJunk", {"core", "office"}, "oljunk"}};
  for (const TForced& f : updates) xml = WithXmlText(xml, Options(f.path), f.key, "true");
  for (const TForced& f : outlook) xml = WithXmlText(xml, Options(f.path), f.key, "true");

  // Both capabilities there: the options as they are, the boxes usable.
  LoadFrom(xml);
  for (const TForced& f : updates) EXPECT_TRUE(Box(f.control).Checked() && Box(f.control).Enabled()) << f.control;
  for (const TForced& f : outlook) EXPECT_TRUE(Box(f.control).Checked() && Box(f.control).Enabled()) << f.control;
  EXPECT_TRUE(page().sewuDays.Enabled());

  // Neither: unchecked and disabled, and a save stores them unchecked.
  config->Options.Main.UpdateOptionsOff = true;
  // The two switches have opposite senses: UpdateOptionsOff takes options away when true,
  // OutlookEnabled when false. Both are set before LoadFrom because the page applies them while it
  // loads, and the test relies on config->Load() leaving them as they are.
  config->Options.Main.OutlookEnabled = false;
  LoadFrom(xml);
  for (const TForced& f : updates) EXPECT_FALSE(Box(f.control).Checked() || Box(f.control).Enabled()) << f.control;
  for (const TForced& f : outlook) EXPECT_FALSE(Box(f.control).Checked() || Box(f.control).Enabled()) << f.control;
  // The number box goes with cbWinUpdates: that box is now unchecked, so the days and their label
  // have nothing to apply to.
  EXPECT_FALSE(page().sewuDays.Enabled());
  EXPECT_FALSE(page().lbwuDaysOlder.Enabled());
  // Saving stores what the boxes show, so the "true" values in the file are replaced by "false"
  // and do not come back when the capability does.
  ASSERT_TRUE(page().Save());
  const std::string saved = Xml();
  for (const TForced& f : updates) EXPECT_EQ(XmlText(saved, Options(f.path), f.key), "false") << f.key;
  for (const TForced& f : outlook) EXPECT_EQ(XmlText(saved, Options(f.path), f.key), "false") << f.key;
}

// Each case clicks its boxes and checks only the controls it lists. The cookie cases show the
// finest rule: any one of tracking, Firefox or Flock cookies enables cbEraseAll and cbUseDef, but
// cbCookiesIndexDat needs tracking or Firefox cookies and stays disabled with Flock alone.
TEST_F(ScanPageTest, EnablingRulesFollowTheBoxes) {
  struct TCase {
    const char* what;
    // Order counts, because a checked cbFixedDrives disables cbAddFolders. The cases also share
    // one page with no reload between them, so a case must set every box its result depends on and
    // not assume the defaults.
    std::vector<std::pair<const char*, bool>> set;       // in this order, as a user clicks
    std::vector<std::pair<const char*, bool>> enabled;  // afterwards
  } cases[] = {
      {"no cookies at all",
       {{"cbTrackCookies", false}, {"cbFireFoxCookies", false}, {"cbFlockCookies", false}},
       {{"cbEraseAll", false}, {"cbUseDef", false}, {"cbCookiesIndexDat", false}}},
      {"Flock cookies only",
       {{"cbTrackCookies", false}, {"cbFireFoxCookies", false}, {"cbFlockCookies", true}},
       {{"cbEraseAll", true}, {"cbUseDef", true}, {"cbCookiesIndexDat", false}}},
      {"Flock on, then tracking cookies off",
       {{"cbFireFoxCookies", false}, {"cbFlockCookies", true}, {"cbTrackCookies", true}, {"cbTrackCookies", false}},
       {{"cbEraseAll", true}, {"cbUseDef", true}, {"cbCookiesIndexDat", false}}},
      {"Firefox cookies only",
       {{"cbTrackCookies", false}, {"cbFlockCookies", false}, {"cbFireFoxCookies", true}},
       {{"cbEraseAll", true}, {"cbUseDef", true}, {"cbCookiesIndexDat", true}}},
      {"tracking cookies only",
       {{"cbFireFoxCookies", false}, {"cbFlockCookies", false}, {"cbTrackCookies", true}},
       {{"cbEraseAll", true}, {"cbUseDef", true}, {"cbCookiesIndexDat", true}}},
      {"default cookie definitions", {{"cbUseDef", true}}, {{"leCookiesDef", false}, {"bbBrowseCookies", false}}},
      {"own cookie definitions", {{"cbUseDef", false}}, {{"leCookiesDef", true}, {"bbBrowseCookies", true}}},
      {"no cache", {{"cbCache", false}}, {{"cbForceDel", false}, {"cbShowFiles", false}, {"cbIEIndexDat", false}}},
      {"cache", {{"cbCache", true}}, {{"cbForceDel", true}, {"cbShowFiles", true}, {"cbIEIndexDat", true}}},
      {"no update backups",
       {{"cbWinUpdates", false}},
       {{"cbwuOptionalUpdates", false}, {"lbwuDaysOlder", false}, {"sewuDays", false}, {"lbwuDays", false},
        {"cbwuOrphanUpdates", true}}},
      {"update backups",
       {{"cbWinUpdates", true}},
       {{"cbwuOptionalUpdates", true}, {"lbwuDaysOlder", true}, {"sewuDays", true}, {"lbwuDays", true}}},
      {"all fixed drives",
       {{"cbAddFolders", false}, {"cbFixedDrives", true}},
       {{"cbAddFolders", false}, {"cbDefExts", true}, {"eAddExts", true}, {"seDays", true}, {"bbAdd", false},
        {"bbRemove", false}}},
      {"chosen folders",
       {{"cbFixedDrives", false}, {"cbAddFolders", true}},
       {{"cbAddFolders", true}, {"cbDefExts", true}, {"eAddExts", true}, {"seDays", true}, {"bbAdd", true},
        {"bbRemove", false}}},
      {"neither",
       {{"cbFixedDrives", false}, {"cbAddFolders", false}},
       {{"cbDefExts", false}, {"eAddExts", false}, {"seDays", false}, {"bbAdd", false}, {"bbRemove", false}}},
      {"fixed drives after chosen folders",
       {{"cbFixedDrives", false}, {"cbAddFolders", true}, {"cbFixedDrives", true}},
       {{"cbAddFolders", false}, {"bbAdd", false}, {"bbRemove", false}, {"cbDefExts", true}}},
  };
  for (const TCase& c : cases) {
    for (const auto& s : c.set) SetCheck(s.first, s.second);
    for (const auto& e : c.enabled) EXPECT_EQ(Find(e.first)->Enabled(), e.second) << c.what << ": " << e.first;
  }
}

// Runs once per preset. Each field first gets the opposite of what the preset should give it, so a
// field the preset fails to set is seen as wrong rather than being right by chance.
TEST_F(ScanPageTest, EachPresetSetsExactlyItsColumn) {
  // Field -> Default, Fast, Full, Internet scan; -1 keeps what was there.
  struct TPresetRow {
    std::vector<std::string> path;
    const char* key;
    // Indexed by the entry's position in the preset box, so the columns must stay in the order of
    // TScanOptionsPage::PresetNames.
    int value[4];
  };
  const TPresetRow presets[] = {
      {{"core", "cookies"}, "enabled", {1, 1, 1, 1}},       {{"core", "cookies"}, "eraseall", {0, 0, 0, 0}},
      {{"core", "cookies"}, "indexdat", {0, 0, 1, 0}},      {{"core", "cookies"}, "usedefault", {1, 1, 1, 1}},
      {{"core", "temp"}, "temp", {1, 1, 1, 0}},             {{"core", "temp"}, "mru", {1, 1, 1, 0}},
      {{"core", "iexp"}, "cache", {1, 1, 1, 1}},            {{"core", "iexp"}, "forcedel", {1, 1, 1, 1}},
      {{"core", "iexp"}, "showfiles", {0, 0, 1, 0}},        {{"core", "iexp"}, "indexdat", {0, 0, 1, 0}},
      {{"core", "iexp"}, "ieupdates", {0, 0, 1, 0}},        {{"core", "iexp"}, "history", {1, 1, 1, 1}},
      {{"core", "iexp"}, "addrbarurls", {1, 1, 1, 1}},      {{"core", "olexp"}, "oledeleted", {1, 0, 1, 0}},
      {{"core", "recents"}, "windows", {1, 1, 1, 0}},       {{"core", "recents"}, "office", {1, 1, 1, 0}},
      {{"core", "office"}, "oldeleted", {0, 0, 1, 0}},      {{"core", "office"}, "oljunk", {0, 0, 1, 0}},
      {{"core", "other"}, "dbcahce", {1, 1, 1, 0}},         {{"core", "windows"}, "winupdates", {0, 0, 1, 0}},
      {{"core", "windows"}, "winupdatesoptional", {0, 0, 1, 0}},
      {{"core", "windows"}, "winupdatesorphan", {1, 0, 1, 0}},
      {{"core", "windows"}, "wintemp", {1, 1, 1, 0}},       {{"core", "windows"}, "prefetch", {1, 1, 1, 0}},
      {{"core", "system"}, "fixeddrives", {1, 0, 1, 0}},    {{"core", "system"}, "selfolders", {0, 0, 0, 0}},
      {{"core", "system"}, "usedefexts", {1, 1, 1, 1}},     {{"core", "firefox"}, "cache", {1, 1, 1, 1}},
      {{"core", "firefox"}, "cookies", {1, 1, 1, 1}},       {{"core", "flock"}, "cache", {0, -1, 1, 1}},
      {{"core", "flock"}, "cookies", {0, -1, 1, 1}},
  };
  const std::string defaults = Xml();
  for (int column = 0; column < 4; ++column) {
    // Every field the opposite of the column first, and the lists filled, so that each change shows.
    std::string xml = defaults;
    // A field marked -1 is loaded as "true" here, since only 1 gives "false". For the Flock rows
    // in the Fast column the saved file must therefore still say "true", which neither a forced 0
    // nor a skipped load would give.
    for (const TPresetRow& r : presets)
      xml = WithXmlText(xml, Options(r.path), r.key, r.value[column] == 1 ? "false" : "true");
    // The text and number options have no column of their own because the four presets treat them
    // alike. They get values that a preset has to replace: 9, 50 and 40 days must come out as 0,
    // 14 and 20, and the three texts as empty.
    xml = WithXmlText(xml, Options({"core", "cookies"}), "defsfile", "C:\\d.def");
    xml = WithXmlText(xml, Options({"core", "system"}), "addfolders", "C:\\Junk\\");
    xml = WithXmlText(xml, Options({"core", "system"}), "addexts", "*.old");
    xml = WithXmlText(xml, Options({"core", "system"}), "daysolder", "9");
    xml = WithXmlText(xml, Options({"core", "windows"}), "winupdatesdays", "50");
    xml = WithXmlText(xml, Options({"core", "windows"}), "prefetchdays", "40");
    // The control sample: a key outside "core" that has to come through every preset unchanged.
    xml = WithXmlText(xml, Options({"log"}), "level", "3");
    LoadFrom(xml);
    // Choosing the entry fills the page and the options at once, while the file waits for Save.
    page().cbxConfigSelect.SetItemIndex(column, true);
    EXPECT_TRUE(page().bbcoSave.Enabled()) << column;
    EXPECT_EQ(Xml(), xml) << "a preset writes nothing by itself";
    ASSERT_TRUE(page().Save());
    const std::string saved = Xml();
    for (const TPresetRow& r : presets) {
      // What a -1 field should keep is read from the text loaded in this round, not from the
      // default file, which may hold the other value.
      const std::string want = r.value[column] == -1 ? XmlText(xml, Options(r.path), r.key)
                                                     : (r.value[column] ? "true" : "false");
      EXPECT_EQ(XmlText(saved, Options(r.path), r.key), want) << TScanOptionsPage::PresetNames[column] << ": " << r.key;
    }
    EXPECT_EQ(XmlText(saved, Options({"core", "cookies"}), "defsfile"), "");
    EXPECT_EQ(XmlText(saved, Options({"core", "system"}), "addfolders"), "");
    EXPECT_EQ(XmlText(saved, Options({"core", "system"}), "addexts"), "");
    EXPECT_EQ(XmlText(saved, Options({"core", "system"}), "daysolder"), "0");
    EXPECT_EQ(XmlText(saved, Options({"core", "windows"}), "winupdatesdays"), "14");
    EXPECT_EQ(XmlText(saved, Options({"core", "windows"}), "prefetchdays"), "20");
    EXPECT_EQ(XmlText(saved, Options({"log"}), "level"), "3") << "no preset touches the general options";
  }
}

// The preset box names the preset the options are, and none once they are no preset (an option
// changed on the page, saved or not); it is never drawn empty over options that are one.
TEST_F(ScanPageTest, ThePresetBoxNamesThePresetTheOptionsAre) {
  ShowPage(pScanOptions);
  // One continuous session: each step starts from the state the step before left, so steps cannot
  // be reordered or dropped singly. Opening the page again keeps an unsaved edit, hence -1 there,
  // while Cancel goes back to the options, which still hold Full scan, hence 2. After the same
  // edit is saved, no preset matches any more.
  struct {
    const char* step;
    std::function<void()> act;
    int shown;  // the box's entry, -1 for none
  } const steps[] = {
      {"opened at a first start's options", [&] { pages->OpenScanOptions(); }, 0},
      {"Full scan chosen", [&] { page().cbxConfigSelect.SetItemIndex(2, true); }, 2},
      {"saved", [&] { ASSERT_TRUE(page().Save()); }, 2},
      {"opened again", [&] { pages->OpenScanOptions(); }, 2},
      {"an option changed", [&] { SetCheck("cbShowFiles", !Box("cbShowFiles").Checked()); }, -1},
      {"opened with the change not saved", [&] { pages->OpenScanOptions(); }, -1},
      {"cancelled", [&] { page().bbcoCancel.Click(); }, 2},
      {"changed and saved", [&] {
         SetCheck("cbShowFiles", !Box("cbShowFiles").Checked());
         ASSERT_TRUE(page().Save());
       }, -1},
      {"opened over options that are no preset", [&] { pages->OpenScanOptions(); }, -1},
      {"Internet scan chosen", [&] { page().cbxConfigSelect.SetItemIndex(3, true); }, 3},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(page().cbxConfigSelect.ItemIndex(), s.shown) << s.step;
  }
  Shot(form.Handle(), "scan-options-preset");
}

// A preset differs from other edits in that it goes into config->Options when it is chosen. Cancel
// reloads the page from those options, so it undoes edits to single controls but not the preset.
TEST_F(ScanPageTest, CancelAfterAPresetKeepsThePreset) {
  // Full scan turns this option on, so it is stored as off first; otherwise the preset would leave
  // no trace to look for.
  SetCheck("cbShowFiles", false);
  ASSERT_TRUE(page().Save());
  const std::string stored = Xml();
  page().cbxConfigSelect.SetItemIndex(2, true);  // Full scan
  EXPECT_TRUE(Box("cbShowFiles").Checked());
  page().bbcoCancel.Click();
  EXPECT_TRUE(Box("cbShowFiles").Checked()) << "the preset is in the options, which the page reloads";
  EXPECT_TRUE(config->Options.Core.IEShowFiles);
  EXPECT_FALSE(page().bbcoSave.Enabled());
  EXPECT_EQ(Xml(), stored) << "nothing was saved";
  EXPECT_EQ(shown, &pSettings);
}

TEST_F(ScanPageTest, SaveIsEnabledOnlyAfterAChangeAndCancelRestores) {
  // The last change below adds a folder, and bbAdd is enabled only with chosen folders on and
  // fixed drives off. Saving this first makes it part of the state that Cancel returns to.
  config->Options.Core.System.FixedDrives = false;
  config->Options.Core.System.SelFolders = true;
  ASSERT_TRUE(config->Save());
  page().Load();
  const std::string stored = Xml();
  // A copy taken before the first change; all fields are compared with it after each Cancel, so an
  // edit that leaks into the options in one round is noticed in that round or a later one.
  const TOptions before = config->Options;
  struct TChange {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"a check box", [&] { Box("cbTemp").Click(); }},
      {"the extensions", [&] { page().eAddExts.SetText("*.bak"); }},
      {"a number", [&] { page().sepfDays.SetText("33"); }},
      {"the cookie definitions file", [&] { page().leCookiesDef.SetText("C:\\other.def"); }},
      {"the cookie keep list", [&] { page().leKeepDomains.SetText("bank.example"); }},
      {"a folder added",
       [&] {
         // The folder dialog does not open: the click is answered with the path queued here.
         folders.push_back("C:\\Added");
         page().bbAdd.Click();
       }},
  };
  for (const TChange& c : changes) {
    EXPECT_FALSE(page().bbcoSave.Enabled()) << "before " << c.what;
    c.make();
    EXPECT_TRUE(page().bbcoSave.Enabled()) << c.what;
    page().bbcoCancel.Click();
    EXPECT_FALSE(page().bbcoSave.Enabled()) << "after cancelling " << c.what;
    EXPECT_EQ(Box("cbTemp").Checked(), before.Core.UserTemp) << c.what;
    EXPECT_EQ(page().eAddExts.Text(), before.Core.System.AddExts) << c.what;
    EXPECT_EQ(page().sepfDays.Text(), std::to_string(before.Core.PrefetchDays)) << c.what;
    EXPECT_EQ(page().leCookiesDef.Text(), before.Core.Cookies.DefsFile) << c.what;
    EXPECT_EQ(page().leKeepDomains.Text(), before.Core.Cookies.KeepDomains) << c.what;
    EXPECT_EQ(page().lbxFolders.Count(), 0) << c.what;
  }
  EXPECT_EQ(Xml(), stored);
}

TEST_F(ScanPageTest, FolderListAddsRemovesAndStoresQuoted) {
  // Fixed drives has to go off first, because while it is on cbAddFolders is disabled and no
  // folder can be added.
  SetCheck("cbFixedDrives", false);
  SetCheck("cbAddFolders", true);
  // Four picks that must give three entries. The third is the first again in other letter case and
  // with a closing backslash, so the comparison has to ignore both differences; entries picked
  // without the backslash are listed with it.
  folders = {"C:\\Program Files\\Junk", "D:\\Cache\\", "c:\\program files\\junk\\", "E:\\"};
  for (int i = 0; i < 4; ++i) page().bbAdd.Click();
  EXPECT_EQ(folderCaptions.front(), "Choose a folder to search for junk files.") << "the dialog's caption text";
  // One folder once; the one already listed is selected instead.
  EXPECT_EQ(page().lbxFolders.Items(), (std::vector<std::string>{"C:\\Program Files\\Junk\\", "D:\\Cache\\", "E:\\"}));
  EXPECT_EQ(page().lbxFolders.ItemIndex(), -1) << "E:\\ was added last; adding selects nothing";

  // Remove needs a folder clicked; it then removes that one and waits for the next click.
  EXPECT_FALSE(page().bbRemove.Enabled());
  page().FolderClicked(-1);
  EXPECT_FALSE(page().bbRemove.Enabled()) << "a click below the folders";
  // The selection and the click are two steps here: the first marks the second entry, D:\Cache\,
  // and the handler call then enables Remove as a mouse click on that entry would.
  page().lbxFolders.SetItemIndex(1);
  page().FolderClicked(1);
  ASSERT_TRUE(page().bbRemove.Enabled());
  page().bbRemove.Click();
  EXPECT_FALSE(page().bbRemove.Enabled());
  EXPECT_EQ(page().lbxFolders.Items(), (std::vector<std::string>{"C:\\Program Files\\Junk\\", "E:\\"}));

  ASSERT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), Options({"core", "system"}), "addfolders"), "\"C:\\Program Files\\Junk\\\"|E:\\");
  config->Load();
  page().Load();
  EXPECT_EQ(page().lbxFolders.Items(), (std::vector<std::string>{"C:\\Program Files\\Junk\\", "E:\\"}));
}

// Folders and typed masks end up in one list, with duplicates found whatever their case, and the
// list survives a save and a reload.
TEST_F(ScanPageTest, ExclusionListTakesFoldersAndMasksAndStoresThemWhole) {
  const std::string untouched = XmlText(Xml(), Options({"core", "system"}), "exclude");
  EXPECT_EQ(untouched, "") << "a new key that a file without it reads as empty";
  folders = {"C:\\Users\\Ann\\My Projects", "c:\\users\\ann\\my projects\\", "D:\\Keep, too\\"};
  for (int i = 0; i < 3; ++i) page().bbExcludeAdd.Click();
  // Of these four only two are added: the first without its surrounding blanks and "A|B.txt" as a
  // single entry. The empty one is ignored, and the last equals the first but for case, so it only
  // moves the selection to index 2.
  for (const char* typed : {"  *.xlsx ", "", "A|B.txt", "*.XLSX"}) {
    page().eExcludeMask.SetText(typed);
    page().bbExcludeMask.Click();
  }
  // One entry once, whatever its case; an empty mask adds nothing.
  EXPECT_EQ(page().lbxExclude.Items(),
            (std::vector<std::string>{"C:\\Users\\Ann\\My Projects\\", "D:\\Keep, too\\", "*.xlsx", "A|B.txt"}));
  EXPECT_TRUE(page().bbcoSave.Enabled());
  EXPECT_EQ(page().lbxExclude.ItemIndex(), 2) << "the mask already listed is selected instead";
  page().lbxExclude.SetItemIndex(3);
  page().lbxExclude.OnClickAt(3);
  ASSERT_TRUE(page().bbExcludeRemove.Enabled());
  page().bbExcludeRemove.Click();
  ASSERT_TRUE(page().Save());
  // The folder list's form: blanks, commas and "|" stay inside one field.
  EXPECT_EQ(XmlText(Xml(), Options({"core", "system"}), "exclude"),
            "\"C:\\Users\\Ann\\My Projects\\\"|\"D:\\Keep, too\\\"|*.xlsx");
  config->Load();
  page().Load();
  EXPECT_EQ(page().lbxExclude.Items(),
            (std::vector<std::string>{"C:\\Users\\Ann\\My Projects\\", "D:\\Keep, too\\", "*.xlsx"}));
}

TEST_F(ScanPageTest, AReadOnlyOptionsFileIsNotRewrittenAndTheBoxSaysSo) {
  const std::string file = config->XmlFile.FullFileName();
  const std::string before = Xml();
  ASSERT_TRUE(::SetFileAttributesW(WidePath(file).c_str(), FILE_ATTRIBUTE_READONLY));
  SetCheck("cbTemp", !page().cbTemp.Checked());
  // EXPECT and not ASSERT, so that the test goes on to the next statement and the file gets its
  // normal attributes back even if this check fails.
  EXPECT_FALSE(page().Save());
  ::SetFileAttributesW(WidePath(file).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Xml(), before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("read-only"), std::string::npos) << messages[0].text;
  EXPECT_NE(messages[0].text.find(file), std::string::npos) << messages[0].text;
}

TEST_F(ScanPageTest, AFolderListThatCannotBeReadIsNotLostUnasked) {
  // The opening quote has no partner, so the text cannot be split into folders.
  const std::string unreadable = "\"C:\\Never closed";
  LoadFrom(WithXmlText(Xml(), Options({"core", "system"}), "addfolders", unreadable));
  EXPECT_TRUE(page().FolderListUnreadable());
  EXPECT_EQ(page().lbxFolders.Count(), 0) << "never a half-filled list";
  const std::string stored = Xml();

  // An unrelated change, to have something worth saving: it must survive the refused save and
  // reach the file with the accepted one.
  Box("cbTemp").Click();
  answers = {IDNO};
  EXPECT_FALSE(page().Save());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find(unreadable), std::string::npos) << messages[0].text;
  // The mask leaves only the button set, so the icon or other style bits of the message do not
  // matter to the comparison.
  EXPECT_EQ(messages[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(Xml(), stored) << "no, nothing is saved";
  EXPECT_EQ(config->Options.Core.System.AddFolders, unreadable);

  answers = {IDYES};
  // Agreeing stores the list as the page shows it, which is empty, so the unreadable text is gone
  // from the file only after the user has said yes.
  EXPECT_TRUE(page().Save());
  EXPECT_EQ(XmlText(Xml(), Options({"core", "system"}), "addfolders"), "");
  EXPECT_NE(XmlText(Xml(), Options({"core", "temp"}), "temp"), XmlText(stored, Options({"core", "temp"}), "temp"));
}

// One bad number stops the whole save: neither the options nor the file take anything from the
// page, the message names the box and its range, and the focus goes to that box. The cases cover a
// value above the range, one below it, 31 as the first value past 30, a word, and an empty box.
TEST_F(ScanPageTest, ANumberOutOfItsRangeIsRefusedWholly) {
  struct TCase {
    const char* box;
    const char* typed;
    const char* label;  // the text the message names the box by
    const char* range;
  } cases[] = {
      {"sewuDays", "99", "Only updates older than", "from 7 to 60"},
      {"sepfDays", "5", "Prefetch files older than", "from 7 to 60"},
      {"seDays", "31", "Only files older than", "from 0 to 30"},
      {"seDays", "ten", "Only files older than", "from 0 to 30"},
      {"seDays", "", "Only files older than", "from 0 to 30"},
  };
  config->Options.Core.WinUpdates = true;  // every box usable, so that it can take the focus back
  ASSERT_TRUE(config->Save());
  const std::string stored = Xml();
  // The focus check below needs a page that is on screen, since a hidden window cannot take the
  // focus.
  ShowPage(pScanOptions);
  for (const TCase& c : cases) {
    // Puts back valid numbers, so that the bad text of the case before does not cause the refusal,
    // and the messages are emptied so that exactly one belongs to this case.
    page().Load();
    messages.clear();
    Box("cbTemp").Click();  // a good change beside the bad one
    // Read after the click on purpose: an edit stays on the page until Save, so this is still the
    // loaded value, and a refused save must leave it so.
    const bool temp = config->Options.Core.UserTemp;
    Find(c.box)->SetText(c.typed);
    EXPECT_FALSE(page().Save()) << c.box << " " << c.typed;
    ASSERT_EQ(messages.size(), 1u) << c.box;
    EXPECT_NE(messages[0].text.find(c.label), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find(c.range), std::string::npos) << messages[0].text;
    EXPECT_EQ(config->Options.Core.UserTemp, temp) << "nothing is taken from a page that is refused";
    EXPECT_EQ(Xml(), stored);
    EXPECT_TRUE(Find(c.box)->Focused()) << c.box;
    EXPECT_TRUE(page().bbcoSave.Enabled());
  }
}

TEST_F(ScanPageTest, ShowListTogglesTheDefaultExtensions) {
  const TStringList lines = LoadLines(folder + "defines\\extensions.def");
  // Guards the range below, which starts one past the first line, and makes sure that there are
  // extensions to compare.
  ASSERT_GT(lines.size(), 2u);
  EXPECT_FALSE(page().lbxDefExts.Visible());
  page().lbShow.Click();
  EXPECT_TRUE(page().lbxDefExts.Visible());
  EXPECT_EQ(page().lbxDefExts.Items(), TStringList(lines.begin() + 1, lines.end())) << "all but the version line";
  ShowPage(pScanOptions);
  page().sbScanOptions.ScrollIntoView(page().lbxDefExts.Handle());
  Shot(form.Handle(), "scan-options-extensions");
  // Each click reads the file again.
  WriteAll(folder + "defines\\extensions.def", "[9.9.9]\r\n*.one\r\n");
  page().lbShow.Click();
  EXPECT_FALSE(page().lbxDefExts.Visible());
  page().lbShow.Click();
  EXPECT_EQ(page().lbxDefExts.Items(), TStringList{"*.one"});
}

// Walks the page by Tab alone and collects the names of the controls that had the focus, then asks
// that every enabled option was among them.
TEST_F(ScanPageTest, KeyboardReachesEveryOptionAndTheAreaFollowsTheFocus) {
  ShowPage(pScanOptions);
  page().cbTrackCookies.SetFocus();
  std::set<std::string> reached;
  // More than enough presses to go round: the table has 37 controls and four others are looked for
  // below. The name is recorded before the key is sent, so the starting control counts too.
  for (int i = 0; i < 90; ++i) {
    TWindow* w = TWindow::FromHandle(::GetFocus());
    if (w && !w->Name().empty()) reached.insert(w->Name());
    if (w == &page().seDays) {
      // The last box of the page is scrolled into view.
      RECT box, area;
      ::GetWindowRect(w->Handle(), &box);
      ::GetWindowRect(page().sbScanOptions.Handle(), &area);
      // Both rectangles are in screen coordinates, so they compare directly. The position check
      // after them shows that the area really scrolled and that the box was not simply in view
      // from the start.
      EXPECT_GE(box.top, area.top);
      EXPECT_LE(box.bottom, area.bottom);
      EXPECT_GT(page().sbScanOptions.Position(), 0);
      Shot(form.Handle(), "scan-options-keyboard-bottom");
    }
    PressKey(VK_TAB);
  }
  for (const TRow& r : kScanTable) {
    // Tab passes over disabled controls, so which rows are asked for depends on the loaded
    // options. The same goes for Save below, which is disabled while nothing has changed.
    if (!Find(r.control)->Enabled()) continue;
    EXPECT_TRUE(reached.count(r.control)) << r.control << " is not reached by Tab";
  }
  for (const char* other : {"cbxConfigSelect", "lbShow", "bbcoSave", "bbcoCancel"}) {
    if (!Find(other)->Enabled()) continue;
    EXPECT_TRUE(reached.count(other)) << other;
  }
}

// Checks nothing by itself; it only leaves pictures of the page at its top, middle and bottom and
// with a focused box.
TEST_F(ScanPageTest, Screenshots) {
  ShowPage(pScanOptions);
  page().Opened();
  Shot(form.Handle(), "scan-options-top");
  page().cbTemp.SetFocus();
  Shot(form.Handle(), "scan-options-focus");
  page().sbScanOptions.ScrollTo(480);
  Shot(form.Handle(), "scan-options-middle");
  page().sbScanOptions.ScrollTo(2000);
  Shot(form.Handle(), "scan-options-bottom");
}

// A reader hears each option's check box by its caption without the mark, with its state, and
// its default action changes the option as a click does.
TEST_F(ScanPageTest, EveryCheckBoxReadsAndActsForAReader) {
  const std::string defaults = Xml();
  ShowPage(pScanOptions);
  int acted = 0;
  for (const TRow& r : kScanTable) {
    if (r.kind != kCheck) continue;
    // Fresh defaults for each box, so that Save starts disabled and its being enabled later is due
    // to this box alone.
    LoadFrom(defaults);
    TCheckBoxEx& b = Box(r.control);
    IAccessible* acc = ClientObject(b.Handle());
    ASSERT_NE(acc, nullptr) << r.control;
    EXPECT_EQ(AccRole(acc, CHILDID_SELF), ROLE_SYSTEM_CHECKBUTTON) << r.control;
    const std::string name = AccName(acc, CHILDID_SELF);
    EXPECT_EQ(name, StripAccelerator(b.Text())) << r.control;
    EXPECT_EQ(name.find('&'), std::string::npos) << r.control << ": " << name;
    EXPECT_FALSE(name.empty()) << r.control;
    EXPECT_EQ((AccState(acc, CHILDID_SELF) & STATE_SYSTEM_CHECKED) != 0, b.Checked()) << r.control;
    const bool was = b.Checked();
    // Name, role and state are checked for every box, but the action only where a user could
    // click: a box that is disabled or out of sight is just read.
    if (b.Enabled() && b.Showing()) {
      ASSERT_EQ(acc->accDoDefaultAction(AccChild(CHILDID_SELF)), S_OK) << r.control;
      EXPECT_NE(b.Checked(), was) << r.control;
      EXPECT_TRUE(page().bbcoSave.Enabled()) << r.control;
      ++acted;
    }
    acc->Release();
  }
  // Without this count the test would pass even if the condition above skipped every box; the
  // table holds 31 check boxes, so more than 10 leaves room for those that are disabled.
  EXPECT_GT(acted, 10) << "the boxes a user can change";
}

}  // namespace
}  // namespace tnx::test
