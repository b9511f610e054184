// The shipped definitions as a source of their own: the version line the update client reads,
// the keys of our own (processes, layout, cookie store), the on/off choices kept apart from
// the community file's, and the rules every shipped entry keeps to.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "uCommunityOptions.h"
#include "uDefFiles.h"
#include "uShippedDefs.h"
#include "uStrUtils.h"
#include "uSysUtils.h"
#include "uTestFiles.h"

namespace tnx {
namespace {

TEST(ShippedDefs, VersionLineIsNoEntryAndOwnKeysAreRead) {
  struct TCase {
    const char* text;
    size_t entries;
    const char* firstName;
  } cases[] = {
      {"[1.0.0]\r\n[A *]\r\nFileKey1=%Temp%|*.tmp\r\n", 1, "A"},
      {"\xEF\xBB\xBF[2.1]\n[A *]\nFileKey1=%Temp%|*.tmp\n", 1, "A"},
      // A first section that is a name keeps its place.
      {"[Real 1.0 *]\r\nFileKey1=%Temp%|*.tmp\r\n", 1, "Real 1.0"},
  };
  for (const TCase& c : cases) {
    const TCommunityDefs d = ReadShippedDefs(c.text);
    ASSERT_EQ(d.Entries.size(), c.entries) << c.text;
    EXPECT_EQ(d.Entries[0].Name, c.firstName);
    EXPECT_TRUE(d.Entries[0].Shipped);
    EXPECT_TRUE(d.Diagnostics.empty()) << d.Diagnostics[0].Text;
  }
  const TCommunityDefs d = ReadShippedDefs(
      "[1.0.0]\r\n[B *]\r\nProcess1=b.exe\r\nProcess2=b-helper.exe\r\nLayout=B 3 to 4\r\nCookieStore=True\r\n"
      "Process3=..\\evil.exe\r\nCookieStore2=True\r\nFileKey1=%Temp%|x\r\n");
  ASSERT_EQ(d.Entries.size(), 1u);
  EXPECT_EQ(d.Entries[0].Processes, (std::vector<std::string>{"b.exe", "b-helper.exe"}));
  EXPECT_EQ(d.Entries[0].Layout, "B 3 to 4");
  EXPECT_TRUE(d.Entries[0].CookieStore);
  // A process given as a path and a numbered CookieStore are skipped and named.
  ASSERT_EQ(d.Diagnostics.size(), 2u);
  EXPECT_EQ(d.Diagnostics[0].Line, 7);
  EXPECT_EQ(d.Diagnostics[1].Line, 8);
}

TEST(ShippedDefs, ComesBeforeTheCommunityFileAndIsChosenApart) {
  auto shipped = std::make_shared<TCommunityDefs>(ReadShippedDefs("[1.0.0]\n[Same *]\nDefault=True\nFileKey1=%Temp%|a\n"
                                                                   "[Off *]\nFileKey1=%Temp%|b\n"));
  auto community = std::make_shared<TCommunityDefs>(
      ReadCommunityDefs("; Version: 777\n; # of entries: 1\n[Same *]\nFileKey1=%Temp%|c\nnonsense\n"));
  community->Complete = false;  // read from the cache for one run's entries
  const auto all = CombineDefinitions(shipped, community);
  ASSERT_EQ(all->Entries.size(), 3u);
  // The community file's own fields come along.
  EXPECT_EQ(all->Version, "777");
  EXPECT_EQ(all->DeclaredEntries, 1);
  ASSERT_EQ(all->Diagnostics.size(), 1u);
  EXPECT_EQ(all->Diagnostics[0].Line, community->Diagnostics[0].Line);
  EXPECT_FALSE(all->Complete);
  EXPECT_EQ(all->Entries[2].FileKeys.size(), 1u);
  EXPECT_TRUE(all->Entries[0].Shipped);
  EXPECT_FALSE(all->Entries[2].Shipped);
  EXPECT_EQ(CombineDefinitions(nullptr, community), community);
  EXPECT_EQ(CombineDefinitions(shipped, nullptr), shipped);
  EXPECT_EQ(CombineDefinitions(nullptr, nullptr), nullptr);

  // The user turns the community entry "Same" on and the shipped one off: neither choice
  // reaches the entry of the same name in the other source.
  TCOCommunity o;
  TCommunityChoice c(o);
  EXPECT_TRUE(c.IsEnabled(all->Entries[0]));
  EXPECT_FALSE(c.IsEnabled(all->Entries[2]));
  c.Set("Same", true);
  c.Set("Same", false, true);
  c.Set("Off", true, true);
  c.Store(o);
  EXPECT_EQ(o.Enabled, "Same");
  EXPECT_EQ(o.Disabled, "");
  EXPECT_EQ(o.ShippedEnabled, "Off");
  EXPECT_EQ(o.ShippedDisabled, "Same");
  const TCommunityChoice again(o);
  EXPECT_FALSE(again.IsEnabled(all->Entries[0]));
  EXPECT_TRUE(again.IsEnabled(all->Entries[1]));
  EXPECT_TRUE(again.IsEnabled(all->Entries[2]));
  EXPECT_TRUE(again.IsChosen("same", true));
  EXPECT_FALSE(again.IsChosen("off"));
}

// The file of the build's program folder.
TEST(ShippedDefs, EveryShippedEntryKeepsToTheRules) {
  TOptions o;
  o.Main.ProgramFolder = ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ProgramFolder()))));
  const std::string text = TextFileToUtf8(ReadTextFile(ShippedDefinitionsPath(o)));
  const TCommunityDefs d = ReadShippedDefs(text);
  for (const TCommunityDiagnostic& x : d.Diagnostics) ADD_FAILURE() << CommunityDiagnosticLine(x);
  ASSERT_GT(d.Entries.size(), 0u);
  EXPECT_EQ(d.DeclaredEntries, static_cast<int32_t>(d.Entries.size()));
  // The words no rule of ours may name, whatever the entry: what a program cannot rebuild.
  const char* const never[] = {"bookmarks", "login data", "web data", "places.sqlite", "logins.json", "key4.db",
                               "prefs.js", "preferences", "extensions\\", "\\user\\", "local storage", "indexeddb",
                               "settings.json", "userdata"};
  std::set<std::string> groups;
  for (const TCommunityEntry& e : d.Entries) {
    EXPECT_FALSE(e.Section.empty()) << e.Name;
    EXPECT_FALSE(e.Layout.empty()) << e.Name;
    EXPECT_FALSE(e.FileKeys.empty() && e.RegKeys.empty()) << e.Name;
    // What a user may miss is never on by itself.
    EXPECT_FALSE(!e.Warning.empty() && e.Default) << e.Name << " warns and is on by default";
    EXPECT_FALSE(!e.Default && e.Warning.empty()) << e.Name << " is off without saying why";
    for (const TCommunityFileKey& k : e.FileKeys) {
      std::string all = LowerAZ(k.Path) + "|";
      for (const std::string& p : k.Patterns) all += LowerAZ(p) + ";";
      for (const char* word : never) EXPECT_EQ(all.find(word), std::string::npos) << e.Name << ": " << k.Path;
    }
    groups.insert(e.Section);
  }
  for (const char* g : {"Windows", "Google Chrome", "Microsoft Edge", "Mozilla Firefox", "Brave", "Opera", "Vivaldi"})
    EXPECT_EQ(groups.count(g), 1u) << g;
}

}  // namespace
}  // namespace tnx
