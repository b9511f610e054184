// The community options: which entries are on (the user's choice over the file's Default), the
// stored lists round trip for awkward names, the file's path, and loading it with its skipped
// lines traced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "uCommunityCache.h"
#include "uCommunityOptions.h"
#include "uCoreFixture.h"
#include "uCoreTest.h"
#include "uDefFiles.h"
#include "uHandles.h"
#include "uStrUtils.h"
#include "uUnicode.h"

namespace tnx {
namespace {

// Checks how the community options lead to a set of loaded definitions. The first tests cover
// TCommunityChoice, which reads the user's two lists, answers for entries made by this helper and
// writes the lists back, and the path built from the options. The load tests then write definition
// files into a scratch program folder and go through LoadCommunityDefinitions, watching its result
// and its trace. The cache tests build on the same fixture and load repeatedly, because the first
// load leaves a cache that the next one may use. The digest test at the end stands alone.
TCommunityEntry Entry(const std::string& name, bool byDefault) {
  TCommunityEntry e;
  e.Name = name;
  e.Default = byDefault;
  return e;
}

TEST(CommunityChoice, OnlyTheUsersChoiceTurnsAnEntryOn) {
  TCOCommunity o;
  // The stored form is names separated by "|", with quotes around a name that holds a blank.
  // "Both" and "BOTH" are the same entry, which puts it on both lists.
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
  // The suggestion follows the entry's Default even against the user's choice: "Media Player" is
  // switched off and is still suggested.
  for (const auto& x : cases) {
    EXPECT_EQ(c.IsEnabled(Entry(x.name, x.byDefault)), x.enabled) << x.name;
    EXPECT_EQ(c.IsSuggested(Entry(x.name, x.byDefault)), x.byDefault) << x.name;
  }
  // An entry counts as chosen when it is on either list, so one that was switched off is chosen
  // too.
  EXPECT_TRUE(c.IsChosen("MEDIA PLAYER"));
  EXPECT_FALSE(c.IsChosen("Unchosen"));

  o.OnlyEnabled = true;  // tarnixc --entries: the defaults do not count
  const TCommunityChoice only(o);
  EXPECT_FALSE(only.IsEnabled(Entry("Unchosen On", true)));
  EXPECT_FALSE(only.IsSuggested(Entry("Unchosen On", true)));
  EXPECT_TRUE(only.IsEnabled(Entry("Chromium Cache", false)));
}

TEST(CommunityChoice, StoredListsGiveBackEveryName) {
  // These names contain what the stored form itself uses, the separator, quotes and blanks, so a
  // fault in quoting would split or change a name on the way back.
  const std::vector<std::string> names = {"Plain",        "With blank",     "Pipe | inside", "Quote \"q\" inside",
                                          "\"Leading\"",  "Comma, too",     "Caf\xC3\xA9 \xE2\x98\x95",
                                          "Last"};
  TCOCommunity o;
  TCommunityChoice c(o);
  // Even positions are switched on and odd ones off, so both lists are filled and a name that
  // lands in the wrong one shows up.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(c.Set(names[i], i % 2 == 0)) << names[i];
  // The length of 10 is given because a plain literal would end at the NUL and pass the valid name
  // "Nul" instead.
  EXPECT_FALSE(c.Set(std::string("Nul\0inside", 10), true)) << "a NUL would end the stored list";
  EXPECT_FALSE(c.Set("", true));
  // This switches off position 0, which the loop above had switched on, so after the round trip
  // only positions 2, 4 and 6 are on.
  c.Set("plain", false);  // a second choice of one entry replaces the first
  c.Store(o);
  const TCommunityChoice back(o);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(back.IsEnabled(Entry(names[i], false)), i != 0 && i % 2 == 0) << names[i];
  EXPECT_EQ(ParseDelimited(o.Disabled, LIST_SEP_FOLDERS).front(), "Plain") << "the name as first chosen";
  EXPECT_FALSE(back.IsEnabled(Entry("Nul", true)) && back.IsChosen("Nul"));

  TCOCommunity none;
  // A choice without entries must store empty strings, not a pair of quotes or a lone separator.
  TCommunityChoice(none).Store(none);
  EXPECT_EQ(none.Enabled, "");
  EXPECT_EQ(none.Disabled, "");
}

TEST(CommunityFile, PathRelativeToTheProgramFolderUnlessFull) {
  TOptions o;
  o.Main.ProgramFolder = "C:\\Program Files\\Tarnix\\";
  // An empty setting falls back to the default file, and blanks around a name are dropped. A path
  // with a drive or a server is taken as written, forward slashes included.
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
  // The scratch folder acts as the program folder, so a relative file name, or an empty one,
  // resolves inside it.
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
  // Missing and Error keep two kinds of null Defs apart: a file that is not there sets the flag
  // and leaves the error empty, while one that cannot be read does the reverse.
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
  // The name comes back as UTF-8, two bytes for the one in the file, and without the " *" that
  // ends the heading.
  EXPECT_EQ(r.Defs->Entries[0].Name, "Caf\xC3\xA9");
  EXPECT_TRUE(trace_.Has(LVL_WARNING, "Community definitions line 4: malformed line skipped"));
  EXPECT_TRUE(trace_.Has(LVL_NOTICE, "Community definitions version 240101: 2 entries"));
}

// What the applications page lists: the entries this machine has, by their detection.
TEST_F(CommunityLoadTest, DetectedEntriesInFileOrder) {
  test::MakeDirs(dir_ / "present\\");
  // "Everywhere" has no condition and always counts, and "pres*" finds the folder made above.
  // "Absent" names a path that does not exist, and "|5.1" ends below the Windows versions these
  // tests run on, which leaves positions 0 and 2.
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

// The cache beside the file: used while the file stays as it was, made again when it changed in
// any of its size, time or bytes, or when the cache itself is damaged; a run's own entries read
// whole, the others by name.
const char kRules[] =
    "; Version: 240101\r\n; # of entries: 3\r\n"
    "[Player *]\r\nLangSecRef=3023\r\nDetect=HKCU\\Software\\Player\r\nDetectFile=%AppData%\\Player\r\n"
    "DetectOS=6.1|10.0\r\nWarning=Closes the player.\r\nDefault=True\r\n"
    "FileKey1=%AppData%\\Player\\cache|*.tmp;*.dat|RECURSE\r\nFileKey2=%AppData%\\Player\\logs|*.log|REMOVESELF\r\n"
    "ExcludeKey1=FILE|%AppData%\\Player\\cache|keep.dat\r\nExcludeKey2=PATH|%AppData%\\Player\\logs\\\r\n"
    "RegKey1=HKCU\\Software\\Player\\MRU\r\nRegKey2=HKLM\\Software\\Player|Last\r\n"
    "ExcludeKey3=REG|HKCU\\Software\\Player\\MRU|Keep\r\n"
    "[Chrome Extra *]\r\nSection=Browsers\r\nSpecialDetect=DET_CHROME\r\nFileKey1=%LocalAppData%\\x|*.*\r\n"
    "nonsense\r\n[Third *]\r\nFileKey1=%Temp%\\third|*.old\r\n";

// Every field, as bytes: two definitions are the same exactly when these are.
std::string Fields(const TCommunityDefs& d) { return WriteCommunityCache(d, TCommunityCacheKey()); }

// Adds to the load fixture what the cache tests need: one fixed definitions file, the path of its
// cache, and control over the file's write time, which is part of what decides whether the cache
// still fits.
class CommunityCacheTest : public CommunityLoadTest {
 protected:
  std::string File() { return dir_ / "rules.ini"; }
  std::string Cache() { return File() + COMMUNITY_CACHE_SUFFIX; }
  // Without a filter the entries are read whole. A filter is passed on by pointer, so it has to
  // outlive the call.
  TCommunityLoad Load(const std::function<bool(const std::string&)>* wanted = nullptr) {
    return LoadCommunityDefinitions(Options("rules.ini"), trace_.Get(), wanted);
  }
  FILETIME WriteTime() {
    // The structure starts zeroed, so a failed query gives a time of zero rather than random
    // bytes.
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    ::GetFileAttributesExW(Widen(File()).c_str(), GetFileExInfoStandard, &fa);
    return fa.ftLastWriteTime;
  }
  void SetWriteTime(const FILETIME& t) {
    // Changing the time needs only the right to write attributes, so the contents stay as they
    // are. The handle closes on return, before the next load opens the file.
    THandle h(::CreateFileW(Widen(File()).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr));
    ASSERT_TRUE(h.Valid());
    ASSERT_TRUE(::SetFileTime(h.Get(), nullptr, nullptr, &t));
  }
};

TEST_F(CommunityCacheTest, MadeAtTheFirstLoadAndReadAtTheNextWithTheSameDefinitionsAndTrace) {
  test::WriteFile(File(), kRules);
  const TCommunityDefs parsed = ReadCommunityDefs(kRules);
  const TCommunityLoad first = Load();
  // No cache exists yet, so this load parses the text and writes the cache as a side effect. The
  // second load depends on that.
  ASSERT_NE(first.Defs, nullptr);
  EXPECT_FALSE(first.FromCache);
  EXPECT_TRUE(test::Exists(Cache()));
  EXPECT_EQ(Fields(*first.Defs), Fields(parsed));

  // Searches in the trace start here, so that the lines of the first load cannot satisfy the
  // checks on the second.
  const int from = static_cast<int>(trace_.Lines().size());
  const TCommunityLoad second = Load();
  ASSERT_NE(second.Defs, nullptr);
  EXPECT_TRUE(second.FromCache);
  EXPECT_TRUE(second.Defs->Complete);
  EXPECT_EQ(Fields(*second.Defs), Fields(parsed));
  // Spot checks of fields of every kind, beyond the bytes compared above.
  const TCommunityEntry& e = second.Defs->Entries[0];
  EXPECT_EQ(e.Name, "Player");
  EXPECT_EQ(e.LangSecRef, 3023);
  EXPECT_TRUE(e.Default);
  EXPECT_EQ(e.Warning, "Closes the player.");
  ASSERT_EQ(e.FileKeys.size(), 2u);
  EXPECT_EQ(e.FileKeys[0].Patterns, (std::vector<std::string>{"*.tmp", "*.dat"}));
  EXPECT_TRUE(e.FileKeys[1].RemoveSelf);
  EXPECT_EQ(e.ExcludeKeys.size(), parsed.Entries[0].ExcludeKeys.size());
  EXPECT_EQ(e.RegExcludes.size(), parsed.Entries[0].RegExcludes.size());
  EXPECT_EQ(second.Defs->Entries[1].Special, TCommunitySpecial::Chrome);
  EXPECT_EQ(second.Defs->Entries[1].Section, "Browsers");
  // The skipped lines are traced from the cache as from the file.
  ASSERT_FALSE(parsed.Diagnostics.empty());
  // A load from the cache does not parse the text again, so the diagnostics must be stored with
  // the entries for these lines to appear.
  for (const TCommunityDiagnostic& d : parsed.Diagnostics)
    EXPECT_GE(trace_.IndexOf(CommunityDiagnosticLine(d), from), 0) << d.Text;
  EXPECT_GE(trace_.IndexOf("Community definitions version 240101: 3 entries", from), 0);
}

TEST_F(CommunityCacheTest, AChangedFileMakesItAgain) {
  // The other text has the same length: only the time or the digest tells it apart.
  std::string other = kRules;
  // Both headings have 9 characters, so the size of the file stays the same and cannot give the
  // change away.
  other.replace(other.find("[Third *]"), 9, "[Fifth *]");
  const struct {
    const char* name;
    bool otherText;
    bool keepTime;
  } cases[] = {
      {"same size and time, other bytes", true, true},
      {"other time, same bytes", false, false},
      {"other bytes and time", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(File(), kRules);
    ASSERT_FALSE(Load().Defs == nullptr);
    // Confirms that the cache is in use before the file is touched. Otherwise the later load could
    // miss the cache for another reason and the case would prove nothing.
    ASSERT_TRUE(Load().FromCache);
    // Taken before the rewrite, because writing the file gives it a new time.
    const FILETIME before = WriteTime();
    test::WriteFile(File(), c.otherText ? other : std::string(kRules));
    FILETIME t = before;
    if (!c.keepTime) {
      // The two halves are joined into one 64-bit number so that a carry out of the low half
      // reaches the high one. The unit is 100 nanoseconds, so 20000000 of them make two seconds.
      ULARGE_INTEGER u{{t.dwLowDateTime, t.dwHighDateTime}};
      u.QuadPart += 20000000;  // two seconds later
      t.dwLowDateTime = u.LowPart;
      t.dwHighDateTime = u.HighPart;
    }
    // The time is set in every case, even when it should look unchanged. In the first case this
    // puts the old time back, so that only the bytes differ.
    SetWriteTime(t);
    const TCommunityLoad changed = Load();
    ASSERT_NE(changed.Defs, nullptr);
    // In the second case the text is the same and only the time moved, and still the cache is not
    // used: one difference is enough.
    EXPECT_FALSE(changed.FromCache);
    EXPECT_EQ(Fields(*changed.Defs), Fields(ReadCommunityDefs(c.otherText ? other : std::string(kRules))));
    EXPECT_TRUE(Load().FromCache) << "made again for the file as it is now";
  }
}

TEST_F(CommunityCacheTest, ADamagedCacheIsIgnoredAndMadeAgain) {
  // Each damage changes the length or at least one byte: a flipped bit always gives another value.
  // The positions aim at different parts, byte 0 at the format mark, byte 9 at the key and the
  // middle at the payload.
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
      {"cut by one byte", [](std::string& b) { b.pop_back(); }},
      {"one byte more", [](std::string& b) { b.push_back('x'); }},
      {"a byte of the format mark", [](std::string& b) { b[0] ^= 0x20; }},
      {"a byte of the payload", [](std::string& b) { b[b.size() / 2] ^= 0x01; }},
      {"a byte of the key", [](std::string& b) { b[9] ^= 0x01; }},
      {"another program's text", [](std::string& b) { b = "[Player *]\r\nFileKey1=C:\\|*.*\r\n"; }},
  };
  test::WriteFile(File(), kRules);
  const std::string parsed = Fields(ReadCommunityDefs(kRules));
  ASSERT_FALSE(Load().FromCache);
  // The cache of an undamaged run serves twice: each case damages a fresh copy of it, and the
  // cache made afterwards must equal it byte for byte.
  const std::string good = test::ReadAll(Cache());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(bytes);
    // Only the cache is replaced. The definitions file keeps its size, time and bytes, so the
    // damage alone has to cause the refusal.
    test::WriteFile(Cache(), bytes);
    const TCommunityLoad r = Load();
    ASSERT_NE(r.Defs, nullptr);
    EXPECT_FALSE(r.FromCache);
    EXPECT_EQ(Fields(*r.Defs), parsed);
    EXPECT_EQ(test::ReadAll(Cache()), good) << "made again";
  }
}

TEST_F(CommunityCacheTest, OnlyTheWantedEntriesAreReadWhole) {
  test::WriteFile(File(), kRules);
  const TCommunityDefs parsed = ReadCommunityDefs(kRules);
  ASSERT_FALSE(Load().FromCache);
  // The filter is given the name without the " *" of the heading.
  const std::function<bool(const std::string&)> wanted = [](const std::string& n) { return n == "Third"; };
  const TCommunityLoad r = Load(&wanted);
  ASSERT_NE(r.Defs, nullptr);
  EXPECT_TRUE(r.FromCache);
  // The flag tells a caller that some entries carry only their listing fields, so their empty key
  // lists do not mean that the file has none.
  EXPECT_FALSE(r.Defs->Complete);
  ASSERT_EQ(r.Defs->Entries.size(), parsed.Entries.size());
  // Name, line, group and default are filled in for all entries, wanted or not, and the order
  // stays that of the file. The keys are filled in for "Third" only; "Player" has two file keys in
  // the text and must show none here.
  for (size_t i = 0; i < parsed.Entries.size(); ++i) {
    const TCommunityEntry& got = r.Defs->Entries[i];
    const TCommunityEntry& full = parsed.Entries[i];
    EXPECT_EQ(got.Name, full.Name);
    EXPECT_EQ(got.Line, full.Line);
    EXPECT_EQ(got.LangSecRef, full.LangSecRef);
    EXPECT_EQ(got.Section, full.Section);
    EXPECT_EQ(got.Default, full.Default);
    EXPECT_EQ(got.FileKeys.size(), full.Name == "Third" ? full.FileKeys.size() : 0u) << full.Name;
    EXPECT_EQ(got.Detects.size(), full.Name == "Third" ? full.Detects.size() : 0u) << full.Name;
  }
  // Fields takes whole definitions, so the entry is wrapped alone on both sides. This compares all
  // that the cache stores of it, not just the counts checked above.
  TCommunityDefs third;
  third.Entries.push_back(r.Defs->Entries[2]);
  TCommunityDefs thirdFull;
  thirdFull.Entries.push_back(parsed.Entries[2]);
  EXPECT_EQ(Fields(third), Fields(thirdFull));
}

}  // namespace
}  // namespace tnx

// The digest tells apart what a changed file or a damaged cache looks like: any one byte
// changed at any place (the four lanes, the words and the bytes of the tail), a byte more or
// less, and the same blocks in another order.
TEST(CommunityDigest, ChangesWithAnyByteTheLengthAndTheOrder) {
  std::string base;
  // 53 letters give every length from 0 to 53 a prefix to test, including those that do not divide
  // evenly into words.
  for (int i = 0; i < 53; ++i) base.push_back(static_cast<char>('a' + i % 26));
  for (size_t size = 0; size <= base.size(); ++size) {
    const std::string s = base.substr(0, size);
    const uint64_t d = tnx::CommunityDigest(s);
    // The two overloads must agree, since a caller may hold a string or a pointer with a length.
    EXPECT_EQ(d, tnx::CommunityDigest(s.data(), s.size()));
    // The added byte is zero, so a digest that merely padded its input with zeros and ignored the
    // length could give the same value for both.
    EXPECT_NE(d, tnx::CommunityDigest(s + '\0')) << size;
    for (size_t at = 0; at < size; ++at)
      for (unsigned char bit : {0x01, 0x80}) {
        // One bit is flipped at each position, once the lowest and once the highest, so a loss at
        // either end of a byte shows. Over all lengths that makes 2862 changed strings.
        std::string t = s;
        t[at] = static_cast<char>(t[at] ^ bit);
        EXPECT_NE(d, tnx::CommunityDigest(t)) << size << " at " << at << " bit " << int(bit);
      }
  }
  // The same 16-byte blocks in swapped order must differ, which a digest that simply added its
  // blocks up would miss. The next check does the same with halves of 4 bytes.
  const std::string one(16, 'x'), two(16, 'y');
  EXPECT_NE(tnx::CommunityDigest(one + two), tnx::CommunityDigest(two + one));
  EXPECT_NE(tnx::CommunityDigest(std::string("abcd") + "efgh"), tnx::CommunityDigest(std::string("efgh") + "abcd"));
}
