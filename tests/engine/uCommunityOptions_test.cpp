// The community options: which entries are on (the user's choice over the file's Default), the
// stored lists round trip for awkward names, the file's path, and loading it with its skipped
// lines traced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uCommunityOptions.h"
#include "uCoreFixture.h"
#include "uCoreTest.h"
#include "uDefFiles.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace {

TCommunityEntry Entry(const std::string& name, bool byDefault) {
  TCommunityEntry e;
  e.Name = name;
  e.Default = byDefault;
  return e;
}

TEST(CommunityChoice, OnlyTheUsersChoiceTurnsAnEntryOn) {
  TCOCommunity o;
  o.Enabled = "\"Chromium Cache\"|Both";
  o.Disabled = "\"Media Player\"|BOTH";  // on both lists (a hand-edited file): off
  const TCommunityChoice c(o);
  const struct {
    const char* name;
    bool byDefault;
    bool enabled;
  } cases[] = {
      {"Chromium Cache", false, true}, {"chromium cache", false, true},  // names ignore the case of A to Z
      {"Media Player", true, false},   {"Unchosen", false, false},
      {"Unchosen On", true, false},    {"both", false, false},  // Default=True only suggests it
  };
  for (const auto& x : cases) {
    EXPECT_EQ(c.IsEnabled(Entry(x.name, x.byDefault)), x.enabled) << x.name;
    EXPECT_EQ(c.IsSuggested(Entry(x.name, x.byDefault)), x.byDefault) << x.name;
  }
  EXPECT_TRUE(c.IsChosen("MEDIA PLAYER"));
  EXPECT_FALSE(c.IsChosen("Unchosen"));

  o.OnlyEnabled = true;  // tarnixc --entries: the defaults do not count
  const TCommunityChoice only(o);
  EXPECT_FALSE(only.IsEnabled(Entry("Unchosen On", true)));
  EXPECT_FALSE(only.IsSuggested(Entry("Unchosen On", true)));
  EXPECT_TRUE(only.IsEnabled(Entry("Chromium Cache", false)));
}

TEST(CommunityChoice, StoredListsGiveBackEveryName) {
  const std::vector<std::string> names = {"Plain",        "With blank",     "Pipe | inside", "Quote \"q\" inside",
                                          "\"Leading\"",  "Comma, too",     "Caf\xC3\xA9 \xE2\x98\x95",
                                          "Last"};
  TCOCommunity o;
  TCommunityChoice c(o);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(c.Set(names[i], i % 2 == 0)) << names[i];
  EXPECT_FALSE(c.Set(std::string("Nul\0inside", 10), true)) << "a NUL would end the stored list";
  EXPECT_FALSE(c.Set("", true));
  c.Set("plain", false);  // a second choice of one entry replaces the first
  c.Store(o);
  const TCommunityChoice back(o);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(back.IsEnabled(Entry(names[i], false)), i != 0 && i % 2 == 0) << names[i];
  EXPECT_EQ(ParseDelimited(o.Disabled, LIST_SEP_FOLDERS).front(), "Plain") << "the name as first chosen";
  EXPECT_FALSE(back.IsEnabled(Entry("Nul", true)) && back.IsChosen("Nul"));

  TCOCommunity none;
  TCommunityChoice(none).Store(none);
  EXPECT_EQ(none.Enabled, "");
  EXPECT_EQ(none.Disabled, "");
}

TEST(CommunityFile, PathRelativeToTheProgramFolderUnlessFull) {
  TOptions o;
  o.Main.ProgramFolder = "C:\\Program Files\\Tarnix\\";
  const struct {
    const char* file;
    const char* path;
  } cases[] = {
      {"defines\\winapp2.ini", "C:\\Program Files\\Tarnix\\defines\\winapp2.ini"},
      {"", "C:\\Program Files\\Tarnix\\defines\\winapp2.ini"},
      {"  my.ini ", "C:\\Program Files\\Tarnix\\my.ini"},
      {"D:\\rules\\winapp2.ini", "D:\\rules\\winapp2.ini"},
      {"d:/rules/winapp2.ini", "d:/rules/winapp2.ini"},
      {"\\\\server\\share\\winapp2.ini", "\\\\server\\share\\winapp2.ini"},
  };
  for (const auto& c : cases) {
    o.Core.Community.File = c.file;
    EXPECT_EQ(CommunityFilePath(o), c.path) << c.file;
  }
}

class CommunityLoadTest : public test::CoreTest {
 protected:
  TOptions Options(const std::string& file) {
    TOptions o;
    o.Main.ProgramFolder = dir_.Path();
    o.Core.Community.File = file;
    return o;
  }
  test::TScratch dir_{"communityload", test::TScratch::DRIVE_C};
};

TEST_F(CommunityLoadTest, MissingFileIsNoError) {
  const TCommunityLoad r = LoadCommunityDefinitions(Options(""), trace_.Get());
  EXPECT_EQ(r.Defs, nullptr);
  EXPECT_TRUE(r.Missing);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.File, dir_.Path() + "defines\\winapp2.ini");
  EXPECT_TRUE(trace_.Has(LVL_INFO, "Community definitions not found: " + r.File));
}

TEST_F(CommunityLoadTest, AnsiFileReadWithItsSkippedLinesTraced) {
  // Written in the ANSI code page (1252 here): "é" is one byte.
  test::WriteFile(dir_ / "rules.ini", "; Version: 240101\r\n[Caf\xE9 *]\r\nFileKey1=%AppData%\\x|*\r\nnonsense\r\n[B *]\r\n");
  const TCommunityLoad r = LoadCommunityDefinitions(Options("rules.ini"), trace_.Get());
  ASSERT_NE(r.Defs, nullptr);
  ASSERT_EQ(r.Defs->Entries.size(), 2u);
  EXPECT_EQ(r.Defs->Entries[0].Name, "Caf\xC3\xA9");
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Community definitions line 4: malformed line skipped"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Community definitions version 240101: 2 entries"));
}

// What the applications page lists: the entries this machine has, by their detection.
TEST_F(CommunityLoadTest, DetectedEntriesInFileOrder) {
  test::MakeDirs(dir_ / "present\\");
  test::WriteFile(dir_ / "rules.ini", "[Everywhere *]\r\n[Absent *]\r\nDetectFile=" + dir_.Path() +
                                          "absent\r\n[Present *]\r\nDetectFile=" + dir_.Path() +
                                          "pres*\r\n[Old Windows *]\r\nDetectOS=|5.1\r\n");
  const TCommunityLoad r = LoadCommunityDefinitions(Options("rules.ini"), trace_.Get());
  ASSERT_NE(r.Defs, nullptr);
  EXPECT_EQ(DetectedCommunityEntries(*r.Defs), (std::vector<size_t>{0, 2}));
  EXPECT_TRUE(DetectedCommunityEntries(TCommunityDefs()).empty());
}

TEST_F(CommunityLoadTest, UnreadableFileSaysWhy) {
  test::WriteFile(dir_ / "held.ini", "[A *]\r\n");
  // Another program holds it open and lets nobody read it.
  const THandle held(::CreateFileW(Widen(dir_ / "held.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  const TCommunityLoad r = LoadCommunityDefinitions(Options("held.ini"), trace_.Get());
  EXPECT_EQ(r.Defs, nullptr);
  EXPECT_FALSE(r.Missing);
  EXPECT_NE(r.Error, "");
  EXPECT_TRUE(trace_.Has(LVL_ERROR, "Cannot read the community definitions: " + r.Error));
}

}  // namespace
}  // namespace tnx
