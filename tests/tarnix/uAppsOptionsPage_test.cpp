// The applications page over the shipped "applications.script": the list, the registration
// the engine receives, a choice written at once, and a script that cannot be written.
#include <gtest/gtest.h>

#include "uIniFile.h"
#include "uPagesFixture.h"

namespace tnx::test {
namespace {

class AppsPageTest : public PagesTest {
 protected:
  TAppsOptionsPage& page() { return pages->Apps; }
  // Reads the file from disk on each call, so a test can compare its content before and after a
  // click.
  std::string Script() { return ReadAll(folder + "defines\\applications.script"); }
};

TEST_F(AppsPageTest, ListsTheShippedScriptsAndRegistersThem) {
  const TIniText ini(Script());
  const TStringList sections = ini.Sections();
  ASSERT_GT(sections.size(), 2u);
  // The first section name of the script is its version; the applications start at the second.
  // That is why the counts below are one less than the number of sections and row 0 belongs to
  // sections[1].
  EXPECT_EQ(page().ScriptsVersion(), sections[0]);
  ASSERT_EQ(page().lvApps.Count(), static_cast<int>(sections.size()) - 1);
  ASSERT_NE(config->Options.Core.CustomDefines, nullptr);
  const TCustomDefineList& registered = *config->Options.Core.CustomDefines;
  ASSERT_EQ(registered.size(), sections.size() - 1);
  for (int row = 0; row < page().lvApps.Count(); ++row) {
    const std::string& name = sections[static_cast<size_t>(row) + 1];
    EXPECT_EQ(page().lvApps.ItemText(row, 0), name);
    EXPECT_EQ(page().lvApps.ItemText(row, 1), ini.ReadString(name, "version", ""));
    // A section without a "selected" key counts as selected.
    EXPECT_EQ(page().lvApps.Checked(row), ini.ReadBool(name, "selected", true)) << name;
    EXPECT_EQ(registered[static_cast<size_t>(row)]->Section, name);
    // Type ids follow the row: 256 for the first application, 257 for the second.
    EXPECT_EQ(registered[static_cast<size_t>(row)]->TypeId, 256 + row);
  }
  ShowPage(pAppsOptions);
  Shot(form.Handle(), "apps-options");
}

TEST_F(AppsPageTest, AChangedMarkIsWrittenAtOnceIntoItsSectionOnly) {
  const std::string before = Script();
  const std::string name = page().lvApps.ItemText(1, 0);
  const bool was = page().lvApps.Checked(1);
  page().lvApps.SetChecked(1, !was);
  const std::string after = Script();
  // The same edit made on the old text gives the expected file. Comparing the whole text catches
  // any change to another key, section or line.
  TIniText expected(before);
  expected.WriteBool(name, "selected", !was);
  EXPECT_EQ(after, expected.Text()) << "only that key of that section changes";
  // Rows and registered defines share their index, so row 1 is entry 1.
  EXPECT_EQ((*config->Options.Core.CustomDefines)[1]->Selected, !was) << "the next scan follows the mark";
  EXPECT_TRUE(messages.empty());
  // Loading again shows what was written.
  page().Load();
  EXPECT_EQ(page().lvApps.Checked(1), !was);
}

TEST_F(AppsPageTest, AScriptThatCannotBeWrittenKeepsThePageAsItWas) {
  const std::string before = Script();
  const std::string name = page().lvApps.ItemText(0, 0);
  const bool was = page().lvApps.Checked(0);
  {
    // Shares reading only, so the page can still read the script but cannot open it for writing.
    // The handle closes at the end of the block, before the checks.
    THandle held(::CreateFileW(WidePath(folder + "defines\\applications.script").c_str(), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    page().lvApps.SetChecked(0, !was);
  }
  EXPECT_EQ(page().lvApps.Checked(0), was) << "the mark goes back";
  EXPECT_EQ((*config->Options.Core.CustomDefines)[0]->Selected, was);
  EXPECT_EQ(Script(), before);
  // Exactly one message: putting the mark back must not start a second attempt to save.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Tarnix Pro - Error");
  EXPECT_NE(messages[0].text.find(name), std::string::npos) << messages[0].text;
  EXPECT_NE(messages[0].text.find("applications.script"), std::string::npos) << messages[0].text;
  EXPECT_NE(TraceText().find("Unable to save custom define " + name), std::string::npos) << TraceText();
}

TEST_F(AppsPageTest, ClearEmptiesTheListAndTheRegistration) {
  ASSERT_GT(page().lvApps.Count(), 0);
  page().Clear();
  EXPECT_EQ(page().lvApps.Count(), 0);
  // Clear empties the registered list but leaves the list object in place, so the pointer is still
  // valid here.
  EXPECT_TRUE(config->Options.Core.CustomDefines->empty());
  page().Load();
  EXPECT_GT(page().lvApps.Count(), 0);
}

TEST_F(AppsPageTest, AMissingScriptGivesAnEmptyList) {
  ::DeleteFileW(WidePath(folder + "defines\\applications.script").c_str());
  // The list was filled from the script before it was deleted, so this load also has to drop the
  // old rows.
  page().Load();
  EXPECT_EQ(page().lvApps.Count(), 0);
  EXPECT_EQ(page().ScriptsVersion(), "");
  EXPECT_NE(TraceText().find("Unable to load custom defines"), std::string::npos);
}

}  // namespace
}  // namespace tnx::test
